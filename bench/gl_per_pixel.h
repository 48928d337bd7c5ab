// The per-pixel frame on llvmpipe: bench/per_pixel_lighting.fx's math in GLSL 1.20, a
// program over the fixed-function vertex arrays and matrix stacks GlFrame sets up.
#pragma once

#include <string>

#include "bench/scene.h"

namespace bench {

// Compiles and links the program, makes it current and sets its uniforms from the scene;
// needs a current context. Returns the program's name, or 0 with *error saying why.
unsigned UsePerPixelProgram(const Scene& scene, const PerPixelScene& lights, std::string* error);

}  // namespace bench
