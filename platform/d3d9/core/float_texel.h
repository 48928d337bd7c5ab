// Float texels and targets (R16F, G16R16F, A16B16G16R16F, R32F, G32R32F, A32B32G32R32F):
// channels stored red first as IEEE 754 binary16 ("half") or binary32 values, little-endian;
// the channels a format lacks read as 1. Halves convert through half_float.h.
#pragma once

#include <cstdint>

namespace lumaveil::d3d9::core {

// A float format's layout; channels 0 for every other format.
struct FloatLayout {
  uint8_t channels = 0;       // 1, 2 or 4: r; r, g; r, g, b, a
  uint8_t channel_bytes = 0;  // 2 (half) or 4
  bool valid() const { return channels != 0; }
  uint32_t texel_bytes() const { return uint32_t(channels) * channel_bytes; }
};

// One texel into r, g, b, a (missing channels 1).
void LoadFloatTexel(FloatLayout layout, const uint8_t* p, float rgba[4]);
// Channels c of `rgba` with bit c of `channel_mask` set into the texel at p (r = bit 0 ... a = bit 3).
void StoreFloatTexel(FloatLayout layout, const float rgba[4], uint32_t channel_mask, uint8_t* p);

}  // namespace lumaveil::d3d9::core
