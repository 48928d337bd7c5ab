// Literal lanes: a component-wise instruction whose operands are all literals in some of the
// components it writes (`float3(uv, 0) - float3(p, -0.5)`: z is 0 - -0.5) computes those
// components when compiling. It keeps the other components and one mov writes the literal
// ones, so the moves that gathered literals into its operands die; the literals moved into
// one temporary then arrive in one move. Values are computed in single precision, as the
// device computes them.
#include <algorithm>
#include <map>

#include "opt_passes.h"

namespace lumaveil::hlsl {

namespace {

// The literal source k of `in` reads at position p: from the pool, or from a temporary
// component a mov from the pool wrote.
std::optional<float> OperandLiteral(const IrProgram& prog, const DefUse& du, const IrInst& in, int k, int p) {
  const IrSrc& s = in.src[k];
  if (s.file == RegFile::Const) return LiteralAt(prog, s, p);
  if (!IsTemp(s, prog.vregs) || s.relative || (s.mod != SrcMod::None && s.mod != SrcMod::Negate)) return std::nullopt;
  float v;
  if (!LiteralComponent(prog, du, s.index, s.swz[p], &v)) return std::nullopt;
  return s.mod == SrcMod::Negate ? -v : v;
}

std::optional<float> Evaluate(Opcode op, const float (&a)[3]) {
  switch (op) {
    case Opcode::Mov:
      return a[0];
    case Opcode::Add:
      return a[0] + a[1];
    case Opcode::Sub:
      return a[0] - a[1];
    case Opcode::Mul:
      return a[0] * a[1];
    case Opcode::Mad: {
      const float product = a[0] * a[1];
      return product + a[2];
    }
    case Opcode::Min:
      return a[0] < a[1] ? a[0] : a[1];
    case Opcode::Max:
      return a[0] >= a[1] ? a[0] : a[1];
    default:
      return std::nullopt;
  }
}

// The components of `in` its operands fix, with their values.
uint8_t LiteralLanes(const IrProgram& prog, const DefUse& du, const IrInst& in, float (&values)[4]) {
  uint8_t lanes = 0;
  for (int p = 0; p < 4; ++p) {
    if (!((in.mask >> p) & 1u) || in.nsrc > 3) continue;
    float a[3] = {};
    bool known = true;
    for (uint8_t k = 0; k < in.nsrc && known; ++k) {
      std::optional<float> v = OperandLiteral(prog, du, in, k, p);
      known = v.has_value();
      if (known) a[k] = *v;
    }
    std::optional<float> r = known ? Evaluate(in.op, a) : std::nullopt;
    if (!r) continue;
    values[p] = in.sat ? std::min(std::max(*r, 0.0f), 1.0f) : *r;
    lanes |= uint8_t(1u << p);
  }
  return lanes;
}

// Whether `in` moves literals from the pool into a temporary, with their values by position.
bool PoolMove(const IrProgram& prog, const IrInst& in, float (&values)[4]) {
  if (in.op != Opcode::Mov || in.sat || !in.has_dst || in.dfile != RegFile::Temp) return false;
  for (int p = 0; p < 4; ++p) {
    if (!((in.mask >> p) & 1u)) continue;
    std::optional<float> v = LiteralAt(prog, in.src[0], p);
    if (!v) return false;
    values[p] = *v;
  }
  return true;
}

bool ReadsTemp(const IrProgram& prog, const IrInst& in) {
  for (uint8_t k = 0; k < in.nsrc; ++k)
    if (IsTemp(in.src[k], prog.vregs)) return true;
  return false;
}

}  // namespace

bool FoldLiteralLanes(IrProgram& prog) {
  DefUse du(prog);
  std::vector<IrInst> out;
  out.reserve(prog.code.size());
  bool changed = false;
  for (const IrInst& in : prog.code) {
    out.push_back(in);
    if (!in.has_dst || in.dfile != RegFile::Temp || in.dindex >= prog.vregs || !IsComponentWise(in.op)) continue;
    float values[4] = {};
    const uint8_t lanes = LiteralLanes(prog, du, in, values);
    // A move from the pool is already what this would write.
    if (!lanes || (lanes == in.mask && !ReadsTemp(prog, in) && in.op == Opcode::Mov)) continue;
    IrInst rest = in;
    rest.mask = uint8_t(in.mask & ~lanes);
    if (rest.mask && !SwizzlesAllowed(prog, rest)) continue;
    IrInst literal = IrTemp(Opcode::Mov, in.dindex, lanes, {PlaceLiterals(prog, values, lanes)});
    if (rest.mask)
      out.back() = rest;
    else
      out.pop_back();
    out.push_back(literal);
    changed = true;
  }
  // Literals moved into one temporary in several moves arrive in one, from one register.
  std::map<uint32_t, size_t> first_move;
  for (size_t i = 0; i < out.size(); ++i) {
    float values[4] = {};
    if (!PoolMove(prog, out[i], values)) continue;
    auto [at, inserted] = first_move.emplace(out[i].dindex, i);
    float earlier[4] = {};
    IrInst& head = out[at->second];
    if (inserted || (head.mask & out[i].mask) || !PoolMove(prog, head, earlier)) continue;
    for (int p = 0; p < 4; ++p)
      if ((out[i].mask >> p) & 1u) earlier[p] = values[p];
    head.mask |= out[i].mask;
    head.src[0] = PlaceLiterals(prog, earlier, head.mask);
    Remove(out[i]);
    changed = true;
  }
  prog.code = std::move(out);
  EraseRemoved(prog);
  return changed;
}

}  // namespace lumaveil::hlsl
