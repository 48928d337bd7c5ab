// Literal chains: a multiply or add by literals of a value that was itself computed with
// literals folds the two into one instruction, as the reference compiler does (`2*(n-0.5)`
// then `*-1.8` is one mad). Each link is x * a + d per component (mul, add, sub, mad with
// literal a and d, and a negated copy; a mad of two non-literal operands is x * y + d). When
// the only use of the inner link's value is the outer link (read negated or not), the outer
// one, writing a temporary or an output arithmetic may write, becomes
//   (x * a + d) * b + c  ->  x * (a*b) + (d*b + c)
// reading x directly: a mul, an add or a mad. The literals are computed in single
// precision, as the reference compiler folds them; the result may differ from the two
// roundings in the last place.
#include "opt_passes.h"

#include <optional>

namespace lumaveil::hlsl {

namespace {

// A link of a literal chain, x * a + d per component, with the source that is x (-1: the
// instruction is no such link). A mad of two non-literal operands keeps both (x * y + d).
struct Link {
  int x = -1;
  bool product = false;  // x * y + d: src[0] and src[1] kept
};

Link LinkOf(const IrProgram& prog, const IrInst& in) {
  Link l;
  auto lit = [&](int k) { return IsLiteral(prog, in.src[k]); };
  switch (in.op) {
    case Opcode::Mul:
    case Opcode::Add:
    case Opcode::Sub:
      if (lit(1) && !lit(0)) l.x = 0;
      if (lit(0) && !lit(1)) l.x = 1;
      break;
    case Opcode::Mov:  // -x: a plain copy is copy propagation's
      if (in.src[0].mod == SrcMod::Negate && !lit(0)) l.x = 0;
      break;
    case Opcode::Mad:
      if (!lit(2)) break;
      if (lit(1) && !lit(0)) l.x = 0;
      if (lit(0) && !lit(1)) l.x = 1;
      if (!lit(0) && !lit(1)) l.x = 0, l.product = true;
      break;
    default:
      break;
  }
  return l;
}

// Scale a and offset d of link `in` at its own position q.
void ScaleOffset(const IrProgram& prog, const IrInst& in, const Link& l, const IrSrc& use, int p, float* a, float* d) {
  auto value = [&](int k) {
    IrSrc through = in.src[k];
    through.swz[p] = in.src[k].swz[use.swz[p]];  // position p of the reader is q in `in`
    return *LiteralAt(prog, through, p);
  };
  const int other = 1 - l.x;
  switch (in.op) {
    case Opcode::Mul:
      *a = value(other), *d = 0;
      break;
    case Opcode::Add:
      *a = 1, *d = value(other);
      break;
    case Opcode::Mov:  // the negation is the reader's modifier
      *a = 1, *d = 0;
      break;
    case Opcode::Sub:  // x - c, or c - x
      *a = l.x == 0 ? 1.0f : -1.0f, *d = l.x == 0 ? -value(1) : value(0);
      break;
    default:  // Mad
      *a = l.product ? 1.0f : value(other), *d = value(2);
      break;
  }
}

// Rewrites `outer`, a link whose x is the single-use temporary t defined by link `inner`,
// as one instruction: (x * a + d) * b + c = x * (a*b) + (d*b + c). False when it cannot.
bool Fold(IrProgram& prog, IrInst& outer, const Link& lo, const IrInst& inner) {
  const Link li = LinkOf(prog, inner);
  if (li.x < 0 || lo.product) return false;
  for (int k = 0; k < inner.nsrc; ++k)  // _abs does not survive a composed swizzle
    if (inner.src[k].mod != SrcMod::None && inner.src[k].mod != SrcMod::Negate) return false;
  const IrSrc& t = outer.src[lo.x];
  IrSrc plain_t = t;
  plain_t.mod = SrcMod::None;
  const uint8_t positions = outer.mask;
  float scale[4] = {}, offset[4] = {};
  bool any_scale = false, any_offset = false;
  for (int p = 0; p < 4; ++p) {
    if (!((positions >> p) & 1u)) continue;
    float a, d, b, c;
    ScaleOffset(prog, inner, li, plain_t, p, &a, &d);
    IrSrc identity = t;
    for (int q = 0; q < 4; ++q) identity.swz[q] = uint8_t(q);
    ScaleOffset(prog, outer, lo, identity, p, &b, &c);
    if (t.mod == SrcMod::Negate) b = -b;
    if (li.product && b != 1.0f) return false;  // x * y * b is no one instruction
    scale[p] = a * b;
    offset[p] = d * b + c;
    any_scale |= scale[p] != 1.0f || li.product;
    any_offset |= offset[p] != 0.0f;
  }
  IrInst out = outer;
  uint8_t n = 0;
  out.src[n++] = ComposeSwizzle(inner.src[li.x], plain_t, positions);
  if (li.product)
    out.src[n++] = ComposeSwizzle(inner.src[1], plain_t, positions);
  else if (any_scale)
    out.src[n++] = PlaceLiterals(prog, scale, positions);
  if (any_offset || n == 1) out.src[n++] = PlaceLiterals(prog, offset, positions);
  out.nsrc = n;
  out.op = n == 3 ? Opcode::Mad : any_scale ? Opcode::Mul : Opcode::Add;
  if (!SwizzlesAllowed(prog, out)) return false;
  outer = out;
  return true;
}

}  // namespace

bool FoldLiteralChains(IrProgram& prog) {
  DefUse du(prog);
  bool changed = false;
  for (size_t j = 0; j < prog.code.size(); ++j) {
    IrInst& in = prog.code[j];
    const Link lo = LinkOf(prog, in);
    if (lo.x < 0 || lo.product || !in.has_dst ||
        !(WritesTemp(in, prog.vregs) || ArithmeticOutput(prog, in.dfile)))
      continue;
    const IrSrc t = in.src[lo.x];
    if (!IsTemp(t, prog.vregs) || (t.mod != SrcMod::None && t.mod != SrcMod::Negate) || du.reads[t.index] != 1)
      continue;
    int d = du.SoleDef(t.index, ReadMask(in, lo.x));
    if (d < 0 || size_t(d) >= j) continue;
    const IrInst inner = prog.code[size_t(d)];
    if (inner.sat || !WritesTemp(inner, prog.vregs) || !SourcesStable(prog, du, inner, size_t(d), j)) continue;
    if (Fold(prog, in, lo, inner)) {
      du.reads[t.index] = 0;
      changed = true;
    }
  }
  return changed;
}

}  // namespace lumaveil::hlsl
