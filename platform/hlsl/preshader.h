// Preshader extraction: the instructions of one shader that depend only on uniform
// parameters and literals move into a small program the effect framework runs on the CPU
// whenever the parameters may have changed; the shader then reads their results from extra
// constant registers (the Preshader layout is documented in hlsl.h).
#pragma once

#include <cstdint>
#include <vector>

#include "ir.h"
#include "opt.h"
#include "profiles.h"

namespace lumaveil::hlsl {

// The hoisted part of a shader, still in IR: `program` reads the shader's uniform
// registers as lowering numbered them and writes output k (vs_3_0 o#, ps_3_0 oC#), which
// the shader reads from its uniform range `ranges[first_output_range + k]`.
struct PreshaderIr {
  IrProgram program;
  size_t first_output_range = 0;
  uint32_t outputs = 0;  // 0: nothing was hoisted
};

// Hoists what pays from `prog` (optimised, before the uniform registers are packed): a
// value computed by at least one instruction from uniforms and literals alone and read by
// the rest of the shader. Inside loops and branches that holds for a value written once
// (so no loop counter steps it and no branch chooses between writes) from such values; the
// loop counter aL and the address register are never uniform. Each hoisted value
// takes one constant register, or, when it has one component, one component of a register
// shared by up to four such values; each register is appended to `ranges` as an unfixed
// range of one register, and no more are taken than the profile's constant registers leave
// free (at most the outputs of the preshader program: 12 as a vs_3_0 program, 4 as a ps_3_0
// one, which a pixel shader's uniform math needs when it uses cmp or dp2add). The shader's
// instructions that computed the value become one `mov` from its register, which a second
// optimisation run folds into the readers.
PreshaderIr HoistPreshader(IrProgram& prog, const Profile& profile, std::vector<UniformRange>& ranges);

// Allocates and encodes the preshader program into *words: false when it cannot be run
// (then the shader is compiled whole instead).
bool EncodePreshader(IrProgram& program, std::vector<uint32_t>* words);

}  // namespace lumaveil::hlsl
