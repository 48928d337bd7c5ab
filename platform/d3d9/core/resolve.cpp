// Box-filter resolve. A pixel whose samples are all equal (interior pixels) is copied. Tiles
// go in runs: a run of pending tiles is one fill per row, a run of held ones is skipped.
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

// True when every sample of pixels x0..x0 + 3 of a row equals its pixel's first sample (the
// interior of drawn triangles); *firsts then holds those four.
template <uint32_t kSamples>
inline bool Uniform4(const uint32_t* row, __m128i* firsts) {
  __m128i equal = _mm_set1_epi32(-1);
  for (uint32_t p = 0; p < 4; ++p) {
    const uint32_t* s = row + p * kSamples;
    const __m128i first = _mm_set1_epi32(int(s[0]));
    for (uint32_t i = 0; i < kSamples; i += 4)
      equal = _mm_and_si128(equal, _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), first));
  }
  if (_mm_movemask_epi8(equal) != 0xFFFF) return false;
  *firsts = _mm_setr_epi32(int(row[0]), int(row[kSamples]), int(row[2 * kSamples]), int(row[3 * kSamples]));
  return true;
}
#endif

// Averages pixels [x0, x1) of one source row into out[x0, x1).
template <uint32_t kSamples>
void ResolveSpan(const uint32_t* row, uint32_t x0, uint32_t x1, uint32_t* out, uint32_t or_mask) {
  uint32_t x = x0;
#if defined(__SSE2__)
  if constexpr (kSamples == 4 || kSamples == 8) {
    const __m128i alpha = _mm_set1_epi32(int(or_mask));
    for (; x + 4 <= x1; x += 4) {
      __m128i four;
      if (!Uniform4<kSamples>(row + x * kSamples, &four)) four = Average4<kSamples>(row + x * kSamples);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(four, alpha));
    }
  }
#endif
  for (; x < x1; ++x) out[x] = Average<kSamples>(row + x * kSamples) | or_mask;
}

// What a tile of a row of tiles needs: averaging, the clear value, or nothing (held).
enum class Run : uint8_t { Average, Fill, Keep };

inline Run RunOf(const uint8_t* pending, const uint8_t* held, uint32_t tx) {
  if (!pending || !pending[tx]) return Run::Average;
  return held && held[tx] ? Run::Keep : Run::Fill;
}

// Rows [y0, y1), one row of tiles at a time, each in runs of tiles that need the same.
template <uint32_t kSamples>
void ResolveRows(const uint32_t* src, uint32_t width, uint32_t height, uint32_t y0, uint32_t y1, uint32_t* dst,
                 uint32_t stride, uint32_t or_mask, const PendingClear* pending, HeldTiles* held) {
  const uint32_t tiles_x = (width + kTileSize - 1) / kTileSize;
  const uint32_t fill = pending ? pending->value | or_mask : 0;
  const bool keep = held && held->valid && pending && held->value == fill;
  for (uint32_t y = y0; y < y1;) {
    const uint32_t ty = y / kTileSize;
    const uint32_t tile_end = std::min((ty + 1) * kTileSize, height), rows_end = std::min(tile_end, y1);
    const uint8_t* pending_row = pending ? &pending->tile[size_t(ty) * tiles_x] : nullptr;
    uint8_t* held_row = held ? &held->tile[size_t(ty) * tiles_x] : nullptr;
    const uint8_t* keep_row = keep ? held_row : nullptr;
    for (uint32_t tx = 0; tx < tiles_x;) {
      const Run run = RunOf(pending_row, keep_row, tx);
      uint32_t end = tx + 1;
      while (end < tiles_x && RunOf(pending_row, keep_row, end) == run) ++end;
      const uint32_t x0 = tx * kTileSize, x1 = std::min(end * kTileSize, width);
      tx = end;
      if (run == Run::Keep) continue;
      for (uint32_t r = y; r < rows_end; ++r) {
        uint32_t* out = dst + size_t(r) * stride;
        if (run == Run::Fill)
          std::fill(out + x0, out + x1, fill);
        else
          ResolveSpan<kSamples>(src + size_t(r) * width * kSamples, x0, x1, out, or_mask);
      }
    }
    if (held_row && rows_end == tile_end) {  // the row of tiles is complete: it now holds this
      if (pending_row)
        std::copy(pending_row, pending_row + tiles_x, held_row);
      else
        std::fill(held_row, held_row + tiles_x, uint8_t(0));
    }
    y = rows_end;
  }
}

}  // namespace

void Resolve(const uint32_t* src, uint32_t width, uint32_t height, uint32_t samples, uint32_t* dst, uint32_t dst_stride,
             bool set_alpha, const PendingClear* pending, uint32_t row_begin, uint32_t row_end, HeldTiles* held) {
  uint32_t or_mask = set_alpha ? 0xFF000000u : 0;
  if (pending && pending->count == 0) pending = nullptr;
  uint32_t y0 = std::min(row_begin, height), y1 = std::min(row_end, height);
  switch (samples) {
    case 1:
      ResolveRows<1>(src, width, height, y0, y1, dst, dst_stride, or_mask, pending, held);
      break;
    case 2:
      ResolveRows<2>(src, width, height, y0, y1, dst, dst_stride, or_mask, pending, held);
      break;
    case 4:
      ResolveRows<4>(src, width, height, y0, y1, dst, dst_stride, or_mask, pending, held);
      break;
    case 8:
      ResolveRows<8>(src, width, height, y0, y1, dst, dst_stride, or_mask, pending, held);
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
