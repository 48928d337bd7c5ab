// Sampling in float: float textures (values filtered as they are, neither clamped nor
// quantised) and 8-bit textures read with D3DSAMP_SRGBTEXTURE (colour channels linearised
// through the sRGB curve before filtering, alpha as stored). The addressing, level choice and
// anisotropic probes are those of the 8-bit sampler (sample_rules.h, footprint.h); texel
// weights are exact rather than 8-bit. Point sampling hands a texel's value through
// unchanged, NaN and infinities included.
#pragma once

#include "sample.h"

namespace lumaveil::d3d9::core {

// Whether a view sampled with these parameters takes this path.
inline bool SamplesInFloat(const TextureView& view, const SamplerParams& s) {
  return view.float_texels || (s.srgb && view.srgb_readable);
}

// SampleTexture's contract, for a view SamplesInFloat accepts.
void SampleFloat(const TextureView& view, const SamplerParams& s, int count, const float* u, const float* v,
                 const float* dudx, const float* dvdx, const float* dudy, const float* dvdy, const float* lod_override,
                 const float* lod_bias_extra, float* const out[4]);

// SampleQuads' contract: each lane given its quad's derivatives.
void SampleFloatQuads(const TextureView& view, const SamplerParams& s, int quads, const float* u, const float* v,
                      float* const out[4]);

}  // namespace lumaveil::d3d9::core
