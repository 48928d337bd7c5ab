// The transcendental instructions as both back ends compute them: the interpreter calls these
// per lane and compiled programs call them per batch (jit/runtime.cpp), so the two agree to
// the bit.
#pragma once

#include <cmath>
#include <limits>

namespace lumaveil::shader::math {

// exp: 2^a.
inline float Exp2(float a) { return std::exp2(a); }
// log: log2(|a|), 0 -> -inf.
inline float Log2(float a) {
  float x = std::fabs(a);
  return x == 0.0f ? -std::numeric_limits<float>::infinity() : std::log2(x);
}
// pow: |a|^b.
inline float Pow(float a, float b) { return std::pow(std::fabs(a), b); }
inline float Cos(float a) { return std::cos(a); }
inline float Sin(float a) { return std::sin(a); }

}  // namespace lumaveil::shader::math
