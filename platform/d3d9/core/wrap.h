// D3DRS_WRAP0..7: cylindrical wrapping of texture-coordinate interpolation. A wrapped
// coordinate is interpolated the short way round the unit cylinder: between 0.1 and 0.9 it
// runs through 0.0, not 0.5. Each triangle's vertices are moved by whole units towards its
// first vertex, a line's second end towards its first (copies are appended where a vertex
// moves, so shared vertices stay put). A point has one set of coordinates: nothing to wrap.
#pragma once

#include <cstdint>
#include <vector>

#include "draw.h"

namespace lumaveil::d3d9::core {

// `wrap[a]`: the D3DWRAPCOORD_0..3 bits of attribute a. `triangles` holds 3 indices each.
void WrapTriangles(const uint8_t wrap[kMaxAttributes], std::vector<Vertex>& vertices, uint32_t* triangles,
                   uint32_t triangle_count);
void WrapLines(const uint8_t wrap[kMaxAttributes], std::vector<Vertex>& vertices, Line* lines, uint32_t line_count);

}  // namespace lumaveil::d3d9::core
