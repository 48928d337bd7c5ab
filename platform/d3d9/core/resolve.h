// Resolve: turns a multisampled colour buffer (samples of a pixel adjacent) into one colour
// per pixel by averaging the samples (box filter, rounded to nearest), fused with the copy
// into the destination rows.
#pragma once

#include <cstdint>

namespace lumaveil::d3d9::core {

// src: width*height*samples words; dst rows of dst_stride words. `set_alpha` forces the
// alpha byte to 0xFF (X8 formats and the window).
void Resolve(const uint32_t* src, uint32_t width, uint32_t height, uint32_t samples, uint32_t* dst,
             uint32_t dst_stride, bool set_alpha);

// Resolves the single pixel (x, y).
uint32_t ResolvePixel(const uint32_t* src, uint32_t width, uint32_t samples, uint32_t x, uint32_t y);

}  // namespace lumaveil::d3d9::core
