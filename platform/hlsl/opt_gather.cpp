// Literal gathers: a register assembled from a copy of another register and literals
// (`float4(p.xyz, 1)`: `mov r.xyz, p` and `mov r.w, 1`) is one mad, `p.xyzx * (1,1,1,0) +
// (0,0,0,1)`, with both literal operands in one pool register (vertex shaders read one
// constant register per instruction). The literal components multiply a component the copy
// already reads, so no new input component is read. A literal operand whose swizzle the
// profile lacks (ps_2_0's `mov r.zw, c0.xxxy` for `float4(n, 0, 1)`) reads a pool register
// holding the values in place, so it needs no per-component moves.
#include "opt_passes.h"

#include <algorithm>
#include <optional>

namespace lumaveil::hlsl {

namespace {

// The literal a mov from the pool writes at position p, if `in` is such a mov.
std::optional<float> LiteralMoved(const IrProgram& prog, const IrInst& in, int p) {
  if (in.op != Opcode::Mov || in.sat) return std::nullopt;
  return LiteralAt(prog, in.src[0], p);
}

// A copy whose source may share an instruction with one literal register.
bool IsRegisterCopy(const IrInst& in) {
  return in.op == Opcode::Mov && !in.sat && in.nsrc == 1 && in.src[0].file != RegFile::Const && !in.src[0].relative;
}

// The pool register holding every value in `values` (at most four), added when none does;
// `slot` gets the component holding each value.
std::optional<uint32_t> PoolRegister(IrProgram& prog, const std::vector<float>& values, std::vector<uint8_t>* slot) {
  auto holds = [&](const std::array<float, 4>& reg) {
    slot->clear();
    for (float v : values) {
      int at = -1;
      for (int c = 0; c < 4 && at < 0; ++c)
        if (SameBits(reg[size_t(c)], v)) at = c;
      if (at < 0) return false;
      slot->push_back(uint8_t(at));
    }
    return true;
  };
  for (size_t r = 0; r < prog.literals.size(); ++r)
    if (holds(prog.literals[r])) return uint32_t(r);
  if (values.size() > 4) return std::nullopt;
  std::array<float, 4> reg = {0, 0, 0, 0};
  for (size_t i = 0; i < values.size(); ++i) reg[i] = values[i];
  prog.literals.push_back(reg);
  holds(reg);
  return uint32_t(prog.literals.size() - 1);
}

// Whether the copy's source holds its value at instruction `at`.
bool SourceReady(const IrProgram& prog, const DefUse& du, const IrInst& copy, size_t at) {
  const IrSrc& s = copy.src[0];
  if (!IsTemp(s, prog.vregs)) return true;
  const uint8_t comps = ReadMask(copy, 0);
  for (int c = 0; c < 4; ++c)
    if (((comps >> c) & 1u) && (du.def[s.index][size_t(c)] < 0 || size_t(du.def[s.index][size_t(c)]) >= at))
      return false;
  return true;
}

}  // namespace

bool MergeLiteralGathers(IrProgram& prog) {
  DefUse du(prog);
  bool changed = false;
  for (uint32_t v = 0; v < prog.vregs; ++v) {
    // Exactly two writers, a register copy and a literal mov, each writing its components once.
    int at[2] = {DefUse::kNone, DefUse::kNone};
    bool fits = true;
    for (int c = 0; c < 4 && fits; ++c) {
      const int d = du.def[v][size_t(c)];
      if (d == DefUse::kNone) continue;
      if (d < 0) fits = false;
      else if (at[0] == DefUse::kNone || at[0] == d) at[0] = d;
      else if (at[1] == DefUse::kNone || at[1] == d) at[1] = d;
      else fits = false;
    }
    if (!fits || at[1] == DefUse::kNone) continue;
    size_t ci = size_t(at[0]), li = size_t(at[1]);
    if (!IsRegisterCopy(prog.code[ci])) std::swap(ci, li);
    const IrInst& copy = prog.code[ci];
    const IrInst& lit = prog.code[li];
    if (!IsRegisterCopy(copy) || !LiteralMoved(prog, lit, 0) ||
        (IsTemp(copy.src[0], prog.vregs) && copy.src[0].index == v))
      continue;
    const size_t place = std::min(ci, li);
    if (!SourceReady(prog, du, copy, place)) continue;

    // Literal operands: 1 and 0 select the copy, 0 and the literal give the moved values.
    std::vector<float> values = {1.0f, 0.0f};
    float moved[4] = {0, 0, 0, 0};
    for (int p = 0; p < 4; ++p) {
      if (!((lit.mask >> p) & 1u)) continue;
      moved[p] = *LiteralMoved(prog, lit, p);
      bool known = false;
      for (float x : values) known |= SameBits(x, moved[p]);
      if (!known) values.push_back(moved[p]);
    }
    std::vector<uint8_t> slot;
    const size_t pool_size = prog.literals.size();
    std::optional<uint32_t> reg = PoolRegister(prog, values, &slot);
    if (!reg) continue;
    auto slot_of = [&](float x) {
      for (size_t i = 0; i < values.size(); ++i)
        if (SameBits(values[i], x)) return slot[i];
      return slot[0];
    };

    IrInst mad = copy;
    mad.op = Opcode::Mad;
    mad.mask = uint8_t(copy.mask | lit.mask);
    mad.nsrc = 3;
    IrSrc scale = IrReg(RegFile::Const, kLiteralBase + *reg), offset = scale;
    int first = 0;
    while (!((copy.mask >> first) & 1u)) ++first;
    for (int p = 0; p < 4; ++p) {
      const bool from_copy = (copy.mask >> p) & 1u;
      const bool from_lit = (lit.mask >> p) & 1u;
      mad.src[0].swz[p] = copy.src[0].swz[from_copy ? p : first];
      scale.swz[p] = from_lit ? slot[1] : slot[0];
      offset.swz[p] = from_lit ? slot_of(moved[p]) : slot[1];
    }
    mad.src[1] = scale;
    mad.src[2] = offset;
    if (!SwizzlesAllowed(prog, mad)) {
      prog.literals.resize(pool_size);
      continue;
    }
    prog.code[place] = mad;
    Remove(prog.code[std::max(ci, li)]);
    for (int c = 0; c < 4; ++c)
      if ((mad.mask >> c) & 1u) du.def[v][size_t(c)] = int(place);
    changed = true;
  }
  if (changed) EraseRemoved(prog);
  return changed;
}

bool PlaceLiteralsForSwizzles(IrProgram& prog) {
  bool changed = false;
  // A literal read through a swizzle the profile lacks reads a register laid out in place.
  for (IrInst& in : prog.code)
    for (uint8_t k = 0; k < in.nsrc; ++k) {
      if (SwizzleFits(prog, in, k) || !LiteralAt(prog, in.src[k], 0)) continue;
      const uint8_t positions = ReadPositions(in, k);
      float values[4] = {0, 0, 0, 0};
      for (int p = 0; p < 4; ++p)
        if ((positions >> p) & 1u) values[p] = *LiteralAt(prog, in.src[k], p);
      const IrSrc before = in.src[k];
      in.src[k] = PlaceLiterals(prog, values, positions);
      if (SwizzleFits(prog, in, k)) changed = true;
      else in.src[k] = before;
    }
  return changed;
}

}  // namespace lumaveil::hlsl
