// Texture filtering. The level of detail comes from the pixel's footprint (footprint.h)
// plus the biases; lod <= 0 magnifies (MAGFILTER), lod > 0 minifies (MINFILTER, MIPFILTER
// picks or blends levels).
#include "sample.h"

#include <algorithm>
#include <cmath>

#include "footprint.h"
#include "probe_pairs.h"
#include "sample_float.h"
#include "sample_rules.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumaveil::d3d9::core {

namespace {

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

inline uint32_t Fetch(const TexLevel& level, const SamplerParams& s, uint32_t border, int x, int y) {
  int ax = AddressTexel(x, int(level.width), s.address_u);
  int ay = AddressTexel(y, int(level.height), s.address_v);
  if (ax < 0 || ay < 0) return border;
  return level.texels[TiledIndex(level.tiles_x, uint32_t(ax), uint32_t(ay))];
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

// One probe at (u, v) on the chosen levels (MIPFILTER LINEAR blends two).
inline uint32_t Probe(const TextureView& view, const SamplerParams& s, uint32_t border, const LevelChoice& c, float u,
                      float v) {
  uint32_t c0 = FilterLevel(view.level[c.level0], s, border, c.linear, u, v);
  if (c.frac == 0) return c0;
  return Lerp(c0, FilterLevel(view.level[c.level0 + 1], s, border, c.linear, u, v), c.frac);
}

// Sums of the channels (b, g, r, a) of `probes` probes along (axis_u, axis_v) around (u, v).
inline void SumProbes(const TextureView& view, const SamplerParams& s, uint32_t border, const LevelChoice& c,
                      int probes, float u, float v, float axis_u, float axis_v, uint32_t sum[4]) {
  for (int p = 0; p < probes; ++p) {
    float t = ProbeOffset(p, probes);
    uint32_t texel = Probe(view, s, border, c, u + axis_u * t, v + axis_v * t);
    for (int k = 0; k < 4; ++k) sum[k] += (texel >> (8 * k)) & 0xFFu;
  }
}

#if defined(__SSE2__)
// Lerp's arithmetic in 16-bit lanes: (a * keep + b * w) / 256, keep = 256 - w.
inline __m128i Lerp16(__m128i a, __m128i b, __m128i keep, __m128i w) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, keep), _mm_mullo_epi16(b, w)), 8);
}

// A level as the four-lane filter reads it, its sizes splat once per quad.
struct Level4 {
  Level4() = default;
  explicit Level4(const TexLevel& l)
      : level(&l),
        width_f(_mm_set1_ps(float(l.width))),
        height_f(_mm_set1_ps(float(l.height))),
        inside_limit(_mm_unpacklo_epi64(_mm_set1_epi16(short(l.width - 1)), _mm_set1_epi16(short(l.height - 1)))),
        tiles_x(_mm_set1_epi32(int(l.tiles_x))),
        next_tile_row(_mm_set1_epi32(int(16 * l.tiles_x - 16))) {}
  const TexLevel* level;
  __m128 width_f, height_f;
  __m128i inside_limit;  // 16-bit lanes: width - 1 x4, height - 1 x4
  __m128i tiles_x;
  __m128i next_tile_row;  // TiledIndex from a tile's last row to the first row below, less 4
};

// TiledIndex split into a row part ((y >> 2) * tiles_x << 4 | (y & 3) << 2) and a column
// part ((x >> 2) << 4 | (x & 3)) whose bits do not overlap.
inline __m128i TiledRow4(const Level4& level, __m128i y) {
  static_assert(kMaxTextureSide / 4 < 32768, "tile rows and tiles_x fit the 16-bit multiply");
  __m128i tile_row = _mm_madd_epi16(_mm_srli_epi32(y, 2), level.tiles_x);
  return _mm_or_si128(_mm_slli_epi32(tile_row, 4), _mm_slli_epi32(_mm_and_si128(y, _mm_set1_epi32(3)), 2));
}

inline __m128i TiledColumn4(__m128i x) {
  return _mm_or_si128(_mm_slli_epi32(_mm_srli_epi32(x, 2), 4), _mm_and_si128(x, _mm_set1_epi32(3)));
}

// One texel of each of four lanes, channels b, g, r, a widened to 16 bits as the filter
// weighs them: lanes 0, 1 in `half[0]`, lanes 2, 3 in `half[1]`.
struct Wide4 {
  __m128i half[2];
};

inline Wide4 Widen4(__m128i texels) {
  const __m128i zero = _mm_setzero_si128();
  return {{_mm_unpacklo_epi8(texels, zero), _mm_unpackhi_epi8(texels, zero)}};
}

// The texels at four indices, each pair of lanes joined and widened straight into its half.
inline Wide4 Gather4(const uint32_t* texels, __m128i index) {
  alignas(16) uint32_t i[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(i), index);
  auto pair = [&](int l) {
    __m128i two = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(texels[i[l]])), _mm_cvtsi32_si128(int(texels[i[l + 1]])));
    return _mm_unpacklo_epi8(two, _mm_setzero_si128());
  };
  return {{pair(0), pair(2)}};
}

// The four texels of each lane's footprint.
struct FootprintTexels4 {
  Wide4 t00, t10, t01, t11;
};

// The four texels of each lane's footprint at (x0, y0), all inside the level: the texel to
// the right is the next one of its tile row, or 13 on (in the next tile) from a tile's last
// column; the texel below is 4 on, or in the next row of tiles from a tile's last row.
inline FootprintTexels4 GatherInside4(const Level4& level, __m128i x0, __m128i y0) {
  const __m128i three = _mm_set1_epi32(3);
  __m128i last_column = _mm_cmpeq_epi32(_mm_and_si128(x0, three), three);
  __m128i last_row = _mm_cmpeq_epi32(_mm_and_si128(y0, three), three);
  __m128i right = _mm_add_epi32(_mm_and_si128(last_column, _mm_set1_epi32(12)), _mm_set1_epi32(1));
  __m128i down = _mm_add_epi32(_mm_and_si128(last_row, level.next_tile_row), _mm_set1_epi32(4));
  __m128i i00 = _mm_add_epi32(TiledRow4(level, y0), TiledColumn4(x0));
  __m128i i01 = _mm_add_epi32(i00, down);
  const uint32_t* t = level.level->texels;
  return {Gather4(t, i00), Gather4(t, _mm_add_epi32(i00, right)), Gather4(t, i01),
          Gather4(t, _mm_add_epi32(i01, right))};
}

// The four texels of each lane's footprint, columns c0 | c1 and rows r0 | r1 already
// addressed into the level.
inline FootprintTexels4 GatherFootprints4(const Level4& level, __m128i c0, __m128i c1, __m128i r0, __m128i r1) {
  __m128i row0 = TiledRow4(level, r0), row1 = TiledRow4(level, r1);
  __m128i column0 = TiledColumn4(c0), column1 = TiledColumn4(c1);
  const uint32_t* t = level.level->texels;
  return {Gather4(t, _mm_add_epi32(row0, column0)), Gather4(t, _mm_add_epi32(row0, column1)),
          Gather4(t, _mm_add_epi32(row1, column0)), Gather4(t, _mm_add_epi32(row1, column1))};
}

// Whether Address4 takes a mode on a level side of n texels: Wrap and Mirror only where n
// is a power of two, so that no division is needed.
inline bool Addressable4(uint32_t n, Address mode) {
  return (mode != Address::Wrap && mode != Address::Mirror) || (n & (n - 1)) == 0;
}

// AddressTexel of four coordinates, for the modes and sizes Addressable4 accepts. `outside`
// marks the lanes Border gives the border colour; their coordinate is then any texel of the
// level.
inline __m128i Address4(__m128i i, uint32_t n, Address mode, __m128i* outside) {
  const __m128i last = _mm_set1_epi32(int(n) - 1);
  auto at_most_last = [&](__m128i j) {
    __m128i over = _mm_cmpgt_epi32(j, last);
    return _mm_or_si128(_mm_andnot_si128(over, j), _mm_and_si128(over, last));
  };
  __m128i negative = _mm_srai_epi32(i, 31);
  *outside = _mm_setzero_si128();
  switch (mode) {
    case Address::Wrap:
      return _mm_and_si128(i, last);
    case Address::Mirror: {
      // i mod 2n, then 2n - 1 - m for the mirrored half: m ^ (2n - 1) there.
      const __m128i period_mask = _mm_set1_epi32(int(2 * n) - 1);
      __m128i m = _mm_and_si128(i, period_mask);
      return _mm_xor_si128(m, _mm_and_si128(_mm_cmpgt_epi32(m, last), period_mask));
    }
    case Address::Border:
      *outside = _mm_or_si128(negative, _mm_cmpgt_epi32(i, last));
      [[fallthrough]];
    case Address::Clamp:
      return at_most_last(_mm_andnot_si128(negative, i));
    case Address::MirrorOnce:
      return at_most_last(_mm_xor_si128(i, negative));  // -1 - i below 0
  }
  return i;
}

// Footprints outside the level that Address4 does not take, texel by texel through Fetch.
[[gnu::noinline]] FootprintTexels4 FetchFootprints4(const TexLevel& level, const SamplerParams& s, uint32_t border,
                                                    __m128i x0, __m128i y0) {
  alignas(16) int32_t xs[4], ys[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(xs), x0);
  _mm_store_si128(reinterpret_cast<__m128i*>(ys), y0);
  alignas(16) uint32_t t00[4], t10[4], t01[4], t11[4];
  for (int l = 0; l < 4; ++l) {
    t00[l] = Fetch(level, s, border, xs[l], ys[l]);
    t10[l] = Fetch(level, s, border, xs[l] + 1, ys[l]);
    t01[l] = Fetch(level, s, border, xs[l], ys[l] + 1);
    t11[l] = Fetch(level, s, border, xs[l] + 1, ys[l] + 1);
  }
  auto load = [](const uint32_t* t) { return Widen4(_mm_load_si128(reinterpret_cast<const __m128i*>(t))); };
  return {load(t00), load(t10), load(t01), load(t11)};
}

// Bilinear filter of four probes on one level at once, the same arithmetic as FilterLevel
// and Bilinear lane by lane: texel coordinates and weights in float lanes, the four texels
// of each footprint gathered, then the weighted sums in 16-bit lanes (two probes per
// register, channels b, g, r, a). The coordinates must not need the range reduction.
// Inlined into Probe4, which would otherwise pay a call and its register saves per level.
[[gnu::always_inline]] inline void FilterLevel4(const Level4& level4, const SamplerParams& s, uint32_t border, __m128 u,
                                                __m128 v, __m128i* lo, __m128i* hi) {
  const TexLevel& level = *level4.level;
  const __m128 half = _mm_set1_ps(0.5f);
  __m128 x = _mm_sub_ps(_mm_mul_ps(u, level4.width_f), half);
  __m128 y = _mm_sub_ps(_mm_mul_ps(v, level4.height_f), half);
  // FloorInt: truncate, then step down where truncation rounded up.
  __m128i x0 = _mm_cvttps_epi32(x), y0 = _mm_cvttps_epi32(y);
  x0 = _mm_add_epi32(x0, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(x0), x)));
  y0 = _mm_add_epi32(y0, _mm_castps_si128(_mm_cmpgt_ps(_mm_cvtepi32_ps(y0), y)));
  const __m128 k256 = _mm_set1_ps(256.0f);
  __m128i wx = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(x, _mm_cvtepi32_ps(x0)), k256));
  __m128i wy = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(y, _mm_cvtepi32_ps(y0)), k256));
  const __m128i minus_one = _mm_set1_epi32(-1);
  __m128i x1 = _mm_sub_epi32(x0, minus_one), y1 = _mm_sub_epi32(y0, minus_one);
  FootprintTexels4 f;
  // Inside: 0 <= x0 < width - 1 and 0 <= y0 < height - 1, all eight compared in 16-bit lanes
  // (saturation keeps coordinates outside the level outside).
  __m128i corner = _mm_packs_epi32(x0, y0);
  __m128i inside = _mm_and_si128(_mm_cmpgt_epi16(corner, minus_one), _mm_cmpgt_epi16(level4.inside_limit, corner));
  if (_mm_movemask_epi8(inside) == 0xFFFF) {
    f = GatherInside4(level4, x0, y0);
  } else if (Addressable4(level.width, s.address_u) && Addressable4(level.height, s.address_v)) {
    __m128i outside_x0, outside_x1, outside_y0, outside_y1;
    __m128i c0 = Address4(x0, level.width, s.address_u, &outside_x0);
    __m128i c1 = Address4(x1, level.width, s.address_u, &outside_x1);
    __m128i r0 = Address4(y0, level.height, s.address_v, &outside_y0);
    __m128i r1 = Address4(y1, level.height, s.address_v, &outside_y1);
    f = GatherFootprints4(level4, c0, c1, r0, r1);
    if (s.address_u == Address::Border || s.address_v == Address::Border) {
      const __m128i colour = Widen4(_mm_set1_epi32(int(border))).half[0];
      auto bordered = [&](Wide4* texels, __m128i outside) {
        __m128i lanes[2] = {_mm_unpacklo_epi32(outside, outside), _mm_unpackhi_epi32(outside, outside)};
        for (int h = 0; h < 2; ++h)
          texels->half[h] = _mm_or_si128(_mm_andnot_si128(lanes[h], texels->half[h]), _mm_and_si128(lanes[h], colour));
      };
      bordered(&f.t00, _mm_or_si128(outside_x0, outside_y0));
      bordered(&f.t10, _mm_or_si128(outside_x1, outside_y0));
      bordered(&f.t01, _mm_or_si128(outside_x0, outside_y1));
      bordered(&f.t11, _mm_or_si128(outside_x1, outside_y1));
    }
  } else {
    f = FetchFootprints4(level, s, border, x0, y0);
  }
  // Weights per 16-bit lane: w0 x4, w1 x4 (probes 0, 1) and w2 x4, w3 x4 (probes 2, 3).
  auto spread = [](__m128i w, __m128i* w01, __m128i* w23) {
    __m128i w16 = _mm_packs_epi32(w, w);
    w16 = _mm_unpacklo_epi16(w16, w16);
    *w01 = _mm_unpacklo_epi32(w16, w16);
    *w23 = _mm_unpackhi_epi32(w16, w16);
  };
  __m128i wx01, wx23, wy01, wy23;
  spread(wx, &wx01, &wx23);
  spread(wy, &wy01, &wy23);
  const __m128i k256i = _mm_set1_epi16(256);
  auto lerp = [&](__m128i a, __m128i b, __m128i w) { return Lerp16(a, b, _mm_sub_epi16(k256i, w), w); };
  __m128i top01 = lerp(f.t00.half[0], f.t10.half[0], wx01);
  __m128i top23 = lerp(f.t00.half[1], f.t10.half[1], wx23);
  __m128i bot01 = lerp(f.t01.half[0], f.t11.half[0], wx01);
  __m128i bot23 = lerp(f.t01.half[1], f.t11.half[1], wx23);
  *lo = lerp(top01, bot01, wy01);
  *hi = lerp(top23, bot23, wy23);
}
#endif

#if defined(__SSE2__)
// The chosen levels as FilterLevel4 reads them and their blend weights, set up once per quad
// (`second` and the weights only where the levels are blended): `frac` and `keep` in the
// layout of Probe4's lo (lanes 0, 1) and hi (lanes 2, 3).
struct Levels4 {
  Levels4(const TextureView& view, const LevelChoice& c)
      : first(view.level[c.level0]), blend(c.frac != 0), frac_weight(c.frac) {
    if (!blend) return;
    second = Level4(view.level[c.level0 + 1]);
    frac[0] = frac[1] = _mm_set1_epi16(short(c.frac));
    keep[0] = keep[1] = _mm_set1_epi16(short(256 - c.frac));
  }
  // Level c.level0 and the next one, lane l blended by fracs[l] (a weight of 0 gives the
  // first level's texel exactly). No single weight: the pair path does not take these.
  Levels4(const TextureView& view, const LevelChoice& c, const uint32_t fracs[4])
      : first(view.level[c.level0]), blend((fracs[0] | fracs[1] | fracs[2] | fracs[3]) != 0), frac_weight(0) {
    if (!blend) return;
    second = Level4(view.level[c.level0 + 1]);
    auto pair = [](uint32_t a, uint32_t b) {
      return _mm_unpacklo_epi64(_mm_set1_epi16(short(a)), _mm_set1_epi16(short(b)));
    };
    frac[0] = pair(fracs[0], fracs[1]);
    frac[1] = pair(fracs[2], fracs[3]);
    keep[0] = pair(256 - fracs[0], 256 - fracs[1]);
    keep[1] = pair(256 - fracs[2], 256 - fracs[3]);
  }
  Level4 first, second;
  bool blend;
  uint32_t frac_weight;  // the pair path's weight, all lanes alike
  __m128i frac[2], keep[2];
};

// Probe for four (u, v) lanes at once on the chosen levels, as Probe does lane by lane:
// b, g, r, a in 16-bit lanes, lanes 0, 1 in `lo`, 2, 3 in `hi`. Returns false (nothing
// written) when a coordinate needs the range reduction, which the scalar path handles.
inline bool Probe4(const Levels4& levels, const SamplerParams& s, uint32_t border, __m128 u, __m128 v, __m128i* lo,
                   __m128i* hi) {
  const __m128 limit = _mm_set1_ps(65536.0f);
  const __m128 abs_mask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  __m128 in_range =
      _mm_and_ps(_mm_cmplt_ps(_mm_and_ps(u, abs_mask), limit), _mm_cmplt_ps(_mm_and_ps(v, abs_mask), limit));
  if (_mm_movemask_ps(in_range) != 0xF) return false;
  FilterLevel4(levels.first, s, border, u, v, lo, hi);
  if (!levels.blend) return true;
  __m128i lo1, hi1;
  FilterLevel4(levels.second, s, border, u, v, &lo1, &hi1);
  *lo = Lerp16(*lo, lo1, levels.keep[0], levels.frac[0]);
  *hi = Lerp16(*hi, hi1, levels.keep[1], levels.frac[1]);
  return true;
}

// Channel sums of four lanes' probes: for each lane, the sum over `probes` probes along its
// axis (au, av), one probe offset of all four lanes per step (the scalar path's sums: the
// same coordinates, texels and integer additions), pairs of them inside the levels on
// processors with the pair path (probe_pairs.h) where `pairs` says the lanes share the axis
// and one blend weight. A single probe is Probe4 itself.
inline bool SumProbes4(const Levels4& levels, const SamplerParams& s, uint32_t border, int probes, const float* u,
                       const float* v, __m128 au, __m128 av, bool pairs, __m128i* lo, __m128i* hi) {
  const __m128 pu = _mm_loadu_ps(u), pv = _mm_loadu_ps(v);
  if (probes == 1) return Probe4(levels, s, border, pu, pv, lo, hi);
  *lo = *hi = _mm_setzero_si128();
  int p = 0;
  if (pairs)
    p = SumProbePairs(*levels.first.level, levels.blend ? levels.second.level : nullptr, levels.frac_weight, probes, u,
                      v, _mm_cvtss_f32(au), _mm_cvtss_f32(av), lo, hi);
  for (; p < probes; ++p) {
    __m128 t = _mm_set1_ps(ProbeOffset(p, probes));
    __m128i plo, phi;
    if (!Probe4(levels, s, border, _mm_add_ps(pu, _mm_mul_ps(au, t)), _mm_add_ps(pv, _mm_mul_ps(av, t)), &plo, &phi))
      return false;
    *lo = _mm_add_epi16(*lo, plo);  // 16 probes of 255 fit in 16 bits
    *hi = _mm_add_epi16(*hi, phi);
  }
  return true;
}

// Four lanes' channel sums (SumProbes4's lo, hi) over `probes` probes as their means in
// [0, 1]: one register per channel, r, g, b, a.
inline void Colours4(__m128i lo, __m128i hi, int probes, __m128 rgba[4]) {
  const __m128i zero = _mm_setzero_si128();
  __m128 b = _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)), g = _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero));
  __m128 r = _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)), a = _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero));
  _MM_TRANSPOSE4_PS(b, g, r, a);
  const __m128 k = _mm_set1_ps(1.0f / (255.0f * float(probes)));
  rgba[0] = _mm_mul_ps(r, k);
  rgba[1] = _mm_mul_ps(g, k);
  rgba[2] = _mm_mul_ps(b, k);
  rgba[3] = _mm_mul_ps(a, k);
}
#endif

// Whether two choices filter the same way from the same level (the blend weights may differ).
inline bool SameFirstLevel(const LevelChoice& a, const LevelChoice& b) {
  return a.level0 == b.level0 && a.linear == b.linear;
}

// Whether two lanes read the same levels (in any blend) with the same filter and probe count.
inline bool SameProbes(const LevelChoice& a, int probes_a, const LevelChoice& b, int probes_b) {
  return SameFirstLevel(a, b) && a.magnify == b.magnify && probes_a == probes_b;
}

// What a call shares between its pixels.
struct Sampler {
  const TextureView& view;
  const SamplerParams& s;
  uint32_t border;
  FootprintRule rule;
  bool pairs = ProbePairsEnabled();

  Sampler(const TextureView& v, const SamplerParams& p)
      : view(v),
        s(p),
        border(p.address_u == Address::Border || p.address_v == Address::Border ? PackBorder(p.border) : 0) {
    uint32_t base = std::min<uint32_t>(p.max_level, v.level_count - 1);
    rule.width = float(v.level[base].width);
    rule.height = float(v.level[base].height);
    rule.max_probes = p.min == Filter::Anisotropic ? std::max(p.max_anisotropy, 1u) : 1;
    rule.lod_bias = p.lod_bias;
  }

  // Pixel i at (u[i], v[i]) into out[c][i], one texel or probe at a time.
  void Lane(const Footprint& f, const LevelChoice& c, const float* u, const float* v, float* const out[4],
            int i) const {
    float texel[4];
    if (f.probes == 1 || c.magnify) {
      Unpack(Probe(view, s, border, c, u[i], v[i]), texel);
    } else {
      // Probes spread along the major axis, averaged (sums of 8-bit channels).
      uint32_t sum[4] = {0, 0, 0, 0};  // b, g, r, a
      SumProbes(view, s, border, c, f.probes, u[i], v[i], f.axis_u, f.axis_v, sum);
      float k = 1.0f / (255.0f * float(f.probes));
      texel[0] = float(sum[2]) * k;
      texel[1] = float(sum[1]) * k;
      texel[2] = float(sum[0]) * k;
      texel[3] = float(sum[3]) * k;
    }
    for (int ch = 0; ch < 4; ++ch) out[ch][i] = texel[ch];
  }

  // Pixels first..first + 3, which share the footprint, as Lane does each.
  void Quad(const Footprint& f, const LevelChoice& c, const float* u, const float* v, float* const out[4],
            int first) const {
#if defined(__SSE2__)
    if (c.linear) {
      int probes = c.magnify ? 1 : f.probes;
      __m128i lo, hi;
      if (SumProbes4(Levels4(view, c), s, border, probes, u + first, v + first, _mm_set1_ps(f.axis_u),
                     _mm_set1_ps(f.axis_v), pairs, &lo, &hi)) {
        StoreSums(lo, hi, probes, out, first);
        return;
      }
    }
#endif
    for (int l = 0; l < 4; ++l) Lane(f, c, u, v, out, first + l);
  }

  // Quads first / 4 and first / 4 + 1 with one bilinear probe each, starting from the same
  // level (Quad of each), through the pair path; false (nothing written) where it does not
  // take them.
  bool QuadPair(const LevelChoice& c0, const LevelChoice& c1, const float* u, const float* v, float* const out[4],
                int first) const {
#if defined(__SSE2__)
    __m128i lo[2], hi[2];
    const TexLevel* second = c0.frac || c1.frac ? &view.level[c0.level0 + 1] : nullptr;
    const uint32_t frac[2] = {c0.frac, c1.frac};
    if (!FilterQuadPair(view.level[c0.level0], second, frac, u + first, v + first, lo, hi)) return false;
    StoreSums(lo[0], hi[0], 1, out, first);
    StoreSums(lo[1], hi[1], 1, out, first + 4);
    return true;
#else
    return false;
#endif
  }

  // Pixels first..first + 3, each with its own footprint, as Lane does each: the lanes that
  // share levels, filter and probe count are filtered four at a time (along their own axes,
  // with their own blend weights), once per distinct choice, the other lanes' results of that
  // pass discarded.
  void Lanes4(const Footprint f[4], const LevelChoice c[4], const float* u, const float* v, float* const out[4],
              int first) const {
    int probes[4];
    for (int l = 0; l < 4; ++l) probes[l] = c[l].magnify ? 1 : f[l].probes;
    uint32_t pending = 0xF;
#if defined(__SSE2__)
    const __m128 au = _mm_setr_ps(f[0].axis_u, f[1].axis_u, f[2].axis_u, f[3].axis_u);
    const __m128 av = _mm_setr_ps(f[0].axis_v, f[1].axis_v, f[2].axis_v, f[3].axis_v);
    while (pending) {
      const int l = __builtin_ctz(pending);
      if (!c[l].linear) break;
      uint32_t group = 0;
      for (int m = l; m < 4; ++m)
        if ((pending >> m & 1) && SameProbes(c[m], probes[m], c[l], probes[l])) group |= 1u << m;
      uint32_t fracs[4];
      for (int m = 0; m < 4; ++m) fracs[m] = group >> m & 1 ? c[m].frac : 0;
      __m128i lo, hi;
      if (!SumProbes4(Levels4(view, c[l], fracs), s, border, probes[l], u + first, v + first, au, av, false, &lo, &hi))
        break;
      __m128 rgba[4];
      Colours4(lo, hi, probes[l], rgba);
      pending &= ~group;
      if (group == 0xF) {
        for (int ch = 0; ch < 4; ++ch) _mm_storeu_ps(out[ch] + first, rgba[ch]);
        break;
      }
      alignas(16) float colour[4][4];
      for (int ch = 0; ch < 4; ++ch) _mm_store_ps(colour[ch], rgba[ch]);
      for (int m = l; m < 4; ++m)
        if (group >> m & 1)
          for (int ch = 0; ch < 4; ++ch) out[ch][first + m] = colour[ch][m];
    }
#endif
    for (int l = 0; l < 4; ++l)
      if (pending >> l & 1) Lane(f[l], c[l], u, v, out, first + l);
  }

#if defined(__SSE2__)
  // A quad's channel sums of `probes` probes (b, g, r, a in 16-bit lanes: lanes 0, 1 in
  // `lo`, 2, 3 in `hi`) as their means in [0, 1], one register per channel.
  static void StoreSums(__m128i lo, __m128i hi, int probes, float* const out[4], int first) {
    __m128 rgba[4];
    Colours4(lo, hi, probes, rgba);
    for (int ch = 0; ch < 4; ++ch) _mm_storeu_ps(out[ch] + first, rgba[ch]);
  }
#endif
};

// A texture without levels reads as opaque white.
inline void FillWhite(int count, float* const out[4]) {
  for (int i = 0; i < count; ++i) out[0][i] = out[1][i] = out[2][i] = out[3][i] = 1.0f;
}

// Derivatives of four quads (16 lanes from `u`): lane 1 - lane 0 across, lane 2 - lane 0 down.
inline void QuadDerivatives4(const float* u, float ddx[4], float ddy[4]) {
#if defined(__SSE2__)
  __m128 q0 = _mm_loadu_ps(u), q1 = _mm_loadu_ps(u + 4), q2 = _mm_loadu_ps(u + 8), q3 = _mm_loadu_ps(u + 12);
  _MM_TRANSPOSE4_PS(q0, q1, q2, q3);  // q0..q2: lanes 0..2 of each quad
  _mm_storeu_ps(ddx, _mm_sub_ps(q1, q0));
  _mm_storeu_ps(ddy, _mm_sub_ps(q2, q0));
#else
  for (int q = 0; q < 4; ++q) {
    ddx[q] = u[4 * q + 1] - u[4 * q];
    ddy[q] = u[4 * q + 2] - u[4 * q];
  }
#endif
}

void SampleLevels(const TextureView& view, const SamplerParams& s, int count, const float* u, const float* v,
                  const float* dudx, const float* dvdx, const float* dudy, const float* dvdy, const float* lod_override,
                  const float* lod_bias_extra, float* const out[4]) {
  if (view.level_count == 0) return FillWhite(count, out);
  const Sampler sampler(view, s);
  Footprint f;
  LevelChoice levels;
  auto same_as_previous = [&](int j) {
    return !lod_override && dudx && dudx[j] == dudx[j - 1] && dvdx[j] == dvdx[j - 1] && dudy[j] == dudy[j - 1] &&
           dvdy[j] == dvdy[j - 1];
  };
  for (int i = 0; i < count;) {
    // Lanes of a quad share their derivatives: the footprint is computed once per change.
    bool same_footprint = i > 0 && same_as_previous(i);
    if (!same_footprint) {
      f = Footprint();
      if (lod_override)
        f.lod = lod_override[i];
      else if (dudx)
        f = FootprintOf(sampler.rule, dudx[i], dvdx[i], dudy[i], dvdy[i]);
    }
    if (!same_footprint || lod_bias_extra) {
      levels = ChooseLevels(view.level_count, s, f.lod + s.lod_bias + (lod_bias_extra ? lod_bias_extra[i] : 0.0f));
    }
    if (!lod_bias_extra && i + 4 <= count && same_as_previous(i + 1) && same_as_previous(i + 2) &&
        same_as_previous(i + 3)) {
      sampler.Quad(f, levels, u, v, out, i);
      i += 4;
    } else {
      sampler.Lane(f, levels, u, v, out, i);
      ++i;
    }
  }
}

// Whether four pixels' footprints are at most a texel long on both axes: FootprintOf's
// squared lengths, the same products and sums, at most 1 (and not NaN).
inline bool NoLongerThanATexel4(const FootprintRule& rule, const float* dudx, const float* dvdx, const float* dudy,
                                const float* dvdy) {
#if defined(__SSE2__)
  const __m128 w = _mm_set1_ps(rule.width), h = _mm_set1_ps(rule.height);
  __m128 dux = _mm_mul_ps(_mm_loadu_ps(dudx), w), dvx = _mm_mul_ps(_mm_loadu_ps(dvdx), h);
  __m128 duy = _mm_mul_ps(_mm_loadu_ps(dudy), w), dvy = _mm_mul_ps(_mm_loadu_ps(dvdy), h);
  __m128 px2 = _mm_add_ps(_mm_mul_ps(dux, dux), _mm_mul_ps(dvx, dvx));
  __m128 py2 = _mm_add_ps(_mm_mul_ps(duy, duy), _mm_mul_ps(dvy, dvy));
  const __m128 one = _mm_set1_ps(1.0f);
  return _mm_movemask_ps(_mm_and_ps(_mm_cmple_ps(px2, one), _mm_cmple_ps(py2, one))) == 0xF;
#else
  for (int l = 0; l < 4; ++l) {
    float dux = dudx[l] * rule.width, dvx = dvdx[l] * rule.height, duy = dudy[l] * rule.width,
          dvy = dvdy[l] * rule.height;
    if (!(dux * dux + dvx * dvx <= 1.0f && duy * duy + dvy * dvy <= 1.0f)) return false;
  }
  return true;
#endif
}

void SampleLevelLanes(const TextureView& view, const SamplerParams& s, int count, const float* u, const float* v,
                      const float* dudx, const float* dvdx, const float* dudy, const float* dvdy, float* const out[4]) {
  if (view.level_count == 0) return FillWhite(count, out);
  const Sampler sampler(view, s);
  // Without a positive bias, footprints no longer than a texel magnify whatever their exact lod
  // (the lod is log2 of the longer length, at most 0): the magnifying choice of levels is the
  // same for every lod, and one probe reads it.
  const LevelChoice magnified = ChooseLevels(view.level_count, s, 0.0f);
  const bool magnify_short = s.lod_bias <= 0.0f;
  for (int i = 0; i < count; i += 4) {
    Footprint f[4];
    LevelChoice c[4];
    if (magnify_short && NoLongerThanATexel4(sampler.rule, dudx + i, dvdx + i, dudy + i, dvdy + i)) {
      for (int l = 0; l < 4; ++l) c[l] = magnified;
    } else {
      FootprintsOf4(sampler.rule, dudx + i, dvdx + i, dudy + i, dvdy + i, f);
      for (int l = 0; l < 4; ++l) {
        // Field by field: a whole-struct copy stalls on store forwarding here.
        const LevelChoice k = ChooseLevels(view.level_count, s, f[l].lod + s.lod_bias);
        c[l].level0 = k.level0;
        c[l].frac = k.frac;
        c[l].linear = k.linear;
        c[l].magnify = k.magnify;
      }
    }
    sampler.Lanes4(f, c, u, v, out, i);
  }
}

void SampleLevelQuads(const TextureView& view, const SamplerParams& s, int quads, const float* u, const float* v,
                      float* const out[4]) {
  if (view.level_count == 0) return FillWhite(4 * quads, out);
  const Sampler sampler(view, s);
  for (int q0 = 0; q0 < quads; q0 += 4) {
    int n = std::min(4, quads - q0);
    const float* gu = u + 4 * q0;
    const float* gv = v + 4 * q0;
    float pad_u[16], pad_v[16];  // the last quads of a batch, missing ones empty
    if (n < 4) {
      std::fill(pad_u + 4 * n, pad_u + 16, 0.0f);
      std::fill(pad_v + 4 * n, pad_v + 16, 0.0f);
      std::copy(gu, gu + 4 * n, pad_u);
      std::copy(gv, gv + 4 * n, pad_v);
      gu = pad_u;
      gv = pad_v;
    }
    float dudx[4], dvdx[4], dudy[4], dvdy[4];
    QuadDerivatives4(gu, dudx, dudy);
    QuadDerivatives4(gv, dvdx, dvdy);
    Footprint f[4];
    FootprintsOf4(sampler.rule, dudx, dvdx, dudy, dvdy, f);
    LevelChoice levels[4];
    for (int q = 0; q < n; ++q) levels[q] = ChooseLevels(view.level_count, s, f[q].lod + s.lod_bias);
    // A bilinear probe per pixel from the same level: one filter of a quad pair.
    auto single_probe = [&](int q) { return levels[q].linear && (levels[q].magnify || f[q].probes == 1); };
    for (int q = 0; q < n; ++q) {
      if (sampler.pairs && q + 1 < n && single_probe(q) && single_probe(q + 1) &&
          SameFirstLevel(levels[q], levels[q + 1]) && sampler.QuadPair(levels[q], levels[q + 1], u, v, out, 4 * (q0 + q))) {
        ++q;
        continue;
      }
      sampler.Quad(f[q], levels[q], u, v, out, 4 * (q0 + q));
    }
  }
}

}  // namespace

void SampleTexture(const TextureView& view, const SamplerParams& s, int count, const float* u, const float* v,
                   const float* dudx, const float* dvdx, const float* dudy, const float* dvdy,
                   const float* lod_override, const float* lod_bias_extra, float* const out[4]) {
  if (SamplesInFloat(view, s))
    return SampleFloat(view, s, count, u, v, dudx, dvdx, dudy, dvdy, lod_override, lod_bias_extra, out);
  SampleSignedAware(view.signed_texels, s, count, out, [&](const SamplerParams& p) {
    SampleLevels(view, p, count, u, v, dudx, dvdx, dudy, dvdy, lod_override, lod_bias_extra, out);
  });
}

void SampleLanes(const TextureView& view, const SamplerParams& s, int count, const float* u, const float* v,
                 const float* dudx, const float* dvdx, const float* dudy, const float* dvdy, float* const out[4]) {
  if (SamplesInFloat(view, s))
    return SampleFloat(view, s, count, u, v, dudx, dvdx, dudy, dvdy, nullptr, nullptr, out);
  SampleSignedAware(view.signed_texels, s, count, out, [&](const SamplerParams& p) {
    SampleLevelLanes(view, p, count, u, v, dudx, dvdx, dudy, dvdy, out);
  });
}

void SampleQuads(const TextureView& view, const SamplerParams& s, int quads, const float* u, const float* v,
                 float* const out[4]) {
  if (SamplesInFloat(view, s)) return SampleFloatQuads(view, s, quads, u, v, out);
  SampleSignedAware(view.signed_texels, s, 4 * quads, out,
                    [&](const SamplerParams& p) { SampleLevelQuads(view, p, quads, u, v, out); });
}

void TileTexels(const uint32_t* linear, uint32_t width, uint32_t height, uint32_t* tiled) {
  uint32_t tiles_x = (width + 3) / 4;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) tiled[TiledIndex(tiles_x, x, y)] = linear[size_t(y) * width + x];
}

void TileFloatTexels(const float* linear, uint32_t width, uint32_t height, float* tiled) {
  uint32_t tiles_x = (width + 3) / 4;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      std::copy_n(linear + 4 * (size_t(y) * width + x), 4, tiled + 4 * TiledIndex(tiles_x, x, y));
}

}  // namespace lumaveil::d3d9::core
