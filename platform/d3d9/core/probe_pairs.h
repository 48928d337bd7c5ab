// Bilinear probes eight lanes at a time in 256-bit registers (AVX2), for processors that
// have it: the four lanes of a quad at two anisotropic probe offsets per step, or one probe
// of two quads on the same levels, with the arithmetic of the four-lane bilinear filter in
// sample.cpp lane by lane, so the results are the same integers. Only lanes whose
// footprints lie inside every level read are taken; the caller handles the rest with the
// four-lane path.
#pragma once

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sample.h"

namespace lumaveil::d3d9::core {

// Whether the processor runs the pair path and it is switched on (the default where it can
// run). Switched off, sampling takes the four-lane path alone: the tests compare the two.
bool ProbePairsEnabled();
void EnableProbePairs(bool on);

#if defined(__SSE2__)
// Adds to *lo / *hi (b, g, r, a in 16-bit lanes: lanes 0, 1 and 2, 3 of the quad, as the
// four-lane filter lays them out) the bilinear probes p = 0, 1, ... of `probes` at
// (u + axis_u t_p, v + axis_v t_p), t_p = (p + 0.5) / probes - 0.5, on `first` and, where
// `second` is not null, blended with it by frac / 256. Returns how many probes it took:
// an even number, stopping at the first pair with a coordinate of magnitude 65536 or more
// (or NaN) or a footprint not wholly inside a level.
int SumProbePairs(const TexLevel& first, const TexLevel* second, uint32_t frac, int probes, const float* u,
                  const float* v, float axis_u, float axis_v, __m128i* lo, __m128i* hi);

// One probe of each lane of two quads (lanes u[0..7], v[0..7]) on the same level, quad k
// blended with `second` by frac[k] / 256 (0 gives the first level's texel, as without the
// blend), as the four-lane filter gives each quad: quad k's lanes 0, 1 in lo[k], 2, 3 in
// hi[k]. False (nothing written) under the conditions SumProbePairs stops at.
bool FilterQuadPair(const TexLevel& first, const TexLevel* second, const uint32_t frac[2], const float* u,
                    const float* v, __m128i lo[2], __m128i hi[2]);
#endif

}  // namespace lumaveil::d3d9::core
