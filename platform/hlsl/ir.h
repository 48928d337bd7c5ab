// The lowered form of one shader: bytecode instructions over virtual temporaries, before
// register allocation. Temp operands hold virtual register ids; literal float constants
// point into the literal pool (index + kLiteralBase) until emission numbers them.
#pragma once

#include <array>
#include <cstdint>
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
  uint8_t nsrc = 0;
  IrSrc src[4];
};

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
  std::vector<IrDecl> decls;                       // inputs, outputs (vs_3_0), samplers
  std::vector<std::array<float, 4>> literals;      // literal pool (def after the uniforms)
  std::vector<std::array<int32_t, 4>> int_literals;  // defi i0.. (loop counters)
  uint32_t uniform_registers = 0;                  // c# used by uniforms (literals follow)
};

}  // namespace lumaveil::hlsl
