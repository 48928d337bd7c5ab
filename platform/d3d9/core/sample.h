// Texture sampling: addressing (wrap, mirror, clamp, border, mirror-once), point and
// bilinear texel filters, mip selection (none, point, linear) and anisotropic filtering
// with up to 16 probes along the footprint's major axis.
//
// Conventions: texture coordinates are normalised (0..1 spans the level); texel (i, j) has
// its centre at ((i + 0.5) / width, (j + 0.5) / height). Derivatives are per pixel in
// normalised coordinates. Colours come back as floats in order r, g, b, a: in [0, 1], except
// for float textures, which filter their values as they are (sample_float.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumaveil::d3d9::core {

constexpr uint32_t kMaxLevels = 16;
constexpr uint32_t kMaxTextureSide = 8192;  // texels; the caps report the same (kMaxTextureSize)

// Texels are stored in 4x4 tiles (one 64-byte cache line each), tiles row-major, texels
// row-major inside a tile, so that filter footprints and anisotropic probes stay in few lines.
struct TexLevel {
  uint32_t width = 0, height = 0;
  uint32_t tiles_x = 0;              // (width + 3) / 4
  const uint32_t* texels = nullptr;  // 0xAARRGGBB, TiledIndex order
  // Float formats instead: r, g, b, a per texel (4 floats at 4 * TiledIndex); texels is null.
  const float* float_texels = nullptr;
};

inline size_t TiledIndex(uint32_t tiles_x, uint32_t x, uint32_t y) {
  return ((size_t(y >> 2) * tiles_x + (x >> 2)) << 4) | ((y & 3) << 2) | (x & 3);
}

// Texels of a tiled level of the given size.
inline size_t TiledSize(uint32_t width, uint32_t height) { return size_t((width + 3) / 4) * ((height + 3) / 4) * 16; }

// Copies rows of `width` texels into tiled order (float texels: 4 floats each).
void TileTexels(const uint32_t* linear, uint32_t width, uint32_t height, uint32_t* tiled);
void TileFloatTexels(const float* linear, uint32_t width, uint32_t height, float* tiled);

// A volume texture's level: texels 0xAARRGGBB at x + width * (y + height * z).
struct VolumeLevel {
  uint32_t width = 0, height = 0, depth = 0;
  const uint32_t* texels = nullptr;
};

struct VolumeView {
  uint32_t level_count = 0;
  bool signed_texels = false;  // as TextureView's
  bool srgb_readable = false;
  VolumeLevel level[kMaxLevels];
};

struct TextureView {
  uint32_t level_count = 0;
  TexLevel level[kMaxLevels];
  // Cube textures: the six face views (+X, -X, +Y, -Y, +Z, -Z), sampled through cube.h;
  // volume textures: their levels, sampled through volume.h. level_count is then 0, so the
  // 2-D sampler reads such a view as opaque white.
  const TextureView* faces = nullptr;
  const VolumeView* volume = nullptr;
  bool signed_texels = false;  // texels hold biased -1..1 values (format.h)
  bool float_texels = false;   // the levels hold float texels
  bool srgb_readable = false;  // D3DSAMP_SRGBTEXTURE linearises this format's texels
  // Whether sampling reads three coordinates (u, v, w).
  bool three_coordinates() const { return faces || volume; }
};

enum class Address : uint8_t { Wrap = 1, Mirror = 2, Clamp = 3, Border = 4, MirrorOnce = 5 };
enum class Filter : uint8_t { None = 0, Point = 1, Linear = 2, Anisotropic = 3 };

struct SamplerParams {
  Address address_u = Address::Wrap, address_v = Address::Wrap;
  Address address_w = Address::Wrap;  // volume textures only
  Filter mag = Filter::Point, min = Filter::Point, mip = Filter::None;
  float border[4] = {0, 0, 0, 0};  // r, g, b, a
  float lod_bias = 0.0f;
  uint32_t max_level = 0;  // D3DSAMP_MAXMIPLEVEL: most detailed level allowed
  uint32_t max_anisotropy = 1;
  bool srgb = false;  // D3DSAMP_SRGBTEXTURE: colour channels linearised before filtering
};

// Samples `count` pixels. u, v, and the derivatives are arrays of `count`; `lod_override`
// (may be null) gives an explicit level of detail per pixel (texldl), `lod_bias_extra`
// (may be null) adds a bias per pixel (texldb). out[c][i] receives channel c of pixel i.
void SampleTexture(const TextureView& view, const SamplerParams& sampler, int count, const float* u, const float* v,
                   const float* dudx, const float* dvdx, const float* dudy, const float* dvdy,
                   const float* lod_override, const float* lod_bias_extra, float* const out[4]);

// SampleTexture of `count` pixels (a multiple of 4), each with its own derivatives, without
// lod override or extra bias: the same texels, the footprints computed four pixels at a time
// and the pixels of each four that read the same levels filtered together.
void SampleLanes(const TextureView& view, const SamplerParams& sampler, int count, const float* u, const float* v,
                 const float* dudx, const float* dvdx, const float* dudy, const float* dvdy, float* const out[4]);

// Samples `quads` 2x2 quads, lanes 4q..4q + 3 at (u, v)[4q + k], pixels (x, y), (x+1, y),
// (x, y+1), (x+1, y+1): the same texels as SampleTexture given each lane its quad's
// derivatives, lane 1 - lane 0 across and lane 2 - lane 0 down, with the footprints computed
// four quads at a time.
void SampleQuads(const TextureView& view, const SamplerParams& sampler, int quads, const float* u, const float* v,
                 float* const out[4]);

}  // namespace lumaveil::d3d9::core
