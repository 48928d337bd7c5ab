// Format table and texel conversion to 0xAARRGGBB. Channel expansion replicates the high
// bits (5 -> 8: (v << 3) | (v >> 2)); absent alpha reads as 0xFF; DXT palettes follow the
// documented 4-colour / 3-colour+transparent rules with rounded thirds.
#include "format.h"

#include <algorithm>
#include <cstring>

namespace lumaveil::d3d9 {

FormatInfo GetFormatInfo(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A8B8G8R8:
      return {FormatKind::Color, 4, 0, true};
    case D3DFMT_X8R8G8B8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_G16R16:
      return {FormatKind::Color, 4, 0, false};
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A2B10G10R10:
      return {FormatKind::Color, 4, 0, true};
    case D3DFMT_A16B16G16R16:
      return {FormatKind::Color, 8, 0, true};
    case D3DFMT_L16:
      return {FormatKind::Color, 2, 0, false};
    case D3DFMT_V8U8:
      return {FormatKind::Color, 2, 0, false, true};
    case D3DFMT_Q8W8V8U8:
      return {FormatKind::Color, 4, 0, true, true};
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
      return {FormatKind::Color, 2, 0, false};
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8L8:
      return {FormatKind::Color, 2, 0, true};
    case D3DFMT_L8:
      return {FormatKind::Color, 1, 0, false};
    case D3DFMT_A8:
      return {FormatKind::Color, 1, 0, true};
    case D3DFMT_R16F:
      return {FormatKind::Color, 2, 0, false, false, {1, 2}};
    case D3DFMT_G16R16F:
      return {FormatKind::Color, 4, 0, false, false, {2, 2}};
    case D3DFMT_A16B16G16R16F:
      return {FormatKind::Color, 8, 0, true, false, {4, 2}};
    case D3DFMT_R32F:
      return {FormatKind::Color, 4, 0, false, false, {1, 4}};
    case D3DFMT_G32R32F:
      return {FormatKind::Color, 8, 0, false, false, {2, 4}};
    case D3DFMT_A32B32G32R32F:
      return {FormatKind::Color, 16, 0, true, false, {4, 4}};
    case D3DFMT_DXT1:
      return {FormatKind::Block, 8, 0, true};
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return {FormatKind::Block, 16, 0, true};
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
      return {FormatKind::Depth, 4, 24, false};
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
      return {FormatKind::Depth, 2, 16, false};
    case D3DFMT_INDEX16:
      return {FormatKind::Index, 2, 0, false};
    case D3DFMT_INDEX32:
      return {FormatKind::Index, 4, 0, false};
    default:
      return {};
  }
}

bool IsTextureFormat(D3DFORMAT format) {
  FormatKind kind = GetFormatInfo(format).kind;
  return kind == FormatKind::Color || kind == FormatKind::Block;
}

bool IsVolumeFormat(D3DFORMAT format) {
  FormatInfo info = GetFormatInfo(format);
  return info.kind == FormatKind::Color && !info.float_layout.valid();
}

bool IsRenderTargetFormat(D3DFORMAT format) { return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8; }

bool IsFloatFormat(D3DFORMAT format) { return GetFormatInfo(format).float_layout.valid(); }

bool IsSrgbReadFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_L8:
    case D3DFMT_A8L8:
    case D3DFMT_DXT1:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return true;
    default:
      return false;
  }
}

bool IsSrgbWriteFormat(D3DFORMAT format) { return IsRenderTargetFormat(format); }

bool IsDepthFormat(D3DFORMAT format) { return GetFormatInfo(format).kind == FormatKind::Depth; }

uint32_t RowPitch(D3DFORMAT format, uint32_t width) {
  FormatInfo info = GetFormatInfo(format);
  if (info.kind == FormatKind::Block) return ((width + 3) / 4) * info.bytes_per_unit;
  return width * info.bytes_per_unit;
}

uint32_t RowCount(D3DFORMAT format, uint32_t height) {
  return GetFormatInfo(format).kind == FormatKind::Block ? (height + 3) / 4 : height;
}

namespace {

constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }
constexpr uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
constexpr uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }
constexpr uint32_t Expand4(uint32_t v) { return v * 17; }
// Wider channels narrow to the nearest 8-bit value (the sampler works in 8 bits per channel).
constexpr uint32_t Narrow10(uint32_t v) { return (v * 255 + 511) / 1023; }
constexpr uint32_t Narrow16(uint32_t v) { return (v * 255 + 32767) / 65535; }

// A signed 8-bit channel biased into an unsigned byte: -1 (and -128) -> 1, 0 -> 128, 1 -> 255.
constexpr uint32_t Biased(uint8_t v) { return uint32_t(std::max(int(int8_t(v)), -127) + 128); }

uint16_t Load16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

uint32_t DecodeTexel(D3DFORMAT format, const uint8_t* p) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
      return Load32(p);
    case D3DFMT_X8R8G8B8:
      return Load32(p) | 0xFF000000u;
    case D3DFMT_A8B8G8R8: {
      uint32_t v = Load32(p);
      return (v & 0xFF00FF00u) | ((v >> 16) & 0xFF) | ((v & 0xFF) << 16);
    }
    case D3DFMT_X8B8G8R8: {
      uint32_t v = Load32(p);
      return 0xFF000000u | (v & 0x0000FF00u) | ((v >> 16) & 0xFF) | ((v & 0xFF) << 16);
    }
    case D3DFMT_R5G6B5: {
      uint32_t v = Load16(p);
      return Argb(255, Expand5(v >> 11), Expand6((v >> 5) & 63), Expand5(v & 31));
    }
    case D3DFMT_X1R5G5B5: {
      uint32_t v = Load16(p);
      return Argb(255, Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
    }
    case D3DFMT_A1R5G5B5: {
      uint32_t v = Load16(p);
      return Argb((v & 0x8000) ? 255 : 0, Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
    }
    case D3DFMT_A4R4G4B4: {
      uint32_t v = Load16(p);
      return Argb(Expand4(v >> 12), Expand4((v >> 8) & 15), Expand4((v >> 4) & 15), Expand4(v & 15));
    }
    case D3DFMT_A8L8: {
      uint32_t v = Load16(p);
      uint32_t l = v & 0xFF;
      return Argb(v >> 8, l, l, l);
    }
    case D3DFMT_L8:
      return Argb(255, p[0], p[0], p[0]);
    case D3DFMT_L16: {
      uint32_t l = Narrow16(Load16(p));
      return Argb(255, l, l, l);
    }
    case D3DFMT_A2R10G10B10: {
      uint32_t v = Load32(p);
      return Argb((v >> 30) * 85, Narrow10((v >> 20) & 1023), Narrow10((v >> 10) & 1023), Narrow10(v & 1023));
    }
    case D3DFMT_A2B10G10R10: {
      uint32_t v = Load32(p);
      return Argb((v >> 30) * 85, Narrow10(v & 1023), Narrow10((v >> 10) & 1023), Narrow10((v >> 20) & 1023));
    }
    case D3DFMT_G16R16:  // blue, the missing channel, reads 1
      return Argb(255, Narrow16(Load16(p)), Narrow16(Load16(p + 2)), 255);
    case D3DFMT_A16B16G16R16:
      return Argb(Narrow16(Load16(p + 6)), Narrow16(Load16(p)), Narrow16(Load16(p + 2)), Narrow16(Load16(p + 4)));
    case D3DFMT_A8:
      return Argb(p[0], 0, 0, 0);
    case D3DFMT_V8U8:  // u, v in red, green; blue and alpha read 1
      return Argb(255, Biased(p[0]), Biased(p[1]), 255);
    case D3DFMT_Q8W8V8U8:
      return Argb(Biased(p[3]), Biased(p[0]), Biased(p[1]), Biased(p[2]));
    default:
      return 0;
  }
}

uint32_t Color565(uint16_t c) { return Argb(255, Expand5(c >> 11), Expand6((c >> 5) & 63), Expand5(c & 31)); }

uint32_t Mix(uint32_t c0, uint32_t c1, uint32_t w0, uint32_t w1, uint32_t div, uint32_t round) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t a = (c0 >> shift) & 0xFF, b = (c1 >> shift) & 0xFF;
    out |= ((w0 * a + w1 * b + round) / div) << shift;
  }
  return out;
}

// Decodes the 8-byte colour block into 16 texels. `four_colour` forces the opaque palette.
void DecodeColorBlock(const uint8_t* block, bool four_colour, uint32_t texels[16]) {
  uint16_t raw0 = Load16(block), raw1 = Load16(block + 2);
  uint32_t palette[4];
  palette[0] = Color565(raw0);
  palette[1] = Color565(raw1);
  if (four_colour || raw0 > raw1) {
    palette[2] = Mix(palette[0], palette[1], 2, 1, 3, 1);
    palette[3] = Mix(palette[0], palette[1], 1, 2, 3, 1);
  } else {
    palette[2] = Mix(palette[0], palette[1], 1, 1, 2, 0);
    palette[3] = 0;  // transparent black
  }
  uint32_t indices = Load32(block + 4);
  for (int i = 0; i < 16; ++i) texels[i] = palette[(indices >> (2 * i)) & 3];
}

void DecodeBlock(D3DFORMAT format, const uint8_t* block, uint32_t texels[16]) {
  if (format == D3DFMT_DXT1) {
    DecodeColorBlock(block, false, texels);
    return;
  }
  DecodeColorBlock(block + 8, true, texels);
  uint8_t alpha[16];
  if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
    for (int i = 0; i < 16; ++i) alpha[i] = uint8_t(Expand4((block[i / 2] >> (4 * (i & 1))) & 15));
  } else {
    uint32_t a0 = block[0], a1 = block[1];
    uint32_t table[8] = {a0, a1};
    if (a0 > a1) {
      for (uint32_t k = 2; k < 8; ++k) table[k] = ((8 - k) * a0 + (k - 1) * a1 + 3) / 7;
    } else {
      for (uint32_t k = 2; k < 6; ++k) table[k] = ((6 - k) * a0 + (k - 1) * a1 + 2) / 5;
      table[6] = 0;
      table[7] = 255;
    }
    uint64_t bits = 0;
    for (int b = 0; b < 6; ++b) bits |= uint64_t(block[2 + b]) << (8 * b);
    for (int i = 0; i < 16; ++i) alpha[i] = uint8_t(table[(bits >> (3 * i)) & 7]);
  }
  for (int i = 0; i < 16; ++i) texels[i] = (texels[i] & 0x00FFFFFFu) | (uint32_t(alpha[i]) << 24);
}

}  // namespace

void DecodeToArgb(D3DFORMAT format, const uint8_t* src, uint32_t pitch, uint32_t width, uint32_t height,
                  uint32_t* out) {
  FormatInfo info = GetFormatInfo(format);
  if (info.kind == FormatKind::Block) {
    for (uint32_t by = 0; by < (height + 3) / 4; ++by) {
      for (uint32_t bx = 0; bx < (width + 3) / 4; ++bx) {
        uint32_t texels[16];
        DecodeBlock(format, src + by * pitch + bx * info.bytes_per_unit, texels);
        for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y)
          for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x)
            out[(by * 4 + y) * width + bx * 4 + x] = texels[y * 4 + x];
      }
    }
    return;
  }
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = src + size_t(y) * pitch;
    uint32_t* dst = out + size_t(y) * width;
    if (format == D3DFMT_A8R8G8B8) {
      std::memcpy(dst, row, size_t(width) * 4);
    } else if (format == D3DFMT_X8R8G8B8) {
      std::memcpy(dst, row, size_t(width) * 4);
      for (uint32_t x = 0; x < width; ++x) dst[x] |= 0xFF000000u;
    } else {
      for (uint32_t x = 0; x < width; ++x) dst[x] = DecodeTexel(format, row + x * info.bytes_per_unit);
    }
  }
}

void DecodeToFloat(D3DFORMAT format, const uint8_t* src, uint32_t pitch, uint32_t width, uint32_t height, float* out) {
  const core::FloatLayout layout = GetFormatInfo(format).float_layout;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = src + size_t(y) * pitch;
    for (uint32_t x = 0; x < width; ++x)
      core::LoadFloatTexel(layout, row + x * layout.texel_bytes(), out + 4 * (size_t(y) * width + x));
  }
}

bool EncodeFromArgb(D3DFORMAT format, const uint32_t* src, uint32_t width, uint8_t* dst) {
  if (const core::FloatLayout layout = GetFormatInfo(format).float_layout; layout.valid()) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t v = src[x];
      const float rgba[4] = {float((v >> 16) & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f,
                             float(v & 0xFF) / 255.0f, float(v >> 24) / 255.0f};
      core::StoreFloatTexel(layout, rgba, 0xF, dst + x * layout.texel_bytes());
    }
    return true;
  }
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      std::memcpy(dst, src, size_t(width) * 4);
      return true;
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
      for (uint32_t x = 0; x < width; ++x) {
        uint32_t v = src[x];
        v = (v & 0xFF00FF00u) | ((v >> 16) & 0xFF) | ((v & 0xFF) << 16);
        std::memcpy(dst + 4 * x, &v, 4);
      }
      return true;
    case D3DFMT_R5G6B5:
      for (uint32_t x = 0; x < width; ++x) {
        uint32_t v = src[x];
        uint16_t o = uint16_t(((v >> 8) & 0xF800) | ((v >> 5) & 0x07E0) | ((v >> 3) & 0x1F));
        std::memcpy(dst + 2 * x, &o, 2);
      }
      return true;
    default:
      return false;
  }
}

}  // namespace lumaveil::d3d9
