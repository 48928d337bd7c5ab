// D3DXCreateTextureFromFile* and D3DXGetImageInfo*: decode the file (pixels.h), fit the
// request to the device, then pass the stored levels through unchanged (same size and
// format) and make the missing ones from the last stored level, or, when the size, format
// or colour key differ, rebuild every level from the top one in 0xAARRGGBB: colour key,
// resize, box-filtered chain, repack (DXT levels so made are re-encoded). Levels are written into
// the texture as they are made. A format the device does not take falls back to A8R8G8B8.
#include "requirements.h"

#include "file_bytes.h"
#include "win32_text.h"

namespace lumaveil::d3dx9::texture {

namespace {

UINT size_from_file(UINT requested, UINT file_size) {
  if (requested == 0 || requested == D3DX_DEFAULT) {
    UINT p = 1;
    while (p < file_size) p <<= 1;
    return p;
  }
  if (requested == D3DX_DEFAULT_NONPOW2 || requested == D3DX_FROM_FILE) return file_size;
  return requested;
}

// Texels equal to the key (alpha included) become transparent black; a float texel is
// compared as it rounds to 8 bits.
void apply_colour_key(ArgbImage* image, D3DCOLOR key) { ApplyColourKey(image, key); }

void apply_colour_key(FloatImage* image, D3DCOLOR key) {
  const ArgbImage rounded = FloatToArgb(*image);
  for (size_t i = 0; i < rounded.texels.size(); ++i)
    if (rounded.texels[i] == key) image->texels[i] = FloatTexel{{0, 0, 0, 0}};
}

// Levels in and out of the texture in either kind of working picture.
HRESULT read_picture(IDirect3DTexture9* t, UINT index, ArgbImage* out) { return ReadArgbLevel(t, index, out); }
HRESULT read_picture(IDirect3DTexture9* t, UINT index, FloatImage* out) { return ReadFloatLevel(t, index, out); }
HRESULT write_picture(IDirect3DTexture9* t, UINT index, const ArgbImage& p) { return WriteArgbLevel(t, index, p); }
HRESULT write_picture(IDirect3DTexture9* t, UINT index, const FloatImage& p) { return WriteFloatLevel(t, index, p); }
bool to_picture(D3DFORMAT format, const Level& level, ArgbImage* out) { return LevelToArgb(format, level, out); }
bool to_picture(D3DFORMAT format, const Level& level, FloatImage* out) { return LevelToFloat(format, level, out); }

// Levels from `first` on, each the half of the one above it (`work`) by the mip filter.
template <class Picture>
HRESULT halve_down(IDirect3DTexture9* texture, UINT first, Picture& work, DWORD mip_filter) {
  for (UINT i = first; i < texture->GetLevelCount(); ++i) {
    HalveWith(&work, mip_filter);
    const HRESULT hr = write_picture(texture, i, work);
    if (FAILED(hr)) return hr;
  }
  return D3D_OK;
}

// The levels below `source` from it, in a working picture of type Picture.
template <class Picture>
HRESULT filter_from(IDirect3DTexture9* texture, UINT source, DWORD mip_filter) {
  Picture work;
  const HRESULT hr = read_picture(texture, source, &work);
  return FAILED(hr) ? hr : halve_down(texture, source + 1, work, mip_filter);
}

// Whether the stored levels pass into a texture of this size and format unchanged.
bool passes_through(const Image& image, D3DFORMAT format, UINT width, UINT height, D3DCOLOR colour_key) {
  const Level& top = image.levels[0];
  return format == image.format && width == top.width && height == top.height && colour_key == 0;
}

// Whether levels can be made in `format` (the pixel layer writes it).
bool writable(D3DFORMAT format) {
  ArgbImage texel;
  texel.width = texel.height = 1;
  texel.texels = {0};
  Level level;
  return ArgbToLevel(format, texel, &level);
}

// The levels that do not pass through, made in a working picture of type Picture.
template <class Picture>
HRESULT make_levels(IDirect3DTexture9* target, const D3DSURFACE_DESC& desc, Image& image, UINT made, DWORD filter,
                    DWORD mip_filter, D3DCOLOR colour_key) {
  Picture work;
  if (made > 0) {
    const HRESULT hr = read_picture(target, made - 1, &work);
    if (FAILED(hr)) return hr;
  } else {
    if (!to_picture(image.format, image.levels[0], &work)) return D3DERR_NOTAVAILABLE;
    image.levels.clear();
    // Keyed before resizing, so a filter blends keyed texels as transparent black and leaves
    // no fringe of the key colour.
    if (colour_key != 0) apply_colour_key(&work, colour_key);
    if (work.width != desc.Width || work.height != desc.Height) work = Resize(work, desc.Width, desc.Height, filter);
    const HRESULT hr = write_picture(target, made++, work);
    if (FAILED(hr)) return hr;
  }
  return halve_down(target, made, work, mip_filter);
}

// Fills every level of `target`: the stored levels pass through when they fit, the top level is
// otherwise made from the picture (resized, colour-keyed), and each further level is the half of
// the one above it by the mip filter. Each level goes into the texture as soon as it is made and
// the image's bytes are dropped once used, so besides the texture only the working picture is
// held: a large picture costs about twice its size, not four times.
HRESULT fill_levels(IDirect3DTexture9* target, Image& image, DWORD filter, DWORD mip_filter, D3DCOLOR colour_key) {
  D3DSURFACE_DESC desc{};
  HRESULT hr = target->GetLevelDesc(0, &desc);
  if (FAILED(hr)) return hr;
  const UINT count = target->GetLevelCount();
  UINT made = 0;
  if (passes_through(image, desc.Format, desc.Width, desc.Height, colour_key)) {
    for (; made < count && made < image.levels.size(); ++made) {
      hr = WriteLevel(target, made, image.levels[made]);
      if (FAILED(hr)) return hr;
      std::vector<uint8_t>().swap(image.levels[made].bytes);
    }
  }
  if (made == count) return D3D_OK;
  // Float levels, or float texels going into an 8-bit texture, are filtered in float.
  if (IsFloatFormat(desc.Format) || IsFloatFormat(image.format))
    return make_levels<FloatImage>(target, desc, image, made, filter, mip_filter, colour_key);
  return make_levels<ArgbImage>(target, desc, image, made, filter, mip_filter, colour_key);
}

// Fills the texture's levels from the image; a default-pool texture that cannot be locked is
// filled through a system-memory copy and UpdateTexture.
HRESULT fill(IDirect3DDevice9* device, IDirect3DTexture9* texture, Image& image, DWORD filter, DWORD mip_filter,
             D3DCOLOR colour_key, bool staged) {
  IDirect3DTexture9* target = texture;
  if (staged) {
    D3DSURFACE_DESC desc{};
    HRESULT hr = texture->GetLevelDesc(0, &desc);
    if (SUCCEEDED(hr)) {
      hr = device->CreateTexture(desc.Width, desc.Height, texture->GetLevelCount(), 0, desc.Format, D3DPOOL_SYSTEMMEM,
                                 &target, nullptr);
    }
    if (FAILED(hr)) return hr;
  }
  HRESULT hr = fill_levels(target, image, filter, mip_filter, colour_key);
  if (staged) {
    if (SUCCEEDED(hr)) hr = device->UpdateTexture(target, texture);
    target->Release();
  }
  return hr;
}

HRESULT create_from_image(IDirect3DDevice9* device, Image& image, UINT width, UINT height, UINT mip_levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mip_filter, D3DCOLOR colour_key,
                          IDirect3DTexture9** texture) {
  // The top levels of a DDS chain may be skipped on request.
  const UINT skip =
      mip_filter == D3DX_DEFAULT ? 0 : (mip_filter >> D3DX_SKIP_DDS_MIP_LEVELS_SHIFT) & D3DX_SKIP_DDS_MIP_LEVELS_MASK;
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

  // First try the wanted format; if levels it must make cannot be made in it, A8R8G8B8.
  for (D3DFORMAT attempt : {want_format, D3DFMT_A8R8G8B8}) {
    UINT w = want_w, h = want_h, levels = want_levels;
    D3DFORMAT f = attempt;
    HRESULT hr = FitRequest(device, &w, &h, &levels, usage, &f, pool);
    if (FAILED(hr)) return hr;
    const bool all_stored = passes_through(image, f, w, h, colour_key) && image.levels.size() >= levels;
    if (!all_stored && !writable(f)) {
      if (attempt == D3DFMT_A8R8G8B8) return D3DERR_NOTAVAILABLE;
      continue;
    }
    IDirect3DTexture9* created = nullptr;
    hr = device->CreateTexture(w, h, levels, usage, f, pool, &created, nullptr);
    if (FAILED(hr)) return hr;
    hr = fill(device, created, image, filter, mip_filter, colour_key,
              pool == D3DPOOL_DEFAULT && !(usage & D3DUSAGE_DYNAMIC));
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
using lumaveil::d3dx9::Fail;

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
  const HRESULT hr = lumaveil::d3dx9::ReadFileBytes(pSrcFile, &bytes);
  if (FAILED(hr)) return hr;
  return D3DXGetImageInfoFromFileInMemory(bytes.data(), UINT(bytes.size()), pSrcInfo);
}

HRESULT WINAPI D3DXGetImageInfoFromFileW(LPCWSTR pSrcFile, D3DXIMAGE_INFO* pSrcInfo) {
  std::string path;
  if (!pSrcFile || !lumaveil::win32::Utf8FromWide(pSrcFile, &path)) return D3DERR_INVALIDCALL;
  return D3DXGetImageInfoFromFileA(path.c_str(), pSrcInfo);
}

HRESULT WINAPI D3DXCreateTextureFromFileInMemoryEx(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                   UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                                   D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                                   D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                                   LPDIRECT3DTEXTURE9* ppTexture) {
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
  return D3DXCreateTextureFromFileInMemoryEx(pDevice, pSrcData, SrcDataSize, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT,
                                             0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                             nullptr, ppTexture);
}

HRESULT WINAPI D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, UINT Width, UINT Height,
                                            UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                            DWORD MipFilter, D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                            PALETTEENTRY* pPalette, LPDIRECT3DTEXTURE9* ppTexture) {
  if (ppTexture) *ppTexture = nullptr;
  if (!pDevice || !pSrcFile || !ppTexture) {
    return Fail(D3DERR_INVALIDCALL, "D3DXCreateTextureFromFileExA", "null argument");
  }
  std::vector<uint8_t> bytes;
  const HRESULT hr = lumaveil::d3dx9::ReadFileBytes(pSrcFile, &bytes);
  if (FAILED(hr)) return Fail(hr, "D3DXCreateTextureFromFileExA", "cannot read the file");
  return D3DXCreateTextureFromFileInMemoryEx(pDevice, bytes.data(), UINT(bytes.size()), Width, Height, MipLevels, Usage,
                                             Format, Pool, Filter, MipFilter, ColorKey, pSrcInfo, pPalette, ppTexture);
}

HRESULT WINAPI D3DXCreateTextureFromFileExW(LPDIRECT3DDEVICE9 pDevice, LPCWSTR pSrcFile, UINT Width, UINT Height,
                                            UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                            DWORD MipFilter, D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                            PALETTEENTRY* pPalette, LPDIRECT3DTEXTURE9* ppTexture) {
  std::string path;
  if (pSrcFile && !lumaveil::win32::Utf8FromWide(pSrcFile, &path)) {
    if (ppTexture) *ppTexture = nullptr;
    return Fail(D3DERR_INVALIDCALL, "D3DXCreateTextureFromFileExW", "the file name is not valid Unicode");
  }
  return D3DXCreateTextureFromFileExA(pDevice, pSrcFile ? path.c_str() : nullptr, Width, Height, MipLevels, Usage,
                                      Format, Pool, Filter, MipFilter, ColorKey, pSrcInfo, pPalette, ppTexture);
}

// Each level below SrcLevel is the half of the one above it by MipFilter (HalveWith; in float
// for the float formats), on every face of a cube texture and through the slices of a volume.
HRESULT WINAPI D3DXFilterTexture(LPDIRECT3DBASETEXTURE9 pBaseTexture, const PALETTEENTRY* pPalette, UINT SrcLevel,
                                 DWORD MipFilter) {
  (void)pPalette;
  if (!pBaseTexture) return Fail(D3DERR_INVALIDCALL, "D3DXFilterTexture", "null texture");
  const UINT source = SrcLevel == D3DX_DEFAULT ? 0 : SrcLevel;
  if (pBaseTexture->GetType() != D3DRTYPE_TEXTURE) {
    const HRESULT hr = FilterLevelsFrom(pBaseTexture, source, MipFilter);
    return FAILED(hr) ? Fail(hr, "D3DXFilterTexture", "bad source level, or levels that cannot be read or written")
                      : hr;
  }
  auto* texture = static_cast<IDirect3DTexture9*>(pBaseTexture);
  if (source >= texture->GetLevelCount()) return D3DERR_INVALIDCALL;
  D3DSURFACE_DESC desc{};
  if (FAILED(texture->GetLevelDesc(source, &desc))) return D3DERR_INVALIDCALL;
  return IsFloatFormat(desc.Format) ? filter_from<FloatImage>(texture, source, MipFilter)  // keep their range
                                    : filter_from<ArgbImage>(texture, source, MipFilter);
}
