// Surface formats the device stores, their memory layout, and conversion of texels to the
// device's working colour (0xAARRGGBB; float formats to r, g, b, a floats). Block-compressed
// formats (DXT1..5) are stored as 4x4 blocks, row-major; a "row" of such a surface is one row
// of blocks.
#pragma once

#include <d3d9types.h>

#include <cstddef>
#include <cstdint>

#include "float_texel.h"

namespace lumaveil::d3d9 {

enum class FormatKind : uint8_t {
  Unsupported,
  Color,  // sampleable and, for 32-bit ARGB ones, renderable
  Block,  // DXT1..5
  Depth,  // depth/stencil: not lockable (except the *_LOCKABLE ones), not sampled
  Index,  // INDEX16 / INDEX32
};

struct FormatInfo {
  FormatKind kind = FormatKind::Unsupported;
  uint32_t bytes_per_unit = 0;  // bytes per texel, or per 4x4 block for Block formats
  uint32_t depth_bits = 0;      // Depth formats: 16 or 24
  bool has_alpha = false;
  // Signed formats (V8U8, Q8W8V8U8): each channel's -1..1 is stored biased in the decoded
  // texel, byte = 128 + 127 * value, so the unsigned filters average it exactly; sampling
  // maps the filtered result back to -1..1 (sample_rules.h).
  bool signed_texels = false;
  // Float formats (float_texel.h): sampled from float texels, rendered into unclamped.
  core::FloatLayout float_layout = {};
};

FormatInfo GetFormatInfo(D3DFORMAT format);

// True for formats a texture or plain surface may have (sampling decodes them).
bool IsTextureFormat(D3DFORMAT format);
// Those a volume texture may have: neither DXT blocks nor floats.
bool IsVolumeFormat(D3DFORMAT format);
// True for the 8-bit formats the device renders into and presents (X8R8G8B8, A8R8G8B8).
bool IsRenderTargetFormat(D3DFORMAT format);
// True for the float formats (R16F ... A32B32G32R32F); the device renders into them too.
bool IsFloatFormat(D3DFORMAT format);
// Render-target formats of either kind.
inline bool IsColorTargetFormat(D3DFORMAT format) { return IsRenderTargetFormat(format) || IsFloatFormat(format); }
// Formats D3DSAMP_SRGBTEXTURE linearises (those whose channels decode exactly to 8 bits) and
// targets D3DRS_SRGBWRITEENABLE encodes into.
bool IsSrgbReadFormat(D3DFORMAT format);
bool IsSrgbWriteFormat(D3DFORMAT format);
// True for the depth formats the device renders with (D24S8, D24X8, D16, D16_LOCKABLE).
bool IsDepthFormat(D3DFORMAT format);

// Bytes per row of a `width`-texel-wide surface (per row of blocks for Block formats) and
// number of rows (of blocks).
uint32_t RowPitch(D3DFORMAT format, uint32_t width);
uint32_t RowCount(D3DFORMAT format, uint32_t height);

// Decodes a whole surface of `format` into 0xAARRGGBB texels (alpha 0xFF for formats
// without alpha; L8 -> grey; A8 -> black with alpha; signed formats biased, their missing
// channels 1). `out` has width*height texels.
void DecodeToArgb(D3DFORMAT format, const uint8_t* src, uint32_t pitch, uint32_t width, uint32_t height, uint32_t* out);

// Decodes a whole surface of a float format into r, g, b, a floats (4 per texel, width*height texels).
void DecodeToFloat(D3DFORMAT format, const uint8_t* src, uint32_t pitch, uint32_t width, uint32_t height, float* out);

// Encodes one row of 0xAARRGGBB texels into a Color format (used by StretchRect/readback
// into non-32-bit surfaces, and ColorFill: a float format receives the channels / 255).
// Returns false for formats it cannot write.
bool EncodeFromArgb(D3DFORMAT format, const uint32_t* src, uint32_t width, uint8_t* dst);

}  // namespace lumaveil::d3d9
