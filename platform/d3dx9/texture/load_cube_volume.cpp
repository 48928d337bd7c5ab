// D3DXCreateCubeTextureFromFile[Ex]* and D3DXCreateVolumeTextureFromFile[Ex]*: a DDS cube
// map or volume (pixels.h) into a texture with the stored levels, faces and slices, and the
// levels the file lacks made by box filtering from its last one (the plain forms ask for the
// full chain), by the mip filter asked for. The file's format (or the one asked for) is kept when the device creates it
// and every level can be written in it; otherwise the texture is A8R8G8B8. Faces a cube file does not store stay zero.
// The size must be the file's: these loaders do not resize.
#include "requirements.h"

#include <algorithm>
#include <cstring>

#include "file_bytes.h"
#include "win32_text.h"

namespace lumaveil::d3dx9::texture {

namespace {

// One slice of a stored level into rows of `pitch` bytes, in `target` format; texels equal to
// a non-zero `colour_key` become transparent black.
bool CopySlice(D3DFORMAT format, D3DFORMAT target, const Level& level, uint32_t slice, D3DCOLOR colour_key,
               uint8_t* dst, uint32_t pitch) {
  const uint8_t* src = level.bytes.data() + size_t(level.pitch) * level.rows * slice;
  if (format == target && colour_key == 0) {
    for (uint32_t row = 0; row < level.rows; ++row)
      std::memcpy(dst + size_t(row) * pitch, src + size_t(row) * level.pitch, level.pitch);
    return true;
  }
  ArgbImage argb;
  const LevelView view{level.width, level.height, level.pitch, level.rows, src};
  if (!LevelToArgb(format, view, &argb)) return false;
  if (colour_key != 0)
    for (uint32_t& t : argb.texels)
      if (t == colour_key) t = 0;
  return ArgbToRows(target, argb, dst, pitch);
}

// What the caller asked of the texture, sizes and levels resolved against the file.
struct Request {
  UINT levels;  // the levels to create: the stored ones first, the rest filtered from them
  DWORD usage;
  D3DFORMAT format;  // wanted first; A8R8G8B8 when it cannot be had
  D3DPOOL pool;
  D3DCOLOR colour_key;
  DWORD mip_filter;  // how the levels beyond the file's are made (HalveWith)
};

// Whether an asked size means the file's (D3DX_DEFAULT and its kin, or the same number).
bool SizeIsTheFiles(UINT asked, UINT stored) {
  return asked == 0 || asked == D3DX_DEFAULT || asked == D3DX_DEFAULT_NONPOW2 || asked == D3DX_FROM_FILE ||
         asked == stored;
}

// `format` as a DWORD: D3DFMT_FROM_FILE lies outside the enumeration's values.
Request MakeRequest(const Image& image, UINT mip_levels, DWORD usage, DWORD format, D3DPOOL pool, D3DCOLOR colour_key,
                    DWORD mip_filter) {
  const UINT full = FullChainLength(std::max(image.info.Width, image.info.Depth), image.info.Height);
  const UINT levels = mip_levels == D3DX_FROM_FILE                    ? image.info.MipLevels
                      : mip_levels == 0 || mip_levels == D3DX_DEFAULT ? full
                                                                      : std::min(mip_levels, full);
  const bool from_file = format == DWORD(D3DFMT_UNKNOWN) || format == DWORD(D3DFMT_FROM_FILE);
  return Request{levels, usage, from_file ? image.format : D3DFORMAT(format), pool, colour_key, mip_filter};
}

// Reads and decodes the file, and checks it is a DDS resource of `type`.
HRESULT DecodeResource(LPCSTR path, D3DRESOURCETYPE type, const char* call, Image* image) {
  std::vector<uint8_t> bytes;
  HRESULT hr = ReadFileBytes(path, &bytes);
  if (FAILED(hr)) return Fail(hr, call, "cannot read the file");
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "DDS ", 4) != 0)
    return Fail(D3DXERR_INVALIDDATA, call, "not a DDS file");
  hr = DecodeDdsResource(bytes.data(), bytes.size(), image);
  if (hr == D3DXERR_INVALIDDATA) return Fail(hr, call, "a corrupt or truncated DDS file");
  if (FAILED(hr)) return Fail(hr, call, "a pixel format this loader does not read");
  if (image->info.ResourceType != type)
    return Fail(D3DXERR_INVALIDDATA, call, "the file holds another kind of texture");
  return D3D_OK;
}

// Copies the stored levels that the texture has, then filters the rest from the last of them.
HRESULT FillCube(IDirect3DCubeTexture9* cube, const Image& image, D3DFORMAT target, const Request& request) {
  const uint32_t stored_levels = image.info.MipLevels, copied = std::min(stored_levels, UINT(cube->GetLevelCount()));
  size_t stored = 0;
  for (uint32_t face = 0; face < 6; ++face) {
    if (!(image.cube_faces & (1u << face))) continue;
    for (uint32_t i = 0; i < stored_levels; ++i) {
      const Level& level = image.levels[stored++];
      if (i >= copied) continue;
      D3DLOCKED_RECT lr;
      HRESULT hr = cube->LockRect(D3DCUBEMAP_FACES(face), i, &lr, nullptr, 0);
      if (FAILED(hr)) return hr;
      const bool ok = CopySlice(image.format, target, level, 0, request.colour_key, static_cast<uint8_t*>(lr.pBits),
                                uint32_t(lr.Pitch));
      cube->UnlockRect(D3DCUBEMAP_FACES(face), i);
      if (!ok) return D3DERR_NOTAVAILABLE;
    }
  }
  return copied < cube->GetLevelCount() ? FilterLevelsFrom(cube, copied - 1, request.mip_filter) : D3D_OK;
}

HRESULT FillVolume(IDirect3DVolumeTexture9* volume, const Image& image, D3DFORMAT target, const Request& request) {
  const UINT copied = std::min(UINT(image.levels.size()), UINT(volume->GetLevelCount()));
  for (uint32_t i = 0; i < copied; ++i) {
    const Level& level = image.levels[i];
    D3DLOCKED_BOX box;
    HRESULT hr = volume->LockBox(i, &box, nullptr, 0);
    if (FAILED(hr)) return hr;
    bool ok = true;
    for (uint32_t z = 0; z < level.depth && ok; ++z)
      ok = CopySlice(image.format, target, level, z, request.colour_key,
                     static_cast<uint8_t*>(box.pBits) + size_t(z) * box.SlicePitch, uint32_t(box.RowPitch));
    volume->UnlockBox(i);
    if (!ok) return D3DERR_NOTAVAILABLE;
  }
  return copied < volume->GetLevelCount() ? FilterLevelsFrom(volume, copied - 1, request.mip_filter) : D3D_OK;
}

// Creates with the wanted format and fills; when the device refuses the format or the levels
// cannot be written in it, A8R8G8B8.
template <class Texture, class Create, class FillLevels>
HRESULT CreateAndFill(const Image& image, const Request& request, const char* call, Create create, FillLevels fill,
                      Texture** out) {
  HRESULT last = D3DERR_NOTAVAILABLE;
  for (D3DFORMAT format : {request.format, D3DFMT_A8R8G8B8}) {
    Texture* texture = nullptr;
    if (FAILED(create(format, &texture))) continue;
    last = fill(texture, image, format, request);
    if (SUCCEEDED(last)) {
      *out = texture;
      return D3D_OK;
    }
    texture->Release();
  }
  return Fail(last, call, "the device did not create the texture, or its levels cannot be written");
}

// The ...W forms: the name as UTF-8, then `narrow` (the ...A form) with it.
template <class Texture, class Narrow>
HRESULT WithUtf8Name(LPCWSTR name, const char* call, Texture** out, Narrow narrow) {
  std::string path;
  if (name && !win32::Utf8FromWide(name, &path)) {
    if (out) *out = nullptr;
    return Fail(D3DERR_INVALIDCALL, call, "the file name is not valid Unicode");
  }
  return narrow(name ? path.c_str() : nullptr);
}

}  // namespace

}  // namespace lumaveil::d3dx9::texture

using namespace lumaveil::d3dx9::texture;
using lumaveil::d3dx9::Fail;

HRESULT WINAPI D3DXCreateCubeTextureFromFileExA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, UINT Size, UINT MipLevels,
                                                DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                DWORD MipFilter, D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                                PALETTEENTRY* pPalette, LPDIRECT3DCUBETEXTURE9* ppCubeTexture) {
  (void)Filter;    // no resizing: the size is the file's
  (void)pPalette;  // no palettised formats are read
  static const char kCall[] = "D3DXCreateCubeTextureFromFileExA";
  if (ppCubeTexture) *ppCubeTexture = nullptr;
  if (!pDevice || !pSrcFile || !ppCubeTexture) return Fail(D3DERR_INVALIDCALL, kCall, "null argument");
  Image image;
  HRESULT hr = DecodeResource(pSrcFile, D3DRTYPE_CUBETEXTURE, kCall, &image);
  if (FAILED(hr)) return hr;
  if (!SizeIsTheFiles(Size, image.info.Width))
    return Fail(D3DERR_NOTAVAILABLE, kCall, "a size other than the file's (cube maps are not resized)");
  if (pSrcInfo) *pSrcInfo = image.info;
  const Request request = MakeRequest(image, MipLevels, Usage, DWORD(Format), Pool, ColorKey, MipFilter);
  auto create = [&](D3DFORMAT format, IDirect3DCubeTexture9** cube) {
    return pDevice->CreateCubeTexture(image.info.Width, request.levels, request.usage, format, request.pool, cube,
                                      nullptr);
  };
  return CreateAndFill(image, request, kCall, create, FillCube, ppCubeTexture);
}

HRESULT WINAPI D3DXCreateCubeTextureFromFileExW(LPDIRECT3DDEVICE9 pDevice, LPCWSTR pSrcFile, UINT Size, UINT MipLevels,
                                                DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                DWORD MipFilter, D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                                PALETTEENTRY* pPalette, LPDIRECT3DCUBETEXTURE9* ppCubeTexture) {
  return WithUtf8Name(pSrcFile, "D3DXCreateCubeTextureFromFileExW", ppCubeTexture, [&](LPCSTR path) {
    return D3DXCreateCubeTextureFromFileExA(pDevice, path, Size, MipLevels, Usage, Format, Pool, Filter, MipFilter,
                                            ColorKey, pSrcInfo, pPalette, ppCubeTexture);
  });
}

HRESULT WINAPI D3DXCreateCubeTextureFromFileA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile,
                                              LPDIRECT3DCUBETEXTURE9* ppCubeTexture) {
  return D3DXCreateCubeTextureFromFileExA(pDevice, pSrcFile, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                          D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                          ppCubeTexture);
}

HRESULT WINAPI D3DXCreateCubeTextureFromFileW(LPDIRECT3DDEVICE9 pDevice, LPCWSTR pSrcFile,
                                              LPDIRECT3DCUBETEXTURE9* ppCubeTexture) {
  return D3DXCreateCubeTextureFromFileExW(pDevice, pSrcFile, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                                          D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                          ppCubeTexture);
}

HRESULT WINAPI D3DXCreateVolumeTextureFromFileExA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                                  UINT Depth, UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                                  D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                  D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                                  LPDIRECT3DVOLUMETEXTURE9* ppVolumeTexture) {
  (void)Filter;    // no resizing: the size is the file's
  (void)pPalette;  // no palettised formats are read
  static const char kCall[] = "D3DXCreateVolumeTextureFromFileExA";
  if (ppVolumeTexture) *ppVolumeTexture = nullptr;
  if (!pDevice || !pSrcFile || !ppVolumeTexture) return Fail(D3DERR_INVALIDCALL, kCall, "null argument");
  Image image;
  HRESULT hr = DecodeResource(pSrcFile, D3DRTYPE_VOLUMETEXTURE, kCall, &image);
  if (FAILED(hr)) return hr;
  if (!SizeIsTheFiles(Width, image.info.Width) || !SizeIsTheFiles(Height, image.info.Height) ||
      !SizeIsTheFiles(Depth, image.info.Depth))
    return Fail(D3DERR_NOTAVAILABLE, kCall, "a size other than the file's (volumes are not resized)");
  if (pSrcInfo) *pSrcInfo = image.info;
  const Request request = MakeRequest(image, MipLevels, Usage, DWORD(Format), Pool, ColorKey, MipFilter);
  auto create = [&](D3DFORMAT format, IDirect3DVolumeTexture9** volume) {
    return pDevice->CreateVolumeTexture(image.info.Width, image.info.Height, image.info.Depth, request.levels,
                                        request.usage, format, request.pool, volume, nullptr);
  };
  return CreateAndFill(image, request, kCall, create, FillVolume, ppVolumeTexture);
}

HRESULT WINAPI D3DXCreateVolumeTextureFromFileExW(LPDIRECT3DDEVICE9 pDevice, LPCWSTR pSrcFile, UINT Width, UINT Height,
                                                  UINT Depth, UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                                  D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                  D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                                  LPDIRECT3DVOLUMETEXTURE9* ppVolumeTexture) {
  return WithUtf8Name(pSrcFile, "D3DXCreateVolumeTextureFromFileExW", ppVolumeTexture, [&](LPCSTR path) {
    return D3DXCreateVolumeTextureFromFileExA(pDevice, path, Width, Height, Depth, MipLevels, Usage, Format, Pool,
                                              Filter, MipFilter, ColorKey, pSrcInfo, pPalette, ppVolumeTexture);
  });
}

HRESULT WINAPI D3DXCreateVolumeTextureFromFileA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile,
                                                LPDIRECT3DVOLUMETEXTURE9* ppVolumeTexture) {
  return D3DXCreateVolumeTextureFromFileExA(pDevice, pSrcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                                            0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                            nullptr, ppVolumeTexture);
}

HRESULT WINAPI D3DXCreateVolumeTextureFromFileW(LPDIRECT3DDEVICE9 pDevice, LPCWSTR pSrcFile,
                                                LPDIRECT3DVOLUMETEXTURE9* ppVolumeTexture) {
  return D3DXCreateVolumeTextureFromFileExW(pDevice, pSrcFile, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                                            0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                            nullptr, ppVolumeTexture);
}
