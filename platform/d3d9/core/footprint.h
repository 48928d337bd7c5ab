// A pixel's footprint on a texture, from its derivatives: with derivatives in texels
// (dU/dx, dV/dx) and (dU/dy, dV/dy), px and py are their lengths; isotropic filtering takes
// lod = log2(max(px, py)); anisotropic filtering takes N = min(ceil(max/min), MaxAnisotropy)
// probes along the longer axis and lod = log2(max / N).
#pragma once

#include <cstdint>

namespace lumaveil::d3d9::core {

struct Footprint {
  float lod = 0.0f;  // before any bias; -100 for a footprint of zero size
  int probes = 1;
  float axis_u = 0.0f, axis_v = 0.0f;  // normalised; the longer derivative when probes > 1
};

// The sampler settings a footprint depends on.
struct FootprintRule {
  float width = 1.0f, height = 1.0f;  // of the most detailed level allowed
  uint32_t max_probes = 1;            // above 1 only for anisotropic minification
  float lod_bias = 0.0f;
};

// Derivatives in normalised coordinates per pixel.
Footprint FootprintOf(const FootprintRule& rule, float dudx, float dvdx, float dudy, float dvdy);

// FootprintOf for four pixels at once. Probes and axis are FootprintOf's; lod may differ in
// its last bits, but never where it matters: levels are chosen by whole 1/256ths of
// lod + lod_bias (mip level, blend weight, magnification, all at multiples of 1/256), and
// a pixel whose lod + lod_bias lies within 2^-16 of a multiple gets FootprintOf's lod.
void FootprintsOf4(const FootprintRule& rule, const float dudx[4], const float dvdx[4], const float dudy[4],
                   const float dvdy[4], Footprint out[4]);

}  // namespace lumaveil::d3d9::core
