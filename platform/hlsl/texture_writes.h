// Texture reads of shader model 2 pixel shaders write a whole r# register (texld - ps_2_0 and
// up), while the optimiser narrows write masks to what is read.
#pragma once

#include "ir.h"

namespace lumaveil::hlsl {

// Gives every texture read a full write mask; a read into a register other instructions also
// write samples into a temporary of its own, moved into place. Run before register allocation.
void WidenTextureWrites(IrProgram& prog);

}  // namespace lumaveil::hlsl
