// Resolve: turns a multisampled colour buffer (samples of a pixel adjacent) into one colour
// per pixel by averaging the samples (box filter, rounded to nearest), fused with the copy
// into the destination rows.
#pragma once

#include <cstdint>

#include "tiles.h"

namespace lumaveil::d3d9::core {

// src: width*height*samples words; dst rows of dst_stride words. `set_alpha` forces the
// alpha byte to 0xFF (X8 formats and the window). Tiles still pending in `pending` (may be
// null) resolve to its value without reading src.
// Rows [row_begin, row_end) only when given (dst still addressed from row 0).
void Resolve(const uint32_t* src, uint32_t width, uint32_t height, uint32_t samples, uint32_t* dst, uint32_t dst_stride,
             bool set_alpha, const PendingClear* pending = nullptr, uint32_t row_begin = 0, uint32_t row_end = ~0u);

// Resolves the single pixel (x, y).
uint32_t ResolvePixel(const uint32_t* src, uint32_t width, uint32_t samples, uint32_t x, uint32_t y);

}  // namespace lumaveil::d3d9::core
