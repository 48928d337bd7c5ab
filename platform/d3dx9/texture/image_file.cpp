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
#if defined(__clang__)
// stb_image 2.27's JPEG bit reader can shift by 32 on corrupt streams and some of its
// arithmetic can overflow int: harmless on the targets we build for (later stb releases fix
// both), so the undefined-behaviour sanitizer skips those two checks in stb_image's own
// functions. Its memory accesses stay checked, and the Huffman-table checks it lacks are
// made before it decodes (jpeg_huffman_tables_fit).
#pragma clang attribute push(__attribute__((no_sanitize("shift", "signed-integer-overflow"))), apply_to = function)
#endif
#include <stb_image.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "pixels.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace lumaveil::d3dx9::texture {

namespace {

// The file kind as stb_image will take it (it tries JPEG first: 0xFF, any fill bytes, SOI).
D3DXIMAGE_FILEFORMAT file_format_of(const uint8_t* data, size_t size) {
  if (data[0] == 0xFF) {
    size_t i = 1;
    while (i < size && data[i] == 0xFF) ++i;
    if (i < size && data[i] == 0xD8) return D3DXIFF_JPG;
  }
  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return D3DXIFF_PNG;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return D3DXIFF_BMP;
  return D3DXIFF_TGA;  // TGA has no magic; stb_image checks its header fields
}

uint32_t u16_at(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t u32_at(const uint8_t* p) { return u16_at(p) | u16_at(p + 2) << 16; }

// Whether the file is long enough for the picture it declares: every pixel of a BMP or an
// uncompressed TGA, and for the compressed formats the least any valid encoder could
// write (a run-length TGA packet covers at most 128 pixels; a JPEG needs at least one bit
// per 8x8 block; deflate expands at most 1032 times a PNG's filtered rows of at least one
// bit per pixel). stb_image reads a short file's missing bytes as zeros, so without this a
// few bytes could claim, and cost the decoding of, a 64-megapixel picture.
bool holds_declared_pixels(const uint8_t* data, size_t size, D3DXIMAGE_FILEFORMAT kind, uint64_t width,
                           uint64_t height) {
  switch (kind) {
    case D3DXIFF_BMP: {
      if (size < 26) return false;
      const bool os2 = u32_at(data + 14) == 12;  // the 12-byte OS/2 header has 16-bit fields
      if (!os2 && size < 30) return false;
      // stb_image reads no run-length BMPs, so whatever it decodes is stored row by row.
      const uint64_t offset = u32_at(data + 10);
      const uint64_t bits = std::max<uint64_t>(1, os2 ? u16_at(data + 24) : u16_at(data + 28));
      return offset + (width * bits + 31) / 32 * 4 * height <= size;
    }
    case D3DXIFF_TGA: {
      if (size < 18) return false;
      const uint32_t type = data[2];
      const uint64_t pixel_bytes = (data[16] + 7u) / 8;
      const uint64_t header = 18 + uint64_t{data[0]} + uint64_t{u16_at(data + 5)} * ((data[7] + 7u) / 8);
      if (type >= 1 && type <= 3) return header + width * height * pixel_bytes <= size;
      if (type >= 9 && type <= 11) return header + (width * height + 127) / 128 * (1 + pixel_bytes) <= size;
      return true;
    }
    case D3DXIFF_JPG:
      return uint64_t{size} * 8 >= ((width + 7) / 8) * ((height + 7) / 8);
    case D3DXIFF_PNG:
      return uint64_t{size} * 1032 >= height * (1 + (width + 7) / 8);
    default:
      return true;
  }
}

// Walks a JPEG's marker segments as stb_image does and refuses what the bundled stb_image
// (2.27) does not check but would read or write out of bounds with: a Huffman table (DHT)
// of more than 256 codes, and a scan that decodes with a table never defined (its tables
// start uninitialised).
bool jpeg_huffman_tables_fit(const uint8_t* data, size_t size) {
  bool progressive = false;
  bool defined[2][4] = {};  // [DC, AC][table id]
  size_t pos = 0;           // SOI, like its fill bytes, is a marker without a segment
  while (pos + 1 < size) {
    if (data[pos] != 0xFF) {  // entropy-coded data
      ++pos;
      continue;
    }
    const uint8_t marker = data[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    // Stuffed zero, restart markers and the markers without a segment.
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      pos += 2;
      continue;
    }
    if (marker == 0xD9 || pos + 4 > size) return true;  // EOI, or the end of the file
    const size_t length = size_t{data[pos + 2]} << 8 | data[pos + 3];  // big-endian, includes itself
    // Past the end of the file stb_image reads zeros: a byte of the segment, or 0.
    auto at = [&](size_t offset) -> uint32_t { return pos + 4 + offset < size ? data[pos + 4 + offset] : 0; };
    if (marker == 0xC2) progressive = true;
    if (marker == 0xC4) {
      // Tables follow one another while the segment lasts.
      for (size_t table = 0; table + 2 < length && pos + 4 + table < size;) {
        const uint32_t kind = at(table) >> 4, id = at(table) & 15;
        uint32_t codes = 0;
        for (size_t i = 1; i <= 16; ++i) codes += at(table + i);
        if (codes > 256) return false;
        if (kind <= 1 && id <= 3) defined[kind][id] = true;
        table += 17 + codes;
      }
    }
    if (marker == 0xDA) {
      // Components (id, DC table << 4 | AC table), then spectral start, end, approximation.
      const uint32_t components = at(0);
      const uint32_t spectral_start = at(1 + 2 * components), approximation_high = at(3 + 2 * components) >> 4;
      for (uint32_t c = 0; c < components && c < 4; ++c) {
        const uint32_t dc = at(2 + 2 * c) >> 4, ac = at(2 + 2 * c) & 15;
        // Baseline scans use both tables; progressive ones the DC table in a first DC scan,
        // the AC table in an AC scan.
        const bool uses_dc = !progressive || (spectral_start == 0 && approximation_high == 0);
        const bool uses_ac = !progressive || spectral_start != 0;
        if ((uses_dc && (dc > 3 || !defined[0][dc])) || (uses_ac && (ac > 3 || !defined[1][ac]))) return false;
      }
    }
    pos += 2 + length;
  }
  return true;
}

// Checks that every PNG chunk fits in the file (the bundled stb_image allocates a data chunk's
// declared length before reading it) and, where the file has empty IDAT chunks, makes
// *cleaned a copy without them (they add no data, but stb_image copies from them into a
// buffer it has not allocated yet). *cleaned stays empty when the file needs no change.
bool png_chunks_fit(const uint8_t* data, size_t size, std::vector<uint8_t>* cleaned) {
  auto be32 = [&](size_t at) {
    return uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8 | data[at + 3];
  };
  cleaned->clear();
  // Chunks follow the signature up to IEND; what comes after it is never read.
  for (size_t pos = 8;;) {
    if (size - pos < 12) return false;                  // a chunk header cut short
    const uint64_t chunk = 12 + uint64_t{be32(pos)};  // length, type, data, CRC
    if (chunk > size - pos) return false;
    if (std::memcmp(data + pos + 4, "IEND", 4) == 0) {
      if (!cleaned->empty()) cleaned->insert(cleaned->end(), data + pos, data + size);
      return true;
    }
    const bool empty_idat = chunk == 12 && std::memcmp(data + pos + 4, "IDAT", 4) == 0;
    if (empty_idat && cleaned->empty()) cleaned->assign(data, data + pos);
    if (!empty_idat && !cleaned->empty()) cleaned->insert(cleaned->end(), data + pos, data + pos + chunk);
    pos += chunk;
  }
}

struct StbFree {
  void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

}  // namespace

HRESULT DecodeStbImage(const uint8_t* data, size_t size, bool info_only, Image* out) {
  if (!data || size == 0 || size > INT_MAX) return D3DXERR_INVALIDDATA;
  const int length = static_cast<int>(size);
  const D3DXIMAGE_FILEFORMAT kind = file_format_of(data, size);
  // Before stb_image reads anything: even reading a JPEG header processes Huffman tables.
  if (kind == D3DXIFF_JPG && !jpeg_huffman_tables_fit(data, size)) return D3DXERR_INVALIDDATA;
  std::vector<uint8_t> cleaned;
  if (kind == D3DXIFF_PNG && !png_chunks_fit(data, size, &cleaned)) return D3DXERR_INVALIDDATA;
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
  out->info.ImageFileFormat = kind;
  if (!holds_declared_pixels(data, size, kind, uint64_t(width), uint64_t(height))) {
    return D3DXERR_INVALIDDATA;
  }
  if (info_only) return D3D_OK;

  // Decode as 8-bit RGBA whatever the file holds, then store row by row in the level's format.
  int w = 0, h = 0, n = 0;
  const uint8_t* source = cleaned.empty() ? data : cleaned.data();
  const int source_length = cleaned.empty() ? length : int(cleaned.size());
  std::unique_ptr<stbi_uc, StbFree> rgba(stbi_load_from_memory(source, source_length, &w, &h, &n, 4));
  if (!rgba || w != width || h != height) return D3DXERR_INVALIDDATA;
  Level level;
  level.width = uint32_t(w);
  level.height = uint32_t(h);
  if (!LevelLayout(out->format, level.width, level.height, &level.pitch, &level.rows)) return D3DXERR_INVALIDDATA;
  level.bytes.resize(size_t{level.pitch} * level.rows);
  std::vector<uint32_t> row(level.width);
  for (uint32_t y = 0; y < level.height; ++y) {
    const stbi_uc* p = rgba.get() + size_t{y} * level.width * 4;
    for (uint32_t x = 0; x < level.width; ++x, p += 4) {
      row[x] = uint32_t{p[3]} << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
    PackRow(out->format, row.data(), level.width, level.bytes.data() + size_t{y} * level.pitch);
  }
  out->levels.clear();
  out->levels.push_back(std::move(level));
  return D3D_OK;
}

HRESULT DecodeImageFile(const uint8_t* data, size_t size, bool info_only, Image* out) {
  if (!data || size == 0) return D3DXERR_INVALIDDATA;
  if (size >= 4 && std::memcmp(data, "DDS ", 4) == 0) return DecodeDds(data, size, info_only, out);
  return DecodeStbImage(data, size, info_only, out);
}

}  // namespace lumaveil::d3dx9::texture
