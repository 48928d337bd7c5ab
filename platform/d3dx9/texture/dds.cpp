// DDS reading and writing: "DDS " magic, the 124-byte header, then the levels of the top surface,
// largest first and tightly packed; a cube map stores each of its faces so (+X, -X, +Y, -Y,
// +Z, -Z, those its caps name), a volume each level's slices one after the other. Every size
// is computed from the width, height and
// format (the header's pitch field is often wrong) in 64-bit arithmetic and checked against
// the bytes actually present before anything is read.
#include "pixels.h"

#include <algorithm>
#include <cstring>

namespace lumaveil::d3dx9::texture {

namespace {

constexpr uint32_t kMagic = 0x20534444;  // "DDS "
constexpr size_t kHeaderBytes = 4 + 124;

// Header flags (dwFlags), surface caps (dwCaps, dwCaps2), pixel-format flags.
constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;
constexpr uint32_t DDSD_DEPTH = 0x800000;
constexpr uint32_t DDSCAPS_MIPMAP = 0x400000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200;
constexpr uint32_t DDSCAPS2_CUBEMAP_FACES = 0xFC00;  // +X 0x400 .. -Z 0x8000
constexpr uint32_t kCubeFaceShift = 10;
constexpr uint32_t DDSCAPS2_VOLUME = 0x200000;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr uint32_t DDPF_ALPHA = 0x2;
constexpr uint32_t DDPF_FOURCC = 0x4;
constexpr uint32_t DDPF_RGB = 0x40;
constexpr uint32_t DDPF_LUMINANCE = 0x20000;
constexpr uint32_t DDPF_BUMPDUDV = 0x80000;
constexpr uint32_t kFourccDx10 = MAKEFOURCC('D', 'X', '1', '0');

uint32_t dword_at(const uint8_t* p, size_t offset) {
  uint32_t v;
  std::memcpy(&v, p + offset, 4);  // little-endian host
  return v;
}

// The uncompressed formats by their DDS pixel-format masks, for reading and writing.
struct MaskFormat {
  uint32_t kind, bits, r, g, b, a;
  D3DFORMAT format;
};
constexpr MaskFormat kMaskFormats[] = {
    {DDPF_RGB, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, D3DFMT_A8R8G8B8},
    {DDPF_RGB, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, D3DFMT_X8R8G8B8},
    {DDPF_RGB, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, D3DFMT_A8B8G8R8},
    {DDPF_RGB, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0, D3DFMT_X8B8G8R8},
    {DDPF_RGB, 32, 0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000, D3DFMT_A2R10G10B10},
    {DDPF_RGB, 32, 0x000003FF, 0x000FFC00, 0x3FF00000, 0xC0000000, D3DFMT_A2B10G10R10},
    {DDPF_RGB, 32, 0x0000FFFF, 0xFFFF0000, 0, 0, D3DFMT_G16R16},
    {DDPF_RGB, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0, D3DFMT_R8G8B8},
    {DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0, D3DFMT_R5G6B5},
    {DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F, 0x8000, D3DFMT_A1R5G5B5},
    {DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F, 0, D3DFMT_X1R5G5B5},
    {DDPF_RGB, 16, 0x0F00, 0x00F0, 0x000F, 0xF000, D3DFMT_A4R4G4B4},
    {DDPF_RGB, 16, 0x0F00, 0x00F0, 0x000F, 0, D3DFMT_X4R4G4B4},
    {DDPF_LUMINANCE, 8, 0xFF, 0, 0, 0, D3DFMT_L8},
    {DDPF_LUMINANCE, 16, 0x00FF, 0, 0, 0xFF00, D3DFMT_A8L8},
    {DDPF_LUMINANCE, 16, 0xFFFF, 0, 0, 0, D3DFMT_L16},
    {DDPF_ALPHA, 8, 0, 0, 0, 0xFF, D3DFMT_A8},
    {DDPF_BUMPDUDV, 16, 0x00FF, 0xFF00, 0, 0, D3DFMT_V8U8},
    {DDPF_BUMPDUDV, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, D3DFMT_Q8W8V8U8},
};

// Block formats, and formats no masks can describe (A16B16G16R16, 36, and the float ones,
// 111..116), are stored under their D3DFORMAT number.
constexpr D3DFORMAT kFourccFormats[] = {D3DFMT_DXT1, D3DFMT_DXT2,    D3DFMT_DXT3,
                                        D3DFMT_DXT4, D3DFMT_DXT5,    D3DFMT_A16B16G16R16,
                                        D3DFMT_R16F, D3DFMT_G16R16F, D3DFMT_A16B16G16R16F,
                                        D3DFMT_R32F, D3DFMT_G32R32F, D3DFMT_A32B32G32R32F};
bool StoredAsFourcc(D3DFORMAT format) {
  for (D3DFORMAT f : kFourccFormats)
    if (format == f) return true;
  return false;
}

struct PixelFormat {
  uint32_t flags, fourcc, bits, r, g, b, a;
};

// The D3DFORMAT a DDS pixel format describes. D3DXERR_INVALIDDATA for nonsense,
// D3DERR_NOTAVAILABLE for a real format this loader does not read.
HRESULT format_of(const PixelFormat& pf, D3DFORMAT* out) {
  if (pf.flags & DDPF_FOURCC) {
    // Matched against the formats stored this way rather than cast, since an arbitrary code
    // is no D3DFORMAT value.
    for (D3DFORMAT f : kFourccFormats)
      if (pf.fourcc == uint32_t(f)) {
        *out = f;
        return D3D_OK;
      }
    return D3DERR_NOTAVAILABLE;  // other FourCC formats (DX10 files are refused earlier)
  }
  if (pf.bits == 0 || pf.bits > 32 || pf.bits % 8 != 0) return D3DXERR_INVALIDDATA;
  // The fourth mask counts with an alpha flag, and always for bump formats (Q8W8V8U8's q).
  const uint32_t a = (pf.flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA | DDPF_BUMPDUDV)) ? pf.a : 0;
  for (const MaskFormat& e : kMaskFormats) {
    if ((pf.flags & e.kind) && pf.bits == e.bits && pf.r == e.r && pf.g == e.g && pf.b == e.b && a == e.a) {
      *out = e.format;
      return D3D_OK;
    }
  }
  return D3DERR_NOTAVAILABLE;
}

// Parses the file; `levels` false stops after the header checks and the size check of every
// stored level.
HRESULT Parse(const uint8_t* data, size_t size, bool levels_wanted, Image* out) {
  if (!data || size < kHeaderBytes || dword_at(data, 0) != kMagic) return D3DXERR_INVALIDDATA;
  const uint8_t* h = data + 4;
  if (dword_at(h, 0) != 124 || dword_at(h, 72) != 32) return D3DXERR_INVALIDDATA;
  const uint32_t flags = dword_at(h, 4), height = dword_at(h, 8), width = dword_at(h, 12);
  const uint32_t depth = dword_at(h, 20), mip_count = dword_at(h, 24);
  const uint32_t caps = dword_at(h, 104), caps2 = dword_at(h, 108);
  const PixelFormat pf{dword_at(h, 76), dword_at(h, 80), dword_at(h, 84), dword_at(h, 88),
                       dword_at(h, 92), dword_at(h, 96), dword_at(h, 100)};
  if (width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension) return D3DXERR_INVALIDDATA;
  if ((pf.flags & DDPF_FOURCC) && pf.fourcc == kFourccDx10) return D3DXERR_INVALIDDATA;  // a D3D10+ file

  const bool volume = (caps2 & DDSCAPS2_VOLUME) && (flags & DDSD_DEPTH);
  const bool cube = !volume && (caps2 & DDSCAPS2_CUBEMAP);
  if (volume && (depth == 0 || depth > kMaxDimension)) return D3DXERR_INVALIDDATA;
  const uint32_t slices = volume ? depth : 1;
  // The count includes the top level; 0 or 1, or no sign of a chain, is a single level.
  uint32_t levels = 1;
  if ((flags & DDSD_MIPMAPCOUNT || caps & DDSCAPS_MIPMAP) && mip_count > 1) levels = mip_count;
  if (levels > FullChainLength(std::max(width, height), slices)) return D3DXERR_INVALIDDATA;
  const uint32_t faces = cube ? (caps2 & DDSCAPS2_CUBEMAP_FACES) >> kCubeFaceShift : 1;
  if (cube && (width != height || faces == 0)) return D3DXERR_INVALIDDATA;

  out->info = {};
  out->info.Width = width;
  out->info.Height = height;
  out->info.Depth = slices;
  out->info.MipLevels = levels;
  out->info.ResourceType = volume ? D3DRTYPE_VOLUMETEXTURE : cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE;
  out->info.ImageFileFormat = D3DXIFF_DDS;
  out->cube_faces = cube ? faces : 0;

  D3DFORMAT format = D3DFMT_UNKNOWN;
  const HRESULT format_hr = format_of(pf, &format);
  if (FAILED(format_hr)) return format_hr;
  out->info.Format = format;
  out->format = format;

  // Every stored level must be present, even when only the info is wanted.
  uint64_t chain = 0;
  for (uint32_t i = 0; i < levels; ++i) {
    uint32_t pitch, rows;
    if (!LevelLayout(format, std::max(1u, width >> i), std::max(1u, height >> i), &pitch, &rows)) {
      return D3DXERR_INVALIDDATA;
    }
    chain += uint64_t{pitch} * rows * std::max(1u, slices >> i);
  }
  const uint64_t needed = chain * uint64_t(__builtin_popcount(faces));
  if (needed > size - kHeaderBytes) return D3DXERR_INVALIDDATA;
  if (!levels_wanted) return D3D_OK;

  out->levels.clear();
  out->levels.reserve(size_t(levels) * __builtin_popcount(faces));
  size_t offset = kHeaderBytes;
  for (uint32_t face = 0; face < uint32_t(__builtin_popcount(faces)); ++face) {
    for (uint32_t i = 0; i < levels; ++i) {
      Level level;
      level.width = std::max(1u, width >> i);
      level.height = std::max(1u, height >> i);
      level.depth = std::max(1u, slices >> i);
      LevelLayout(format, level.width, level.height, &level.pitch, &level.rows);
      const size_t bytes = size_t{level.pitch} * level.rows * level.depth;
      level.bytes.assign(data + offset, data + offset + bytes);
      offset += bytes;
      out->levels.push_back(std::move(level));
    }
  }
  return D3D_OK;
}

}  // namespace

HRESULT DecodeDds(const uint8_t* data, size_t size, bool info_only, Image* out) {
  const HRESULT hr = Parse(data, size, false, out);
  if (FAILED(hr) || info_only) return hr;
  if (out->info.ResourceType != D3DRTYPE_TEXTURE)
    return D3DERR_NOTAVAILABLE;  // the 2D loader reads plain textures only
  return Parse(data, size, true, out);
}

HRESULT DecodeDdsResource(const uint8_t* data, size_t size, Image* out) { return Parse(data, size, true, out); }

bool EncodeDds(const Image& image, std::vector<uint8_t>* out) {
  if (image.levels.empty()) return false;
  uint32_t pf_flags = DDPF_FOURCC, fourcc = 0, bits = 0, r = 0, g = 0, b = 0, a = 0;
  if (StoredAsFourcc(image.format)) {
    fourcc = static_cast<uint32_t>(image.format);
  } else {
    const MaskFormat* found = nullptr;
    for (const MaskFormat& e : kMaskFormats)
      if (e.format == image.format) found = &e;
    if (!found) return false;
    pf_flags = found->kind | (found->a && (found->kind & (DDPF_RGB | DDPF_LUMINANCE)) ? DDPF_ALPHAPIXELS : 0);
    bits = found->bits, r = found->r, g = found->g, b = found->b, a = found->a;
  }
  const Level& top = image.levels[0];
  const uint32_t levels = static_cast<uint32_t>(image.levels.size());
  constexpr uint32_t kCaps = 0x1 | 0x2 | 0x4 | 0x1000;  // DDSD_CAPS | HEIGHT | WIDTH | PIXELFORMAT
  constexpr uint32_t kPitch = 0x8, kLinearSize = 0x80000;
  constexpr uint32_t kTexture = 0x1000, kComplex = 0x8;  // DDSCAPS_TEXTURE, DDSCAPS_COMPLEX
  uint32_t header[32] = {};
  header[0] = kMagic;
  header[1] = 124;
  header[2] = kCaps | (IsBlockFormat(image.format) ? kLinearSize : kPitch) | (levels > 1 ? DDSD_MIPMAPCOUNT : 0);
  header[3] = top.height;
  header[4] = top.width;
  header[5] = IsBlockFormat(image.format) ? top.pitch * top.rows : top.pitch;
  header[7] = levels;
  header[19] = 32;  // the pixel format's size
  header[20] = pf_flags;
  header[21] = fourcc;
  header[22] = bits;
  header[23] = r, header[24] = g, header[25] = b, header[26] = a;
  header[27] = kTexture | (levels > 1 ? kComplex | DDSCAPS_MIPMAP : 0);
  out->assign(reinterpret_cast<const uint8_t*>(header), reinterpret_cast<const uint8_t*>(header) + kHeaderBytes);
  for (const Level& level : image.levels) out->insert(out->end(), level.bytes.begin(), level.bytes.end());
  return true;
}

}  // namespace lumaveil::d3dx9::texture
