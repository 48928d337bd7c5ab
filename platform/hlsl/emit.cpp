// Emission: encodes allocated IR as bytecode words (bytecode.h), declarations and literal
// definitions first, then the instructions, and counts instruction slots per family (as the
// decoder does, shader::SlotCost).
#include <cstring>

#include "opinfo.h"
#include "regalloc.h"

namespace lumaveil::hlsl {

using shader::DestToken;
using shader::InstructionToken;
using shader::MakeSwizzle;
using shader::SourceToken;
using shader::UsageToken;

std::vector<uint32_t> EncodeProgram(const IrProgram& prog, const std::vector<uint32_t>& phys, RegAllocResult* counts) {
  std::vector<uint32_t> w;
  w.push_back(prog.version);
  const bool vs3 = prog.version == shader::kVersionVS30;
  for (const IrDecl& d : prog.decls) {
    bool input = d.file == RegFile::Input || d.file == RegFile::Texture || d.file == RegFile::MiscType;
    bool output = d.file == RegFile::Output && vs3;
    bool sampler = d.file == RegFile::Sampler;
    if (!input && !output && !sampler) continue;
    w.push_back(InstructionToken(Opcode::Dcl, 2));
    w.push_back(UsageToken(sampler ? Usage::Position : d.usage, sampler ? 0 : d.usage_index,
                           sampler ? (d.texture == TextureType::Unknown ? TextureType::Tex2D : d.texture)
                                   : TextureType::Unknown));
    w.push_back(DestToken(d.file, d.reg, sampler ? 0xF : d.mask));
  }
  for (size_t i = 0; i < prog.literals.size(); ++i) {
    w.push_back(InstructionToken(Opcode::Def, 5));
    w.push_back(DestToken(RegFile::Const, prog.uniform_registers + uint32_t(i), 0xF));
    for (int c = 0; c < 4; ++c) {
      uint32_t bits;
      std::memcpy(&bits, &prog.literals[i][size_t(c)], 4);
      w.push_back(bits);
    }
  }
  for (size_t i = 0; i < prog.int_literals.size(); ++i) {
    w.push_back(InstructionToken(Opcode::Defi, 5));
    w.push_back(DestToken(RegFile::ConstInt, uint32_t(i), 0xF));
    for (int c = 0; c < 4; ++c) w.push_back(uint32_t(prog.int_literals[i][size_t(c)]));
  }
  auto reg_index = [&](RegFile f, uint32_t index) -> uint32_t {
    if (f == RegFile::Temp) return index < phys.size() ? phys[index] : 0;
    if (f == RegFile::Const && index >= kLiteralBase) return prog.uniform_registers + (index - kLiteralBase);
    return index;
  };
  for (const IrInst& in : prog.code) {
    std::vector<uint32_t> params;
    if (in.has_dst) params.push_back(DestToken(in.dfile, reg_index(in.dfile, in.dindex), in.mask, in.sat));
    for (uint8_t k = 0; k < in.nsrc; ++k) {
      const IrSrc& s = in.src[k];
      // A source read at one position is encoded as the replicate of what that position
      // selects: instructions of one component (rcp, pow, sincos ...) need one, and every
      // version accepts it.
      uint32_t swizzle = MakeSwizzle(s.swz[0], s.swz[1], s.swz[2], s.swz[3]);
      const uint8_t reads = shader::ComponentsRead(in.op, in.has_dst ? in.mask : 0xF, k);
      if (reads && (reads & (reads - 1)) == 0) {
        const uint8_t c = s.swz[__builtin_ctz(reads)];
        swizzle = MakeSwizzle(c, c, c, c);
      }
      params.push_back(SourceToken(s.file, reg_index(s.file, s.index), swizzle, s.mod, s.relative));
      if (s.relative)
        params.push_back(SourceToken(s.rel_file, 0, MakeSwizzle(s.rel_comp, s.rel_comp, s.rel_comp, s.rel_comp)));
    }
    w.push_back(InstructionToken(in.op, uint32_t(params.size()), in.control));
    w.insert(w.end(), params.begin(), params.end());
    if (const shader::OpInfo* info = shader::FindOpInfo(in.op)) {
      if (info->texture)
        counts->tex_slots += shader::SlotCost(*info, prog.version);
      else
        counts->slots += shader::SlotCost(*info, prog.version);
    }
  }
  w.push_back(shader::kEndToken);
  return w;
}

}  // namespace lumaveil::hlsl
