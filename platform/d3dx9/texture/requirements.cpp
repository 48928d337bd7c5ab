// Fitting texture requests to the device, and moving levels in and out of textures. The
// device is reached only through its public interface: caps from GetDeviceCaps, format
// support from IDirect3D9::CheckDeviceFormat against the current display format.
#include "requirements.h"

#include <algorithm>
#include <cstring>

namespace lumaveil::d3dx9::texture {

namespace {

UINT round_up_pow2(UINT v) {
  UINT p = 1;
  while (p < v && p < (1u << 31)) p <<= 1;
  return p;
}

// Depth, index and vertex formats: never replaced by a colour format. (L16, 81, sits among
// the depth formats' numbers but is a colour format.)
bool is_not_colour(D3DFORMAT format) {
  return (format >= D3DFMT_D16_LOCKABLE && format <= D3DFMT_D24FS8 && format != D3DFMT_L16) ||
         format == D3DFMT_VERTEXDATA || format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32;
}

// Candidate formats in order of preference: the request, then 32-bit RGB without and with alpha.
std::vector<D3DFORMAT> candidates(D3DFORMAT format) {
  if (format == D3DFMT_UNKNOWN) return {D3DFMT_A8R8G8B8};
  std::vector<D3DFORMAT> list{format};
  if (is_not_colour(format)) return list;
  if (!HasAlpha(format) && format != D3DFMT_X8R8G8B8) list.push_back(D3DFMT_X8R8G8B8);
  if (format != D3DFMT_A8R8G8B8) list.push_back(D3DFMT_A8R8G8B8);
  return list;
}

}  // namespace

bool DeviceTakesFormat(IDirect3DDevice9* device, D3DFORMAT format, DWORD usage) {
  IDirect3D9* d3d = nullptr;
  if (FAILED(device->GetDirect3D(&d3d)) || !d3d) return true;
  D3DDEVICE_CREATION_PARAMETERS creation{};
  D3DDISPLAYMODE mode{};
  bool takes = true;
  if (SUCCEEDED(device->GetCreationParameters(&creation)) && SUCCEEDED(device->GetDisplayMode(0, &mode))) {
    takes = SUCCEEDED(d3d->CheckDeviceFormat(creation.AdapterOrdinal, creation.DeviceType, mode.Format, usage,
                                             D3DRTYPE_TEXTURE, format));
  }
  d3d->Release();
  return takes;
}

HRESULT FitRequest(IDirect3DDevice9* device, UINT* width, UINT* height, UINT* levels, DWORD usage, D3DFORMAT* format,
                   D3DPOOL pool) {
  if (!device || !width || !height || !levels || !format) return D3DERR_INVALIDCALL;
  (void)pool;  // every pool holds the same formats on this platform

  D3DFORMAT chosen = D3DFMT_UNKNOWN;
  for (D3DFORMAT f : candidates(*format)) {
    if (DeviceTakesFormat(device, f, usage)) {
      chosen = f;
      break;
    }
  }
  if (chosen == D3DFMT_UNKNOWN) return D3DERR_NOTAVAILABLE;

  UINT w = *width, h = *height;
  const bool default_w = w == D3DX_DEFAULT || w == D3DX_DEFAULT_NONPOW2 || w == D3DX_FROM_FILE;
  const bool default_h = h == D3DX_DEFAULT || h == D3DX_DEFAULT_NONPOW2 || h == D3DX_FROM_FILE;
  if (default_w && default_h) {
    w = h = 256;
  } else if (default_w) {
    w = h;
  } else if (default_h) {
    h = w;
  }
  w = std::max(1u, w);
  h = std::max(1u, h);
  UINT n = (*levels == 0 || *levels == D3DX_DEFAULT) ? 0 : *levels;

  D3DCAPS9 caps{};
  if (SUCCEEDED(device->GetDeviceCaps(&caps))) {
    if (!(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP)) n = 1;
    // NONPOW2CONDITIONAL allows other sizes only for single-level textures.
    const bool pow2 = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) &&
                      !((caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) && n == 1);
    if (pow2) {
      w = round_up_pow2(w);
      h = round_up_pow2(h);
    }
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) w = h = std::max(w, h);
    if (caps.MaxTextureWidth) w = std::min<UINT>(w, caps.MaxTextureWidth);
    if (caps.MaxTextureHeight) h = std::min<UINT>(h, caps.MaxTextureHeight);
  }
  if (IsBlockFormat(chosen)) {
    w = (w + 3) & ~3u;
    h = (h + 3) & ~3u;
  }
  const UINT full = FullChainLength(w, h);
  *width = w;
  *height = h;
  *levels = n == 0 ? full : std::min(n, full);
  *format = chosen;
  return D3D_OK;
}

namespace {

// Locks level `index` and checks that rows of `pitch` bytes fit its pitch.
HRESULT lock_level(IDirect3DTexture9* texture, UINT index, uint32_t pitch, DWORD flags, D3DLOCKED_RECT* locked) {
  const HRESULT hr = texture->LockRect(index, locked, nullptr, flags);
  if (FAILED(hr)) return hr;
  if (!locked->pBits || locked->Pitch < 0 || UINT(locked->Pitch) < pitch) {
    texture->UnlockRect(index);
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

}  // namespace

HRESULT WriteLevel(IDirect3DTexture9* texture, UINT index, const Level& level) {
  D3DLOCKED_RECT locked{};
  const HRESULT hr = lock_level(texture, index, level.pitch, 0, &locked);
  if (FAILED(hr)) return hr;
  uint8_t* dst = static_cast<uint8_t*>(locked.pBits);
  for (uint32_t row = 0; row < level.rows; ++row) {
    std::memcpy(dst + size_t{row} * UINT(locked.Pitch), level.bytes.data() + size_t{row} * level.pitch, level.pitch);
  }
  texture->UnlockRect(index);
  return D3D_OK;
}

HRESULT ReadLevel(IDirect3DTexture9* texture, UINT index, Level* level) {
  D3DSURFACE_DESC desc{};
  HRESULT hr = texture->GetLevelDesc(index, &desc);
  if (FAILED(hr)) return hr;
  level->width = desc.Width;
  level->height = desc.Height;
  if (!LevelLayout(desc.Format, desc.Width, desc.Height, &level->pitch, &level->rows)) return D3DERR_NOTAVAILABLE;
  D3DLOCKED_RECT locked{};
  hr = lock_level(texture, index, level->pitch, D3DLOCK_READONLY, &locked);
  if (FAILED(hr)) return hr;
  level->bytes.resize(size_t{level->pitch} * level->rows);
  const uint8_t* src = static_cast<const uint8_t*>(locked.pBits);
  for (uint32_t row = 0; row < level->rows; ++row) {
    std::memcpy(level->bytes.data() + size_t{row} * level->pitch, src + size_t{row} * UINT(locked.Pitch), level->pitch);
  }
  texture->UnlockRect(index);
  return D3D_OK;
}

namespace {

// Reads level `index` in the lock through to_picture(format, view, out).
template <class Picture, class ToPicture>
HRESULT read_level_as(IDirect3DTexture9* texture, UINT index, Picture* out, ToPicture to_picture) {
  D3DSURFACE_DESC desc{};
  HRESULT hr = texture->GetLevelDesc(index, &desc);
  if (FAILED(hr)) return hr;
  LevelView view;
  view.width = desc.Width;
  view.height = desc.Height;
  if (!LevelLayout(desc.Format, desc.Width, desc.Height, &view.pitch, &view.rows)) return D3DERR_NOTAVAILABLE;
  D3DLOCKED_RECT locked{};
  hr = lock_level(texture, index, view.pitch, D3DLOCK_READONLY, &locked);
  if (FAILED(hr)) return hr;
  view.pitch = UINT(locked.Pitch);
  view.bytes = static_cast<const uint8_t*>(locked.pBits);
  const bool read = to_picture(desc.Format, view, out);
  texture->UnlockRect(index);
  return read ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// Writes `image` into level `index` (described by `desc`) in the lock through
// to_rows(format, image, dst, pitch).
template <class Picture, class ToRows>
HRESULT write_rows_as(IDirect3DTexture9* texture, UINT index, const D3DSURFACE_DESC& desc, const Picture& image,
                      ToRows to_rows) {
  if (desc.Width != image.width || desc.Height != image.height) return D3DERR_INVALIDCALL;
  uint32_t pitch = 0, rows = 0;
  if (!LevelLayout(desc.Format, image.width, image.height, &pitch, &rows)) return D3DERR_NOTAVAILABLE;
  D3DLOCKED_RECT locked{};
  const HRESULT hr = lock_level(texture, index, pitch, 0, &locked);
  if (FAILED(hr)) return hr;
  const bool written = to_rows(desc.Format, image, static_cast<uint8_t*>(locked.pBits), UINT(locked.Pitch));
  texture->UnlockRect(index);
  return written ? D3D_OK : D3DERR_NOTAVAILABLE;
}

}  // namespace

HRESULT ReadArgbLevel(IDirect3DTexture9* texture, UINT index, ArgbImage* out) {
  return read_level_as(texture, index, out,
                       [](D3DFORMAT f, const LevelView& v, ArgbImage* o) { return LevelToArgb(f, v, o); });
}

HRESULT ReadFloatLevel(IDirect3DTexture9* texture, UINT index, FloatImage* out) {
  return read_level_as(texture, index, out,
                       [](D3DFORMAT f, const LevelView& v, FloatImage* o) { return LevelToFloat(f, v, o); });
}

HRESULT WriteFloatLevel(IDirect3DTexture9* texture, UINT index, const FloatImage& image) {
  D3DSURFACE_DESC desc{};
  HRESULT hr = texture->GetLevelDesc(index, &desc);
  if (FAILED(hr)) return hr;
  if (!IsFloatFormat(desc.Format)) return WriteArgbLevel(texture, index, FloatToArgb(image));
  return write_rows_as(texture, index, desc, image, FloatToRows);
}

HRESULT WriteArgbLevel(IDirect3DTexture9* texture, UINT index, const ArgbImage& image) {
  D3DSURFACE_DESC desc{};
  HRESULT hr = texture->GetLevelDesc(index, &desc);
  if (FAILED(hr)) return hr;
  if (IsBlockFormat(desc.Format)) {
    if (desc.Width != image.width || desc.Height != image.height) return D3DERR_INVALIDCALL;
    Level level;
    if (!ArgbToLevel(desc.Format, image, &level)) return D3DERR_NOTAVAILABLE;
    return WriteLevel(texture, index, level);
  }
  return write_rows_as(texture, index, desc, image, ArgbToRows);
}

}  // namespace lumaveil::d3dx9::texture
