// Box-filter resolve. A pixel whose samples are all equal (interior pixels) is copied.
#include "resolve.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lumaveil::d3d9::core {

namespace {

template <uint32_t kSamples>
inline uint32_t Average(const uint32_t* s) {
  uint32_t first = s[0];
  bool same = true;
  for (uint32_t i = 1; i < kSamples; ++i) same &= s[i] == first;
  if (same) return first;
  uint32_t rb = 0, ag = 0;  // 8 samples of 8 bits fit in 11 bits per lane
  uint32_t a = 0, g = 0;
  for (uint32_t i = 0; i < kSamples; ++i) {
    rb += s[i] & 0x00FF00FFu;
    ag += (s[i] >> 8) & 0x00FF00FFu;
  }
  constexpr uint32_t half = kSamples / 2;
  uint32_t b = ((rb & 0xFFFF) + half) / kSamples, r = ((rb >> 16) + half) / kSamples;
  g = ((ag & 0xFFFF) + half) / kSamples;
  a = ((ag >> 16) + half) / kSamples;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

#if defined(__SSE2__)
// Sum of a pixel's samples per channel in 16-bit lanes, folded to two half sums (lanes
// 0..3 and 4..7, channels b, g, r, a); 8 samples of 255 fit easily.
template <uint32_t kSamples>
inline __m128i HalfSums(const uint32_t* s) {
  const __m128i zero = _mm_setzero_si128();
  __m128i sum = zero;
  for (uint32_t i = 0; i < kSamples; i += 4) {
    __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    sum = _mm_add_epi16(sum, _mm_add_epi16(_mm_unpacklo_epi8(four, zero), _mm_unpackhi_epi8(four, zero)));
  }
  return sum;
}

// Average<kSamples> of pixels x0..x0 + 3 of a row: (sum + kSamples / 2) / kSamples per channel,
// which also returns the shared value when all samples are equal.
template <uint32_t kSamples>
inline __m128i Average4(const uint32_t* row) {
  static_assert(kSamples == 4 || kSamples == 8, "whole 4-sample registers");
  constexpr int kShift = kSamples == 4 ? 2 : 3;
  const __m128i half = _mm_set1_epi16(short(kSamples / 2));
  __m128i p0 = HalfSums<kSamples>(row), p1 = HalfSums<kSamples>(row + kSamples);
  __m128i p2 = HalfSums<kSamples>(row + 2 * kSamples), p3 = HalfSums<kSamples>(row + 3 * kSamples);
  __m128i s01 = _mm_add_epi16(_mm_unpacklo_epi64(p0, p1), _mm_unpackhi_epi64(p0, p1));
  __m128i s23 = _mm_add_epi16(_mm_unpacklo_epi64(p2, p3), _mm_unpackhi_epi64(p2, p3));
  s01 = _mm_srli_epi16(_mm_add_epi16(s01, half), kShift);
  s23 = _mm_srli_epi16(_mm_add_epi16(s23, half), kShift);
  return _mm_packus_epi16(s01, s23);
}
#endif

template <uint32_t kSamples>
void ResolveRows(const uint32_t* src, uint32_t width, uint32_t y0, uint32_t y1, uint32_t* dst, uint32_t stride,
                 uint32_t or_mask, const PendingClear* pending) {
  for (uint32_t y = y0; y < y1; ++y) {
    const uint32_t* row = src + size_t(y) * width * kSamples;
    uint32_t* out = dst + size_t(y) * stride;
    const uint8_t* tiles = pending ? &pending->tile[size_t(y / kTileSize) * pending->tiles_x] : nullptr;
    for (uint32_t x0 = 0; x0 < width; x0 += kTileSize) {
      uint32_t x1 = std::min(x0 + kTileSize, width);
      if (tiles && tiles[x0 / kTileSize]) {
        std::fill(out + x0, out + x1, pending->value | or_mask);
        continue;
      }
      uint32_t x = x0;
#if defined(__SSE2__)
      if constexpr (kSamples == 4 || kSamples == 8) {
        const __m128i alpha = _mm_set1_epi32(int(or_mask));
        for (; x + 4 <= x1; x += 4)
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                           _mm_or_si128(Average4<kSamples>(row + x * kSamples), alpha));
      }
#endif
      for (; x < x1; ++x) out[x] = Average<kSamples>(row + x * kSamples) | or_mask;
    }
  }
}

}  // namespace

void Resolve(const uint32_t* src, uint32_t width, uint32_t height, uint32_t samples, uint32_t* dst, uint32_t dst_stride,
             bool set_alpha, const PendingClear* pending, uint32_t row_begin, uint32_t row_end) {
  uint32_t or_mask = set_alpha ? 0xFF000000u : 0;
  if (pending && pending->count == 0) pending = nullptr;
  uint32_t y0 = std::min(row_begin, height), y1 = std::min(row_end, height);
  switch (samples) {
    case 1:
      ResolveRows<1>(src, width, y0, y1, dst, dst_stride, or_mask, pending);
      break;
    case 2:
      ResolveRows<2>(src, width, y0, y1, dst, dst_stride, or_mask, pending);
      break;
    case 4:
      ResolveRows<4>(src, width, y0, y1, dst, dst_stride, or_mask, pending);
      break;
    case 8:
      ResolveRows<8>(src, width, y0, y1, dst, dst_stride, or_mask, pending);
      break;
    default:
      break;
  }
}

uint32_t ResolvePixel(const uint32_t* src, uint32_t width, uint32_t samples, uint32_t x, uint32_t y) {
  const uint32_t* s = src + (size_t(y) * width + x) * samples;
  switch (samples) {
    case 2:
      return Average<2>(s);
    case 4:
      return Average<4>(s);
    case 8:
      return Average<8>(s);
    default:
      return s[0];
  }
}

}  // namespace lumaveil::d3d9::core
