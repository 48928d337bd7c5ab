// RGB8 images for the comparison tool: PNG in and out, and the few drawing operations the
// contact sheet and the heat maps need. Rows run top to bottom, 3 bytes per pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumaveil::compare {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
};

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // width * height * 3, row-major

  Image() = default;
  Image(int w, int h, Rgb fill = {});
  Rgb At(int x, int y) const {
    const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
    return {p[0], p[1], p[2]};
  }
  void Set(int x, int y, Rgb c) {
    uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }
};

// Reads a PNG (any channel count; alpha is dropped). False with a message on any failure.
bool LoadPng(const std::string& path, Image* out, std::string* error);
// Writes a PNG. False with a message on any failure.
bool SavePng(const std::string& path, const Image& image, std::string* error);

// Fills the rectangle [x, x+w) x [y, y+h), clipped to the image.
void FillRect(Image* image, int x, int y, int w, int h, Rgb c);
// Copies `src` with its top-left corner at (x, y), clipped to `dst`.
void Blit(Image* dst, const Image& src, int x, int y);
// Halves each side (rounding down) with a 2x2 box filter.
Image HalfSize(const Image& src);
// Halves each side keeping the brightest pixel of each 2x2 block, so single-pixel marks (on a
// heat map) survive the reduction.
Image HalfSizeBrightest(const Image& src);

}  // namespace lumaveil::compare
