// IDirect3DSurface9: a 2D image in system memory.
//
// Storage: non-multisampled colour surfaces keep their native layout (rows of `pitch`
// bytes; per row of 4x4 blocks for DXT). Render targets (X8R8G8B8 / A8R8G8B8) hold one
// 32-bit colour per sample, samples of a pixel adjacent: index (y * width + x) * samples + s.
// Depth surfaces hold one 32-bit unsigned depth per sample in the same order, quantised to
// the format's depth bits (D16: 0..65535, D24: 0..2^24-1). Both start as a pending fast
// clear to zero, so their memory is touched only where drawn into or read. Float render
// targets (one sample) keep their native layout and are never a pending clear. A texture's
// level surfaces forward their reference counts to the texture, which owns them.
#pragma once

#include <cstdint>
#include <memory>

#include "core/tiles.h"
#include "resource.h"

namespace lumaveil::d3d9 {

struct SurfaceDesc {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  uint32_t width = 0, height = 0;
  DWORD usage = 0;
  D3DPOOL pool = D3DPOOL_DEFAULT;
  D3DMULTISAMPLE_TYPE multisample = D3DMULTISAMPLE_NONE;
  bool lockable = true;
};

class Surface final : public Resource<IDirect3DSurface9> {
 public:
  // `container` (may be null) owns the surface and receives its reference counting.
  Surface(Device* device, const SurfaceDesc& desc, IUnknown* container, bool implicit);
  ~Surface() override;

  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT GetContainer(REFIID riid, void** out) override;
  // The texture that owns this level surface, or null for a stand-alone surface.
  IUnknown* container() const { return container_; }
  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;
  HRESULT GetDC(HDC* hdc) override;
  HRESULT ReleaseDC(HDC hdc) override;

  // Core access.
  const SurfaceDesc& desc() const { return desc_; }
  D3DFORMAT format() const { return desc_.format; }
  uint32_t width() const { return desc_.width; }
  uint32_t height() const { return desc_.height; }
  uint32_t samples() const { return samples_; }
  uint32_t pitch() const { return pitch_; }  // bytes per row of the native layout
  // Contents with every pending fast clear written out.
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(words()); }
  uint32_t* words() {  // render targets and depth: one per sample
    if (pending_.count) MaterializeAll();
    return storage_.get();
  }
  // Storage as is, for the rasterizer and resolve, which honour pending() tile by tile.
  uint32_t* raw_words() { return storage_.get(); }
  core::PendingClear* pending() { return pending_.count ? &pending_ : nullptr; }
  // Depth-stencil surfaces: the stencil value every word holds, or -1 when not known.
  int32_t uniform_stencil() const { return uniform_stencil_; }
  void set_uniform_stencil(int32_t value) { uniform_stencil_ = value; }
  // Clears the whole surface to `value` without touching its memory.
  void FastClear(uint32_t value);
  void MaterializeAll();
  // Trades contents with a surface of the same description (a swap chain's buffers rotating).
  void SwapContents(Surface* other);
  bool is_render_target() const { return (desc_.usage & D3DUSAGE_RENDERTARGET) != 0; }
  bool is_depth() const { return (desc_.usage & D3DUSAGE_DEPTHSTENCIL) != 0; }
  bool locked() const { return locked_; }
  // Bumped whenever the contents change (unlock, drawing, clears, copies).
  uint64_t version() const { return version_; }
  void Touch() { ++version_; }

 private:
  SurfaceDesc desc_;
  IUnknown* container_;
  uint32_t samples_ = 1;
  uint32_t pitch_ = 0;
  std::unique_ptr<uint32_t[]> storage_;  // render targets and depth: unwritten until materialised
  core::PendingClear pending_;
  int32_t uniform_stencil_ = 0;
  bool locked_ = false;
  bool lock_readonly_ = false;
  uint64_t version_ = 0;
};

inline Surface* AsSurface(IDirect3DSurface9* s) { return static_cast<Surface*>(s); }

}  // namespace lumaveil::d3d9
