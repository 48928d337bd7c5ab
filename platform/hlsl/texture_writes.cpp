// Whole-register texture writes (see texture_writes.h).
#include "texture_writes.h"

#include "opinfo.h"

namespace lumaveil::hlsl {

void WidenTextureWrites(IrProgram& prog) {
  std::vector<uint32_t> writers(prog.vregs, 0);
  for (const IrInst& in : prog.code)
    if (in.has_dst && in.dfile == RegFile::Temp && in.dindex < prog.vregs) ++writers[in.dindex];
  std::vector<IrInst> out;
  out.reserve(prog.code.size());
  for (IrInst in : prog.code) {
    if (!shader::IsTextureOp(in.op) || in.dfile != RegFile::Temp || in.mask == 0xF || in.dindex >= writers.size()) {
      out.push_back(in);
      continue;
    }
    const uint8_t mask = in.mask;
    const uint32_t value = in.dindex;
    in.mask = 0xF;
    if (writers[value] == 1) {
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
