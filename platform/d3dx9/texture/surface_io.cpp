// Reading and writing surfaces (surface_io.h).
#include "surface_io.h"

#include <cstring>

namespace lumaveil::d3dx9::texture {
namespace {

class Locked {
 public:
  explicit Locked(IDirect3DSurface9* surface) : surface_(surface) {
    ok_ = SUCCEEDED(surface->LockRect(&rect_, nullptr, D3DLOCK_READONLY));
  }
  ~Locked() {
    if (ok_) surface_->UnlockRect();
  }
  bool ok() const { return ok_; }
  const D3DLOCKED_RECT& rect() const { return rect_; }

 private:
  IDirect3DSurface9* surface_;
  D3DLOCKED_RECT rect_{};
  bool ok_ = false;
};

HRESULT CopyOut(IDirect3DSurface9* surface, const D3DSURFACE_DESC& desc, Level* out) {
  Locked locked(surface);
  if (!locked.ok()) return D3DERR_INVALIDCALL;
  out->width = desc.Width;
  out->height = desc.Height;
  if (!LevelLayout(desc.Format, desc.Width, desc.Height, &out->pitch, &out->rows)) return D3DERR_NOTAVAILABLE;
  if (locked.rect().Pitch < static_cast<INT>(out->pitch)) return D3DERR_INVALIDCALL;
  out->bytes.resize(size_t{out->pitch} * out->rows);
  for (uint32_t y = 0; y < out->rows; ++y)
    std::memcpy(&out->bytes[size_t{y} * out->pitch],
                static_cast<const uint8_t*>(locked.rect().pBits) + size_t{y} * locked.rect().Pitch, out->pitch);
  return D3D_OK;
}

}  // namespace

HRESULT ReadSurface(IDirect3DSurface9* surface, D3DFORMAT* format, Level* out) {
  D3DSURFACE_DESC desc;
  if (HRESULT hr = surface->GetDesc(&desc); FAILED(hr)) return hr;
  *format = desc.Format;
  if (SUCCEEDED(CopyOut(surface, desc, out))) return D3D_OK;
  if (desc.Usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_INVALIDCALL;
  IDirect3DDevice9* device = nullptr;
  if (HRESULT hr = surface->GetDevice(&device); FAILED(hr)) return hr;
  IDirect3DSurface9* copy = nullptr;
  HRESULT hr =
      device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  if (SUCCEEDED(hr)) hr = device->GetRenderTargetData(surface, copy);
  if (SUCCEEDED(hr)) hr = CopyOut(copy, desc, out);
  if (copy) copy->Release();
  device->Release();
  return hr;
}

ArgbImage Crop(const ArgbImage& image, const RECT& r) {
  ArgbImage out;
  out.width = static_cast<uint32_t>(r.right - r.left);
  out.height = static_cast<uint32_t>(r.bottom - r.top);
  out.texels.reserve(size_t{out.width} * out.height);
  for (LONG y = r.top; y < r.bottom; ++y) {
    const uint32_t* row = &image.texels[size_t(y) * image.width + size_t(r.left)];
    out.texels.insert(out.texels.end(), row, row + out.width);
  }
  return out;
}

HRESULT ReadSurfaceArgb(IDirect3DSurface9* surface, ArgbImage* out) {
  D3DFORMAT format;
  Level level;
  if (HRESULT hr = ReadSurface(surface, &format, &level); FAILED(hr)) return hr;
  return LevelToArgb(format, level, out) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

namespace {

// Packed rows (`level`, in the surface's format) into the rectangle `r`: locked in place, or
// written to a system-memory surface and copied over with UpdateSurface.
HRESULT put_rows(IDirect3DSurface9* surface, const D3DSURFACE_DESC& desc, const RECT& r, const Level& level) {
  D3DLOCKED_RECT locked{};
  IDirect3DSurface9* target = surface;
  IDirect3DDevice9* device = nullptr;
  const bool in_place = SUCCEEDED(surface->LockRect(&locked, &r, 0));
  if (!in_place) {
    if (HRESULT hr = surface->GetDevice(&device); FAILED(hr)) return hr;
    HRESULT hr = device->CreateOffscreenPlainSurface(level.width, level.height, desc.Format, D3DPOOL_SYSTEMMEM, &target,
                                                     nullptr);
    if (SUCCEEDED(hr)) hr = target->LockRect(&locked, nullptr, 0);
    if (FAILED(hr)) {
      if (target != surface && target) target->Release();
      device->Release();
      return hr;
    }
  }
  HRESULT hr = D3D_OK;
  if (!locked.pBits || locked.Pitch < 0 || UINT(locked.Pitch) < level.pitch) {
    hr = D3DERR_INVALIDCALL;
  } else {
    for (uint32_t y = 0; y < level.rows; ++y)
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t{y} * locked.Pitch, &level.bytes[size_t{y} * level.pitch],
                  level.pitch);
  }
  target->UnlockRect();
  if (!in_place) {
    const POINT at{r.left, r.top};
    if (SUCCEEDED(hr)) hr = device->UpdateSurface(target, nullptr, surface, &at);
    target->Release();
    device->Release();
  }
  return hr;
}

}  // namespace

HRESULT WriteSurfaceRect(IDirect3DSurface9* surface, const RECT& r, const ArgbImage& image) {
  D3DSURFACE_DESC desc{};
  if (HRESULT hr = surface->GetDesc(&desc); FAILED(hr)) return hr;
  Level level;
  if (!IsBlockFormat(desc.Format)) {
    if (!ArgbToLevel(desc.Format, image, &level)) return D3DERR_NOTAVAILABLE;
    return put_rows(surface, desc, r, level);
  }
  // Blocks cover 4x4 texels: the rectangle is pasted into the whole decoded surface.
  ArgbImage whole;
  if (HRESULT hr = ReadSurfaceArgb(surface, &whole); FAILED(hr)) return hr;
  for (uint32_t y = 0; y < image.height; ++y)
    std::memcpy(&whole.texels[size_t(r.top + LONG(y)) * whole.width + size_t(r.left)],
                &image.texels[size_t{y} * image.width], size_t{image.width} * sizeof(uint32_t));
  if (!ArgbToLevel(desc.Format, whole, &level)) return D3DERR_NOTAVAILABLE;
  return put_rows(surface, desc, RECT{0, 0, LONG(desc.Width), LONG(desc.Height)}, level);
}

}  // namespace lumaveil::d3dx9::texture
