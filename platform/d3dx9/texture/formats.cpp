// Format sizes and the row converters between the uncompressed formats and 0xAARRGGBB.
// Narrow channels widen by replicating their high bits (5 -> 8: v << 3 | v >> 2), so 0 and
// the maximum map to 0x00 and 0xFF; widening then narrowing gives the original value back.
#include "pixels.h"

#include <algorithm>
#include <cstring>

#include "half_float.h"

namespace lumaveil::d3dx9::texture {

bool IsFloatFormat(D3DFORMAT format) {
  return format == D3DFMT_R16F || format == D3DFMT_G16R16F || format == D3DFMT_A16B16G16R16F || format == D3DFMT_R32F ||
         format == D3DFMT_G32R32F || format == D3DFMT_A32B32G32R32F;
}

bool IsBlockFormat(D3DFORMAT format) {
  return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
         format == D3DFMT_DXT5;
}

uint32_t BitsPerTexel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_X8B8G8R8:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_G16R16:
    case D3DFMT_Q8W8V8U8:
      return 32;
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_G32R32F:
      return 64;
    case D3DFMT_A32B32G32R32F:
      return 128;
    case D3DFMT_G16R16F:
    case D3DFMT_R32F:
      return 32;
    case D3DFMT_R16F:
      return 16;
    case D3DFMT_R8G8B8:
      return 24;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
    case D3DFMT_A8L8:
    case D3DFMT_L16:
    case D3DFMT_V8U8:
      return 16;
    case D3DFMT_L8:
    case D3DFMT_A8:
      return 8;
    case D3DFMT_DXT1:
      return 4;
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
      return 8;
    default:
      return 0;
  }
}

bool HasAlpha(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A8B8G8R8:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8L8:
    case D3DFMT_A8:
    case D3DFMT_DXT1:
    case D3DFMT_DXT2:
    case D3DFMT_DXT3:
    case D3DFMT_DXT4:
    case D3DFMT_DXT5:
    case D3DFMT_A2R10G10B10:
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A16B16G16R16:
    case D3DFMT_A16B16G16R16F:
    case D3DFMT_A32B32G32R32F:
      return true;
    default:
      return false;
  }
}

bool LevelLayout(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t* pitch, uint32_t* rows) {
  const uint32_t bits = BitsPerTexel(format);
  if (bits == 0 || width == 0 || height == 0) return false;
  uint64_t row_bytes, row_count;
  if (IsBlockFormat(format)) {
    row_bytes = ((uint64_t{width} + 3) / 4) * (bits * 2);  // 16 texels per block
    row_count = (uint64_t{height} + 3) / 4;
  } else {
    row_bytes = (uint64_t{width} * bits + 7) / 8;
    row_count = height;
  }
  if (row_bytes > UINT32_MAX || row_bytes * row_count > UINT32_MAX) return false;
  *pitch = static_cast<uint32_t>(row_bytes);
  *rows = static_cast<uint32_t>(row_count);
  return true;
}

uint32_t FullChainLength(uint32_t width, uint32_t height) {
  uint32_t levels = 1;
  while (width > 1 || height > 1) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    ++levels;
  }
  return levels;
}

namespace {

uint32_t widen(uint32_t value, int bits) {
  switch (bits) {
    case 1:
      return value ? 0xFF : 0;
    case 4:
      return value * 17;
    case 5:
      return (value << 3) | (value >> 2);
    case 6:
      return (value << 2) | (value >> 4);
    default:
      return value;
  }
}

// 10- and 16-bit channels to and from 8 bits, to the nearest value.
uint32_t narrow(uint32_t value, uint32_t max) { return (value * 255 + max / 2) / max; }
uint32_t broaden(uint32_t value, uint32_t max) { return (value * max + 127) / 255; }

// Signed channels travel biased, as the device samples them: -1 -> 1, 0 -> 128, 1 -> 255.
uint32_t biased(uint8_t value) { return uint32_t(std::max(int(int8_t(value)), -127) + 128); }
uint8_t unbiased(uint32_t value) { return uint8_t(int(std::max(value, 1u)) - 128); }

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

uint32_t read16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
void write16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
uint32_t read32(const uint8_t* p) { return read16(p) | read16(p + 2) << 16; }
void write32(uint8_t* p, uint32_t v) {
  write16(p, v);
  write16(p + 2, v >> 16);
}

// A float format's channels (r; r, g; or r, g, b, a) and their bytes (2: half, 4: float).
struct FloatChannels {
  uint32_t count, bytes;
};
FloatChannels float_channels(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R16F:
      return {1, 2};
    case D3DFMT_G16R16F:
      return {2, 2};
    case D3DFMT_A16B16G16R16F:
      return {4, 2};
    case D3DFMT_R32F:
      return {1, 4};
    case D3DFMT_G32R32F:
      return {2, 4};
    default:
      return {4, 4};
  }
}

// One float texel (missing channels 1).
FloatTexel read_float(FloatChannels f, const uint8_t* p) {
  FloatTexel t{{1, 1, 1, 1}};
  for (uint32_t c = 0; c < f.count; ++c) {
    if (f.bytes == 2) {
      t.c[c] = half::ToFloat(uint16_t(read16(p + 2 * c)));
    } else {
      std::memcpy(&t.c[c], p + 4 * c, 4);
    }
  }
  return t;
}

void write_float(FloatChannels f, const FloatTexel& t, uint8_t* p) {
  for (uint32_t c = 0; c < f.count; ++c) {
    if (f.bytes == 2) {
      write16(p + 2 * c, half::FromFloat(t.c[c]));
    } else {
      std::memcpy(p + 4 * c, &t.c[c], 4);
    }
  }
}

uint32_t quantise(float v) { return uint32_t((v > 0.0f ? std::min(v, 1.0f) : 0.0f) * 255.0f + 0.5f); }  // NaN: 0

uint32_t float_to_argb(const FloatTexel& t) {
  return argb(quantise(t.c[3]), quantise(t.c[0]), quantise(t.c[1]), quantise(t.c[2]));
}

FloatTexel argb_to_float(uint32_t c) {
  constexpr float k = 1.0f / 255.0f;
  return {{float((c >> 16) & 0xFF) * k, float((c >> 8) & 0xFF) * k, float(c & 0xFF) * k, float(c >> 24) * k}};
}

// Luminance of an 0xAARRGGBB texel; exact for grey (the weights sum to 256).
uint32_t luminance(uint32_t c) {
  return (((c >> 16) & 0xFF) * 77 + ((c >> 8) & 0xFF) * 150 + (c & 0xFF) * 29 + 128) >> 8;
}

}  // namespace

bool UnpackRow(D3DFORMAT format, const uint8_t* src, uint32_t width, uint32_t* out) {
  if (IsFloatFormat(format)) {
    const FloatChannels f = float_channels(format);
    for (uint32_t x = 0; x < width; ++x) out[x] = float_to_argb(read_float(f, src + x * f.count * f.bytes));
    return true;
  }
  for (uint32_t x = 0; x < width; ++x) {
    switch (format) {
      case D3DFMT_A8R8G8B8: {
        const uint8_t* p = src + 4 * x;
        out[x] = argb(p[3], p[2], p[1], p[0]);
        break;
      }
      case D3DFMT_X8R8G8B8: {
        const uint8_t* p = src + 4 * x;
        out[x] = argb(0xFF, p[2], p[1], p[0]);
        break;
      }
      case D3DFMT_A8B8G8R8: {
        const uint8_t* p = src + 4 * x;
        out[x] = argb(p[3], p[0], p[1], p[2]);
        break;
      }
      case D3DFMT_X8B8G8R8: {
        const uint8_t* p = src + 4 * x;
        out[x] = argb(0xFF, p[0], p[1], p[2]);
        break;
      }
      case D3DFMT_R8G8B8: {
        const uint8_t* p = src + 3 * x;
        out[x] = argb(0xFF, p[2], p[1], p[0]);
        break;
      }
      case D3DFMT_R5G6B5: {
        const uint32_t v = read16(src + 2 * x);
        out[x] = argb(0xFF, widen(v >> 11, 5), widen((v >> 5) & 0x3F, 6), widen(v & 0x1F, 5));
        break;
      }
      case D3DFMT_X1R5G5B5:
      case D3DFMT_A1R5G5B5: {
        const uint32_t v = read16(src + 2 * x);
        const uint32_t a = format == D3DFMT_A1R5G5B5 ? widen(v >> 15, 1) : 0xFF;
        out[x] = argb(a, widen((v >> 10) & 0x1F, 5), widen((v >> 5) & 0x1F, 5), widen(v & 0x1F, 5));
        break;
      }
      case D3DFMT_X4R4G4B4:
      case D3DFMT_A4R4G4B4: {
        const uint32_t v = read16(src + 2 * x);
        const uint32_t a = format == D3DFMT_A4R4G4B4 ? widen(v >> 12, 4) : 0xFF;
        out[x] = argb(a, widen((v >> 8) & 0xF, 4), widen((v >> 4) & 0xF, 4), widen(v & 0xF, 4));
        break;
      }
      case D3DFMT_L8:
        out[x] = argb(0xFF, src[x], src[x], src[x]);
        break;
      case D3DFMT_A8:
        out[x] = argb(src[x], 0, 0, 0);
        break;
      case D3DFMT_A8L8: {
        const uint8_t* p = src + 2 * x;
        out[x] = argb(p[1], p[0], p[0], p[0]);
        break;
      }
      case D3DFMT_V8U8: {
        const uint8_t* p = src + 2 * x;
        out[x] = argb(0xFF, biased(p[0]), biased(p[1]), 0xFF);
        break;
      }
      case D3DFMT_Q8W8V8U8: {
        const uint8_t* p = src + 4 * x;
        out[x] = argb(biased(p[3]), biased(p[0]), biased(p[1]), biased(p[2]));
        break;
      }
      case D3DFMT_L16: {
        const uint32_t l = narrow(read16(src + 2 * x), 0xFFFF);
        out[x] = argb(0xFF, l, l, l);
        break;
      }
      case D3DFMT_A2R10G10B10:
      case D3DFMT_A2B10G10R10: {
        const uint32_t v = read32(src + 4 * x);
        const uint32_t hi = narrow((v >> 20) & 0x3FF, 0x3FF), lo = narrow(v & 0x3FF, 0x3FF);
        const uint32_t g = narrow((v >> 10) & 0x3FF, 0x3FF), a = (v >> 30) * 85;
        out[x] = format == D3DFMT_A2R10G10B10 ? argb(a, hi, g, lo) : argb(a, lo, g, hi);
        break;
      }
      case D3DFMT_G16R16: {  // the missing blue reads 1
        const uint8_t* p = src + 4 * x;
        out[x] = argb(0xFF, narrow(read16(p), 0xFFFF), narrow(read16(p + 2), 0xFFFF), 0xFF);
        break;
      }
      case D3DFMT_A16B16G16R16: {
        const uint8_t* p = src + 8 * x;
        out[x] = argb(narrow(read16(p + 6), 0xFFFF), narrow(read16(p), 0xFFFF), narrow(read16(p + 2), 0xFFFF),
                      narrow(read16(p + 4), 0xFFFF));
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

bool PackRow(D3DFORMAT format, const uint32_t* in, uint32_t width, uint8_t* dst) {
  if (IsFloatFormat(format)) {
    const FloatChannels f = float_channels(format);
    for (uint32_t x = 0; x < width; ++x) write_float(f, argb_to_float(in[x]), dst + x * f.count * f.bytes);
    return true;
  }
  for (uint32_t x = 0; x < width; ++x) {
    const uint32_t c = in[x];
    const uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    switch (format) {
      case D3DFMT_A8R8G8B8:
      case D3DFMT_X8R8G8B8: {
        uint8_t* p = dst + 4 * x;
        p[0] = uint8_t(b);
        p[1] = uint8_t(g);
        p[2] = uint8_t(r);
        p[3] = format == D3DFMT_A8R8G8B8 ? uint8_t(a) : 0xFF;
        break;
      }
      case D3DFMT_A8B8G8R8:
      case D3DFMT_X8B8G8R8: {
        uint8_t* p = dst + 4 * x;
        p[0] = uint8_t(r);
        p[1] = uint8_t(g);
        p[2] = uint8_t(b);
        p[3] = format == D3DFMT_A8B8G8R8 ? uint8_t(a) : 0xFF;
        break;
      }
      case D3DFMT_R8G8B8: {
        uint8_t* p = dst + 3 * x;
        p[0] = uint8_t(b);
        p[1] = uint8_t(g);
        p[2] = uint8_t(r);
        break;
      }
      case D3DFMT_R5G6B5:
        write16(dst + 2 * x, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        break;
      case D3DFMT_X1R5G5B5:
      case D3DFMT_A1R5G5B5: {
        const uint32_t top = format == D3DFMT_A1R5G5B5 ? (a >= 0x80) : 1;
        write16(dst + 2 * x, top << 15 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        break;
      }
      case D3DFMT_X4R4G4B4:
      case D3DFMT_A4R4G4B4: {
        const uint32_t top = format == D3DFMT_A4R4G4B4 ? a >> 4 : 0xF;
        write16(dst + 2 * x, top << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
        break;
      }
      case D3DFMT_L8:
        dst[x] = uint8_t(luminance(c));
        break;
      case D3DFMT_A8:
        dst[x] = uint8_t(a);
        break;
      case D3DFMT_A8L8:
        dst[2 * x] = uint8_t(luminance(c));
        dst[2 * x + 1] = uint8_t(a);
        break;
      case D3DFMT_V8U8:
        dst[2 * x] = unbiased(r);
        dst[2 * x + 1] = unbiased(g);
        break;
      case D3DFMT_Q8W8V8U8: {
        uint8_t* p = dst + 4 * x;
        p[0] = unbiased(r);
        p[1] = unbiased(g);
        p[2] = unbiased(b);
        p[3] = unbiased(a);
        break;
      }
      case D3DFMT_L16:
        write16(dst + 2 * x, luminance(c) * 257);
        break;
      case D3DFMT_A2R10G10B10:
      case D3DFMT_A2B10G10R10: {
        const uint32_t hi = format == D3DFMT_A2R10G10B10 ? r : b, lo = format == D3DFMT_A2R10G10B10 ? b : r;
        write32(dst + 4 * x,
                broaden(a, 3) << 30 | broaden(hi, 0x3FF) << 20 | broaden(g, 0x3FF) << 10 | broaden(lo, 0x3FF));
        break;
      }
      case D3DFMT_G16R16:
        write16(dst + 4 * x, r * 257);
        write16(dst + 4 * x + 2, g * 257);
        break;
      case D3DFMT_A16B16G16R16: {
        uint8_t* p = dst + 8 * x;
        write16(p, r * 257);
        write16(p + 2, g * 257);
        write16(p + 4, b * 257);
        write16(p + 6, a * 257);
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

bool LevelToArgb(D3DFORMAT format, const LevelView& level, ArgbImage* out) {
  out->width = level.width;
  out->height = level.height;
  out->texels.assign(size_t{level.width} * level.height, 0);
  if (IsBlockFormat(format)) {
    const uint32_t block_bytes = BitsPerTexel(format) * 2;
    uint32_t block[16];
    for (uint32_t by = 0; by < level.rows; ++by) {
      for (uint32_t bx = 0; bx < (level.width + 3) / 4; ++bx) {  // the level's blocks, not the whole pitch
        DecodeBlock(format, level.bytes + size_t{by} * level.pitch + size_t{bx} * block_bytes, block);
        // Blocks overhang the edge of levels smaller than 4 (or not a multiple of 4).
        for (uint32_t y = 0; y < 4 && by * 4 + y < level.height; ++y) {
          for (uint32_t x = 0; x < 4 && bx * 4 + x < level.width; ++x) {
            out->texels[size_t{by * 4 + y} * level.width + bx * 4 + x] = block[4 * y + x];
          }
        }
      }
    }
    return true;
  }
  for (uint32_t y = 0; y < level.height; ++y) {
    if (!UnpackRow(format, level.bytes + size_t{y} * level.pitch, level.width,
                   out->texels.data() + size_t{y} * level.width)) {
      return false;
    }
  }
  return true;
}

bool LevelToArgb(D3DFORMAT format, const Level& level, ArgbImage* out) {
  return LevelToArgb(format, LevelView{level.width, level.height, level.pitch, level.rows, level.bytes.data()}, out);
}

bool ArgbToRows(D3DFORMAT format, const ArgbImage& image, uint8_t* dst, uint32_t pitch) {
  for (uint32_t y = 0; y < image.height; ++y) {
    if (!PackRow(format, image.texels.data() + size_t{y} * image.width, image.width, dst + size_t{y} * pitch)) {
      return false;
    }
  }
  return true;
}

bool LevelToFloat(D3DFORMAT format, const LevelView& level, FloatImage* out) {
  out->width = level.width;
  out->height = level.height;
  out->texels.resize(size_t{level.width} * level.height);
  if (!IsFloatFormat(format)) {
    ArgbImage argb;
    if (!LevelToArgb(format, level, &argb)) return false;
    std::transform(argb.texels.begin(), argb.texels.end(), out->texels.begin(), argb_to_float);
    return true;
  }
  const FloatChannels f = float_channels(format);
  for (uint32_t y = 0; y < level.height; ++y) {
    const uint8_t* row = level.bytes + size_t{y} * level.pitch;
    for (uint32_t x = 0; x < level.width; ++x)
      out->texels[size_t{y} * level.width + x] = read_float(f, row + x * f.count * f.bytes);
  }
  return true;
}

bool LevelToFloat(D3DFORMAT format, const Level& level, FloatImage* out) {
  return LevelToFloat(format, LevelView{level.width, level.height, level.pitch, level.rows, level.bytes.data()}, out);
}

bool FloatToRows(D3DFORMAT format, const FloatImage& image, uint8_t* dst, uint32_t pitch) {
  if (!IsFloatFormat(format)) return false;
  const FloatChannels f = float_channels(format);
  for (uint32_t y = 0; y < image.height; ++y)
    for (uint32_t x = 0; x < image.width; ++x)
      write_float(f, image.texels[size_t{y} * image.width + x], dst + size_t{y} * pitch + x * f.count * f.bytes);
  return true;
}

ArgbImage FloatToArgb(const FloatImage& image) {
  ArgbImage out;
  out.width = image.width;
  out.height = image.height;
  out.texels.resize(image.texels.size());
  std::transform(image.texels.begin(), image.texels.end(), out.texels.begin(), float_to_argb);
  return out;
}

bool ArgbToLevel(D3DFORMAT format, const ArgbImage& image, Level* out) {
  if (IsBlockFormat(format)) return ArgbToBlockLevel(format, image, out);
  if (!LevelLayout(format, image.width, image.height, &out->pitch, &out->rows)) return false;
  out->width = image.width;
  out->height = image.height;
  out->bytes.assign(size_t{out->pitch} * out->rows, 0);
  return ArgbToRows(format, image, out->bytes.data(), out->pitch);
}

}  // namespace lumaveil::d3dx9::texture
