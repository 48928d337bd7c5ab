// Float texels of each layout, read and written channel by channel.
#include "float_texel.h"

#include <cstring>

#include "half_float.h"

namespace lumaveil::d3d9::core {

void LoadFloatTexel(FloatLayout layout, const uint8_t* p, float rgba[4]) {
  rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f;
  for (uint32_t c = 0; c < layout.channels; ++c) {
    if (layout.channel_bytes == 2) {
      uint16_t h;
      std::memcpy(&h, p + 2 * c, 2);
      rgba[c] = half::ToFloat(h);
    } else {
      std::memcpy(&rgba[c], p + 4 * c, 4);
    }
  }
}

void StoreFloatTexel(FloatLayout layout, const float rgba[4], uint32_t channel_mask, uint8_t* p) {
  for (uint32_t c = 0; c < layout.channels; ++c) {
    if (!(channel_mask & (1u << c))) continue;
    if (layout.channel_bytes == 2) {
      uint16_t h = half::FromFloat(rgba[c]);
      std::memcpy(p + 2 * c, &h, 2);
    } else {
      std::memcpy(p + 4 * c, &rgba[c], 4);
    }
  }
}

}  // namespace lumaveil::d3d9::core
