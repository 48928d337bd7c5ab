// Texture instructions of shader model 2 pixel shaders (texld - ps_2_0 and up) write a whole
// r# register and read their coordinates from a t# or r# register without swizzle or modifier,
// while the optimiser narrows write masks and folds moves into sources.
#pragma once

#include "ir.h"

namespace lumaveil::hlsl {

// Gives every texture read a full write mask (a read into a register other instructions also
// write samples into a temporary of its own, moved into place) and coordinates it can read as
// they are (others are moved into a temporary first). Run before register allocation.
void LegaliseTextureOperands(IrProgram& prog);

}  // namespace lumaveil::hlsl
