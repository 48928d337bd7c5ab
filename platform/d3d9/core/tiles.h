// Fast clears: a cleared surface records one value and a pending flag per 8x8-pixel tile
// instead of writing memory. A tile is written (materialised) when something first touches
// it: the rasterizer before drawing into it, a resolve reads the value straight from the
// flag, and every other reader materialises the whole surface first.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace lumaveil::d3d9::core {

constexpr uint32_t kTileSize = 8;  // pixels per tile side

struct PendingClear {
  std::vector<uint8_t> tile;  // 1 = still holds `value` without it being written
  uint32_t tiles_x = 0, tiles_y = 0;
  uint32_t value = 0;
  std::atomic<uint32_t> count{0};  // tiles still pending (bands of a draw share it)
};

// Writes the pending value into tile (tx, ty) of a surface (samples of a pixel adjacent).
// Returns whether the tile was pending; the caller takes such tiles off `count`, a draw once
// at its end, since a locked decrement per tile would wait for the tile's stores each time.
inline bool MaterializeTile(uint32_t* words, uint32_t width, uint32_t height, uint32_t samples, PendingClear* p,
                            uint32_t tx, uint32_t ty) {
  uint8_t& flag = p->tile[size_t(ty) * p->tiles_x + tx];
  if (!flag) return false;
  flag = 0;
  uint32_t x0 = tx * kTileSize, y0 = ty * kTileSize;
  uint32_t x1 = std::min(x0 + kTileSize, width), y1 = std::min(y0 + kTileSize, height);
  for (uint32_t y = y0; y < y1; ++y) {
    uint32_t* row = words + (size_t(y) * width + x0) * samples;
    std::fill(row, row + size_t(x1 - x0) * samples, p->value);
  }
  return true;
}

}  // namespace lumaveil::d3d9::core
