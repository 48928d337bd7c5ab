#include "bench/memory_floor.h"

#include <algorithm>
#include <cstring>

namespace bench {

MemoryFloor::MemoryFloor(int width, int height, int samples)
    : samples_(samples),
      color_(size_t(width) * size_t(height) * size_t(samples)),
      depth_(color_.size()),
      output_(size_t(width) * size_t(height)) {}

void MemoryFloor::Run(uint32_t color, uint32_t depth) {
  std::fill(color_.begin(), color_.end(), color);
  std::fill(depth_.begin(), depth_.end(), depth);
  if (samples_ == 1) {
    std::memcpy(output_.data(), color_.data(), output_.size() * 4);
    return;
  }
  // Box resolve: the rounded mean of each channel over the pixel's samples, two channels per
  // word (8 samples of 255 fit in a 16-bit lane); the sample count is a power of two.
  const uint32_t* in = color_.data();
  const uint32_t n = uint32_t(samples_);
  const uint32_t shift = n == 8 ? 3 : n == 4 ? 2 : 1;
  const uint32_t half = (n / 2) * 0x00010001u;
  for (uint32_t& out : output_) {
    uint32_t rb = 0, ag = 0;
    for (uint32_t s = 0; s < n; ++s) {
      rb += in[s] & 0x00FF00FFu;
      ag += (in[s] >> 8) & 0x00FF00FFu;
    }
    in += n;
    out = (((rb + half) >> shift) & 0x00FF00FFu) | ((((ag + half) >> shift) & 0x00FF00FFu) << 8);
  }
}

}  // namespace bench
