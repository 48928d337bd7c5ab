// The pixel layer under the texture loader: plain structs and pure functions that turn file
// bytes into mip levels and convert between formats, with no device involved (tests and the
// fuzzer drive it directly). Levels hold tightly packed rows; for DXT formats a row is a row
// of 4x4 blocks. Working colour is 0xAARRGGBB in a uint32_t (a format without alpha reads
// as alpha 0xFF).
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumaveil::d3dx9::texture {

// Largest width or height a file may declare; larger is treated as corrupt.
constexpr uint32_t kMaxDimension = 16384;
// Largest pixel count decoded from a compressed image file (PNG, JPEG...): 8192 x 8192.
constexpr uint64_t kMaxImagePixels = uint64_t{1} << 26;

struct Level {
  uint32_t width = 0, height = 0;  // texels
  uint32_t pitch = 0;              // bytes per row (of blocks for DXT)
  uint32_t rows = 0;               // rows (of blocks for DXT)
  uint32_t depth = 1;              // slices (volume levels)
  std::vector<uint8_t> bytes;      // pitch * rows * depth
};

// A decoded file: the levels as stored (largest first) in `format`, and what the file says.
// A cube map holds the chain of each face it stores, one after the other in D3DCUBEMAP_FACES
// order; `cube_faces` has bit f set for each stored face f.
struct Image {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  D3DXIMAGE_INFO info{};
  std::vector<Level> levels;
  uint32_t cube_faces = 0;
};

// A working picture in 0xAARRGGBB.
struct ArgbImage {
  uint32_t width = 0, height = 0;
  std::vector<uint32_t> texels;  // width * height, row-major, top row first
};

// A working picture in float, for the float formats, whose values an 0xAARRGGBB picture would
// clamp and quantise.
struct FloatTexel {
  float c[4];  // r, g, b, a
};
struct FloatImage {
  uint32_t width = 0, height = 0;
  std::vector<FloatTexel> texels;  // width * height, row-major, top row first
};

// A volume level as its slices, front (z = 0) first, all of one size.
struct ArgbVolume {
  std::vector<ArgbImage> slices;
};

// >>formats
bool IsBlockFormat(D3DFORMAT format);  // DXT1..DXT5
bool IsFloatFormat(D3DFORMAT format);  // R16F, G16R16F, A16B16G16R16F, R32F, G32R32F, A32B32G32R32F
// Bits per texel of the formats this layer reads or writes (block formats: 4 or 8); 0 otherwise.
uint32_t BitsPerTexel(D3DFORMAT format);
bool HasAlpha(D3DFORMAT format);
// Level layout; false when the format is unknown or the sizes overflow 32 bits.
bool LevelLayout(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t* pitch, uint32_t* rows);
// Number of levels of a full chain down to 1x1.
uint32_t FullChainLength(uint32_t width, uint32_t height);

// >>conversion
// Uncompressed formats: one row to / from 0xAARRGGBB (float formats clamped to [0, 1] and
// rounded; their missing channels read 1). False for formats it cannot convert.
bool UnpackRow(D3DFORMAT format, const uint8_t* src, uint32_t width, uint32_t* argb);
bool PackRow(D3DFORMAT format, const uint32_t* argb, uint32_t width, uint8_t* dst);
// One 4x4 block of DXT1..5 into 16 texels, index 4*y + x.
void DecodeBlock(D3DFORMAT format, const uint8_t* block, uint32_t texels[16]);
// A level's layout over bytes held elsewhere (a locked texture level): a Level without storage.
struct LevelView {
  uint32_t width = 0, height = 0, pitch = 0, rows = 0;
  const uint8_t* bytes = nullptr;  // pitch * rows
};
// Any readable level (uncompressed or DXT) to 0xAARRGGBB; false for formats it cannot read.
bool LevelToArgb(D3DFORMAT format, const LevelView& level, ArgbImage* out);
bool LevelToArgb(D3DFORMAT format, const Level& level, ArgbImage* out);
// 0xAARRGGBB into an uncompressed or DXT format; false for formats it cannot write.
bool ArgbToLevel(D3DFORMAT format, const ArgbImage& image, Level* out);
// The same into rows of `pitch` bytes at `dst` (a locked level); uncompressed formats only.
bool ArgbToRows(D3DFORMAT format, const ArgbImage& image, uint8_t* dst, uint32_t pitch);
// The DXT part of ArgbToLevel (lossy; DXT1 is written opaque).
bool ArgbToBlockLevel(D3DFORMAT format, const ArgbImage& image, Level* out);
// Any readable level to float: float formats as stored, the others as their 0xAARRGGBB
// texels / 255. False for formats it cannot read.
bool LevelToFloat(D3DFORMAT format, const LevelView& level, FloatImage* out);
bool LevelToFloat(D3DFORMAT format, const Level& level, FloatImage* out);
// A float picture into rows of a float format at `dst`; false for any other format.
bool FloatToRows(D3DFORMAT format, const FloatImage& image, uint8_t* dst, uint32_t pitch);
// The picture clamped and rounded to 0xAARRGGBB.
ArgbImage FloatToArgb(const FloatImage& image);

// >>filtering
// Texels equal to the key (alpha included) become transparent black.
void ApplyColourKey(ArgbImage* image, D3DCOLOR key);
// Makes `image` its next mip level, in place: each texel the rounded mean of a 2x2 box (2x1 /
// 1x2 at a size of 1).
void BoxHalve(ArgbImage* image);
void BoxHalve(FloatImage* image);  // the exact mean
// The same with a mip filter: D3DX_FILTER_POINT (and NONE) keep the top-left texel of each 2x2
// box; every other filter (D3DX_DEFAULT included) is the box.
void HalveWith(ArgbImage* image, DWORD mip_filter);
void HalveWith(FloatImage* image, DWORD mip_filter);
// A volume's half by the same rule: the front top-left texel of each 2x2x2 box, or its mean.
void HalveWith(ArgbVolume* volume, DWORD mip_filter);
// Resample to width x height: D3DX_FILTER_POINT / NONE take the nearest texel, anything
// else blends bilinearly (centres aligned, edges clamped).
ArgbImage Resize(const ArgbImage& image, uint32_t width, uint32_t height, DWORD filter);
FloatImage Resize(const FloatImage& image, uint32_t width, uint32_t height, DWORD filter);

// >>files
// Parse a DDS file (info_only: check it and fill out->info, keep no texels).
// D3DXERR_INVALIDDATA for anything malformed or truncated, D3DERR_NOTAVAILABLE for a
// well-formed file in a pixel format this loader does not read, or, unless info_only, a
// cube map or volume texture (their info is reported; only plain textures are loaded).
HRESULT DecodeDds(const uint8_t* data, size_t size, bool info_only, Image* out);
// The same for any DDS resource: a plain texture, every stored face of a cube map (square,
// each with the whole chain) or every slice of a volume's levels (each level half the depth
// of the one above). info.ResourceType tells which.
HRESULT DecodeDdsResource(const uint8_t* data, size_t size, Image* out);
// PNG, BMP, TGA through stb_image; the single level is X8R8G8B8 / A8R8G8B8 / L8 / A8L8
// by channel count (info.Format reports R8G8B8 for three-channel files).
HRESULT DecodeStbImage(const uint8_t* data, size_t size, bool info_only, Image* out);
// DDS by its magic, JPEG (through libjpeg: L8 for grey files, X8R8G8B8 otherwise) by its SOI
// marker, otherwise the stb formats.
HRESULT DecodeImageFile(const uint8_t* data, size_t size, bool info_only, Image* out);
// An image's levels in its own format as a DDS file; false for formats DecodeDds does not read.
bool EncodeDds(const Image& image, std::vector<uint8_t>* out);
// A picture as a BMP or TGA (24-bit, or 32-bit with alpha), PNG (RGB or RGBA) or JPEG (RGB) file;
// false when it is empty or larger than kMaxDimension.
bool EncodeBmp(const ArgbImage& image, bool alpha, std::vector<uint8_t>* out);
bool EncodeTga(const ArgbImage& image, bool alpha, std::vector<uint8_t>* out);
bool EncodePng(const ArgbImage& image, bool alpha, std::vector<uint8_t>* out);
bool EncodeJpeg(const ArgbImage& image, std::vector<uint8_t>* out);

}  // namespace lumaveil::d3dx9::texture
