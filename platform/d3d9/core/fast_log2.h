// log2 of four floats at once in SSE2, for the sampler's level of detail.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>

namespace lumaveil::d3d9::core {

// Absolute error below 2^-18 against std::log2 for x in [2^-24, 2^24], below 2^-17 in
// [2^-56, 2^56] (the rounding of the exponent's sum); meaningless for
// zero, negative, denormal and non-finite x. x = 2^e * m with m in [sqrt(1/2), sqrt(2)),
// log2(m) from the series of atanh(s), s = (m - 1) / (m + 1), |s| <= 0.1716, to s^9.
inline __m128 FastLog2(__m128 x) {
  const __m128i sqrt_half = _mm_set1_epi32(0x3F3504F3);  // bits of sqrt(1/2)
  __m128i shifted = _mm_sub_epi32(_mm_castps_si128(x), sqrt_half);
  __m128 e = _mm_cvtepi32_ps(_mm_srai_epi32(shifted, 23));
  __m128 m = _mm_castsi128_ps(_mm_add_epi32(_mm_and_si128(shifted, _mm_set1_epi32(0x007FFFFF)), sqrt_half));
  const __m128 one = _mm_set1_ps(1.0f);
  __m128 s = _mm_div_ps(_mm_sub_ps(m, one), _mm_add_ps(m, one));
  __m128 s2 = _mm_mul_ps(s, s);
  // 2 / (k ln 2) for k = 1, 3, 5, 7, 9.
  __m128 p = _mm_set1_ps(0.32059889f);
  p = _mm_add_ps(_mm_mul_ps(p, s2), _mm_set1_ps(0.41219858f));
  p = _mm_add_ps(_mm_mul_ps(p, s2), _mm_set1_ps(0.57707801f));
  p = _mm_add_ps(_mm_mul_ps(p, s2), _mm_set1_ps(0.96179669f));
  p = _mm_add_ps(_mm_mul_ps(p, s2), _mm_set1_ps(2.88539008f));
  return _mm_add_ps(e, _mm_mul_ps(p, s));
}

}  // namespace lumaveil::d3d9::core
#endif
