// D3DXCreateTextureFromFile* and D3DXGetImageInfo*: decode the file (pixels.h), fit the
// request to the device, then pass the stored levels through unchanged (same size and
// format) and make the missing ones from the last stored level, or, when the size, format
// or colour key differ, rebuild every level from the top one in 0xAARRGGBB: resize, colour
// key, box-filtered chain, repack (DXT levels so made are re-encoded). A format the device
// does not take falls back to A8R8G8B8.
#include "requirements.h"

#include <cstdio>
#include <memory>

namespace lumaveil::d3dx9::texture {

namespace {

// Files larger than this are not image files we could turn into a texture.
constexpr long kMaxFileBytes = 256L << 20;

HRESULT read_file(LPCSTR path, std::vector<uint8_t>* bytes) {
  if (!path) return D3DERR_INVALIDCALL;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
  if (!file) return D3DXERR_INVALIDDATA;  // missing or unreadable
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return D3DXERR_INVALIDDATA;
  const long size = std::ftell(file.get());
  if (size <= 0 || size > kMaxFileBytes || std::fseek(file.get(), 0, SEEK_SET) != 0) return D3DXERR_INVALIDDATA;
  bytes->resize(size_t(size));
  if (std::fread(bytes->data(), 1, bytes->size(), file.get()) != bytes->size()) return D3DXERR_INVALIDDATA;
  return D3D_OK;
}

UINT size_from_file(UINT requested, UINT file_size) {
  if (requested == 0 || requested == D3DX_DEFAULT) {
    UINT p = 1;
    while (p < file_size) p <<= 1;
    return p;
  }
  if (requested == D3DX_DEFAULT_NONPOW2 || requested == D3DX_FROM_FILE) return file_size;
  return requested;
}

// Texels equal to the key (alpha included) become transparent black.
void apply_colour_key(ArgbImage* image, D3DCOLOR key) {
  for (uint32_t& texel : image->texels) {
    if (texel == key) texel = 0;
  }
}

// The levels to upload, in `format`, at width x height; false when `format` cannot be written.
bool build_levels(const Image& image, D3DFORMAT format, UINT width, UINT height, UINT level_count, DWORD filter,
                  D3DCOLOR colour_key, std::vector<Level>* out) {
  out->clear();
  const Level& top = image.levels[0];
  if (format == image.format && width == top.width && height == top.height && colour_key == 0) {
    for (UINT i = 0; i < level_count && i < image.levels.size(); ++i) out->push_back(image.levels[i]);
  }
  if (out->size() == level_count) return true;

  ArgbImage work;
  if (out->empty()) {
    if (!LevelToArgb(image.format, top, &work)) return false;
    if (work.width != width || work.height != height) work = Resize(work, width, height, filter);
    if (colour_key != 0) apply_colour_key(&work, colour_key);
    Level level;
    if (!ArgbToLevel(format, work, &level)) return false;
    out->push_back(std::move(level));
  } else if (!LevelToArgb(format, out->back(), &work)) {
    return false;
  }
  while (out->size() < level_count) {
    work = BoxHalve(work);
    Level level;
    if (!ArgbToLevel(format, work, &level)) return false;
    out->push_back(std::move(level));
  }
  return true;
}

// Writes the levels into the texture; a default-pool texture that cannot be locked is filled
// through a system-memory copy and UpdateTexture.
HRESULT fill(IDirect3DDevice9* device, IDirect3DTexture9* texture, const std::vector<Level>& levels, bool staged) {
  IDirect3DTexture9* target = texture;
  if (staged) {
    D3DSURFACE_DESC desc{};
    HRESULT hr = texture->GetLevelDesc(0, &desc);
    if (SUCCEEDED(hr)) {
      hr = device->CreateTexture(desc.Width, desc.Height, UINT(levels.size()), 0, desc.Format, D3DPOOL_SYSTEMMEM,
                                 &target, nullptr);
    }
    if (FAILED(hr)) return hr;
  }
  HRESULT hr = D3D_OK;
  for (UINT i = 0; i < levels.size() && SUCCEEDED(hr); ++i) hr = WriteLevel(target, i, levels[i]);
  if (staged) {
    if (SUCCEEDED(hr)) hr = device->UpdateTexture(target, texture);
    target->Release();
  }
  return hr;
}

HRESULT create_from_image(IDirect3DDevice9* device, Image& image, UINT width, UINT height, UINT mip_levels,
                          DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mip_filter,
                          D3DCOLOR colour_key, IDirect3DTexture9** texture) {
  // The top levels of a DDS chain may be skipped on request.
  const UINT skip = mip_filter == D3DX_DEFAULT
                        ? 0
                        : (mip_filter >> D3DX_SKIP_DDS_MIP_LEVELS_SHIFT) & D3DX_SKIP_DDS_MIP_LEVELS_MASK;
  if (skip > 0 && image.info.ImageFileFormat == D3DXIFF_DDS && skip < image.levels.size()) {
    image.levels.erase(image.levels.begin(), image.levels.begin() + skip);
  }
  const Level& top = image.levels[0];
  const UINT want_w = size_from_file(width, top.width), want_h = size_from_file(height, top.height);
  const UINT want_levels = mip_levels == D3DX_FROM_FILE ? UINT(image.levels.size()) : mip_levels;
  D3DFORMAT want_format = format;
  if (format == D3DFMT_UNKNOWN || format == D3DFMT_FROM_FILE) {
    want_format = image.format == D3DFMT_R8G8B8 ? D3DFMT_X8R8G8B8 : image.format;
  }

  // First try the wanted format; if its levels cannot be made in it, A8R8G8B8.
  for (D3DFORMAT attempt : {want_format, D3DFMT_A8R8G8B8}) {
    UINT w = want_w, h = want_h, levels = want_levels;
    D3DFORMAT f = attempt;
    HRESULT hr = FitRequest(device, &w, &h, &levels, usage, &f, pool);
    if (FAILED(hr)) return hr;
    std::vector<Level> prepared;
    if (!build_levels(image, f, w, h, levels, filter, colour_key, &prepared)) {
      if (attempt == D3DFMT_A8R8G8B8) return D3DERR_NOTAVAILABLE;
      continue;
    }
    IDirect3DTexture9* created = nullptr;
    hr = device->CreateTexture(w, h, levels, usage, f, pool, &created, nullptr);
    if (FAILED(hr)) return hr;
    hr = fill(device, created, prepared, pool == D3DPOOL_DEFAULT && !(usage & D3DUSAGE_DYNAMIC));
    if (FAILED(hr)) {
      created->Release();
      return hr;
    }
    *texture = created;
    return D3D_OK;
  }
  return D3DERR_NOTAVAILABLE;
}

}  // namespace

}  // namespace lumaveil::d3dx9::texture

using namespace lumaveil::d3dx9::texture;

HRESULT WINAPI D3DXGetImageInfoFromFileInMemory(LPCVOID pSrcData, UINT SrcDataSize, D3DXIMAGE_INFO* pSrcInfo) {
  if (!pSrcData || SrcDataSize == 0 || !pSrcInfo) return D3DERR_INVALIDCALL;
  Image image;
  const HRESULT hr = DecodeImageFile(static_cast<const uint8_t*>(pSrcData), SrcDataSize, true, &image);
  if (SUCCEEDED(hr)) *pSrcInfo = image.info;
  return hr;
}

HRESULT WINAPI D3DXGetImageInfoFromFileA(LPCSTR pSrcFile, D3DXIMAGE_INFO* pSrcInfo) {
  if (!pSrcFile || !pSrcInfo) return D3DERR_INVALIDCALL;
  std::vector<uint8_t> bytes;
  const HRESULT hr = read_file(pSrcFile, &bytes);
  if (FAILED(hr)) return hr;
  return D3DXGetImageInfoFromFileInMemory(bytes.data(), UINT(bytes.size()), pSrcInfo);
}

HRESULT WINAPI D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                   UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                                   D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                   DWORD MipFilter, D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                                   PALETTEENTRY* pPalette, LPDIRECT3DTEXTURE9* ppTexture) {
  (void)pPalette;  // no palettised formats are read
  static const char kCall[] = "D3DXCreateTextureFromFileInMemoryEx";
  if (ppTexture) *ppTexture = nullptr;
  if (!pDevice || !pSrcData || SrcDataSize == 0 || !ppTexture) {
    return Fail(D3DERR_INVALIDCALL, kCall, "null or empty argument");
  }
  Image image;
  HRESULT hr = DecodeImageFile(static_cast<const uint8_t*>(pSrcData), SrcDataSize, false, &image);
  if (hr == D3DXERR_INVALIDDATA) return Fail(hr, kCall, "not a readable image file (corrupt or truncated)");
  if (FAILED(hr)) return Fail(hr, kCall, "an image format or kind this loader does not read");
  hr = create_from_image(pDevice, image, Width, Height, MipLevels, Usage, Format, Pool, Filter, MipFilter, ColorKey,
                         ppTexture);
  if (FAILED(hr)) return Fail(hr, kCall, "the device did not create the texture");
  if (pSrcInfo) *pSrcInfo = image.info;
  return hr;
}

HRESULT WINAPI D3DXCreateTextureFromFileInMemory(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                 LPDIRECT3DTEXTURE9* ppTexture) {
  return D3DXCreateTextureFromFileInMemoryEx(pDevice, pSrcData, SrcDataSize, D3DX_DEFAULT, D3DX_DEFAULT,
                                             D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                             D3DX_DEFAULT, 0, nullptr, nullptr, ppTexture);
}

HRESULT WINAPI D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                            UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                            DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                            LPDIRECT3DTEXTURE9* ppTexture) {
  if (ppTexture) *ppTexture = nullptr;
  if (!pDevice || !pSrcFile || !ppTexture) {
    return Fail(D3DERR_INVALIDCALL, "D3DXCreateTextureFromFileExA", "null argument");
  }
  std::vector<uint8_t> bytes;
  const HRESULT hr = read_file(pSrcFile, &bytes);
  if (FAILED(hr)) return Fail(hr, "D3DXCreateTextureFromFileExA", "cannot read the file");
  return D3DXCreateTextureFromFileInMemoryEx(pDevice, bytes.data(), UINT(bytes.size()), Width, Height, MipLevels,
                                             Usage, Format, Pool, Filter, MipFilter, ColorKey, pSrcInfo, pPalette,
                                             ppTexture);
}

// Each level below SrcLevel is the box-filtered half of the one above it.
HRESULT WINAPI D3DXFilterTexture(LPDIRECT3DBASETEXTURE9 pBaseTexture, const PALETTEENTRY* pPalette, UINT SrcLevel,
                                 DWORD MipFilter) {
  (void)pPalette;
  (void)MipFilter;  // every filter is the box filter here
  if (!pBaseTexture || pBaseTexture->GetType() != D3DRTYPE_TEXTURE) return D3DERR_INVALIDCALL;
  auto* texture = static_cast<IDirect3DTexture9*>(pBaseTexture);
  const UINT source = SrcLevel == D3DX_DEFAULT ? 0 : SrcLevel;
  const UINT count = texture->GetLevelCount();
  if (source >= count) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc{};
  HRESULT hr = texture->GetLevelDesc(source, &desc);
  if (FAILED(hr)) return hr;
  Level level;
  hr = ReadLevel(texture, source, &level);
  if (FAILED(hr)) return hr;
  ArgbImage work;
  if (!LevelToArgb(desc.Format, level, &work)) return D3DERR_NOTAVAILABLE;
  for (UINT i = source + 1; i < count; ++i) {
    work = BoxHalve(work);
    if (!ArgbToLevel(desc.Format, work, &level)) return D3DERR_NOTAVAILABLE;
    hr = WriteLevel(texture, i, level);
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}
