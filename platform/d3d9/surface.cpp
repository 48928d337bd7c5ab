// IDirect3DSurface9 over system memory; see surface.h for the storage layout.
#include "surface.h"

#include <utility>

#include "core/format.h"
#include "device.h"

namespace lumaveil::d3d9 {

Surface::Surface(Device* device, const SurfaceDesc& desc, IUnknown* container, bool implicit)
    : Resource(device, desc.pool, D3DRTYPE_SURFACE, implicit), desc_(desc), container_(container) {
  samples_ = desc.multisample >= D3DMULTISAMPLE_2_SAMPLES ? uint32_t(desc.multisample) : 1;
  size_t words;
  if (is_depth() || IsDepthFormat(desc.format)) {
    pitch_ = desc.width * 4;
    words = size_t(desc.width) * desc.height * samples_;
  } else if (samples_ > 1) {
    pitch_ = desc.width * 4 * samples_;
    words = size_t(desc.width) * desc.height * samples_;
  } else {
    pitch_ = RowPitch(desc.format, desc.width);
    words = (size_t(pitch_) * RowCount(desc.format, desc.height) + 3) / 4;
  }
  if ((is_render_target() && !IsFloatFormat(desc.format)) || is_depth()) {
    // Starts as a pending clear to zero: memory is touched only where drawn into or read.
    // (Float targets, whose texels are not one word each, start as zeros written.)
    storage_.reset(new uint32_t[words]);
    FastClear(0);
  } else {
    storage_.reset(new uint32_t[words]());
  }
}

Surface::~Surface() = default;

void Surface::FastClear(uint32_t value) {
  pending_.tiles_x = (desc_.width + core::kTileSize - 1) / core::kTileSize;
  pending_.tiles_y = (desc_.height + core::kTileSize - 1) / core::kTileSize;
  pending_.tile.assign(size_t(pending_.tiles_x) * pending_.tiles_y, 1);
  pending_.count = pending_.tiles_x * pending_.tiles_y;
  pending_.value = value;
  Touch();
}

void Surface::MaterializeAll() {
  for (uint32_t ty = 0; ty < pending_.tiles_y && pending_.count; ++ty)
    for (uint32_t tx = 0; tx < pending_.tiles_x; ++tx)
      if (core::MaterializeTile(storage_.get(), desc_.width, desc_.height, samples_, &pending_, tx, ty))
        --pending_.count;
}

void Surface::SwapContents(Surface* other) {
  std::swap(storage_, other->storage_);
  std::swap(pending_.tile, other->pending_.tile);
  std::swap(pending_.tiles_x, other->pending_.tiles_x);
  std::swap(pending_.tiles_y, other->pending_.tiles_y);
  std::swap(pending_.value, other->pending_.value);
  pending_.count = other->pending_.count.exchange(pending_.count);
  std::swap(uniform_stencil_, other->uniform_stencil_);
  Touch();
  other->Touch();
}

ULONG Surface::AddRef() { return container_ ? container_->AddRef() : Resource::AddRef(); }
ULONG Surface::Release() { return container_ ? container_->Release() : Resource::Release(); }

HRESULT Surface::GetContainer(REFIID riid, void** out) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "GetContainer", "null pointer");
  // A texture level's container is its texture; a standalone surface's, the device.
  *out = nullptr;
  IUnknown* container = container_ ? container_ : device();
  if (!container) return Fail(D3DERR_INVALIDCALL, "GetContainer", "the device was released");
  if (FAILED(container->QueryInterface(riid, out)))
    return Fail(D3DERR_INVALIDCALL, "GetContainer", "the container has no such interface");
  return D3D_OK;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* out) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "GetDesc", "null pointer");
  out->Format = desc_.format;
  out->Type = D3DRTYPE_SURFACE;
  out->Usage = desc_.usage;
  out->Pool = desc_.pool;
  out->MultiSampleType = desc_.multisample;
  out->MultiSampleQuality = 0;
  out->Width = desc_.width;
  out->Height = desc_.height;
  return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (!locked) return Fail(D3DERR_INVALIDCALL, "LockRect", "null pointer");
  if (locked_) return Fail(D3DERR_INVALIDCALL, "LockRect", "surface already locked");
  if (!desc_.lockable) return Fail(D3DERR_INVALIDCALL, "LockRect", "surface is not lockable");
  if (samples_ > 1) return Fail(D3DERR_INVALIDCALL, "LockRect", "multisampled surfaces cannot be locked");
  if (is_depth() || IsDepthFormat(desc_.format))
    return Fail(D3DERR_INVALIDCALL, "LockRect", "depth surfaces cannot be locked");
  FormatInfo info = GetFormatInfo(desc_.format);
  LONG left = 0, top = 0;
  if (rect) {
    if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
        rect->right > LONG(desc_.width) || rect->bottom > LONG(desc_.height))
      return Fail(D3DERR_INVALIDCALL, "LockRect", "rectangle outside the surface");
    if (info.kind == FormatKind::Block && ((rect->left | rect->top) & 3))
      return Fail(D3DERR_INVALIDCALL, "LockRect", "DXT rectangles start on a 4x4 block");
    left = rect->left;
    top = rect->top;
  }
  size_t offset = info.kind == FormatKind::Block ? size_t(top / 4) * pitch_ + size_t(left / 4) * info.bytes_per_unit
                                                 : size_t(top) * pitch_ + size_t(left) * info.bytes_per_unit;
  locked->Pitch = INT(pitch_);
  locked->pBits = bytes() + offset;
  locked_ = true;
  lock_readonly_ = (flags & D3DLOCK_READONLY) != 0;
  return D3D_OK;
}

HRESULT Surface::UnlockRect() {
  if (!locked_) return Fail(D3DERR_INVALIDCALL, "UnlockRect", "surface is not locked");
  locked_ = false;
  if (!lock_readonly_) Touch();
  return D3D_OK;
}

HRESULT Surface::GetDC(HDC*) { return NotBuilt("IDirect3DSurface9::GetDC"); }
HRESULT Surface::ReleaseDC(HDC) { return NotBuilt("IDirect3DSurface9::ReleaseDC"); }

}  // namespace lumaveil::d3d9
