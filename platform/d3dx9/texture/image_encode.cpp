// Writing pictures as BMP, PNG, TGA and JPEG files. A BMP is 24-bit, or 32-bit (B, G, R, A) when
// alpha is kept, bottom row first; a TGA the same, uncompressed, top row first; a PNG is 8-bit RGB
// or RGBA and a JPEG baseline RGB (quality 95, full-resolution colour), through stb_image_write.
#include "pixels.h"

#include <cstring>

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace lumaveil::d3dx9::texture {
namespace {

void put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(uint8_t(v));
  out->push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>* out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool EncodeBmp(const ArgbImage& image, bool alpha, std::vector<uint8_t>* out) {
  if (image.width == 0 || image.height == 0 || image.width > kMaxDimension || image.height > kMaxDimension)
    return false;
  const uint32_t bytesPerPixel = alpha ? 4 : 3;
  const uint32_t rowBytes = (image.width * bytesPerPixel + 3) & ~3u;
  const uint32_t pixelBytes = rowBytes * image.height;
  constexpr uint32_t kHeaders = 14 + 40;
  out->clear();
  out->reserve(kHeaders + pixelBytes);
  out->push_back('B');
  out->push_back('M');
  put32(out, kHeaders + pixelBytes);
  put32(out, 0);
  put32(out, kHeaders);
  put32(out, 40);  // BITMAPINFOHEADER
  put32(out, image.width);
  put32(out, image.height);  // positive: bottom row first
  put16(out, 1);
  put16(out, bytesPerPixel * 8);
  put32(out, 0);  // BI_RGB
  put32(out, pixelBytes);
  put32(out, 2835);  // 72 dpi
  put32(out, 2835);
  put32(out, 0);
  put32(out, 0);
  for (uint32_t y = image.height; y-- > 0;) {
    const uint32_t* row = &image.texels[size_t{y} * image.width];
    for (uint32_t x = 0; x < image.width; ++x) {
      out->push_back(uint8_t(row[x]));
      out->push_back(uint8_t(row[x] >> 8));
      out->push_back(uint8_t(row[x] >> 16));
      if (alpha) out->push_back(uint8_t(row[x] >> 24));
    }
    for (uint32_t pad = image.width * bytesPerPixel; pad < rowBytes; ++pad) out->push_back(0);
  }
  return true;
}

bool EncodeTga(const ArgbImage& image, bool alpha, std::vector<uint8_t>* out) {
  if (image.width == 0 || image.height == 0 || image.width > kMaxDimension || image.height > kMaxDimension)
    return false;
  out->clear();
  out->reserve(18 + size_t{image.width} * image.height * (alpha ? 4 : 3));
  const uint8_t header[12] = {0, 0, 2};  // no id, no colour map, uncompressed true colour
  out->insert(out->end(), header, header + sizeof header);
  put16(out, image.width);
  put16(out, image.height);
  out->push_back(alpha ? 32 : 24);
  out->push_back(uint8_t((alpha ? 8 : 0) | 0x20));  // alpha bits; top row first
  for (uint32_t c : image.texels) {
    out->push_back(uint8_t(c));
    out->push_back(uint8_t(c >> 8));
    out->push_back(uint8_t(c >> 16));
    if (alpha) out->push_back(uint8_t(c >> 24));
  }
  return true;
}

namespace {

// The picture as rows of 8-bit R, G, B (and A) for stb_image_write.
std::vector<uint8_t> interleaved(const ArgbImage& image, bool alpha) {
  std::vector<uint8_t> bytes;
  bytes.reserve(size_t{image.width} * image.height * (alpha ? 4 : 3));
  for (uint32_t c : image.texels) {
    bytes.push_back(uint8_t(c >> 16));
    bytes.push_back(uint8_t(c >> 8));
    bytes.push_back(uint8_t(c));
    if (alpha) bytes.push_back(uint8_t(c >> 24));
  }
  return bytes;
}

}  // namespace

bool EncodePng(const ArgbImage& image, bool alpha, std::vector<uint8_t>* out) {
  if (image.width == 0 || image.height == 0 || image.width > kMaxDimension || image.height > kMaxDimension)
    return false;
  const int channels = alpha ? 4 : 3;
  const std::vector<uint8_t> bytes = interleaved(image, alpha);
  out->clear();
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  return stbi_write_png_to_func(append, out, w, h, channels, bytes.data(), w * channels) != 0;
}

bool EncodeJpeg(const ArgbImage& image, std::vector<uint8_t>* out) {
  if (image.width == 0 || image.height == 0 || image.width > kMaxDimension || image.height > kMaxDimension)
    return false;
  const std::vector<uint8_t> bytes = interleaved(image, false);
  out->clear();
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  return stbi_write_jpg_to_func(append, out, w, h, 3, bytes.data(), 95) != 0;  // above 90: no chroma subsampling
}

}  // namespace lumaveil::d3dx9::texture
