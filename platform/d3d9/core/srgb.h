// The sRGB transfer curve (IEC 61966-2-1), on the colour channels only (alpha is linear):
//   linear = c / 12.92                      for c <= 0.04045
//            ((c + 0.055) / 1.055) ^ 2.4    otherwise
//   c      = 12.92 * linear                 for linear <= 0.0031308
//            1.055 * linear ^ (1 / 2.4) - 0.055 otherwise
#pragma once

#include <cstdint>

namespace lumaveil::d3d9::core {

float SrgbToLinear(float c);
float LinearToSrgb(float linear);  // of linear clamped to [0, 1]

// The 256 values of an 8-bit sRGB channel, linearised (index: the stored byte).
const float* SrgbToLinearTable();

}  // namespace lumaveil::d3d9::core
