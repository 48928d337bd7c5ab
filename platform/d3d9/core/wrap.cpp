// Cylindrical texture wrapping (see wrap.h).
#include "wrap.h"

#include <cmath>

namespace lumaveil::d3d9::core {

namespace {

// Moves `vertex`'s wrapped coordinates by whole units to within half a unit of `first`'s and
// appends the moved copy; returns the index to use in place of `index`.
uint32_t WrapToward(const uint8_t wrap[kMaxAttributes], std::vector<Vertex>& vertices, uint32_t first, uint32_t index) {
  Vertex moved = vertices[index];
  bool changed = false;
  for (int a = 0; a < kMaxAttributes; ++a) {
    for (int c = 0; c < 4; ++c) {
      if (!((wrap[a] >> c) & 1)) continue;
      float shift = std::round(moved.attr[a][c] - vertices[first].attr[a][c]);
      if (shift == 0.0f || !std::isfinite(shift)) continue;
      moved.attr[a][c] -= shift;
      changed = true;
    }
  }
  if (!changed) return index;
  vertices.push_back(moved);
  return uint32_t(vertices.size() - 1);
}

}  // namespace

void WrapTriangles(const uint8_t wrap[kMaxAttributes], std::vector<Vertex>& vertices, uint32_t* triangles,
                   uint32_t triangle_count) {
  for (uint32_t t = 0; t < triangle_count; ++t) {
    uint32_t* tri = triangles + 3 * size_t(t);
    for (int k = 1; k < 3; ++k) tri[k] = WrapToward(wrap, vertices, tri[0], tri[k]);
  }
}

void WrapLines(const uint8_t wrap[kMaxAttributes], std::vector<Vertex>& vertices, Line* lines, uint32_t line_count) {
  for (uint32_t i = 0; i < line_count; ++i) lines[i].b = WrapToward(wrap, vertices, lines[i].a, lines[i].b);
}

}  // namespace lumaveil::d3d9::core
