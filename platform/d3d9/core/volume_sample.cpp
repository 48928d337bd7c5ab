// Volume-texture sampling, lane by lane in float (sRGB texels linearised as they are fetched).
#include "volume_sample.h"

#include <algorithm>
#include <cmath>

#include "sample_rules.h"
#include "srgb.h"

namespace lumaveil::d3d9::core {

namespace {

// The texel at (x, y, z) after addressing, or the border colour.
void Fetch(const VolumeLevel& level, const SamplerParams& s, int x, int y, int z, float* out) {
  int ax = AddressTexel(x, int(level.width), s.address_u);
  int ay = AddressTexel(y, int(level.height), s.address_v);
  int az = AddressTexel(z, int(level.depth), s.address_w);
  if (ax < 0 || ay < 0 || az < 0) {
    std::copy(s.border, s.border + 4, out);
    if (s.srgb)
      for (int c = 0; c < 3; ++c) out[c] = SrgbToLinear(std::clamp(out[c], 0.0f, 1.0f));
    return;
  }
  const uint32_t texel = level.texels[(size_t(az) * level.height + size_t(ay)) * level.width + size_t(ax)];
  Unpack(texel, out);
  if (s.srgb) {  // the colour channels linearised before filtering
    const float* linear = SrgbToLinearTable();
    out[0] = linear[(texel >> 16) & 0xFF];
    out[1] = linear[(texel >> 8) & 0xFF];
    out[2] = linear[texel & 0xFF];
  }
}

void FilterLevel(const VolumeLevel& level, const SamplerParams& s, bool linear, float u, float v, float w, float* out) {
  float x = Reduce(u) * float(level.width), y = Reduce(v) * float(level.height), z = Reduce(w) * float(level.depth);
  if (!linear) return Fetch(level, s, FloorInt(x), FloorInt(y), FloorInt(z), out);
  x -= 0.5f;
  y -= 0.5f;
  z -= 0.5f;
  int x0 = FloorInt(x), y0 = FloorInt(y), z0 = FloorInt(z);
  float f[3] = {x - float(x0), y - float(y0), z - float(z0)};
  std::fill(out, out + 4, 0.0f);
  for (int corner = 0; corner < 8; ++corner) {
    int dx = corner & 1, dy = (corner >> 1) & 1, dz = corner >> 2;
    float weight = (dx ? f[0] : 1 - f[0]) * (dy ? f[1] : 1 - f[1]) * (dz ? f[2] : 1 - f[2]);
    if (weight == 0.0f) continue;
    float texel[4];
    Fetch(level, s, x0 + dx, y0 + dy, z0 + dz, texel);
    for (int c = 0; c < 4; ++c) out[c] += weight * texel[c];
  }
}

// log2 of the larger footprint length along x and y, in texels of `level`.
float LevelOfDetail(const VolumeLevel& level, const float d_dx[3], const float d_dy[3]) {
  auto length2 = [&](const float* d) {
    float a = d[0] * float(level.width), b = d[1] * float(level.height), c = d[2] * float(level.depth);
    return a * a + b * b + c * c;
  };
  float rho2 = std::max(length2(d_dx), length2(d_dy));
  return rho2 > 0.0f ? 0.5f * std::log2(rho2) : -1e30f;
}

void SampleVolumeLevels(const VolumeView& view, const SamplerParams& s, int count, const float* const coord[3],
                        const float* const ddx[3], const float* const ddy[3], const float* lod_override,
                        const float* lod_bias_extra, float* const out[4]) {
  if (view.level_count == 0) {
    for (int c = 0; c < 4; ++c) std::fill(out[c], out[c] + count, 1.0f);
    return;
  }
  const VolumeLevel& base = view.level[std::min<uint32_t>(s.max_level, view.level_count - 1)];
  for (int i = 0; i < count; ++i) {
    float lod = 0.0f;
    if (lod_override) {
      lod = lod_override[i];
    } else if (ddx) {
      const float d_dx[3] = {ddx[0][i], ddx[1][i], ddx[2][i]}, d_dy[3] = {ddy[0][i], ddy[1][i], ddy[2][i]};
      lod = LevelOfDetail(base, d_dx, d_dy);
    }
    lod += s.lod_bias + (lod_bias_extra ? lod_bias_extra[i] : 0.0f);
    const LevelChoice c = ChooseLevels(view.level_count, s, lod);
    float texel[4];
    FilterLevel(view.level[c.level0], s, c.linear, coord[0][i], coord[1][i], coord[2][i], texel);
    if (c.frac) {
      float next[4];
      FilterLevel(view.level[c.level0 + 1], s, c.linear, coord[0][i], coord[1][i], coord[2][i], next);
      const float t = float(c.frac) / 256.0f;
      for (int k = 0; k < 4; ++k) texel[k] += (next[k] - texel[k]) * t;
    }
    for (int k = 0; k < 4; ++k) out[k][i] = texel[k];
  }
}

}  // namespace

void SampleVolume(const VolumeView& view, const SamplerParams& s, int count, const float* const coord[3],
                  const float* const ddx[3], const float* const ddy[3], const float* lod_override,
                  const float* lod_bias_extra, float* const out[4]) {
  SamplerParams read = s;
  read.srgb = s.srgb && view.srgb_readable;
  SampleSignedAware(view.signed_texels, read, count, out, [&](const SamplerParams& p) {
    SampleVolumeLevels(view, p, count, coord, ddx, ddy, lod_override, lod_bias_extra, out);
  });
}

void SampleVolumeQuads(const VolumeView& view, const SamplerParams& s, int quads, const float* const coord[3],
                       float* const out[4]) {
  WithQuadDerivatives(quads, coord, out,
                      [&](int n, const float* const* c, const float* const* ddx, const float* const* ddy,
                          float* const* o) { SampleVolume(view, s, n, c, ddx, ddy, nullptr, nullptr, o); });
}

}  // namespace lumaveil::d3d9::core
