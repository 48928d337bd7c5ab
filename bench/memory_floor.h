// The frame's memory floor: the bytes a frame must at least touch, moved by plain loops with
// no rendering in between — clearing every colour and depth sample, then reading the colour
// samples once and writing the presented frame (a box resolve when multisampled).
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

class MemoryFloor {
 public:
  MemoryFloor(int width, int height, int samples);  // samples: 1, 2, 4 or 8
  // One frame's memory pass; allocates nothing.
  void Run(uint32_t color, uint32_t depth);
  const uint32_t* output() const { return output_.data(); }

 private:
  int samples_;
  std::vector<uint32_t> color_;   // samples per pixel, interleaved, 0xAARRGGBB
  std::vector<uint32_t> depth_;   // samples per pixel, D24S8 words
  std::vector<uint32_t> output_;  // one resolved pixel each
};

}  // namespace bench
