// The compile targets of Direct3D 9 and their limits, as the documentation gives them: one
// table (profiles.cpp) that every limit check of the compiler reads.
#pragma once

#include <cstdint>
#include <string>

#include "diagnostics.h"
#include "validity.h"

namespace lumaveil::hlsl {

constexpr uint32_t kUnlimited = UINT32_MAX;

struct Profile {
  const char* name = "";
  uint32_t version = 0;  // version token of the emitted bytecode
  bool pixel = false;
  bool sm3 = false;               // shader model 3 register files and semantics
  uint32_t temps = 12;            // r#
  uint32_t consts = 256;          // c#
  uint32_t slots = 256;           // instruction slots (ps_2_0: arithmetic only)
  uint32_t tex_slots = 0;         // ps_2_0's separate texture slots; 0 = counted with the rest
  uint32_t dependent_reads = 0;   // levels of texture reads feeding texture coordinates; 0 = unlimited
  uint32_t inputs = 16;           // v# (ps_2_0: none declared by usage; t#/v# by semantic)
  uint32_t samplers = 0;          // s#
  uint32_t loop_depth = 0;        // rep/loop nesting (static flow control)
  bool dynamic_flow = false;      // if_comp / break_comp: loops that are not unrolled
  bool gradients = false;         // dsx, dsy, texldd (ddx, ddy, fwidth, tex*grad)
  bool arbitrary_swizzle = true;  // false: sources read through the few swizzles of ps_2_0 (swizzle.h)
  bool predication = false;       // 2_x: D3DPS20CAPS_PREDICATION / D3DVS20CAPS_PREDICATION

  // The 2_x caps this target assumes, which its bytecode is validated against.
  shader::ShaderCaps Caps() const;
};

// The profile for a compile target. Shader model 1 pixel targets (ps_1_1 .. ps_1_4) compile
// as ps_2_0 under D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY and are refused otherwise
// (X3539); unknown names (vs_1_0, ps_1_0, ...) give X3502. Reports at `at` and returns false
// when the target cannot be compiled.
bool FindProfile(const std::string& name, uint32_t flags, Diagnostics& diags, Loc at, Profile* out);

// The same without messages or flags, for targets known to exist.
const Profile& ProfileByName(const char* name);

}  // namespace lumaveil::hlsl
