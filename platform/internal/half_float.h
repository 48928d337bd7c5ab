// IEEE 754 binary16 ("half") values, as float surface formats and FLOAT16 vertex elements
// store them, converted by bit manipulation (no hardware conversion is assumed).
#pragma once

#include <cstdint>
#include <cstring>

namespace lumaveil::half {

// binary16 to binary32, exact (denormals, infinities, NaN payloads kept).
inline float ToFloat(uint16_t h) {
  const uint32_t sign = uint32_t(h & 0x8000u) << 16, exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FFu;
  uint32_t bits;
  if (exponent == 0x1F) {
    bits = sign | 0x7F800000u | (mantissa << 13);  // infinity, or NaN with its payload
  } else if (exponent != 0) {
    bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
  } else {
    const float magnitude = float(mantissa) * (1.0f / 16777216.0f);  // denormal: mantissa * 2^-24, exact
    std::memcpy(&bits, &magnitude, 4);
    bits |= sign;
  }
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// binary32 to binary16 rounded to nearest, ties to even; beyond the largest half (65504) to
// infinity; NaN stays NaN (made quiet).
inline uint16_t FromFloat(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  const uint32_t sign = (bits >> 16) & 0x8000u, magnitude = bits & 0x7FFFFFFFu;
  if (magnitude > 0x7F800000u) return uint16_t(sign | 0x7E00u | ((magnitude >> 13) & 0x3FFu));
  if (magnitude >= 0x477FF000u) return uint16_t(sign | 0x7C00u);  // 65520 and above round to infinity
  if (magnitude < 0x38800000u) {                                  // below 2^-14: a denormal half (or zero)
    if (magnitude < 0x33000000u) return uint16_t(sign);           // below 2^-25 (2^-25 itself ties to 0)
    const uint32_t exponent = magnitude >> 23, mantissa = (magnitude & 0x7FFFFFu) | 0x800000u;
    const uint32_t shift = 126 - exponent;  // 14..24: the half's units are 2^-24
    uint32_t h = mantissa >> shift;
    const uint32_t rest = mantissa & ((1u << shift) - 1), halfway = 1u << (shift - 1);
    if (rest > halfway || (rest == halfway && (h & 1))) ++h;
    return uint16_t(sign | h);
  }
  uint32_t h = (magnitude >> 13) - (112u << 10);
  const uint32_t rest = magnitude & 0x1FFFu;
  if (rest > 0x1000u || (rest == 0x1000u && (h & 1))) ++h;  // a carry moves into the exponent, as it should
  return uint16_t(sign | h);
}

}  // namespace lumaveil::half
