// Texture filtering. Level of detail from the pixel footprint: with derivatives in texels
// (dU/dx, dV/dx) and (dU/dy, dV/dy), px and py are their lengths; isotropic filtering takes
// lod = log2(max(px, py)); anisotropic filtering takes N = min(ceil(max/min), MaxAnisotropy)
// probes along the longer axis and lod = log2(max / N). lod <= 0 magnifies (MAGFILTER),
// lod > 0 minifies (MINFILTER, MIPFILTER picks or blends levels).
#include "sample.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumaveil::d3d9::core {

namespace {

inline void Unpack(uint32_t argb, float* out) {
  constexpr float k = 1.0f / 255.0f;
  out[0] = float((argb >> 16) & 0xFF) * k;
  out[1] = float((argb >> 8) & 0xFF) * k;
  out[2] = float(argb & 0xFF) * k;
  out[3] = float(argb >> 24) * k;
}

inline uint32_t PackBorder(const float* c) {
  auto q = [](float x) { return uint32_t(std::clamp(x, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return (q(c[3]) << 24) | (q(c[0]) << 16) | (q(c[1]) << 8) | q(c[2]);
}

// a + (b - a) * w / 256 per 8-bit channel, two channels per 32-bit multiply.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {
  uint32_t rb = ((a & 0x00FF00FFu) * (256 - w) + (b & 0x00FF00FFu) * w) >> 8;
  uint32_t ag = (((a >> 8) & 0x00FF00FFu) * (256 - w) + ((b >> 8) & 0x00FF00FFu) * w) >> 8;
  return (rb & 0x00FF00FFu) | ((ag & 0x00FF00FFu) << 8);
}

// The four texels of a footprint weighted by wx, wy (8 fraction bits): rows first, then
// the two rows, the same arithmetic as Lerp.
inline uint32_t Bilinear(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t wx, uint32_t wy) {
#if defined(__SSE2__)
  // 16-bit lanes: t00 | t01 against t10 | t11, so one multiply pair does both rows.
  const __m128i zero = _mm_setzero_si128();
  __m128i left = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(t00)), _mm_cvtsi32_si128(int(t01))), zero);
  __m128i right = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(int(t10)), _mm_cvtsi32_si128(int(t11))), zero);
  __m128i rows = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(left, _mm_set1_epi16(short(256 - wx))),
                                              _mm_mullo_epi16(right, _mm_set1_epi16(short(wx)))),
                                8);
  __m128i bottom = _mm_srli_si128(rows, 8);
  __m128i mixed = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(rows, _mm_set1_epi16(short(256 - wy))),
                                               _mm_mullo_epi16(bottom, _mm_set1_epi16(short(wy)))),
                                 8);
  return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, zero)));
#else
  return Lerp(Lerp(t00, t10, wx), Lerp(t01, t11, wx), wy);
#endif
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

inline uint32_t Fetch(const TexLevel& level, const SamplerParams& s, uint32_t border, int x, int y) {
  int ax = AddressTexel(x, int(level.width), s.address_u);
  int ay = AddressTexel(y, int(level.height), s.address_v);
  if (ax < 0 || ay < 0) return border;
  return level.texels[TiledIndex(level.tiles_x, uint32_t(ax), uint32_t(ay))];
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

// Point or bilinear filter of one level; weights have 8 fraction bits.
uint32_t FilterLevel(const TexLevel& level, const SamplerParams& s, uint32_t border, bool linear, float u, float v) {
  float x = Reduce(u) * float(level.width), y = Reduce(v) * float(level.height);
  if (!linear) return Fetch(level, s, border, FloorInt(x), FloorInt(y));
  x -= 0.5f;
  y -= 0.5f;
  int x0 = FloorInt(x), y0 = FloorInt(y);
  uint32_t wx = uint32_t((x - float(x0)) * 256.0f), wy = uint32_t((y - float(y0)) * 256.0f);
  uint32_t t00, t10, t01, t11;
  if (x0 >= 0 && y0 >= 0 && x0 + 1 < int(level.width) && y0 + 1 < int(level.height)) {
    // No addressing needed.
    uint32_t xa = uint32_t(x0), ya = uint32_t(y0);
    t00 = level.texels[TiledIndex(level.tiles_x, xa, ya)];
    t10 = level.texels[TiledIndex(level.tiles_x, xa + 1, ya)];
    t01 = level.texels[TiledIndex(level.tiles_x, xa, ya + 1)];
    t11 = level.texels[TiledIndex(level.tiles_x, xa + 1, ya + 1)];
  } else {
    t00 = Fetch(level, s, border, x0, y0);
    t10 = Fetch(level, s, border, x0 + 1, y0);
    t01 = Fetch(level, s, border, x0, y0 + 1);
    t11 = Fetch(level, s, border, x0 + 1, y0 + 1);
  }
  return Bilinear(t00, t10, t01, t11, wx, wy);
}

// The levels a probe reads for a given lod: level0 with weight 256 - frac, level0 + 1 with
// weight frac (frac 0: level0 alone), and the texel filter used on them.
struct LevelChoice {
  uint32_t level0 = 0, frac = 0;
  bool linear = false;
};

inline LevelChoice ChooseLevels(const TextureView& view, const SamplerParams& s, bool magnify, float lod) {
  LevelChoice c;
  uint32_t base = std::min<uint32_t>(s.max_level, view.level_count - 1);
  c.level0 = base;
  if (magnify || s.mip == Filter::None || view.level_count == 1) {
    c.linear = (magnify ? s.mag : s.min) != Filter::Point;
    return c;
  }
  c.linear = s.min != Filter::Point;
  float last = float(view.level_count - 1);
  float level_f = std::clamp(float(base) + lod, float(base), last);
  if (s.mip == Filter::Point) {
    c.level0 = uint32_t(std::min(std::floor(level_f + 0.5f), last));
    return c;
  }
  c.level0 = uint32_t(std::floor(level_f));
  if (c.level0 + 1 < view.level_count) c.frac = uint32_t((level_f - float(c.level0)) * 256.0f);
  return c;
}

// One probe at (u, v) on the chosen levels (MIPFILTER LINEAR blends two).
inline uint32_t Probe(const TextureView& view, const SamplerParams& s, uint32_t border, const LevelChoice& c, float u,
                      float v) {
  uint32_t c0 = FilterLevel(view.level[c.level0], s, border, c.linear, u, v);
  if (c.frac == 0) return c0;
  return Lerp(c0, FilterLevel(view.level[c.level0 + 1], s, border, c.linear, u, v), c.frac);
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
  uint32_t border = PackBorder(s.border);
  float lod = 0.0f;
  int probes = 1;
  float axis_u = 0.0f, axis_v = 0.0f;
  LevelChoice levels;
  bool magnify = false;
  for (int i = 0; i < count; ++i) {
    // Lanes of a quad share their derivatives: the footprint is computed once per change.
    bool same_footprint = i > 0 && !lod_override && dudx && dudx[i] == dudx[i - 1] && dvdx[i] == dvdx[i - 1] &&
                          dudy[i] == dudy[i - 1] && dvdy[i] == dvdy[i - 1];
    if (!same_footprint) {
      lod = 0.0f;
      probes = 1;
      axis_u = axis_v = 0.0f;
    }
    if (!same_footprint && lod_override) {
      lod = lod_override[i];
    } else if (!same_footprint && dudx) {
      float dux = dudx[i] * w, dvx = dvdx[i] * h, duy = dudy[i] * w, dvy = dvdy[i] * h;
      float px = std::sqrt(dux * dux + dvx * dvx), py = std::sqrt(duy * duy + dvy * dvy);
      float pmax = std::max(px, py), pmin = std::min(px, py);
      if (aniso && pmax > 1.0f && pmin > 0.0f) {
        float ratio = std::ceil(pmax / pmin - 1e-4f);
        probes = int(std::clamp(ratio, 1.0f, float(s.max_anisotropy)));
        pmax /= float(probes);
        if (px >= py) {
          axis_u = dudx[i];
          axis_v = dvdx[i];
        } else {
          axis_u = dudy[i];
          axis_v = dvdy[i];
        }
      }
      lod = pmax > 0.0f ? std::log2(pmax) : -100.0f;
    }
    if (!same_footprint || lod_bias_extra) {
      float lod_i = lod + s.lod_bias + (lod_bias_extra ? lod_bias_extra[i] : 0.0f);
      magnify = lod_i <= 0.0f;
      levels = ChooseLevels(view, s, magnify, lod_i);
    }
    float texel[4];
    if (probes == 1 || magnify) {
      Unpack(Probe(view, s, border, levels, u[i], v[i]), texel);
    } else {
      // Probes spread along the major axis, averaged (sums of 8-bit channels).
      uint32_t rb = 0, ag = 0;
      for (int p = 0; p < probes; ++p) {
        float t = (float(p) + 0.5f) / float(probes) - 0.5f;
        uint32_t c = Probe(view, s, border, levels, u[i] + axis_u * t, v[i] + axis_v * t);
        rb += c & 0x00FF00FFu;  // 16 probes of 255 fit in each 16-bit half
        ag += (c >> 8) & 0x00FF00FFu;
      }
      float k = 1.0f / (255.0f * float(probes));
      texel[0] = float(rb >> 16) * k;
      texel[1] = float(ag & 0xFFFF) * k;
      texel[2] = float(rb & 0xFFFF) * k;
      texel[3] = float(ag >> 16) * k;
    }
    for (int c = 0; c < 4; ++c) out[c][i] = texel[c];
  }
}

void TileTexels(const uint32_t* linear, uint32_t width, uint32_t height, uint32_t* tiled) {
  uint32_t tiles_x = (width + 3) / 4;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) tiled[TiledIndex(tiles_x, x, y)] = linear[size_t(y) * width + x];
}

}  // namespace lumaveil::d3d9::core
