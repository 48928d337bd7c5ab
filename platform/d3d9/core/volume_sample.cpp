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

// A lane's footprint in texels of `level`: lod = log2 of the longer of the derivatives'
// lengths, or, with anisotropic minification, the 2-D rule (footprint.h) in three dimensions:
// N = min(ceil(longer / shorter), MaxAnisotropy) probes along the longer derivative and
// lod = log2(longer / N).
struct VolumeFootprint {
  float lod = -1e30f;
  int probes = 1;
  float axis[3] = {0, 0, 0};  // in normalised coordinates, the longer derivative when probes > 1
};

VolumeFootprint FootprintOf(const VolumeLevel& level, const SamplerParams& s, const float d_dx[3],
                            const float d_dy[3]) {
  auto length2 = [&](const float* d) {
    float a = d[0] * float(level.width), b = d[1] * float(level.height), c = d[2] * float(level.depth);
    return a * a + b * b + c * c;
  };
  const float x2 = length2(d_dx), y2 = length2(d_dy);
  VolumeFootprint f;
  const float rho2 = std::max(x2, y2);
  if (rho2 > 0.0f) f.lod = 0.5f * std::log2(rho2);
  if (s.min != Filter::Anisotropic || s.max_anisotropy <= 1) return f;
  const float pmax = std::sqrt(rho2), pmin = std::sqrt(std::min(x2, y2));
  if (!(pmax > 1.0f && pmin > 0.0f)) return f;
  const float ratio = std::ceil(pmax / pmin - 1e-4f);
  f.probes = int(std::clamp(ratio, 1.0f, float(s.max_anisotropy)));
  f.lod = std::log2(pmax / float(f.probes));
  std::copy(x2 >= y2 ? d_dx : d_dy, (x2 >= y2 ? d_dx : d_dy) + 3, f.axis);
  return f;
}

// One probe: the level or the two levels of `c` at (u, v, w).
void Probe(const VolumeView& view, const SamplerParams& s, const LevelChoice& c, float u, float v, float w,
           float* out) {
  FilterLevel(view.level[c.level0], s, c.linear, u, v, w, out);
  if (!c.frac) return;
  float next[4];
  FilterLevel(view.level[c.level0 + 1], s, c.linear, u, v, w, next);
  const float t = float(c.frac) / 256.0f;
  for (int k = 0; k < 4; ++k) out[k] += (next[k] - out[k]) * t;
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
    VolumeFootprint f;
    f.lod = 0.0f;
    if (lod_override) {
      f.lod = lod_override[i];
    } else if (ddx) {
      const float d_dx[3] = {ddx[0][i], ddx[1][i], ddx[2][i]}, d_dy[3] = {ddy[0][i], ddy[1][i], ddy[2][i]};
      f = FootprintOf(base, s, d_dx, d_dy);
    }
    const float bias = s.lod_bias + (lod_bias_extra ? lod_bias_extra[i] : 0.0f);
    const LevelChoice c = ChooseLevels(view.level_count, s, f.lod + bias);
    const float u = coord[0][i], v = coord[1][i], w = coord[2][i];
    float texel[4];
    if (f.probes == 1 || c.magnify) {
      Probe(view, s, c, u, v, w, texel);
    } else {
      // Probe p of n at offset (p + 0.5) / n - 0.5 along the axis, as in 2-D.
      std::fill(texel, texel + 4, 0.0f);
      for (int p = 0; p < f.probes; ++p) {
        const float t = (float(p) + 0.5f) / float(f.probes) - 0.5f;
        float one[4];
        Probe(view, s, c, u + f.axis[0] * t, v + f.axis[1] * t, w + f.axis[2] * t, one);
        for (int k = 0; k < 4; ++k) texel[k] += one[k] / float(f.probes);
      }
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
