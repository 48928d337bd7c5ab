// Shader model 2 texture operands (see texture_operands.h).
#include "texture_operands.h"

#include "opinfo.h"

namespace lumaveil::hlsl {

namespace {

bool PlainCoordinates(const IrSrc& s) {
  return (s.file == RegFile::Temp || s.file == RegFile::Texture) && s.mod == SrcMod::None && !s.relative &&
         s.swz[0] == 0 && s.swz[1] == 1 && s.swz[2] == 2 && s.swz[3] == 3;
}

}  // namespace

void LegaliseTextureOperands(IrProgram& prog) {
  std::vector<uint32_t> writers(prog.vregs, 0);
  for (const IrInst& in : prog.code)
    if (in.has_dst && in.dfile == RegFile::Temp && in.dindex < prog.vregs) ++writers[in.dindex];
  std::vector<IrInst> out;
  out.reserve(prog.code.size());
  for (IrInst in : prog.code) {
    if (!shader::IsTextureOp(in.op) || in.dfile != RegFile::Temp || in.dindex >= writers.size()) {
      out.push_back(in);
      continue;
    }
    if (!PlainCoordinates(in.src[0])) {
      const uint32_t t = prog.vregs++;
      out.push_back(IrTemp(Opcode::Mov, t, uint8_t((1u << in.coord_comps) - 1), {in.src[0]}));
      in.src[0] = IrReg(RegFile::Temp, t);
    }
    const uint8_t mask = in.mask;
    const uint32_t value = in.dindex;
    in.mask = 0xF;
    if (mask == 0xF || writers[value] == 1) {
      out.push_back(in);
      continue;
    }
    in.dindex = prog.vregs++;
    out.push_back(in);
    out.push_back(IrTemp(Opcode::Mov, value, mask, {IrReg(RegFile::Temp, in.dindex)}));
  }
  prog.code = std::move(out);
}

}  // namespace lumaveil::hlsl
