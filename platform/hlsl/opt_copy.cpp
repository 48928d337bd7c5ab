// Copy propagation: a read of a value that a mov copied from another register reads that
// register instead (swizzles composed, negation folded into the source modifier), so the
// mov becomes dead. Relatively addressed constants are propagated while a0 still holds
// the index they were read with. In programs with loops only copies of registers nothing
// writes (constants, inputs) are propagated: a later iteration sees the same value there.
#include "opt_passes.h"

namespace lumaveil::hlsl {

namespace {

bool PlainModifier(SrcMod m) { return m == SrcMod::None || m == SrcMod::Negate; }

// Sources that must stay a plain register read: texture coordinates and gradients keep an
// identity swizzle (over the components sampled; the rest are not read) on a temporary or
// input, sincos reads a temporary.
bool Acceptable(const IrInst& in, int k, IrSrc* next) {
  const IrSrc& s = *next;
  if (IsTexture(in.op) && in.op != Opcode::Texkill && k != 1) {
    uint8_t positions = ReadPositions(in, k);
    bool identity = true;
    for (int p = 0; p < 4; ++p) {
      if (!((positions >> p) & 1u)) next->swz[p] = uint8_t(p);
      identity &= s.swz[p] == p;
    }
    bool reg = s.file == RegFile::Temp || s.file == RegFile::Texture || s.file == RegFile::Input;
    return identity && reg && s.mod == SrcMod::None && !s.relative;
  }
  if (in.op == Opcode::SinCos) return s.file == RegFile::Temp;
  if (in.op == Opcode::Mova) return !s.relative;
  return true;
}

}  // namespace

bool PropagateCopies(IrProgram& prog, bool unwritten_sources_only) {
  DefUse du(prog);
  bool changed = false;
  for (size_t i = 0; i < prog.code.size(); ++i) {
    IrInst& in = prog.code[i];
    for (uint8_t k = 0; k < in.nsrc; ++k) {
      for (int guard = 0; guard < 8; ++guard) {
        IrSrc& use = in.src[k];
        if (!IsTemp(use, prog.vregs) || !PlainModifier(use.mod)) break;
        int d = du.SoleDef(use.index, ReadMask(in, k));
        if (d < 0 || size_t(d) >= i) break;
        const IrInst& mov = prog.code[size_t(d)];
        const IrSrc& from = mov.src[0];
        if (mov.op != Opcode::Mov || mov.sat || !PlainModifier(from.mod)) break;
        if (from.file != RegFile::Temp && from.file != RegFile::Input && from.file != RegFile::Const &&
            from.file != RegFile::Texture)
          break;
        if (from.relative && (unwritten_sources_only || from.file != RegFile::Const || from.rel_file != RegFile::Addr ||
                              AddressWrittenBetween(prog, size_t(d), i)))
          break;
        if (unwritten_sources_only && from.file != RegFile::Const && from.file != RegFile::Input) break;
        IrSrc next = ComposeSwizzle(from, use, ReadPositions(in, k));
        if (from.file == RegFile::Temp) {
          uint8_t comps = 0;
          for (int p = 0; p < 4; ++p)
            if ((ReadPositions(in, k) >> p) & 1u) comps |= uint8_t(1u << next.swz[p]);
          if (!du.SingleAssignment(from.index, comps)) break;
        }
        if (!Acceptable(in, k, &next)) break;
        IrInst trial = in;
        trial.src[k] = next;
        if (!SwizzleFits(prog, trial, k)) break;
        use = next;
        changed = true;
      }
    }
  }
  return changed;
}

}  // namespace lumaveil::hlsl
