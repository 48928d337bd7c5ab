// The float sampler (see sample_float.h), lane by lane.
#include "sample_float.h"

#include <algorithm>
#include <cstring>

#include "footprint.h"
#include "sample_rules.h"
#include "srgb.h"

namespace lumaveil::d3d9::core {

namespace {

// Texels as r, g, b, a floats: a float level's own, or an 8-bit level's through the sRGB
// table; outside the level (BORDER), the border colour, linearised likewise.
class Texels {
 public:
  explicit Texels(const SamplerParams& s) : s_(s) {}
  void UseSrgbTable(const float* table) {
    srgb_ = table;
    for (int c = 0; c < 3; ++c) border_[c] = SrgbToLinear(std::clamp(s_.border[c], 0.0f, 1.0f));
  }

  void Fetch(const TexLevel& level, int x, int y, float out[4]) const {
    const int ax = AddressTexel(x, int(level.width), s_.address_u);
    const int ay = AddressTexel(y, int(level.height), s_.address_v);
    if (ax < 0 || ay < 0) {
      std::memcpy(out, border_, sizeof border_);
      return;
    }
    const size_t i = TiledIndex(level.tiles_x, uint32_t(ax), uint32_t(ay));
    if (level.float_texels) {
      std::memcpy(out, level.float_texels + 4 * i, 4 * sizeof(float));
      return;
    }
    const uint32_t t = level.texels[i];
    out[0] = srgb_[(t >> 16) & 0xFF];
    out[1] = srgb_[(t >> 8) & 0xFF];
    out[2] = srgb_[t & 0xFF];
    out[3] = float(t >> 24) * (1.0f / 255.0f);
  }

  // Point or bilinear filter of one level.
  void Filter(const TexLevel& level, bool linear, float u, float v, float out[4]) const {
    float x = Reduce(u) * float(level.width), y = Reduce(v) * float(level.height);
    if (!linear) return Fetch(level, FloorInt(x), FloorInt(y), out);
    x -= 0.5f;
    y -= 0.5f;
    const int x0 = FloorInt(x), y0 = FloorInt(y);
    const float wx = x - float(x0), wy = y - float(y0);
    float t00[4], t10[4], t01[4], t11[4];
    Fetch(level, x0, y0, t00);
    Fetch(level, x0 + 1, y0, t10);
    Fetch(level, x0, y0 + 1, t01);
    Fetch(level, x0 + 1, y0 + 1, t11);
    for (int c = 0; c < 4; ++c) {
      const float top = t00[c] + (t10[c] - t00[c]) * wx, bottom = t01[c] + (t11[c] - t01[c]) * wx;
      out[c] = top + (bottom - top) * wy;
    }
  }

  // One probe on the chosen levels (MIPFILTER LINEAR blends two).
  void Probe(const TextureView& view, const LevelChoice& c, float u, float v, float out[4]) const {
    Filter(view.level[c.level0], c.linear, u, v, out);
    if (c.frac == 0) return;
    float next[4];
    Filter(view.level[c.level0 + 1], c.linear, u, v, next);
    const float t = float(c.frac) / 256.0f;
    for (int k = 0; k < 4; ++k) out[k] += (next[k] - out[k]) * t;
  }

 private:
  const SamplerParams& s_;
  float border_[4] = {s_.border[0], s_.border[1], s_.border[2], s_.border[3]};
  const float* srgb_ = nullptr;
};

}  // namespace

void SampleFloat(const TextureView& view, const SamplerParams& s, int count, const float* u, const float* v,
                 const float* dudx, const float* dvdx, const float* dudy, const float* dvdy, const float* lod_override,
                 const float* lod_bias_extra, float* const out[4]) {
  if (view.level_count == 0) {
    for (int c = 0; c < 4; ++c) std::fill(out[c], out[c] + count, 1.0f);
    return;
  }
  Texels texels(s);
  if (!view.float_texels) texels.UseSrgbTable(SrgbToLinearTable());
  FootprintRule rule;
  const uint32_t base = std::min<uint32_t>(s.max_level, view.level_count - 1);
  rule.width = float(view.level[base].width);
  rule.height = float(view.level[base].height);
  rule.max_probes = s.min == Filter::Anisotropic ? std::max(s.max_anisotropy, 1u) : 1;
  rule.lod_bias = s.lod_bias;
  for (int i = 0; i < count; ++i) {
    Footprint f;
    if (lod_override)
      f.lod = lod_override[i];
    else if (dudx)
      f = FootprintOf(rule, dudx[i], dvdx[i], dudy[i], dvdy[i]);
    const LevelChoice c =
        ChooseLevels(view.level_count, s, f.lod + s.lod_bias + (lod_bias_extra ? lod_bias_extra[i] : 0.0f));
    float texel[4];
    if (f.probes == 1 || c.magnify) {
      texels.Probe(view, c, u[i], v[i], texel);
    } else {
      // Probes spread along the major axis, averaged.
      std::fill(texel, texel + 4, 0.0f);
      for (int p = 0; p < f.probes; ++p) {
        const float t = ProbeOffset(p, f.probes);
        float one[4];
        texels.Probe(view, c, u[i] + f.axis_u * t, v[i] + f.axis_v * t, one);
        for (int k = 0; k < 4; ++k) texel[k] += one[k];
      }
      for (float& k : texel) k /= float(f.probes);
    }
    for (int k = 0; k < 4; ++k) out[k][i] = texel[k];
  }
}

void SampleFloatQuads(const TextureView& view, const SamplerParams& s, int quads, const float* u, const float* v,
                      float* const out[4]) {
  const float* const coord[3] = {u, v, v};  // the third coordinate is not read
  WithQuadDerivatives(quads, coord, out,
                      [&](int n, const float* const* c, const float* const* ddx, const float* const* ddy,
                          float* const* o) {
                        SampleFloat(view, s, n, c[0], c[1], ddx[0], ddx[1], ddy[0], ddy[1], nullptr, nullptr, o);
                      });
}

}  // namespace lumaveil::d3d9::core
