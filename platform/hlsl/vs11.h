// vs_1_1 has fewer instructions than the vs_2_0 set the code generator works in: no abs, crs,
// lrp, nrm, pow, sgn, sincos or mova, and frc writes only .y or .xy. Each is rebuilt from
// vs_1_1 instructions; a0 is loaded with mov.
#pragma once

#include "ir.h"

namespace lumaveil::hlsl {

// Rewrites an optimised vs_1_1 program into vs_1_1 instructions (and literals). Run before
// register allocation.
void LowerToVs11(IrProgram& prog);

}  // namespace lumaveil::hlsl
