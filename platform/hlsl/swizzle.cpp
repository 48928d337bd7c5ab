// Swizzle legalisation for targets without arbitrary swizzle (see swizzle.h).
#include "swizzle.h"

#include "opinfo.h"
#include "validity.h"

namespace lumaveil::hlsl {

namespace {

// The swizzles ps_2_0 allows, identity first.
constexpr const auto& kAllowed = shader::kPs20Swizzles;

// The components of `reads` on which swizzle `allowed` selects what `swz` selects.
uint8_t Agrees(const uint8_t* allowed, const uint8_t* swz, uint8_t reads) {
  uint8_t agree = 0;
  for (int c = 0; c < 4; ++c)
    if (((reads >> c) & 1u) && allowed[c] == swz[c]) agree |= uint8_t(1u << c);
  return agree;
}

void SetSwizzle(IrSrc* s, const uint8_t* allowed) {
  for (int c = 0; c < 4; ++c) s->swz[c] = allowed[c];
}

uint8_t Reads(const IrInst& in, int k) {
  return shader::ComponentsRead(in.op, in.has_dst ? in.mask : 0xF, uint32_t(k));
}

}  // namespace

bool SwizzleAllowed(const IrInst& in, int k) {
  const uint8_t reads = Reads(in, k);
  for (const auto& a : kAllowed)
    if (Agrees(a, in.src[k].swz, reads) == reads) return true;
  return false;
}

void LegaliseSwizzles(IrProgram& prog) {
  std::vector<IrInst> out;
  out.reserve(prog.code.size());
  for (IrInst in : prog.code) {
    for (uint8_t k = 0; k < in.nsrc; ++k) {
      IrSrc& src = in.src[k];
      if (src.file == RegFile::Sampler || src.file == RegFile::ConstInt || src.file == RegFile::ConstBool ||
          src.file == RegFile::Label)
        continue;
      const uint8_t reads = Reads(in, k);
      const uint8_t* whole = nullptr;
      for (const auto& a : kAllowed)
        if (!whole && Agrees(a, src.swz, reads) == reads) whole = a;
      if (whole) {
        SetSwizzle(&src, whole);
        continue;
      }
      // Gather: each mov reads through the allowed swizzle that covers most of what is left.
      uint32_t t = prog.vregs++;
      uint8_t left = reads;
      while (left) {
        const uint8_t* best = kAllowed[0];
        uint8_t best_cover = 0;
        for (const auto& a : kAllowed) {
          uint8_t cover = Agrees(a, src.swz, left);
          if (__builtin_popcount(cover) > __builtin_popcount(best_cover)) {
            best = a;
            best_cover = cover;
          }
        }
        IrSrc from = src;
        from.mod = SrcMod::None;
        SetSwizzle(&from, best);
        out.push_back(IrTemp(Opcode::Mov, t, best_cover, {from}));
        left = uint8_t(left & ~best_cover);
      }
      IrSrc gathered = IrReg(RegFile::Temp, t);
      gathered.mod = src.mod;
      src = gathered;
    }
    out.push_back(in);
  }
  prog.code = std::move(out);
}

}  // namespace lumaveil::hlsl
