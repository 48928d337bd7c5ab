// Direct3D 9 compile targets. Figures from the documentation: the vs_2_x/ps_2_x caps
// (D3DVS20CAPS, D3DPSHADERCAPS2_0), D3DXGetVertexShaderProfile/D3DXGetPixelShaderProfile
// (vs_2_a: 13 temporaries, dynamic flow control, predication; ps_2_a: 22 temporaries,
// arbitrary swizzle, gradient instructions, no dependent-read or texture-instruction limit;
// ps_2_b: 32 temporaries, no texture-instruction limit), the registers pages of each version and
// "Software Shaders" (the _sw targets: no instruction limit, up to 8192 float constants).
//
// vs_3_0 and ps_3_0 programs may hold "from 512 up to" the device's
// MaxVertexShader30InstructionSlots / MaxPixelShader30InstructionSlots, "not more than
// 32768": the target takes up to 32768 and a device refuses what its caps do not reach.
//
// vs_1_1 has its own limits (128 slots, 96 constants, no flow control) and instruction set:
// what it lacks of vs_2_0's is built from its instructions before emission (vs11.h).
#include "profiles.h"

#include <cstring>

#include "bytecode.h"
#include "hlsl.h"

namespace lumaveil::hlsl {

namespace {

using namespace shader;

// Constant registers a software target may use: the bytecode's register index has 11 bits.
constexpr uint32_t kSoftwareConsts = 2048;
// The most instruction slots a shader model 3 program may have.
constexpr uint32_t kShaderModel3Slots = 32768;

// name, version, pixel, sm3, temps, consts, slots, tex_slots, dependent_reads, inputs,
// samplers, loop_depth, dynamic_flow, gradients, arbitrary_swizzle, predication
constexpr Profile kProfiles[] = {
    {"vs_1_1", kVersionVS11, false, false, 12, 96, 128, 0, 0, 16, 0, 0, false, false, true, false},
    {"vs_2_0", kVersionVS20, false, false, 12, 256, 256, 0, 0, 16, 0, 1, false, false, true, false},
    {"vs_2_a", kVersionVS2X, false, false, 13, 256, 256, 0, 0, 16, 0, 4, true, false, true, true},
    {"vs_2_sw", kVersionVS2SW, false, false, 32, kSoftwareConsts, kUnlimited, 0, 0, 16, 0, 4, true, false, true, true},
    {"vs_3_0", kVersionVS30, false, true, 32, 256, kShaderModel3Slots, 0, 0, 16, 4, 4, true, false, true, true},
    {"vs_3_sw", kVersionVS3SW, false, true, 32, kSoftwareConsts, kUnlimited, 0, 0, 16, 4, 4, true, false, true, true},
    {"ps_2_0", kVersionPS20, true, false, 12, 32, 64, 32, 4, 0, 16, 0, false, false, false, false},
    {"ps_2_a", kVersionPS2X, true, false, 22, 32, 512, 0, 0, 0, 16, 0, false, true, true, true},
    {"ps_2_b", kVersionPS2X, true, false, 32, 32, 512, 0, 4, 0, 16, 0, false, false, false, false},
    {"ps_2_sw", kVersionPS2SW, true, false, 32, kSoftwareConsts, kUnlimited, 0, 0, 0, 16, 4, true, true, true, true},
    {"ps_3_0", kVersionPS30, true, true, 32, 224, kShaderModel3Slots, 0, 0, 10, 16, 4, true, true, true, true},
    {"ps_3_sw", kVersionPS3SW, true, true, 32, kSoftwareConsts, kUnlimited, 0, 0, 10, 16, 4, true, true, true, true},
};

bool IsLegacyPixelTarget(const std::string& name) {
  return name == "ps_1_1" || name == "ps_1_2" || name == "ps_1_3" || name == "ps_1_4";
}

}  // namespace

shader::ShaderCaps Profile::Caps() const {
  shader::ShaderCaps c;
  c.arbitrary_swizzle = arbitrary_swizzle;
  c.gradients = gradients;
  c.predication = predication;
  c.dependent_read_limit = dependent_reads != 0;
  c.texture_instruction_limit = tex_slots != 0;
  c.dynamic_flow = dynamic_flow;
  c.temps = temps;
  c.pixel_slots = slots;
  if (sm3 && slots != kUnlimited) c.vertex_sm3_slots = c.pixel_sm3_slots = slots;
  return c;
}

const Profile& ProfileByName(const char* name) {
  for (const Profile& p : kProfiles)
    if (std::strcmp(p.name, name) == 0) return p;
  return kProfiles[0];
}

bool FindProfile(const std::string& name, uint32_t flags, Diagnostics& diags, Loc at, Profile* out) {
  for (const Profile& p : kProfiles)
    if (name == p.name) {
      *out = p;
      return true;
    }
  if (IsLegacyPixelTarget(name)) {
    if (flags & kFlagBackwardsCompatibility) {
      *out = ProfileByName("ps_2_0");
      return true;
    }
    diags.Report(DiagId::LegacyProfile, at);
    return false;
  }
  diags.Report(DiagId::BadProfile, at, name);
  return false;
}

}  // namespace lumaveil::hlsl
