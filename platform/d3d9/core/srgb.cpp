// The sRGB curve, computed in double and rounded once to float.
#include "srgb.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lumaveil::d3d9::core {

namespace {

double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace

float SrgbToLinear(float c) { return float(ToLinear(c)); }

float LinearToSrgb(float linear) {
  double l = std::clamp(double(linear), 0.0, 1.0);
  if (!(l == l)) l = 0.0;  // NaN
  return float(l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055);
}

const float* SrgbToLinearTable() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[size_t(i)] = float(ToLinear(i / 255.0));
    return t;
  }();
  return table.data();
}

}  // namespace lumaveil::d3d9::core
