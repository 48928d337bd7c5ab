// The lowered form of one shader: bytecode instructions over virtual temporaries, before
// register allocation. Temp operands hold virtual register ids; literal float constants
// point into the literal pool (index + kLiteralBase) until emission numbers them.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "bytecode.h"

namespace lumaveil::hlsl {

using shader::Compare;
using shader::Opcode;
using shader::RegFile;
using shader::SrcMod;
using shader::TextureType;
using shader::Usage;

constexpr uint32_t kLiteralBase = 1u << 20;  // Const index >= this: literal pool entry

struct IrSrc {
  RegFile file = RegFile::Temp;
  uint32_t index = 0;
  uint8_t swz[4] = {0, 1, 2, 3};
  SrcMod mod = SrcMod::None;
  bool relative = false;  // index + a0.x (vs) / aL
  RegFile rel_file = RegFile::Addr;
  uint8_t rel_comp = 0;
};

struct IrInst {
  Opcode op = Opcode::Nop;
  uint8_t control = 0;  // Compare for ifc/breakc/setp
  bool has_dst = false;
  RegFile dfile = RegFile::Temp;
  uint32_t dindex = 0;
  uint8_t mask = 0xF;
  bool sat = false;
  uint8_t coord_comps = 4;  // texture sampling: coordinate (and gradient) components read
  uint8_t nsrc = 0;
  IrSrc src[4];
};

// Builders, so that each emitted instruction reads as one call. Operands come from
// Lowerer::Operand or IrReg; the write mask may be widened afterwards.
inline IrSrc IrReg(RegFile file, uint32_t index) {
  IrSrc s;
  s.file = file;
  s.index = index;
  return s;
}

// An instruction writing `mask` of register (file, index).
inline IrInst IrWrite(Opcode op, RegFile file, uint32_t index, uint8_t mask, std::initializer_list<IrSrc> src) {
  IrInst in;
  in.op = op;
  in.has_dst = true;
  in.dfile = file;
  in.dindex = index;
  in.mask = mask;
  for (const IrSrc& s : src) in.src[in.nsrc++] = s;
  return in;
}

// An instruction writing `mask` of virtual temporary `vreg`.
inline IrInst IrTemp(Opcode op, uint32_t vreg, uint8_t mask, std::initializer_list<IrSrc> src) {
  return IrWrite(op, RegFile::Temp, vreg, mask, src);
}

// An instruction without a destination (texkill, flow control); `cmp` for breakc.
inline IrInst IrFlow(Opcode op, std::initializer_list<IrSrc> src = {}, Compare cmp = Compare(0)) {
  IrInst in;
  in.op = op;
  in.control = uint8_t(cmp);
  for (const IrSrc& s : src) in.src[in.nsrc++] = s;
  return in;
}

struct IrDecl {
  RegFile file;
  uint32_t reg;
  Usage usage;
  uint32_t usage_index;
  uint8_t mask;
  TextureType texture = TextureType::Unknown;  // samplers
};

struct IrProgram {
  uint32_t version = 0;
  std::vector<IrInst> code;
  uint32_t vregs = 0;
  std::vector<IrDecl> decls;                         // inputs, outputs (vs_3_0), samplers
  std::vector<std::array<float, 4>> literals;        // literal pool (def after the uniforms)
  std::vector<std::array<int32_t, 4>> int_literals;  // defi i0.. (loop counters)
  bool arbitrary_swizzle = true;                     // false: the profile's fixed swizzle set only
  bool limited_dependent_reads = false;              // ps_2_0, ps_2_b: texture reads to third order
  uint32_t uniform_registers = 0;                    // c# used by uniforms (literals follow)
};

}  // namespace lumaveil::hlsl
