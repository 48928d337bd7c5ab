// PNG input/output through stb and the clipped drawing helpers.
#include "image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>

namespace lumaveil::compare {

Image::Image(int w, int h, Rgb fill) : width(w), height(h), pixels(size_t(w) * size_t(h) * 3) {
  for (size_t i = 0; i < pixels.size(); i += 3) {
    pixels[i] = fill.r;
    pixels[i + 1] = fill.g;
    pixels[i + 2] = fill.b;
  }
}

bool LoadPng(const std::string& path, Image* out, std::string* error) {
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 3);
  if (!data) {
    *error = path + ": cannot read PNG (" + stbi_failure_reason() + ")";
    return false;
  }
  out->width = w;
  out->height = h;
  out->pixels.assign(data, data + size_t(w) * size_t(h) * 3);
  stbi_image_free(data);
  return true;
}

bool SavePng(const std::string& path, const Image& image, std::string* error) {
  if (image.width <= 0 || image.height <= 0 ||
      !stbi_write_png(path.c_str(), image.width, image.height, 3, image.pixels.data(), image.width * 3)) {
    *error = path + ": cannot write PNG";
    return false;
  }
  return true;
}

void FillRect(Image* image, int x, int y, int w, int h, Rgb c) {
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, image->width), y1 = std::min(y + h, image->height);
  for (int py = y0; py < y1; ++py)
    for (int px = x0; px < x1; ++px) image->Set(px, py, c);
}

void Blit(Image* dst, const Image& src, int x, int y) {
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + src.width, dst->width), y1 = std::min(y + src.height, dst->height);
  for (int py = y0; py < y1; ++py)
    for (int px = x0; px < x1; ++px) dst->Set(px, py, src.At(px - x, py - y));
}

Image HalfSize(const Image& src) {
  Image out(src.width / 2, src.height / 2);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      Rgb a = src.At(2 * x, 2 * y), b = src.At(2 * x + 1, 2 * y);
      Rgb c = src.At(2 * x, 2 * y + 1), d = src.At(2 * x + 1, 2 * y + 1);
      out.Set(x, y,
              {uint8_t((a.r + b.r + c.r + d.r + 2) / 4), uint8_t((a.g + b.g + c.g + d.g + 2) / 4),
               uint8_t((a.b + b.b + c.b + d.b + 2) / 4)});
    }
  return out;
}

Image HalfSizeBrightest(const Image& src) {
  Image out(src.width / 2, src.height / 2);
  auto brightness = [](Rgb c) { return int(c.r) + int(c.g) + int(c.b); };
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      Rgb best = src.At(2 * x, 2 * y);
      for (int k = 1; k < 4; ++k) {
        Rgb c = src.At(2 * x + (k & 1), 2 * y + (k >> 1));
        if (brightness(c) > brightness(best)) best = c;
      }
      out.Set(x, y, best);
    }
  return out;
}

}  // namespace lumaveil::compare
