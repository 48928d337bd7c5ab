// Between the pixel layer and the device: fitting a texture request to what the device
// supports, copying levels into and out of a locked texture, and filling mip levels.
#pragma once

#include "fail.h"
#include "pixels.h"

namespace lumaveil::d3dx9::texture {

// Adjusts a request as D3DXCreateTexture documents: a size of 0 becomes 1, D3DX_DEFAULT
// for both 256 (for one, the other's value); sizes round up to powers of two unless the
// device takes other sizes for this request, DXT sizes to multiples of 4, and all clamp to
// the device maximum; levels 0 / D3DX_DEFAULT mean the full chain (D3DUSAGE_AUTOGENMIPMAP: 1,
// the device makes the rest). A format the device does
// not take is replaced by the nearest one it does (X8R8G8B8 or A8R8G8B8); D3DFMT_UNKNOWN
// means A8R8G8B8. D3DERR_NOTAVAILABLE when no candidate format is supported.
HRESULT FitRequest(IDirect3DDevice9* device, UINT* width, UINT* height, UINT* levels, DWORD usage, D3DFORMAT* format,
                   D3DPOOL pool);

// Whether the device accepts `format` for a texture with `usage` (true when it cannot be asked).
bool DeviceTakesFormat(IDirect3DDevice9* device, D3DFORMAT format, DWORD usage);

// Copies `level` into level `index` of the texture, row by row through LockRect, and back.
HRESULT WriteLevel(IDirect3DTexture9* texture, UINT index, const Level& level);
HRESULT ReadLevel(IDirect3DTexture9* texture, UINT index, Level* level);
// The same in 0xAARRGGBB, converted row by row in the lock, so no copy of the level is made
// (a DXT level is written through one packed copy).
HRESULT ReadArgbLevel(IDirect3DTexture9* texture, UINT index, ArgbImage* out);
HRESULT WriteArgbLevel(IDirect3DTexture9* texture, UINT index, const ArgbImage& image);
// The same in float (pixels.h's LevelToFloat); a level of any other format is written through
// 0xAARRGGBB (clamped).
HRESULT ReadFloatLevel(IDirect3DTexture9* texture, UINT index, FloatImage* out);
HRESULT WriteFloatLevel(IDirect3DTexture9* texture, UINT index, const FloatImage& image);
// The same for one face's level of a cube texture.
HRESULT ReadArgbLevel(IDirect3DCubeTexture9* cube, D3DCUBEMAP_FACES face, UINT index, ArgbImage* out);
HRESULT WriteArgbLevel(IDirect3DCubeTexture9* cube, D3DCUBEMAP_FACES face, UINT index, const ArgbImage& image);
HRESULT ReadFloatLevel(IDirect3DCubeTexture9* cube, D3DCUBEMAP_FACES face, UINT index, FloatImage* out);
HRESULT WriteFloatLevel(IDirect3DCubeTexture9* cube, D3DCUBEMAP_FACES face, UINT index, const FloatImage& image);
// And for a volume's level, slice by slice in 0xAARRGGBB (not in the DXT formats).
HRESULT ReadArgbVolumeLevel(IDirect3DVolumeTexture9* volume, UINT index, ArgbVolume* out);
HRESULT WriteArgbVolumeLevel(IDirect3DVolumeTexture9* volume, UINT index, const ArgbVolume& image);

// Fills the levels below `first` of every face of a cube texture, or of a volume, from level
// `first` by `mip_filter` (HalveWith), as D3DXFilterTexture does (cube faces of float formats in
// float; volumes in 0xAARRGGBB). D3DERR_INVALIDCALL for another kind of texture.
HRESULT FilterLevelsFrom(IDirect3DBaseTexture9* texture, UINT first, DWORD mip_filter = D3DX_DEFAULT);

}  // namespace lumaveil::d3dx9::texture
