// D3DXLoadSurfaceFromSurface, ...FromMemory, ...FromFile[InMemory], ...FromResource: the source
// rectangle read as 0xAARRGGBB, colour-keyed, scaled to the destination rectangle with the
// filter (D3DX_FILTER_NONE: not scaled; what the source does not cover is transparent black)
// and written into the destination in its own format. Palettes are not read: no palettised
// format is.
#include "file_bytes.h"
#include "requirements.h"
#include "surface_io.h"
#include "win32_text.h"

#include <algorithm>

namespace lumaveil::d3dx9::texture {
namespace {

// `rect` (NULL: the whole width x height) when it is non-empty and inside.
bool resolve_rect(const RECT* rect, UINT width, UINT height, RECT* out) {
  *out = rect ? *rect : RECT{0, 0, LONG(width), LONG(height)};
  return out->left >= 0 && out->top >= 0 && out->left < out->right && out->top < out->bottom &&
         UINT(out->right) <= width && UINT(out->bottom) <= height;
}

// D3DX_DEFAULT, or one of the five filters with any of the flags above them.
bool valid_filter(DWORD filter) {
  if (filter == D3DX_DEFAULT) return true;
  const DWORD kind = filter & 0xFF;
  const DWORD flags = D3DX_FILTER_MIRROR | D3DX_FILTER_DITHER | D3DX_FILTER_SRGB | 0xFF;
  return kind >= D3DX_FILTER_NONE && kind <= D3DX_FILTER_BOX && (filter & ~flags) == 0;
}

// The source as it lands in a width x height rectangle.
ArgbImage fit(const ArgbImage& source, uint32_t width, uint32_t height, DWORD filter) {
  if (source.width == width && source.height == height) return source;
  if (filter == D3DX_DEFAULT || (filter & 0xFF) != D3DX_FILTER_NONE) return Resize(source, width, height, filter);
  ArgbImage out;
  out.width = width;
  out.height = height;
  out.texels.assign(size_t{width} * height, 0);
  const uint32_t w = std::min(width, source.width);
  for (uint32_t y = 0; y < std::min(height, source.height); ++y)
    std::copy_n(&source.texels[size_t{y} * source.width], w, &out.texels[size_t{y} * width]);
  return out;
}

HRESULT load(const char* call, IDirect3DSurface9* dest, const RECT* dest_rect, ArgbImage source, DWORD filter,
             D3DCOLOR colour_key) {
  D3DSURFACE_DESC desc{};
  if (HRESULT hr = dest->GetDesc(&desc); FAILED(hr)) return Fail(hr, call, "the destination has no description");
  RECT r;
  if (!resolve_rect(dest_rect, desc.Width, desc.Height, &r))
    return Fail(D3DERR_INVALIDCALL, call, "the destination rectangle is empty or leaves the surface");
  if (colour_key != 0) ApplyColourKey(&source, colour_key);
  const ArgbImage placed = fit(source, uint32_t(r.right - r.left), uint32_t(r.bottom - r.top), filter);
  if (HRESULT hr = WriteSurfaceRect(dest, r, placed); FAILED(hr))
    return Fail(hr, call, "the destination cannot be written in its format");
  return D3D_OK;
}

// The rectangle `r` of an image at `bits` (rows `pitch` bytes apart) in `format`.
bool read_memory(const uint8_t* bits, D3DFORMAT format, UINT pitch, const RECT& r, ArgbImage* out) {
  const uint32_t bits_per_texel = BitsPerTexel(format);
  if (bits_per_texel == 0) return false;
  // Whole blocks around the rectangle are decoded, then cropped.
  const LONG unit = IsBlockFormat(format) ? 4 : 1;
  const LONG left = r.left / unit * unit, top = r.top / unit * unit;
  const LONG right = (r.right + unit - 1) / unit * unit, bottom = (r.bottom + unit - 1) / unit * unit;
  const uint64_t unit_bytes = uint64_t{bits_per_texel} * unit * unit / 8;
  LevelView view;
  view.width = uint32_t(right - left);
  view.height = uint32_t(bottom - top);
  view.rows = view.height / uint32_t(unit);
  if (pitch < view.width / uint32_t(unit) * unit_bytes) return false;  // rows overlap
  view.pitch = pitch;
  view.bytes = bits + size_t(top / unit) * pitch + size_t(left / unit) * unit_bytes;
  ArgbImage decoded;
  if (!LevelToArgb(format, view, &decoded)) return false;
  *out = Crop(decoded, RECT{r.left - left, r.top - top, r.right - left, r.bottom - top});
  return true;
}

}  // namespace
}  // namespace lumaveil::d3dx9::texture

using namespace lumaveil::d3dx9::texture;
using lumaveil::d3dx9::Fail;

HRESULT WINAPI D3DXLoadSurfaceFromSurface(LPDIRECT3DSURFACE9 pDestSurface, const PALETTEENTRY* pDestPalette,
                                          const RECT* pDestRect, LPDIRECT3DSURFACE9 pSrcSurface,
                                          const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect, DWORD Filter,
                                          D3DCOLOR ColorKey) {
  (void)pDestPalette;
  (void)pSrcPalette;
  static const char kCall[] = "D3DXLoadSurfaceFromSurface";
  if (!pDestSurface || !pSrcSurface) return Fail(D3DERR_INVALIDCALL, kCall, "NULL surface");
  if (!valid_filter(Filter)) return Fail(D3DERR_INVALIDCALL, kCall, "not a filter");
  ArgbImage whole;
  if (HRESULT hr = ReadSurfaceArgb(pSrcSurface, &whole); FAILED(hr))
    return Fail(hr, kCall, "the source cannot be read back");
  RECT r;
  if (!resolve_rect(pSrcRect, whole.width, whole.height, &r))
    return Fail(D3DERR_INVALIDCALL, kCall, "the source rectangle is empty or leaves the surface");
  return load(kCall, pDestSurface, pDestRect, Crop(whole, r), Filter, ColorKey);
}

HRESULT WINAPI D3DXLoadSurfaceFromMemory(LPDIRECT3DSURFACE9 pDestSurface, const PALETTEENTRY* pDestPalette,
                                         const RECT* pDestRect, LPCVOID pSrcMemory, D3DFORMAT SrcFormat, UINT SrcPitch,
                                         const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect, DWORD Filter,
                                         D3DCOLOR ColorKey) {
  (void)pDestPalette;
  (void)pSrcPalette;
  static const char kCall[] = "D3DXLoadSurfaceFromMemory";
  if (!pDestSurface || !pSrcMemory || !pSrcRect) return Fail(D3DERR_INVALIDCALL, kCall, "NULL argument");
  if (!valid_filter(Filter)) return Fail(D3DERR_INVALIDCALL, kCall, "not a filter");
  const RECT& r = *pSrcRect;
  if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || UINT(r.right) > kMaxDimension ||
      UINT(r.bottom) > kMaxDimension)
    return Fail(D3DERR_INVALIDCALL, kCall, "the source rectangle is empty, negative or too large");
  ArgbImage source;
  if (!read_memory(static_cast<const uint8_t*>(pSrcMemory), SrcFormat, SrcPitch, r, &source))
    return Fail(D3DERR_INVALIDCALL, kCall, "a source format that is not read, or a pitch shorter than a row");
  return load(kCall, pDestSurface, pDestRect, std::move(source), Filter, ColorKey);
}

HRESULT WINAPI D3DXLoadSurfaceFromFileInMemory(LPDIRECT3DSURFACE9 pDestSurface, const PALETTEENTRY* pDestPalette,
                                               const RECT* pDestRect, LPCVOID pSrcData, UINT SrcDataSize,
                                               const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                               D3DXIMAGE_INFO* pSrcInfo) {
  (void)pDestPalette;
  static const char kCall[] = "D3DXLoadSurfaceFromFileInMemory";
  if (!pDestSurface || !pSrcData || SrcDataSize == 0) return Fail(D3DERR_INVALIDCALL, kCall, "NULL or empty argument");
  if (!valid_filter(Filter)) return Fail(D3DERR_INVALIDCALL, kCall, "not a filter");
  Image image;
  HRESULT hr = DecodeImageFile(static_cast<const uint8_t*>(pSrcData), SrcDataSize, false, &image);
  if (FAILED(hr)) return Fail(hr, kCall, "not a readable image file");
  ArgbImage whole;
  if (!LevelToArgb(image.format, image.levels[0], &whole)) return Fail(D3DXERR_INVALIDDATA, kCall, "unreadable texels");
  RECT r;
  if (!resolve_rect(pSrcRect, whole.width, whole.height, &r))
    return Fail(D3DERR_INVALIDCALL, kCall, "the source rectangle is empty or leaves the image");
  hr = load(kCall, pDestSurface, pDestRect, Crop(whole, r), Filter, ColorKey);
  if (SUCCEEDED(hr) && pSrcInfo) *pSrcInfo = image.info;
  return hr;
}

HRESULT WINAPI D3DXLoadSurfaceFromFileA(LPDIRECT3DSURFACE9 pDestSurface, const PALETTEENTRY* pDestPalette,
                                        const RECT* pDestRect, LPCSTR pSrcFile, const RECT* pSrcRect, DWORD Filter,
                                        D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo) {
  if (!pSrcFile) return Fail(D3DERR_INVALIDCALL, "D3DXLoadSurfaceFromFileA", "NULL file name");
  std::vector<uint8_t> bytes;
  if (HRESULT hr = lumaveil::d3dx9::ReadFileBytes(pSrcFile, &bytes); FAILED(hr))
    return Fail(hr, "D3DXLoadSurfaceFromFileA", "cannot read the file");
  return D3DXLoadSurfaceFromFileInMemory(pDestSurface, pDestPalette, pDestRect, bytes.data(), UINT(bytes.size()),
                                         pSrcRect, Filter, ColorKey, pSrcInfo);
}

HRESULT WINAPI D3DXLoadSurfaceFromFileW(LPDIRECT3DSURFACE9 pDestSurface, const PALETTEENTRY* pDestPalette,
                                        const RECT* pDestRect, LPCWSTR pSrcFile, const RECT* pSrcRect, DWORD Filter,
                                        D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo) {
  std::string path;
  if (!pSrcFile || !lumaveil::win32::Utf8FromWide(pSrcFile, &path))
    return Fail(D3DERR_INVALIDCALL, "D3DXLoadSurfaceFromFileW", "NULL or invalid file name");
  return D3DXLoadSurfaceFromFileA(pDestSurface, pDestPalette, pDestRect, path.c_str(), pSrcRect, Filter, ColorKey,
                                  pSrcInfo);
}
