// Fitting texture requests to the device, and moving levels in and out of textures. The
// device is reached only through its public interface: caps from GetDeviceCaps, format
// support from IDirect3D9::CheckDeviceFormat against the current display format.
#include "requirements.h"

#include <algorithm>
#include <cstring>

namespace lumaveil::d3dx9::texture {

namespace {

// Returns the smallest power of two not below v: 300 gives 512, while 256 stays 256. Zero gives 1.
// The second loop condition stops the shift at 2^31; without it, a v above that would shift p to 0
// and the loop would never end.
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
  // An unknown format has no request to try first, so the list holds A8R8G8B8 alone.
  if (format == D3DFMT_UNKNOWN) return {D3DFMT_A8R8G8B8};
  std::vector<D3DFORMAT> list{format};
  // A depth, index or vertex request stands or falls by itself; the caller finds no format if the
  // device refuses it.
  if (is_not_colour(format)) return list;
  // X8R8G8B8 is offered only where the request has no alpha to lose. R5G6B5 thus yields R5G6B5,
  // X8R8G8B8, A8R8G8B8, while a format with alpha goes straight to A8R8G8B8. The inequality tests
  // keep the request from being listed twice.
  if (!HasAlpha(format) && format != D3DFMT_X8R8G8B8) list.push_back(D3DFMT_X8R8G8B8);
  if (format != D3DFMT_A8R8G8B8) list.push_back(D3DFMT_A8R8G8B8);
  return list;
}

}  // namespace

// Asks the adapter and device type the device was created with, against the display mode of swap
// chain 0. If one of the queries before CheckDeviceFormat fails, the answer stays true, so a
// request is not refused for want of information.
bool DeviceTakesFormat(IDirect3DDevice9* device, D3DFORMAT format, DWORD usage) {
  IDirect3D9* d3d = nullptr;
  if (FAILED(device->GetDirect3D(&d3d)) || !d3d) return true;
  D3DDEVICE_CREATION_PARAMETERS creation{};
  D3DDISPLAYMODE mode{};
  bool takes = true;
  if (SUCCEEDED(device->GetCreationParameters(&creation)) && SUCCEEDED(device->GetDisplayMode(0, &mode))) {
    // SUCCEEDED also accepts D3DOK_NOAUTOGEN, so a format that can be used but cannot generate its
    // own mip levels still counts as taken.
    takes = SUCCEEDED(d3d->CheckDeviceFormat(creation.AdapterOrdinal, creation.DeviceType, mode.Format, usage,
                                             D3DRTYPE_TEXTURE, format));
  }
  // GetDirect3D added a reference to the interface, which has to be given back whether or not the
  // queries worked.
  d3d->Release();
  return takes;
}

// Settles the format first, then the size, then the level count, since each step uses the one
// before. The in/out parameters are written only at the end, so a failed call leaves the caller's
// values as they were.
HRESULT FitRequest(IDirect3DDevice9* device, UINT* width, UINT* height, UINT* levels, DWORD usage, D3DFORMAT* format,
                   D3DPOOL pool) {
  if (!device || !width || !height || !levels || !format) return D3DERR_INVALIDCALL;
  (void)pool;  // every pool holds the same formats on this platform

  D3DFORMAT chosen = D3DFMT_UNKNOWN;
  // The first candidate the device takes wins, so the order of the list decides which replacement
  // is used.
  for (D3DFORMAT f : candidates(*format)) {
    if (DeviceTakesFormat(device, f, usage)) {
      chosen = f;
      break;
    }
  }
  if (chosen == D3DFMT_UNKNOWN) return D3DERR_NOTAVAILABLE;

  UINT w = *width, h = *height;
  // The D3DX markers are very large UINT values, so they must be replaced before the rounding and
  // clamping below, which would otherwise treat them as real sizes.
  const bool default_w = w == D3DX_DEFAULT || w == D3DX_DEFAULT_NONPOW2 || w == D3DX_FROM_FILE;
  const bool default_h = h == D3DX_DEFAULT || h == D3DX_DEFAULT_NONPOW2 || h == D3DX_FROM_FILE;
  if (default_w && default_h) {
    w = h = 256;
  } else if (default_w) {
    w = h;
  } else if (default_h) {
    h = w;
  }
  // This comes after the defaults are resolved, so a default width paired with a height of 0 also
  // ends as 1 by 1.
  w = std::max(1u, w);
  h = std::max(1u, h);
  // From here on, n == 0 stands for the full chain, whose length is not known until the size is
  // final.
  UINT n = (*levels == 0 || *levels == D3DX_DEFAULT) ? 0 : *levels;

  D3DCAPS9 caps{};
  if (SUCCEEDED(device->GetDeviceCaps(&caps))) {
    // A device without mipmaps forces one level. This has to precede the power-of-two test, which
    // depends on n being 1.
    if (!(caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP)) n = 1;
    // NONPOW2CONDITIONAL allows other sizes only for single-level textures.
    const bool pow2 = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) &&
                      !((caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) && n == 1);
    // On a device with both POW2 and NONPOW2CONDITIONAL, a 300x200 request for one level keeps its
    // size, but with a full chain it becomes 512x256.
    if (pow2) {
      w = round_up_pow2(w);
      h = round_up_pow2(h);
    }
    // Squaring follows the rounding, so 512x256 becomes 512x512 and both sides remain powers of
    // two.
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) w = h = std::max(w, h);
    // A maximum of 0 is taken as not reported; clamping to it would reduce the size to 0.
    if (caps.MaxTextureWidth) w = std::min<UINT>(w, caps.MaxTextureWidth);
    if (caps.MaxTextureHeight) h = std::min<UINT>(h, caps.MaxTextureHeight);
  }
  // Tests the chosen format rather than the requested one, so a block format that was replaced by
  // a 32-bit one is not aligned. For example, 30x17 becomes 32x20.
  if (IsBlockFormat(chosen)) {
    w = (w + 3) & ~3u;
    h = (h + 3) & ~3u;
  }
  // Counted on the adjusted size, because rounding and clamping change how many levels fit. A
  // request for more levels than that is cut to the chain's length.
  const UINT full = FullChainLength(w, h);
  *width = w;
  *height = h;
  // A texture that makes its own levels is created with its top level alone in view.
  *levels = (usage & D3DUSAGE_AUTOGENMIPMAP) ? 1 : n == 0 ? full : std::min(n, full);
  *format = chosen;
  return D3D_OK;
}

namespace {

// Locks the surface and checks that rows of `pitch` bytes fit its pitch.
HRESULT lock_surface(IDirect3DSurface9* surface, uint32_t pitch, DWORD flags, D3DLOCKED_RECT* locked) {
  const HRESULT hr = surface->LockRect(locked, nullptr, flags);
  if (FAILED(hr)) return hr;
  // The sign is tested before the cast, as a negative pitch would turn into a huge unsigned value
  // and pass the comparison.
  if (!locked->pBits || locked->Pitch < 0 || UINT(locked->Pitch) < pitch) {
    // The surface is unlocked here on a bad layout, so callers unlock only after a successful
    // return.
    surface->UnlockRect();
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

// Runs `job` on level `index` of the texture (of a cube face) as a surface.
template <class Job>
HRESULT with_level(IDirect3DTexture9* texture, UINT index, Job job) {
  // GetSurfaceLevel hands out a reference that is released once the job returns. The job must
  // therefore not keep the surface pointer, and should report failure through its HRESULT.
  IDirect3DSurface9* surface = nullptr;
  HRESULT hr = texture->GetSurfaceLevel(index, &surface);
  if (FAILED(hr)) return hr;
  hr = job(surface);
  surface->Release();
  return hr;
}

// The cube counterpart of with_level, with the same ownership: the surface lives for the job
// alone.
template <class Job>
HRESULT with_face_level(IDirect3DCubeTexture9* cube, D3DCUBEMAP_FACES face, UINT index, Job job) {
  IDirect3DSurface9* surface = nullptr;
  HRESULT hr = cube->GetCubeMapSurface(face, index, &surface);
  if (FAILED(hr)) return hr;
  hr = job(surface);
  surface->Release();
  return hr;
}

// The size and row layout of a level (or slice) of `format`; its bytes are set once locked.
bool view_of(D3DFORMAT format, UINT width, UINT height, LevelView* view) {
  view->width = width;
  view->height = height;
  return LevelLayout(format, width, height, &view->pitch, &view->rows);
}

// Copies the level's bytes unchanged, with no format conversion. For block formats a row here is
// whatever LevelLayout counts as one, not a line of pixels.
HRESULT write_surface(IDirect3DSurface9* surface, const Level& level) {
  D3DLOCKED_RECT locked{};
  const HRESULT hr = lock_surface(surface, level.pitch, 0, &locked);
  if (FAILED(hr)) return hr;
  uint8_t* dst = static_cast<uint8_t*>(locked.pBits);
  for (uint32_t row = 0; row < level.rows; ++row) {
    // The two pitches may differ, so the rows cannot go in one copy. With a level pitch of 20 and
    // a locked pitch of 32, row 2 goes from offset 40 to offset 64. The size_t casts keep the
    // offsets from wrapping at 32 bits.
    std::memcpy(dst + size_t{row} * UINT(locked.Pitch), level.bytes.data() + size_t{row} * level.pitch, level.pitch);
  }
  surface->UnlockRect();
  return D3D_OK;
}

// Fills the level with tightly packed rows, dropping any padding the driver puts at the end of a
// locked row.
HRESULT read_surface(IDirect3DSurface9* surface, Level* level) {
  D3DSURFACE_DESC desc{};
  HRESULT hr = surface->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  level->width = desc.Width;
  level->height = desc.Height;
  // The layout is worked out before locking: it rejects formats that have none while there is
  // nothing to unlock, and gives lock_surface the row size to check.
  if (!LevelLayout(desc.Format, desc.Width, desc.Height, &level->pitch, &level->rows)) return D3DERR_NOTAVAILABLE;
  D3DLOCKED_RECT locked{};
  hr = lock_surface(surface, level->pitch, D3DLOCK_READONLY, &locked);
  if (FAILED(hr)) return hr;
  level->bytes.resize(size_t{level->pitch} * level->rows);
  const uint8_t* src = static_cast<const uint8_t*>(locked.pBits);
  for (uint32_t row = 0; row < level->rows; ++row) {
    std::memcpy(level->bytes.data() + size_t{row} * level->pitch, src + size_t{row} * UINT(locked.Pitch), level->pitch);
  }
  surface->UnlockRect();
  return D3D_OK;
}

// Reads the surface in the lock through to_picture(format, view, out).
template <class Picture, class ToPicture>
HRESULT read_surface_as(IDirect3DSurface9* surface, Picture* out, ToPicture to_picture) {
  D3DSURFACE_DESC desc{};
  HRESULT hr = surface->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  LevelView view;
  if (!view_of(desc.Format, desc.Width, desc.Height, &view)) return D3DERR_NOTAVAILABLE;
  D3DLOCKED_RECT locked{};
  hr = lock_surface(surface, view.pitch, D3DLOCK_READONLY, &locked);
  if (FAILED(hr)) return hr;
  // view_of gave the packed row size, needed for the check in lock_surface. The converter must
  // step by the driver's pitch instead, so it is replaced once the lock is held.
  view.pitch = UINT(locked.Pitch);
  view.bytes = static_cast<const uint8_t*>(locked.pBits);
  // The view points into locked memory, so the conversion has to finish before UnlockRect, and its
  // result is kept until after it.
  const bool read = to_picture(desc.Format, view, out);
  surface->UnlockRect();
  return read ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// Writes `image` into the surface (described by `desc`) in the lock through
// to_rows(format, image, dst, pitch).
template <class Picture, class ToRows>
HRESULT write_rows_as(IDirect3DSurface9* surface, const D3DSURFACE_DESC& desc, const Picture& image, ToRows to_rows) {
  // There is no scaling or cropping here: the picture must match the surface exactly, and a
  // mismatch is refused before the lock.
  if (desc.Width != image.width || desc.Height != image.height) return D3DERR_INVALIDCALL;
  uint32_t pitch = 0, rows = 0;
  if (!LevelLayout(desc.Format, image.width, image.height, &pitch, &rows)) return D3DERR_NOTAVAILABLE;
  D3DLOCKED_RECT locked{};
  const HRESULT hr = lock_surface(surface, pitch, 0, &locked);
  if (FAILED(hr)) return hr;
  const bool written = to_rows(desc.Format, image, static_cast<uint8_t*>(locked.pBits), UINT(locked.Pitch));
  surface->UnlockRect();
  return written ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT read_argb_surface(IDirect3DSurface9* surface, ArgbImage* out) {
  return read_surface_as(surface, out,
                         [](D3DFORMAT f, const LevelView& v, ArgbImage* o) { return LevelToArgb(f, v, o); });
}

HRESULT read_float_surface(IDirect3DSurface9* surface, FloatImage* out) {
  return read_surface_as(surface, out,
                         [](D3DFORMAT f, const LevelView& v, FloatImage* o) { return LevelToFloat(f, v, o); });
}

// Block formats are packed into a separate level first and then copied, while other formats are
// converted straight into the lock.
HRESULT write_argb_surface(IDirect3DSurface9* surface, const ArgbImage& image) {
  D3DSURFACE_DESC desc{};
  HRESULT hr = surface->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  if (IsBlockFormat(desc.Format)) {
    // The block path checks the size itself, since write_surface does not compare dimensions.
    if (desc.Width != image.width || desc.Height != image.height) return D3DERR_INVALIDCALL;
    Level level;
    if (!ArgbToLevel(desc.Format, image, &level)) return D3DERR_NOTAVAILABLE;
    return write_surface(surface, level);
  }
  return write_rows_as(surface, desc, image, ArgbToRows);
}

HRESULT write_float_surface(IDirect3DSurface9* surface, const FloatImage& image) {
  D3DSURFACE_DESC desc{};
  HRESULT hr = surface->GetDesc(&desc);
  if (FAILED(hr)) return hr;
  // A surface that is not in a float format takes the 8-bit route, which fetches the description
  // again and handles block formats too.
  if (!IsFloatFormat(desc.Format)) return write_argb_surface(surface, FloatToArgb(image));
  return write_rows_as(surface, desc, image, FloatToRows);
}

}  // namespace

HRESULT WriteLevel(IDirect3DTexture9* texture, UINT index, const Level& level) {
  return with_level(texture, index, [&](IDirect3DSurface9* s) { return write_surface(s, level); });
}

HRESULT ReadLevel(IDirect3DTexture9* texture, UINT index, Level* level) {
  return with_level(texture, index, [&](IDirect3DSurface9* s) { return read_surface(s, level); });
}

HRESULT ReadArgbLevel(IDirect3DTexture9* texture, UINT index, ArgbImage* out) {
  return with_level(texture, index, [&](IDirect3DSurface9* s) { return read_argb_surface(s, out); });
}

HRESULT WriteArgbLevel(IDirect3DTexture9* texture, UINT index, const ArgbImage& image) {
  return with_level(texture, index, [&](IDirect3DSurface9* s) { return write_argb_surface(s, image); });
}

HRESULT ReadFloatLevel(IDirect3DTexture9* texture, UINT index, FloatImage* out) {
  return with_level(texture, index, [&](IDirect3DSurface9* s) { return read_float_surface(s, out); });
}

HRESULT WriteFloatLevel(IDirect3DTexture9* texture, UINT index, const FloatImage& image) {
  return with_level(texture, index, [&](IDirect3DSurface9* s) { return write_float_surface(s, image); });
}

HRESULT ReadArgbLevel(IDirect3DCubeTexture9* cube, D3DCUBEMAP_FACES face, UINT index, ArgbImage* out) {
  return with_face_level(cube, face, index, [&](IDirect3DSurface9* s) { return read_argb_surface(s, out); });
}

HRESULT WriteArgbLevel(IDirect3DCubeTexture9* cube, D3DCUBEMAP_FACES face, UINT index, const ArgbImage& image) {
  return with_face_level(cube, face, index, [&](IDirect3DSurface9* s) { return write_argb_surface(s, image); });
}

HRESULT ReadFloatLevel(IDirect3DCubeTexture9* cube, D3DCUBEMAP_FACES face, UINT index, FloatImage* out) {
  return with_face_level(cube, face, index, [&](IDirect3DSurface9* s) { return read_float_surface(s, out); });
}

HRESULT WriteFloatLevel(IDirect3DCubeTexture9* cube, D3DCUBEMAP_FACES face, UINT index, const FloatImage& image) {
  return with_face_level(cube, face, index, [&](IDirect3DSurface9* s) { return write_float_surface(s, image); });
}

HRESULT ReadArgbVolumeLevel(IDirect3DVolumeTexture9* volume, UINT index, ArgbVolume* out) {
  D3DVOLUME_DESC desc{};
  HRESULT hr = volume->GetLevelDesc(index, &desc);
  if (FAILED(hr)) return hr;
  LevelView view;
  if (!view_of(desc.Format, desc.Width, desc.Height, &view)) return D3DERR_NOTAVAILABLE;
  D3DLOCKED_BOX box{};
  hr = volume->LockBox(index, &box, nullptr, D3DLOCK_READONLY);
  if (FAILED(hr)) return hr;
  // A bad box does not return at once; it clears the flag, which skips the loop and still reaches
  // UnlockBox.
  bool read = box.pBits && box.RowPitch >= 0 && UINT(box.RowPitch) >= view.pitch;
  // The output gets one picture per slice even if a conversion fails midway, in which case the
  // slices after the failing one stay empty.
  out->slices.assign(desc.Depth, ArgbImage{});
  view.pitch = UINT(box.RowPitch);
  for (UINT z = 0; z < desc.Depth && read; ++z) {
    view.bytes = static_cast<const uint8_t*>(box.pBits) + size_t(z) * UINT(box.SlicePitch);
    read = LevelToArgb(desc.Format, view, &out->slices[z]);
  }
  volume->UnlockBox(index);
  return read ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT WriteArgbVolumeLevel(IDirect3DVolumeTexture9* volume, UINT index, const ArgbVolume& image) {
  D3DVOLUME_DESC desc{};
  HRESULT hr = volume->GetLevelDesc(index, &desc);
  if (FAILED(hr)) return hr;
  // The depth is compared first, so slices[0] is touched only when at least one slice exists.
  if (desc.Depth != image.slices.size() ||
      (desc.Depth && (desc.Width != image.slices[0].width || desc.Height != image.slices[0].height)))
    return D3DERR_INVALIDCALL;
  uint32_t pitch = 0, rows = 0;
  // Block formats are refused before locking, because the slices are written by ArgbToRows
  // directly, without the packed copy write_argb_surface makes for them.
  if (IsBlockFormat(desc.Format) || !LevelLayout(desc.Format, desc.Width, desc.Height, &pitch, &rows))
    return D3DERR_NOTAVAILABLE;
  D3DLOCKED_BOX box{};
  hr = volume->LockBox(index, &box, nullptr, 0);
  if (FAILED(hr)) return hr;
  bool written = box.pBits && box.RowPitch >= 0 && UINT(box.RowPitch) >= pitch;
  // Each slice starts SlicePitch bytes after the last. A slice that fails ends the loop, but
  // slices already written stay in the volume.
  for (UINT z = 0; z < desc.Depth && written; ++z)
    written = ArgbToRows(desc.Format, image.slices[z],
                         static_cast<uint8_t*>(box.pBits) + size_t(z) * UINT(box.SlicePitch), UINT(box.RowPitch));
  volume->UnlockBox(index);
  return written ? D3D_OK : D3DERR_NOTAVAILABLE;
}

namespace {

// Reads level `first` into a working picture, then writes each level below it, halved from the
// one above by `mip_filter` (HalveWith).
template <class Picture, class Read, class Write>
HRESULT HalveDown(UINT first, UINT count, DWORD mip_filter, Read read, Write write) {
  // The picture is carried from level to level and not read back, so loss from storing a level in
  // the texture's format does not build up down the chain. `count` is the texture's total: first 0
  // and count 4 write levels 1, 2 and 3.
  Picture work;
  HRESULT hr = read(first, &work);
  for (UINT i = first + 1; i < count && SUCCEEDED(hr); ++i) {
    HalveWith(&work, mip_filter);
    hr = write(i, work);
  }
  return hr;
}

// A cube face's level in either kind of working picture.
HRESULT ReadLevelOf(IDirect3DCubeTexture9* c, D3DCUBEMAP_FACES f, UINT i, ArgbImage* o) {
  // These overloads let HalveFace choose the ARGB or float route from its Picture type alone.
  return ReadArgbLevel(c, f, i, o);
}
HRESULT ReadLevelOf(IDirect3DCubeTexture9* c, D3DCUBEMAP_FACES f, UINT i, FloatImage* o) {
  return ReadFloatLevel(c, f, i, o);
}
HRESULT WriteLevelOf(IDirect3DCubeTexture9* c, D3DCUBEMAP_FACES f, UINT i, const ArgbImage& p) {
  return WriteArgbLevel(c, f, i, p);
}
HRESULT WriteLevelOf(IDirect3DCubeTexture9* c, D3DCUBEMAP_FACES f, UINT i, const FloatImage& p) {
  return WriteFloatLevel(c, f, i, p);
}

// A cube face's levels below `first`, in a working picture of type Picture.
template <class Picture>
HRESULT HalveFace(IDirect3DCubeTexture9* cube, D3DCUBEMAP_FACES face, UINT first, DWORD mip_filter) {
  // The lambdas bind the cube and face, leaving HalveDown to deal only in level numbers.
  return HalveDown<Picture>(
      first, cube->GetLevelCount(), mip_filter, [&](UINT i, Picture* out) { return ReadLevelOf(cube, face, i, out); },
      [&](UINT i, const Picture& in) { return WriteLevelOf(cube, face, i, in); });
}

}  // namespace

HRESULT FilterLevelsFrom(IDirect3DBaseTexture9* texture, UINT first, DWORD mip_filter) {
  const UINT count = texture->GetLevelCount();
  // Starting at the last level is allowed: that level is read and nothing is written.
  if (first >= count) return D3DERR_INVALIDCALL;
  switch (texture->GetType()) {
    case D3DRTYPE_CUBETEXTURE: {
      auto* cube = static_cast<IDirect3DCubeTexture9*>(texture);
      D3DSURFACE_DESC desc{};
      if (FAILED(cube->GetLevelDesc(first, &desc))) return D3DERR_INVALIDCALL;
      HRESULT hr = D3D_OK;
      // The format of level `first` picks the working picture for all six faces. The loop stops at
      // the first face that fails, leaving the earlier faces filled.
      for (int f = 0; f < 6 && SUCCEEDED(hr); ++f)
        hr = IsFloatFormat(desc.Format) ? HalveFace<FloatImage>(cube, D3DCUBEMAP_FACES(f), first, mip_filter)
                                        : HalveFace<ArgbImage>(cube, D3DCUBEMAP_FACES(f), first, mip_filter);
      return hr;
    }
    case D3DRTYPE_VOLUMETEXTURE: {
      auto* volume = static_cast<IDirect3DVolumeTexture9*>(texture);
      return HalveDown<ArgbVolume>(
          first, count, mip_filter, [&](UINT i, ArgbVolume* out) { return ReadArgbVolumeLevel(volume, i, out); },
          [&](UINT i, const ArgbVolume& in) { return WriteArgbVolumeLevel(volume, i, in); });
    }
    // Plain 2D textures end up here as well; the function handles cubes and volumes alone.
    default:
      return D3DERR_INVALIDCALL;
  }
}

}  // namespace lumaveil::d3dx9::texture
