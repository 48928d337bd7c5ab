// Literals the lowering could not see: a dp4 whose operand's w was gathered from a literal 0
// (`float4(n, 0)`) is a dp3, and the gather's w move then dies; a multiply by a literal 1
// or -1 and an add or subtract of a literal 0, in every component read, are moves that copy
// propagation then removes.
#include "opt_passes.h"

namespace lumaveil::hlsl {

namespace {

// Whether source k reads the same literal, `value`, at every position the instruction reads.
bool ReadsLiteral(const IrProgram& prog, const IrInst& in, int k, float value) {
  const IrSrc& s = in.src[k];
  if (s.file != RegFile::Const || s.index < kLiteralBase || s.relative ||
      s.index - kLiteralBase >= prog.literals.size() || (s.mod != SrcMod::None && s.mod != SrcMod::Negate))
    return false;
  uint8_t positions = ReadPositions(in, k);
  for (int p = 0; p < 4; ++p) {
    if (!((positions >> p) & 1u)) continue;
    float v = prog.literals[s.index - kLiteralBase][s.swz[p]];
    if ((s.mod == SrcMod::Negate ? -v : v) != value) return false;
  }
  return positions != 0;
}

// Rewrites `in` as a mov of source k, negated when asked.
bool MoveOf(IrInst& in, int k, bool negate) {
  IrSrc s = in.src[k];
  if (s.mod != SrcMod::None && s.mod != SrcMod::Negate) return false;
  if (negate) s.mod = s.mod == SrcMod::Negate ? SrcMod::None : SrcMod::Negate;
  in.op = Opcode::Mov;
  in.nsrc = 1;
  in.src[0] = s;
  return true;
}

bool FoldIdentity(const IrProgram& prog, IrInst& in) {
  switch (in.op) {
    case Opcode::Mul:
      for (int k = 0; k < 2; ++k) {
        if (ReadsLiteral(prog, in, 1 - k, 1.0f)) return MoveOf(in, k, false);
        if (ReadsLiteral(prog, in, 1 - k, -1.0f)) return MoveOf(in, k, true);
      }
      return false;
    case Opcode::Add:
      for (int k = 0; k < 2; ++k)
        if (ReadsLiteral(prog, in, 1 - k, 0.0f)) return MoveOf(in, k, false);
      return false;
    case Opcode::Sub:
      if (ReadsLiteral(prog, in, 1, 0.0f)) return MoveOf(in, 0, false);
      if (ReadsLiteral(prog, in, 0, 0.0f)) return MoveOf(in, 1, true);
      return false;
    default:
      return false;
  }
}

}  // namespace

bool FoldLiteralComponents(IrProgram& prog) {
  DefUse du(prog);
  bool changed = false;
  for (IrInst& in : prog.code) {
    if (FoldIdentity(prog, in)) {
      changed = true;
      continue;
    }
    if (in.op != Opcode::Dp4) continue;
    for (uint8_t k = 0; k < 2; ++k) {
      float w;
      const IrSrc& s = in.src[k];
      if (IsTemp(s, prog.vregs) && LiteralComponent(prog, du, s.index, s.swz[3], &w) && w == 0.0f) {
        in.op = Opcode::Dp3;
        changed = true;
        break;
      }
    }
  }
  return changed;
}

}  // namespace lumaveil::hlsl
