// The per-pixel frame's effect on our device: bench/per_pixel_lighting.fx compiled with
// D3DXCreateEffect, fed the demo's matrices, the three lights and the material, and drawn
// over the demo's cube.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include <memory>
#include <string>

#include "bench/scene.h"

namespace bench {

class PerPixelEffect {
 public:
  // Compiles the effect file at `path` for `device`; on failure *error says why (with the
  // compiler's messages) and null returns.
  static std::unique_ptr<PerPixelEffect> Create(IDirect3DDevice9* device, const char* path, std::string* error);
  ~PerPixelEffect();
  PerPixelEffect(const PerPixelEffect&) = delete;
  PerPixelEffect& operator=(const PerPixelEffect&) = delete;

  // Sets every parameter, as the demo's programmable path does each frame.
  void SetParameters(const Scene& scene, const PerPixelScene& lights, IDirect3DTexture9* color_map);
  // Draws `triangles` triangle-list triangles from the bound stream through every pass.
  HRESULT Draw(IDirect3DDevice9* device, UINT triangles);

 private:
  explicit PerPixelEffect(ID3DXEffect* effect) : effect_(effect) {}
  void SetLight(const char* name, const D3DLIGHT9& light);

  ID3DXEffect* effect_;
};

}  // namespace bench
