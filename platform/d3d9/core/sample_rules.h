// The rules every sampler shares (2-D, cube faces, volumes): texel addressing, coordinate
// range reduction and the choice of mip levels for a level of detail.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "sample.h"

namespace lumaveil::d3d9::core {

// A decoded texel as floats r, g, b, a.
inline void Unpack(uint32_t argb, float* out) {
  constexpr float k = 1.0f / 255.0f;
  out[0] = float((argb >> 16) & 0xFF) * k;
  out[1] = float((argb >> 8) & 0xFF) * k;
  out[2] = float(argb & 0xFF) * k;
  out[3] = float(argb >> 24) * k;
}

// Sampling a texture of a signed format: the filters see the border colour biased as the
// texels are (128 + 127 * value, in 0..1 units), and their result maps back to -1..1. The
// mapping is affine, so filtering biased texels and then unbiasing equals filtering the
// signed values.
template <typename SampleFn>
inline void SampleSignedAware(bool signed_texels, const SamplerParams& s, int count, float* const out[4],
                              SampleFn sample) {
  if (!signed_texels) return sample(s);
  SamplerParams biased = s;
  for (float& c : biased.border) c = (std::clamp(c, -1.0f, 1.0f) * 127.0f + 128.0f) / 255.0f;
  sample(biased);
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < count; ++i) out[c][i] = (out[c][i] * 255.0f - 128.0f) / 127.0f;
}

// Maps an integer texel coordinate into [0, n) or returns -1 for the border colour.
inline int AddressTexel(int i, int n, Address mode) {
  if (i >= 0 && i < n) return i;
  switch (mode) {
    case Address::Wrap: {
      int m = i % n;
      return m < 0 ? m + n : m;
    }
    case Address::Mirror: {
      int period = 2 * n;
      int m = i % period;
      if (m < 0) m += period;
      return m < n ? m : period - 1 - m;
    }
    case Address::Clamp:
      return i < 0 ? 0 : n - 1;
    case Address::Border:
      return -1;
    case Address::MirrorOnce: {
      int j = i < 0 ? -1 - i : i;
      return std::min(j, n - 1);
    }
  }
  return 0;
}

// Keeps texel coordinates inside the int range (|t| < 2^16 times a size <= 8192): every
// address mode gives the same texel for t and fmod(t, 2^16), an even whole number.
inline float Reduce(float t) {
  if (!(std::fabs(t) < 65536.0f)) return std::isfinite(t) ? std::fmod(t, 65536.0f) : 0.0f;
  return t;
}

// floor for |x| < 2^31 without a library call.
inline int FloorInt(float x) {
  int i = int(x);
  return i - (float(i) > x);
}

// Anisotropic probe p of n sits at offset t = (p + 0.5) / n - 0.5 along the axis.
inline float ProbeOffset(int p, int n) { return (float(p) + 0.5f) / float(n) - 0.5f; }

// The levels a probe reads for a given lod: level0 with weight 256 - frac, level0 + 1 with
// weight frac (frac 0: level0 alone), and the texel filter used on them.
struct LevelChoice {
  uint32_t level0 = 0, frac = 0;
  bool linear = false;
  bool magnify = false;
};

inline LevelChoice ChooseLevels(uint32_t level_count, const SamplerParams& s, float lod) {
  LevelChoice c;
  c.magnify = lod <= 0.0f;
  uint32_t base = std::min<uint32_t>(s.max_level, level_count - 1);
  c.level0 = base;
  if (c.magnify || s.mip == Filter::None || level_count == 1) {
    c.linear = (c.magnify ? s.mag : s.min) != Filter::Point;
    return c;
  }
  c.linear = s.min != Filter::Point;
  float last = float(level_count - 1);
  float level_f = std::clamp(float(base) + lod, float(base), last);
  if (s.mip == Filter::Point) {
    c.level0 = uint32_t(std::min(std::floor(level_f + 0.5f), last));
    return c;
  }
  c.level0 = uint32_t(std::floor(level_f));
  if (c.level0 + 1 < level_count) c.frac = uint32_t((level_f - float(c.level0)) * 256.0f);
  return c;
}

// Runs sample(n, coord, ddx, ddy, out) over the lanes of `quads` 2x2 quads of three-coordinate
// lookups (cube directions, volume coordinates) in chunks of whole quads, each lane given its
// quad's derivatives: lane 1 - lane 0 across, lane 2 - lane 0 down.
template <class Sample>
void WithQuadDerivatives(int quads, const float* const coord[3], float* const out[4], Sample sample) {
  constexpr int kChunk = 64;
  const int count = 4 * quads;
  for (int first = 0; first < count; first += kChunk) {
    const int n = std::min(kChunk, count - first);
    float dx[3][kChunk], dy[3][kChunk];
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < n; ++i) {
        const float* q = coord[k] + first + (i & ~3);
        dx[k][i] = q[1] - q[0];
        dy[k][i] = q[2] - q[0];
      }
    const float* const c[3] = {coord[0] + first, coord[1] + first, coord[2] + first};
    const float* const ddx[3] = {dx[0], dx[1], dx[2]};
    const float* const ddy[3] = {dy[0], dy[1], dy[2]};
    float* const o[4] = {out[0] + first, out[1] + first, out[2] + first, out[3] + first};
    sample(n, c, ddx, ddy, o);
  }
}

}  // namespace lumaveil::d3d9::core
