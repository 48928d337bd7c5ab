// Texture filtering. Level of detail from the pixel footprint: with derivatives in texels
// (dU/dx, dV/dx) and (dU/dy, dV/dy), px and py are their lengths; isotropic filtering takes
// lod = log2(max(px, py)); anisotropic filtering takes N = min(ceil(max/min), MaxAnisotropy)
// probes along the longer axis and lod = log2(max / N). lod <= 0 magnifies (MAGFILTER),
// lod > 0 minifies (MINFILTER, MIPFILTER picks or blends levels).
#include "sample.h"

#include <algorithm>
#include <cmath>

namespace lumaveil::d3d9::core {

namespace {

inline void Unpack(uint32_t argb, float* out) {
  constexpr float k = 1.0f / 255.0f;
  out[0] = float((argb >> 16) & 0xFF) * k;
  out[1] = float((argb >> 8) & 0xFF) * k;
  out[2] = float(argb & 0xFF) * k;
  out[3] = float(argb >> 24) * k;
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
    case Address::Clamp: return i < 0 ? 0 : n - 1;
    case Address::Border: return -1;
    case Address::MirrorOnce: {
      int j = i < 0 ? -1 - i : i;
      return std::min(j, n - 1);
    }
  }
  return 0;
}

inline void Fetch(const TexLevel& level, const SamplerParams& s, int x, int y, float* out) {
  int ax = AddressTexel(x, int(level.width), s.address_u);
  int ay = AddressTexel(y, int(level.height), s.address_v);
  if (ax < 0 || ay < 0) {
    for (int c = 0; c < 4; ++c) out[c] = s.border[c];
    return;
  }
  Unpack(level.texels[size_t(ay) * level.width + size_t(ax)], out);
}

// Guards the float -> int conversion for huge coordinates (wrap keeps the fraction).
inline float Reduce(float t) {
  if (!(std::fabs(t) < 1.0e6f)) return std::isfinite(t) ? std::fmod(t, 1.0e6f) : 0.0f;
  return t;
}

void FilterLevel(const TexLevel& level, const SamplerParams& s, bool linear, float u, float v, float* out) {
  float x = Reduce(u) * float(level.width), y = Reduce(v) * float(level.height);
  if (!linear) {
    Fetch(level, s, int(std::floor(x)), int(std::floor(y)), out);
    return;
  }
  x -= 0.5f;
  y -= 0.5f;
  float fx0 = std::floor(x), fy0 = std::floor(y);
  float fx = x - fx0, fy = y - fy0;
  int x0 = int(fx0), y0 = int(fy0);
  float t00[4], t10[4], t01[4], t11[4];
  Fetch(level, s, x0, y0, t00);
  Fetch(level, s, x0 + 1, y0, t10);
  Fetch(level, s, x0, y0 + 1, t01);
  Fetch(level, s, x0 + 1, y0 + 1, t11);
  for (int c = 0; c < 4; ++c) {
    float top = t00[c] + (t10[c] - t00[c]) * fx;
    float bottom = t01[c] + (t11[c] - t01[c]) * fx;
    out[c] = top + (bottom - top) * fy;
  }
}

// One probe at (u, v) with the given lod: level choice and blending per MIPFILTER.
void Probe(const TextureView& view, const SamplerParams& s, bool magnify, float lod, float u, float v, float* out) {
  uint32_t base = std::min<uint32_t>(s.max_level, view.level_count - 1);
  if (magnify || s.mip == Filter::None || view.level_count == 1) {
    bool linear = (magnify ? s.mag : s.min) != Filter::Point;
    FilterLevel(view.level[base], s, linear, u, v, out);
    return;
  }
  bool linear = s.min != Filter::Point;
  float last = float(view.level_count - 1);
  float level_f = std::clamp(float(base) + lod, float(base), last);
  if (s.mip == Filter::Point) {
    uint32_t level = uint32_t(std::min(std::floor(level_f + 0.5f), last));
    FilterLevel(view.level[level], s, linear, u, v, out);
    return;
  }
  uint32_t l0 = uint32_t(std::floor(level_f));
  float frac = level_f - float(l0);
  FilterLevel(view.level[l0], s, linear, u, v, out);
  if (frac > 0.0f && l0 + 1 < view.level_count) {
    float next[4];
    FilterLevel(view.level[l0 + 1], s, linear, u, v, next);
    for (int c = 0; c < 4; ++c) out[c] += (next[c] - out[c]) * frac;
  }
}

}  // namespace

void SampleTexture(const TextureView& view, const SamplerParams& s, int count, const float* u, const float* v,
                   const float* dudx, const float* dvdx, const float* dudy, const float* dvdy,
                   const float* lod_override, const float* lod_bias_extra, float* const out[4]) {
  if (view.level_count == 0) {
    for (int i = 0; i < count; ++i) out[0][i] = out[1][i] = out[2][i] = out[3][i] = 1.0f;
    return;
  }
  uint32_t base = std::min<uint32_t>(s.max_level, view.level_count - 1);
  float w = float(view.level[base].width), h = float(view.level[base].height);
  bool aniso = s.min == Filter::Anisotropic && s.max_anisotropy > 1;
  for (int i = 0; i < count; ++i) {
    float lod = 0.0f;
    int probes = 1;
    float axis_u = 0.0f, axis_v = 0.0f;
    if (lod_override) {
      lod = lod_override[i];
    } else if (dudx) {
      float dux = dudx[i] * w, dvx = dvdx[i] * h, duy = dudy[i] * w, dvy = dvdy[i] * h;
      float px = std::sqrt(dux * dux + dvx * dvx), py = std::sqrt(duy * duy + dvy * dvy);
      float pmax = std::max(px, py), pmin = std::min(px, py);
      if (aniso && pmax > 1.0f && pmin > 0.0f) {
        float ratio = std::ceil(pmax / pmin - 1e-4f);
        probes = int(std::clamp(ratio, 1.0f, float(s.max_anisotropy)));
        pmax /= float(probes);
        if (px >= py) { axis_u = dudx[i]; axis_v = dvdx[i]; }
        else { axis_u = dudy[i]; axis_v = dvdy[i]; }
      }
      lod = pmax > 0.0f ? std::log2(pmax) : -100.0f;
    }
    lod += s.lod_bias + (lod_bias_extra ? lod_bias_extra[i] : 0.0f);
    bool magnify = lod <= 0.0f;
    float acc[4] = {0, 0, 0, 0};
    if (probes == 1 || magnify) {
      Probe(view, s, magnify, lod, u[i], v[i], acc);
    } else {
      float sample[4];
      for (int p = 0; p < probes; ++p) {
        float t = (float(p) + 0.5f) / float(probes) - 0.5f;
        Probe(view, s, false, lod, u[i] + axis_u * t, v[i] + axis_v * t, sample);
        for (int c = 0; c < 4; ++c) acc[c] += sample[c];
      }
      for (int c = 0; c < 4; ++c) acc[c] /= float(probes);
    }
    for (int c = 0; c < 4; ++c) out[c][i] = acc[c];
  }
}

}  // namespace lumaveil::d3d9::core
