// The pair paths of bilinear probes (probe_pairs.h). Compiled for AVX2 function by
// function (target attributes), so the rest of the library keeps its baseline; FMA stays
// off, so products and sums are rounded one by one as in the four-lane path.
#include "probe_pairs.h"

#include <atomic>

#include "sample_rules.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LUMAVEIL_PROBE_PAIRS 1
#endif

namespace lumaveil::d3d9::core {

namespace {

#if defined(LUMAVEIL_PROBE_PAIRS)
bool HostHasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

std::atomic<bool>& Enabled() {
  static std::atomic<bool> enabled{HostHasAvx2()};
  return enabled;
}

#define AVX2 __attribute__((target("avx2")))

// A level's sizes splat for eight lanes.
struct Level8 {
  const int* texels;
  __m256 width_f, height_f;
  __m256i last_x0, last_y0;  // the last corner whose footprint is inside
  __m256i tiles_x;
  __m256i next_tile_row;  // TiledIndex from a tile's last row to the texel below
};

AVX2 inline Level8 Level8Of(const TexLevel& l) {
  return {reinterpret_cast<const int*>(l.texels),   _mm256_set1_ps(float(l.width)),
          _mm256_set1_ps(float(l.height)),          _mm256_set1_epi32(int(l.width) - 2),
          _mm256_set1_epi32(int(l.height) - 2),     _mm256_set1_epi32(int(l.tiles_x)),
          _mm256_set1_epi32(int(16 * l.tiles_x - 12))};
}

// Lerp's arithmetic in 16-bit lanes: (a * keep + b * w) / 256.
AVX2 inline __m256i Lerp16(__m256i a, __m256i b, __m256i keep, __m256i w) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, keep), _mm256_mullo_epi16(b, w)), 8);
}

// The texels at eight indices, loaded one by one (as fast as the gather instruction on the
// development machine's processor).
AVX2 inline __m256i Gather8(const int* texels, __m256i index) {
  alignas(32) int i[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(i), index);
  return _mm256_setr_epi32(texels[i[0]], texels[i[1]], texels[i[2]], texels[i[3]], texels[i[4]], texels[i[5]],
                           texels[i[6]], texels[i[7]]);
}

// Lerp16 by w / 256.
AVX2 inline __m256i LerpBy(__m256i a, __m256i b, __m256i w) {
  return Lerp16(a, b, _mm256_sub_epi16(_mm256_set1_epi16(256), w), w);
}

// Eight lanes' weights in 16-bit lanes, four channels each: lanes 0, 1 | 4, 5 in *w01 and
// 2, 3 | 6, 7 in *w23, the layout Widen gives texels.
AVX2 inline void Spread(__m256i w, __m256i* w01, __m256i* w23) {
  __m256i w16 = _mm256_packs_epi32(w, w);
  w16 = _mm256_unpacklo_epi16(w16, w16);
  *w01 = _mm256_unpacklo_epi32(w16, w16);
  *w23 = _mm256_unpackhi_epi32(w16, w16);
}

// Bilinear filter of eight lanes on one level, the four-lane filter's arithmetic; false
// when a footprint is not inside the level.
AVX2 inline bool FilterLevel8(const Level8& level, __m256 u, __m256 v, __m256i* a, __m256i* b) {
  const __m256 half = _mm256_set1_ps(0.5f);
  __m256 x = _mm256_sub_ps(_mm256_mul_ps(u, level.width_f), half);
  __m256 y = _mm256_sub_ps(_mm256_mul_ps(v, level.height_f), half);
  __m256i x0 = _mm256_cvttps_epi32(x), y0 = _mm256_cvttps_epi32(y);
  x0 = _mm256_add_epi32(x0, _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(x0), x, _CMP_GT_OQ)));
  y0 = _mm256_add_epi32(y0, _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(y0), y, _CMP_GT_OQ)));
  const __m256i zero = _mm256_setzero_si256(), minus_one = _mm256_set1_epi32(-1);
  __m256i outside = _mm256_or_si256(
      _mm256_or_si256(_mm256_cmpgt_epi32(zero, x0), _mm256_cmpgt_epi32(x0, level.last_x0)),
      _mm256_or_si256(_mm256_cmpgt_epi32(zero, y0), _mm256_cmpgt_epi32(y0, level.last_y0)));
  if (!_mm256_testz_si256(outside, outside)) return false;
  const __m256 k256 = _mm256_set1_ps(256.0f);
  __m256i wx = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(x, _mm256_cvtepi32_ps(x0)), k256));
  __m256i wy = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(y, _mm256_cvtepi32_ps(y0)), k256));
  // TiledIndex of (x0, y0); the texel to the right is the next one, or 13 on from a tile's
  // last column; the one below is 4 on, or in the next row of tiles from a tile's last row.
  const __m256i three = _mm256_set1_epi32(3);
  __m256i row = _mm256_or_si256(_mm256_slli_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(y0, 2), level.tiles_x), 4),
                                _mm256_slli_epi32(_mm256_and_si256(y0, three), 2));
  __m256i column = _mm256_or_si256(_mm256_slli_epi32(_mm256_srli_epi32(x0, 2), 4), _mm256_and_si256(x0, three));
  __m256i last_column = _mm256_cmpeq_epi32(_mm256_and_si256(x0, three), three);
  __m256i last_row = _mm256_cmpeq_epi32(_mm256_and_si256(y0, three), three);
  __m256i right = _mm256_sub_epi32(_mm256_and_si256(last_column, _mm256_set1_epi32(12)), minus_one);
  __m256i down = _mm256_blendv_epi8(_mm256_set1_epi32(4), level.next_tile_row, last_row);
  __m256i i00 = _mm256_add_epi32(row, column);
  __m256i i01 = _mm256_add_epi32(i00, down);
  __m256i t00 = Gather8(level.texels, i00);
  __m256i t10 = Gather8(level.texels, _mm256_add_epi32(i00, right));
  __m256i t01 = Gather8(level.texels, i01);
  __m256i t11 = Gather8(level.texels, _mm256_add_epi32(i01, right));
  __m256i wx01, wx23, wy01, wy23;
  Spread(wx, &wx01, &wx23);
  Spread(wy, &wy01, &wy23);
  __m256i top01 = LerpBy(_mm256_unpacklo_epi8(t00, zero), _mm256_unpacklo_epi8(t10, zero), wx01);
  __m256i top23 = LerpBy(_mm256_unpackhi_epi8(t00, zero), _mm256_unpackhi_epi8(t10, zero), wx23);
  __m256i bot01 = LerpBy(_mm256_unpacklo_epi8(t01, zero), _mm256_unpacklo_epi8(t11, zero), wx01);
  __m256i bot23 = LerpBy(_mm256_unpackhi_epi8(t01, zero), _mm256_unpackhi_epi8(t11, zero), wx23);
  *a = LerpBy(top01, bot01, wy01);
  *b = LerpBy(top23, bot23, wy23);
  return true;
}

// The blend of a probe's levels: `second` only where the levels are blended, by
// blend_frac / 256 (16-bit lanes).
AVX2 inline bool ProbeLevels8(const TexLevel& first, const TexLevel* second, __m256i blend_frac, __m256 u, __m256 v,
                              __m256i* a, __m256i* b) {
  const __m256 limit = _mm256_set1_ps(65536.0f);
  const __m256 abs_mask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF));
  __m256 in_range = _mm256_and_ps(_mm256_cmp_ps(_mm256_and_ps(u, abs_mask), limit, _CMP_LT_OQ),
                                  _mm256_cmp_ps(_mm256_and_ps(v, abs_mask), limit, _CMP_LT_OQ));
  if (_mm256_movemask_ps(in_range) != 0xFF) return false;
  if (!FilterLevel8(Level8Of(first), u, v, a, b)) return false;
  if (!second) return true;
  __m256i a1, b1;
  if (!FilterLevel8(Level8Of(*second), u, v, &a1, &b1)) return false;
  const __m256i blend_keep = _mm256_sub_epi16(_mm256_set1_epi16(256), blend_frac);
  *a = Lerp16(*a, a1, blend_keep, blend_frac);
  *b = Lerp16(*b, b1, blend_keep, blend_frac);
  return true;
}

AVX2 bool FilterQuads(const TexLevel& first, const TexLevel* second, const uint32_t frac[2], const float* u,
                      const float* v, __m128i lo[2], __m128i hi[2]) {
  __m256i a, b;
  const __m256i blend_frac = _mm256_set_m128i(_mm_set1_epi16(short(frac[1])), _mm_set1_epi16(short(frac[0])));
  if (!ProbeLevels8(first, second, blend_frac, _mm256_loadu_ps(u), _mm256_loadu_ps(v), &a, &b)) return false;
  // a holds lanes 0, 1 of each quad (one per 128-bit half), b lanes 2, 3.
  lo[0] = _mm256_castsi256_si128(a);
  lo[1] = _mm256_extracti128_si256(a, 1);
  hi[0] = _mm256_castsi256_si128(b);
  hi[1] = _mm256_extracti128_si256(b, 1);
  return true;
}

AVX2 int SumPairs(const TexLevel& first, const TexLevel* second, uint32_t frac, int probes, const float* u,
                  const float* v, float axis_u, float axis_v, __m128i* lo, __m128i* hi) {
  const __m128 pu4 = _mm_loadu_ps(u), pv4 = _mm_loadu_ps(v);
  const __m256 pu = _mm256_set_m128(pu4, pu4), pv = _mm256_set_m128(pv4, pv4);
  const __m256 au = _mm256_set1_ps(axis_u), av = _mm256_set1_ps(axis_v);
  const __m256i blend_frac = _mm256_set1_epi16(short(frac));
  __m256i sum01 = _mm256_setzero_si256(), sum23 = _mm256_setzero_si256();
  int p = 0;
  for (; p + 1 < probes; p += 2) {
    // The four-lane path's probe offsets, lanes 0..3 at probe p, 4..7 at p + 1.
    const __m256 t = _mm256_set_m128(_mm_set1_ps(ProbeOffset(p + 1, probes)), _mm_set1_ps(ProbeOffset(p, probes)));
    __m256i a, b;
    if (!ProbeLevels8(first, second, blend_frac, _mm256_add_ps(pu, _mm256_mul_ps(au, t)),
                      _mm256_add_ps(pv, _mm256_mul_ps(av, t)), &a, &b))
      break;
    sum01 = _mm256_add_epi16(sum01, a);  // 16 probes of 255 fit in 16 bits
    sum23 = _mm256_add_epi16(sum23, b);
  }
  // Each half holds lanes 0, 1 (or 2, 3) of one probe of every pair.
  *lo = _mm_add_epi16(*lo, _mm_add_epi16(_mm256_castsi256_si128(sum01), _mm256_extracti128_si256(sum01, 1)));
  *hi = _mm_add_epi16(*hi, _mm_add_epi16(_mm256_castsi256_si128(sum23), _mm256_extracti128_si256(sum23, 1)));
  return p;
}
#endif

}  // namespace

#if defined(LUMAVEIL_PROBE_PAIRS)
bool ProbePairsEnabled() { return Enabled().load(std::memory_order_relaxed); }
void EnableProbePairs(bool on) { Enabled().store(on && HostHasAvx2(), std::memory_order_relaxed); }

int SumProbePairs(const TexLevel& first, const TexLevel* second, uint32_t frac, int probes, const float* u,
                  const float* v, float axis_u, float axis_v, __m128i* lo, __m128i* hi) {
  return SumPairs(first, second, frac, probes, u, v, axis_u, axis_v, lo, hi);
}

bool FilterQuadPair(const TexLevel& first, const TexLevel* second, const uint32_t frac[2], const float* u,
                    const float* v, __m128i lo[2], __m128i hi[2]) {
  return FilterQuads(first, second, frac, u, v, lo, hi);
}
#else
// No pair path (WebAssembly, where the SSE2 paths run as its SIMD): nothing is taken.
bool ProbePairsEnabled() { return false; }
void EnableProbePairs(bool) {}
#if defined(__SSE2__)
int SumProbePairs(const TexLevel&, const TexLevel*, uint32_t, int, const float*, const float*, float, float, __m128i*,
                  __m128i*) {
  return 0;
}
bool FilterQuadPair(const TexLevel&, const TexLevel*, const uint32_t[2], const float*, const float*, __m128i[2],
                    __m128i[2]) {
  return false;
}
#endif
#endif

}  // namespace lumaveil::d3d9::core
