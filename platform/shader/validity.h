// The rules a program must keep in each shader version, as the Direct3D 9 assembly reference
// gives them: the register files and how many registers of each, the source modifiers,
// swizzles, write masks and instruction modifiers each instruction may use, where
// predication and gradients exist, and the instruction-slot limits. Which opcodes a version
// has is in opinfo.h. The decoder (decode.cpp) refuses any program that breaks a rule; the
// compiler and the assembler check their output through the decoder, so all three agree.
#pragma once

#include <cstdint>
#include <string>

#include "bytecode.h"

namespace lumaveil::shader {

struct Instruction;

// The source swizzles of ps_2_0 (and of a ps_2_x without arbitrary swizzle) as component
// selectors (x = 0 ... w = 3): .xyzw, the four replicates, .yzxw, .zxyw and .wzyx.
inline constexpr uint8_t kPs20Swizzles[8][4] = {{0, 1, 2, 3}, {0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2},
                                                {3, 3, 3, 3}, {1, 2, 0, 3}, {2, 0, 1, 3}, {3, 2, 1, 0}};

// The features a 2_x version has only where the caps report them (D3DVSHADERCAPS2_0,
// D3DPSHADERCAPS2_0); the other versions ignore this. The defaults are what the device
// reports (and runs): every 2_x feature, 32 temporaries, 512 ps_2_x slots and the shader
// model 3 maximum of 32768 slots.
struct ShaderCaps {
  bool arbitrary_swizzle = true;           // D3DPS20CAPS_ARBITRARYSWIZZLE
  bool gradients = true;                   // D3DPS20CAPS_GRADIENTINSTRUCTIONS: dsx, dsy, texldd
  bool predication = true;                 // D3DPS20CAPS_PREDICATION / D3DVS20CAPS_PREDICATION
  bool dependent_read_limit = false;       // no D3DPS20CAPS_NODEPENDENTREADLIMIT: at most 4 levels
  bool texture_instruction_limit = false;  // no D3DPS20CAPS_NOTEXINSTRUCTIONLIMIT: 32 texture slots
  bool dynamic_flow = true;                // DynamicFlowControlDepth > 0: if_comp, break_comp, break
  uint32_t temps = 32;                     // NumTemps (12 .. 32)
  uint32_t pixel_slots = 512;              // ps_2_x NumInstructionSlots (96 .. 512)
  uint32_t vertex_sm3_slots = 32768;       // MaxVertexShader30InstructionSlots (512 .. 32768)
  uint32_t pixel_sm3_slots = 32768;        // MaxPixelShader30InstructionSlots (512 .. 32768)
};

// What one version allows, with the 2_x features taken from the caps.
struct VersionRules {
  uint32_t version = 0;
  uint32_t registers[uint32_t(RegFile::Count)] = {};  // registers per file (0 = no such file)
  bool abs_modifier = false;                          // _abs source modifier (shader model 3)
  bool vertex_saturate = false;                       // _sat in a vertex shader (vs_3_0)
  bool arbitrary_swizzle = true;                      // false: ps_2_0's few swizzles only
  bool predication = false;                           // instructions predicated on p0, setp, if p0, breakp
  bool gradients = false;                             // dsx, dsy, texldd
  bool dynamic_flow = false;                          // if_comp, break_comp, break
  bool sm2_pixel = false;        // ps_2_0 / ps_2_x rules: oC# and oDepth by one plain mov, texld operands
  uint32_t dependent_reads = 0;  // levels of dependent texture reads (0 = unlimited)
  uint32_t slots = 0;            // instruction slots (0 = unlimited); ps_2_0: arithmetic only
  uint32_t texture_slots = 0;    // ps_2_0 / limited ps_2_x texture slots (0 = counted with the rest)
};

// The rules of a known version token (IsKnownVersion).
VersionRules RulesFor(uint32_t version, const ShaderCaps& caps = ShaderCaps());

// Checks the operands and modifiers of one decoded instruction against the rules; false with
// *why set when it breaks one.
bool CheckInstruction(const VersionRules& rules, const Instruction& in, std::string* why);

}  // namespace lumaveil::shader
