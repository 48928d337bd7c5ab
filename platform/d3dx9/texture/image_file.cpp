// Image files other than DDS (PNG, JPEG, BMP, TGA) through stb_image, and the dispatch by
// file contents. stb_image's implementation lives in this file only.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "pixels.h"

#include <climits>
#include <cstring>
#include <memory>

namespace d3dx9::texture {

namespace {

D3DXIMAGE_FILEFORMAT file_format_of(const uint8_t* data, size_t size) {
  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return D3DXIFF_PNG;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return D3DXIFF_JPG;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return D3DXIFF_BMP;
  return D3DXIFF_TGA;  // TGA has no magic; stb_image checks its header fields
}

struct StbFree {
  void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

}  // namespace

HRESULT DecodeStbImage(const uint8_t* data, size_t size, bool info_only, Image* out) {
  if (!data || size == 0 || size > INT_MAX) return D3DXERR_INVALIDDATA;
  const int length = static_cast<int>(size);
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &width, &height, &channels)) return D3DXERR_INVALIDDATA;
  if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > kMaxImagePixels) {
    return D3DXERR_INVALIDDATA;
  }
  static constexpr D3DFORMAT kByChannels[5] = {D3DFMT_UNKNOWN, D3DFMT_L8, D3DFMT_A8L8, D3DFMT_X8R8G8B8,
                                               D3DFMT_A8R8G8B8};
  if (channels < 1 || channels > 4) return D3DXERR_INVALIDDATA;
  out->format = kByChannels[channels];
  out->info = {};
  out->info.Width = uint32_t(width);
  out->info.Height = uint32_t(height);
  out->info.Depth = 1;
  out->info.MipLevels = 1;
  out->info.Format = channels == 3 ? D3DFMT_R8G8B8 : out->format;
  out->info.ResourceType = D3DRTYPE_TEXTURE;
  out->info.ImageFileFormat = file_format_of(data, size);
  if (info_only) return D3D_OK;

  // Decode as 8-bit RGBA whatever the file holds, then store in the level's format.
  int w = 0, h = 0, n = 0;
  std::unique_ptr<stbi_uc, StbFree> rgba(stbi_load_from_memory(data, length, &w, &h, &n, 4));
  if (!rgba || w != width || h != height) return D3DXERR_INVALIDDATA;
  ArgbImage image;
  image.width = uint32_t(w);
  image.height = uint32_t(h);
  image.texels.resize(size_t{image.width} * image.height);
  for (size_t i = 0; i < image.texels.size(); ++i) {
    const stbi_uc* p = rgba.get() + 4 * i;
    image.texels[i] = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
  Level level;
  if (!ArgbToLevel(out->format, image, &level)) return D3DXERR_INVALIDDATA;
  out->levels.clear();
  out->levels.push_back(std::move(level));
  return D3D_OK;
}

HRESULT DecodeImageFile(const uint8_t* data, size_t size, bool info_only, Image* out) {
  if (!data || size == 0) return D3DXERR_INVALIDDATA;
  if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) return DecodeDds(data, size, info_only, out);
  return DecodeStbImage(data, size, info_only, out);
}

}  // namespace d3dx9::texture
