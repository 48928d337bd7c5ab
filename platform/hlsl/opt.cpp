// The optimiser's pass list. Programs with loops get only the passes that are sound across
// a back edge (dead code, address loads within one block, copies of registers nothing
// writes); the rest assume single assignment (opt_passes.h).
#include "opt.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "opt_passes.h"
#include "swizzle.h"

namespace lumaveil::hlsl {

DefUse::DefUse(const IrProgram& prog) : def(prog.vregs, {kNone, kNone, kNone, kNone}), reads(prog.vregs, 0) {
  for (size_t i = 0; i < prog.code.size(); ++i) {
    const IrInst& in = prog.code[i];
    for (uint8_t k = 0; k < in.nsrc; ++k)
      if (IsTemp(in.src[k], prog.vregs)) ++reads[in.src[k].index];
    if (!WritesTemp(in, prog.vregs)) continue;
    for (int c = 0; c < 4; ++c)
      if ((in.mask >> c) & 1u) {
        int& d = def[in.dindex][size_t(c)];
        d = d == kNone ? int(i) : kMany;
      }
  }
}

int DefUse::SoleDef(uint32_t v, uint8_t comps) const {
  if (v >= def.size() || comps == 0) return kNone;
  int at = kNone;
  for (int c = 0; c < 4; ++c) {
    if (!((comps >> c) & 1u)) continue;
    int d = def[v][size_t(c)];
    if (d < 0 || (at != kNone && d != at)) return kNone;
    at = d;
  }
  return at;
}

bool DefUse::SingleAssignment(uint32_t v, uint8_t comps) const {
  if (v >= def.size()) return false;
  for (int c = 0; c < 4; ++c)
    if (((comps >> c) & 1u) && def[v][size_t(c)] < 0) return false;
  return true;
}

void Remove(IrInst& in) {
  in = IrInst{};
  in.op = Opcode::Nop;
}

void EraseRemoved(IrProgram& prog) {
  prog.code.erase(std::remove_if(prog.code.begin(), prog.code.end(),
                                 [](const IrInst& in) { return in.op == Opcode::Nop; }),
                  prog.code.end());
}

IrSrc ComposeSwizzle(const IrSrc& moved, const IrSrc& use, uint8_t positions) {
  // Unread positions repeat the first read one, so they never name a component the move
  // did not write.
  int first = 0;
  while (first < 3 && !((positions >> first) & 1u)) ++first;
  IrSrc out = moved;
  for (int p = 0; p < 4; ++p) out.swz[p] = moved.swz[use.swz[(positions >> p) & 1u ? p : first]];
  bool negate = (use.mod == SrcMod::Negate) != (moved.mod == SrcMod::Negate);
  out.mod = negate ? SrcMod::Negate : SrcMod::None;
  return out;
}

bool SwizzleFits(const IrProgram& prog, const IrInst& in, int k) {
  return prog.arbitrary_swizzle || SwizzleAllowed(in, k);
}

bool SwizzlesAllowed(const IrProgram& prog, const IrInst& in) {
  for (uint8_t k = 0; k < in.nsrc; ++k)
    if (!SwizzleFits(prog, in, k)) return false;
  return true;
}

bool AddressWrittenBetween(const IrProgram& prog, size_t from, size_t to) {
  for (size_t j = from + 1; j < to; ++j)
    if (prog.code[j].has_dst && prog.code[j].dfile == RegFile::Addr) return true;
  return false;
}

bool MovOnlyOutput(const IrProgram& prog, RegFile f) {
  return (f == RegFile::ColorOut || f == RegFile::DepthOut) && prog.version < shader::kVersionPS30;
}

bool ArithmeticOutput(const IrProgram& prog, RegFile f) {
  switch (f) {
    case RegFile::RastOut:
    case RegFile::AttrOut:
    case RegFile::TexCrdOut:
    case RegFile::Output:
      return true;
    case RegFile::ColorOut:
    case RegFile::DepthOut:
      return !MovOnlyOutput(prog, f);
    default:
      return false;
  }
}

bool SourcesStable(const IrProgram& prog, const DefUse& du, const IrInst& in, size_t from, size_t to) {
  for (uint8_t k = 0; k < in.nsrc; ++k) {
    const IrSrc& s = in.src[k];
    if (IsTemp(s, prog.vregs) && !du.SingleAssignment(s.index, ReadMask(in, k))) return false;
    if (s.relative && AddressWrittenBetween(prog, from, to)) return false;
  }
  return true;
}

std::optional<float> LiteralAt(const IrProgram& prog, const IrSrc& s, int p) {
  if (s.file != RegFile::Const || s.index < kLiteralBase || s.relative ||
      s.index - kLiteralBase >= prog.literals.size() || (s.mod != SrcMod::None && s.mod != SrcMod::Negate))
    return std::nullopt;
  const float v = prog.literals[s.index - kLiteralBase][s.swz[p]];
  return s.mod == SrcMod::Negate ? -v : v;
}

bool IsLiteral(const IrProgram& prog, const IrSrc& s) { return LiteralAt(prog, s, 0).has_value(); }

bool SameBits(float a, float b) { return std::memcmp(&a, &b, 4) == 0; }

IrSrc PlaceLiterals(IrProgram& prog, const float (&values)[4], uint8_t positions) {
  int first = 0;
  while (first < 3 && !((positions >> first) & 1u)) ++first;
  bool uniform = true;
  for (int p = 0; p < 4; ++p) uniform &= !((positions >> p) & 1u) || SameBits(values[p], values[first]);
  IrSrc s = IrReg(RegFile::Const, 0);
  for (size_t r = 0; r < prog.literals.size(); ++r) {
    const auto& reg = prog.literals[r];
    if (uniform) {
      for (uint8_t c = 0; c < 4; ++c)
        if (SameBits(reg[c], values[first])) {
          s.index = kLiteralBase + uint32_t(r);
          for (uint8_t& z : s.swz) z = c;
          return s;
        }
      continue;
    }
    bool all = true;
    for (int p = 0; p < 4; ++p) all &= !((positions >> p) & 1u) || SameBits(reg[size_t(p)], values[p]);
    if (all) {
      s.index = kLiteralBase + uint32_t(r);
      return s;
    }
  }
  std::array<float, 4> reg = {0, 0, 0, 0};
  for (int p = 0; p < 4; ++p) reg[size_t(p)] = (positions >> p) & 1u ? values[uniform ? first : p] : 0.0f;
  s.index = kLiteralBase + uint32_t(prog.literals.size());
  if (uniform) {
    reg = {values[first], 0, 0, 0};
    for (uint8_t& z : s.swz) z = 0;
  }
  prog.literals.push_back(reg);
  return s;
}

bool LiteralComponent(const IrProgram& prog, const DefUse& du, uint32_t v, uint8_t comp, float* out) {
  int d = du.SoleDef(v, uint8_t(1u << comp));
  if (d < 0) return false;
  const IrInst& mov = prog.code[size_t(d)];
  if (mov.op != Opcode::Mov || mov.sat) return false;
  std::optional<float> value = LiteralAt(prog, mov.src[0], comp);
  if (value) *out = *value;
  return value.has_value();
}

namespace {

bool HasLoops(const IrProgram& prog) {
  for (const IrInst& in : prog.code)
    if (IsFlowControl(in.op)) return true;
  return false;
}

// Each round shortens the program or stops; the bound only guards against a pass pair that
// undoes each other. Address loads are shared again once their sources are.
void RunStraightLinePasses(IrProgram& prog) {
  for (int round = 0; round < 8; ++round) {
    bool changed = FoldLiteralComponents(prog);
    changed |= FoldLiteralChains(prog);
    changed |= FoldLiteralLanes(prog);
    changed |= PropagateCopies(prog);
    changed |= EliminateCommonSubexpressions(prog);
    changed |= RemoveDeadCode(prog);
    changed |= FuseMultiplyAdd(prog);
    changed |= GatherOutputMoves(prog);
    changed |= CoalesceMoves(prog);
    changed |= MergeComponentChains(prog);
    changed |= PlaceLiteralsForSwizzles(prog);
    changed |= MergeLiteralGathers(prog);
    changed |= RemoveDeadCode(prog);
    changed |= ShareAddressLoads(prog);
    if (!changed) break;
  }
}

}  // namespace

void Optimise(IrProgram& prog) {
  RemoveDeadCode(prog);
  ShareAddressLoads(prog);
  if (HasLoops(prog)) {
    if (PropagateCopies(prog, true)) RemoveDeadCode(prog);
    GatherOutputMoves(prog, true);
  } else {
    RunStraightLinePasses(prog);
  }
  DropUnreadLiterals(prog);
}

}  // namespace lumaveil::hlsl
