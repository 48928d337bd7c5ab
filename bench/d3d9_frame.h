// Our software device drawing the demo's frame: a headless window (SDL's offscreen driver
// when there is no display), the device at the benchmark's back-buffer size and sample count,
// the colour map loaded through D3DX, and the demo's per-frame calls ending in Present. The
// per-pixel frame draws the same cube through the per-pixel effect instead.
#pragma once

#include <memory>
#include <string>

#include "bench/d3d9_per_pixel.h"
#include "bench/scene.h"

namespace bench {

class D3d9Frame {
 public:
  // The device's thread count follows config.all_threads: LUMAVEIL_THREADS=1 when false,
  // unset (the device's own choice) when true. `effect_path` is the per-pixel effect, read
  // only for the per-pixel frame. On failure *error says why and null returns.
  static std::unique_ptr<D3d9Frame> Create(const FrameConfig& config, const char* texture_path, const char* effect_path,
                                           std::string* error);
  ~D3d9Frame();

  // One frame as the demo draws it: Clear, the cube (with fixed-function lighting, or through
  // the per-pixel effect), Present.
  // Returns the first failing HRESULT, or D3D_OK.
  HRESULT Draw();
  // Draws one frame and reads its back buffer the documented way (resolving through a
  // render target when multisampled, GetRenderTargetData into a system-memory surface).
  HRESULT DrawAndRead(Image* out, std::string* error);
  // The colour map's levels as stored, for the reference renderer.
  HRESULT ReadTexture(TextureImage* out, std::string* error);

 private:
  D3d9Frame() = default;
  HRESULT DrawScene();
  void SetFixedFunctionState();

  FrameConfig config_{};
  Scene scene_{};
  HWND window_ = nullptr;
  IDirect3D9* direct3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  IDirect3DVertexDeclaration9* declaration_ = nullptr;
  IDirect3DVertexBuffer9* vertices_ = nullptr;
  IDirect3DTexture9* texture_ = nullptr;
  PerPixelScene per_pixel_scene_{};
  std::unique_ptr<PerPixelEffect> per_pixel_;  // null for the fixed-function frame
};

}  // namespace bench
