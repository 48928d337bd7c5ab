// Resolve: turns a multisampled colour buffer (samples of a pixel adjacent) into one colour
// per pixel by averaging the samples (box filter, rounded to nearest), fused with the copy
// into the destination rows.
#pragma once

#include <cstdint>
#include <vector>

#include "tiles.h"

namespace lumaveil::d3d9::core {

// What a destination that is resolved into again and again already holds, per tile of the
// source: 1 = the tile was pending at the last resolve into it, so it holds `value` (alpha
// applied). Resolve skips pending tiles held with the same value and updates the flags;
// MarkHeld records the value afterwards. `valid` false: nothing is known to be held.
struct HeldTiles {
  std::vector<uint8_t> tile;  // tiles_x * tiles_y of the source, all 0 to start
  uint32_t value = 0;
  bool valid = false;
};

// src: width*height*samples words; dst rows of dst_stride words. `set_alpha` forces the
// alpha byte to 0xFF (X8 formats and the window). Tiles still pending in `pending` (may be
// null) resolve to its value without reading src.
// Rows [row_begin, row_end) only when given (dst still addressed from row 0). With `held`,
// calls running at the same time must not share a row of tiles.
void Resolve(const uint32_t* src, uint32_t width, uint32_t height, uint32_t samples, uint32_t* dst, uint32_t dst_stride,
             bool set_alpha, const PendingClear* pending = nullptr, uint32_t row_begin = 0, uint32_t row_end = ~0u,
             HeldTiles* held = nullptr);

// After every row of a Resolve with `held`: its destination holds what held->tile says.
inline void MarkHeld(HeldTiles* held, const PendingClear* pending, bool set_alpha) {
  held->value = pending ? pending->value | (set_alpha ? 0xFF000000u : 0) : 0;
  held->valid = true;
}

// Resolves the single pixel (x, y).
uint32_t ResolvePixel(const uint32_t* src, uint32_t width, uint32_t samples, uint32_t x, uint32_t y);

}  // namespace lumaveil::d3d9::core
