// The output merger: alpha test, the late depth and stencil tests, blending, the colour
// write mask and the stores to the covered samples. Depth and stencil are tested here, per
// sample, when the alpha test, the stencil test, texkill or oDepth can decide a pixel's fate
// after the pixel stage; otherwise the rasterizer tests depth early (raster.cpp) and only
// the colour is written here.
#pragma once

#include <cstdint>

#include "draw.h"
#include "pixel.h"

namespace lumaveil::d3d9::core {

class OutputMerger {
 public:
  // `samples_passed`: when not null, the samples that pass every test are added to it (an
  // occlusion query's count).
  OutputMerger(const RasterState& st, const ColorTarget& color, const DepthTarget& depth, PixelBatch& batch,
               uint64_t* samples_passed);

  // Depth is tested while rasterising, before the pixel stage.
  bool early_depth() const { return early_depth_; }

  // Writes the batch's covered, alive lanes (their colours from the pixel stage).
  void Write();

 private:
  void Output(int lane, int32_t px, int32_t py);
  void StoreSamples(uint32_t* pixel, uint32_t cov, uint32_t word) const;
  // Blends (when enabled), masks and stores `src` to the covered samples of one target's pixel.
  void WriteColor(const ColorTarget& target, uint32_t write_mask, const float* src, int32_t px, int32_t py,
                  uint32_t cov) const;
  // The same for a float target, in float.
  void WriteFloatColor(const ColorTarget& target, uint32_t write_mask, const float* src, int32_t px, int32_t py,
                       uint32_t cov) const;
  // The blend of `src` over an 8-bit target's stored word (`srgb`: that word holds sRGB colours).
  uint32_t Blend(uint32_t dst, const float* src, bool force_alpha, bool srgb) const;
  // The blend equation: out = src * source factor (op) dst * destination factor.
  void BlendColors(const float* src, const float* dst, float* out) const;

  const RasterState& st_;
  const ColorTarget& color_;
  const DepthTarget& depth_;
  PixelBatch& batch_;
  uint64_t* samples_passed_;
  uint32_t samples_;
  uint32_t all_samples_;
  float depth_scale_;
  uint32_t depth_mask_;  // depth bits of a stored word
  bool stencil_;         // the stencil test runs (late, per sample, in Output)
  bool early_depth_;
  bool plain_output_;  // Output only packs and stores: no alpha test, late depth, blend, mask or more targets
  bool more_targets_;  // targets 1..3 receive the shader's oC1..oC3
};

}  // namespace lumaveil::d3d9::core
