// Multiply-add fusion: `add d, t, c` (or sub, either order) whose t is the only use of a
// `mul t, a, b` becomes `mad d, a, b, ±c`. The interpreter and the hardware compute mad as
// the multiply followed by the add, and HLSL allows the contraction.
#include "opt_passes.h"

namespace lumaveil::hlsl {

namespace {

bool Negated(SrcMod m, SrcMod* out) {
  switch (m) {
    case SrcMod::None:
      *out = SrcMod::Negate;
      return true;
    case SrcMod::Negate:
      *out = SrcMod::None;
      return true;
    case SrcMod::Abs:
      *out = SrcMod::NegateAbs;
      return true;
    case SrcMod::NegateAbs:
      *out = SrcMod::Abs;
      return true;
    default:
      return false;
  }
}

// The mul source `s` as read through `use` at the add's positions, negated if asked.
bool Through(IrSrc s, const IrSrc& use, uint8_t positions, bool negate, IrSrc* out) {
  IrSrc plain = s;
  plain.mod = SrcMod::None;
  IrSrc via = use;
  via.mod = SrcMod::None;
  *out = ComposeSwizzle(plain, via, positions);
  out->mod = s.mod;
  return !negate || Negated(s.mod, &out->mod);
}

}  // namespace

bool FuseMultiplyAdd(IrProgram& prog) {
  DefUse du(prog);
  bool changed = false;
  for (size_t j = 0; j < prog.code.size(); ++j) {
    IrInst& in = prog.code[j];
    if (in.op != Opcode::Add && in.op != Opcode::Sub) continue;
    for (int k = 0; k < 2; ++k) {
      const IrSrc t = in.src[k];
      if (!IsTemp(t, prog.vregs) || du.reads[t.index] != 1 || (t.mod != SrcMod::None && t.mod != SrcMod::Negate))
        continue;
      int d = du.SoleDef(t.index, ReadMask(in, k));
      if (d < 0 || size_t(d) >= j) continue;
      const IrInst& mul = prog.code[size_t(d)];
      if (mul.op != Opcode::Mul || mul.sat || !SourcesStable(prog, du, mul, size_t(d), j)) continue;
      bool negate_product = (t.mod == SrcMod::Negate) != (in.op == Opcode::Sub && k == 1);
      bool negate_addend = in.op == Opcode::Sub && k == 0;
      IrSrc a, b, c = in.src[1 - k];
      if (!Through(mul.src[0], t, in.mask, negate_product, &a) || !Through(mul.src[1], t, in.mask, false, &b)) continue;
      if (negate_addend && !Negated(c.mod, &c.mod)) continue;
      IrInst mad = in;
      mad.op = Opcode::Mad;
      mad.nsrc = 3;
      mad.src[0] = a;
      mad.src[1] = b;
      mad.src[2] = c;
      if (!SwizzlesAllowed(prog, mad)) continue;
      in = mad;
      du.reads[t.index] = 0;
      changed = true;
      break;
    }
  }
  return changed;
}

}  // namespace lumaveil::hlsl
