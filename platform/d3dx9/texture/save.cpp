// D3DXSaveSurfaceToFile*, D3DXSaveTextureToFile*: a surface (or each level of a texture)
// read back, through a system-memory copy when it cannot be locked (a render target or the
// back buffer), and written as BMP, PNG, TGA, JPEG or DDS (pixels.h). BMP, PNG and TGA keep alpha
// when the format has it; a DDS keeps the surface's own format, or A8R8G8B8 where DDS has no name
// for it.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "buffer/buffer.h"
#include "requirements.h"
#include "surface_io.h"
#include "win32_text.h"

namespace lumaveil::d3dx9::texture {
namespace {

// The file for the levels of one surface chain (`levels` largest first, in `format`); BMP
// and PNG take the first level only.
HRESULT Encode(D3DXIMAGE_FILEFORMAT kind, D3DFORMAT format, std::vector<Level> levels, const RECT* rect,
               std::vector<uint8_t>* file) {
  // This is the one place Encode returns D3DERR_INVALIDCALL. Its callers rely on that to tell an
  // unsupported file kind from an unreadable format in their messages.
  if (kind != D3DXIFF_BMP && kind != D3DXIFF_PNG && kind != D3DXIFF_DDS && kind != D3DXIFF_DIB && kind != D3DXIFF_TGA &&
      kind != D3DXIFF_JPG)
    return D3DERR_INVALIDCALL;
  // A rectangle covering the entire top level counts as no rectangle. This must be worked out
  // before `levels` is moved from below.
  const bool whole = !rect || (rect->left == 0 && rect->top == 0 && UINT(rect->right) == levels[0].width &&
                               UINT(rect->bottom) == levels[0].height);
  if (kind == D3DXIFF_DDS) {
    Image image;
    image.format = format;
    image.levels = std::move(levels);
    if (whole && EncodeDds(image, file)) return D3D_OK;
    // A part of the surface, or a format DDS has no name for: every level through A8R8G8B8
    // (a part: the top level only), in the format itself when it can be written back.
    Image converted;
    converted.format = format;
    // A rectangle is given in top-level pixels, so a cropped image gets that one level and no mip
    // chain.
    for (size_t i = 0; i < (whole ? image.levels.size() : 1); ++i) {
      ArgbImage argb;
      if (!LevelToArgb(format, image.levels[i], &argb)) return D3DERR_NOTAVAILABLE;
      if (!whole) argb = Crop(argb, *rect);
      Level level;
      if (!ArgbToLevel(converted.format, argb, &level)) {
        // Falling back to A8R8G8B8 is allowed for the first level only. An image has a single
        // format, so later levels must follow the one already settled.
        if (i > 0 || !ArgbToLevel(D3DFMT_A8R8G8B8, argb, &level)) return D3DERR_NOTAVAILABLE;
        converted.format = D3DFMT_A8R8G8B8;
      }
      converted.levels.push_back(std::move(level));
    }
    return EncodeDds(converted, file) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  ArgbImage argb;
  // The remaining kinds share one path: the top level is converted to ARGB, cropped if needed and
  // handed to the encoder.
  if (!LevelToArgb(format, levels[0], &argb)) return D3DERR_NOTAVAILABLE;
  if (!whole) argb = Crop(argb, *rect);
  // Taken from the source format, because the ARGB picture has an alpha channel whether or not the
  // source did. JPEG is not passed the flag; DIB shares the BMP encoder.
  const bool alpha = HasAlpha(format);
  bool ok = false;
  if (kind == D3DXIFF_PNG)
    ok = EncodePng(argb, alpha, file);
  else if (kind == D3DXIFF_TGA)
    ok = EncodeTga(argb, alpha, file);
  else if (kind == D3DXIFF_JPG)
    ok = EncodeJpeg(argb, file);
  else
    ok = EncodeBmp(argb, alpha, file);
  return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// Reads the whole surface before looking at the rectangle, since the bounds come from the level
// that was read. Failures pass through Fail here, so callers can return the result as it is.
HRESULT EncodeSurface(const char* call, D3DXIMAGE_FILEFORMAT kind, IDirect3DSurface9* surface, const RECT* rect,
                      std::vector<uint8_t>* file) {
  if (!surface) return Fail(D3DERR_INVALIDCALL, call, "NULL surface");
  D3DFORMAT format;
  std::vector<Level> levels(1);
  if (HRESULT hr = ReadSurface(surface, &format, &levels[0]); FAILED(hr))
    return Fail(hr, call, "cannot read the surface back");
  // Right and bottom are exclusive: on a 64x64 surface, 0,0,64,64 is accepted and a right edge of
  // 65 is refused. The negative and ordering tests come first, which makes the unsigned casts
  // valid.
  if (rect && (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
               UINT(rect->right) > levels[0].width || UINT(rect->bottom) > levels[0].height))
    return Fail(D3DERR_INVALIDCALL, call, "the rectangle is empty or leaves the surface");
  if (HRESULT hr = Encode(kind, format, std::move(levels), rect, file); FAILED(hr))
    return Fail(hr, call,
                hr == D3DERR_INVALIDCALL ? "only BMP, PNG, TGA, JPEG and DDS files are written" : "unreadable format");
  return D3D_OK;
}

HRESULT EncodeTexture(const char* call, D3DXIMAGE_FILEFORMAT kind, IDirect3DBaseTexture9* base,
                      std::vector<uint8_t>* file) {
  if (!base) return Fail(D3DERR_INVALIDCALL, call, "NULL texture");
  // The type is checked before the downcast to IDirect3DTexture9 below, which is valid for 2D
  // textures only.
  if (base->GetType() != D3DRTYPE_TEXTURE) return Fail(D3DERR_NOTAVAILABLE, call, "cube and volume textures");
  auto* texture = static_cast<IDirect3DTexture9*>(base);
  // DDS is the one kind here that stores a mip chain, so for the others the lower levels are not
  // read back.
  const UINT count = kind == D3DXIFF_DDS ? texture->GetLevelCount() : 1;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  std::vector<Level> levels(count);
  for (UINT i = 0; i < count; ++i) {
    IDirect3DSurface9* surface = nullptr;
    HRESULT hr = texture->GetSurfaceLevel(i, &surface);
    if (SUCCEEDED(hr)) hr = ReadSurface(surface, &format, &levels[i]);
    // The level's reference is released before the result is tested, so a failed read does not
    // leak it.
    if (surface) surface->Release();
    if (FAILED(hr)) return Fail(hr, call, "cannot read a texture level back");
  }
  if (HRESULT hr = Encode(kind, format, std::move(levels), nullptr, file); FAILED(hr))
    return Fail(hr, call,
                hr == D3DERR_INVALIDCALL ? "only BMP, PNG, TGA, JPEG and DDS files are written" : "unreadable format");
  return D3D_OK;
}

// Opening with "wb" empties an existing file, so the callers encode first; a failed encoding
// leaves the old file alone. An error while writing can leave a partial file behind.
HRESULT WriteFile(const char* call, const char* path, const std::vector<uint8_t>& bytes) {
  if (!path || !*path) return Fail(D3DERR_INVALIDCALL, call, "NULL or empty file name");
  // The unique_ptr closes the file on each return path and does not call fclose when fopen gave
  // null.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "wb"), std::fclose);
  if (!file) return Fail(D3DERR_INVALIDCALL, call, "cannot create the file");
  // The flush brings out errors in data still held in the stdio buffer, as the result of the
  // closing fclose is not looked at.
  if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() || std::fflush(file.get()) != 0)
    return Fail(D3DERR_INVALIDCALL, call, "cannot write the file");
  return D3D_OK;
}

// Takes the encoder's result along with its bytes. `bytes` is a reference read only in the body,
// so it does not matter that the caller's encoding call fills it within the same argument list.
HRESULT ToBuffer(const char* call, HRESULT hr, const std::vector<uint8_t>& bytes, LPD3DXBUFFER* out) {
  // The encoder has already reported this failure, so it is passed on without a second Fail.
  if (FAILED(hr)) return hr;
  if (HRESULT made = D3DXCreateBuffer(static_cast<DWORD>(bytes.size()), out); FAILED(made))
    return Fail(made, call, "no memory for the file");
  std::memcpy((*out)->GetBufferPointer(), bytes.data(), bytes.size());
  return D3D_OK;
}

}  // namespace
}  // namespace lumaveil::d3dx9::texture

using namespace lumaveil::d3dx9::texture;

HRESULT WINAPI D3DXSaveSurfaceToFileA(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat, LPDIRECT3DSURFACE9 pSrcSurface,
                                      const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect) {
  (void)pSrcPalette;  // no palettised formats
  static const char kCall[] = "D3DXSaveSurfaceToFileA";
  // Checked before the surface is read back, to avoid that work when there is nowhere to write. An
  // empty name is caught later, in WriteFile.
  if (!pDestFile) return lumaveil::d3dx9::Fail(D3DERR_INVALIDCALL, kCall, "NULL file name");
  std::vector<uint8_t> bytes;
  if (HRESULT hr = EncodeSurface(kCall, DestFormat, pSrcSurface, pSrcRect, &bytes); FAILED(hr)) return hr;
  return WriteFile(kCall, pDestFile, bytes);
}

HRESULT WINAPI D3DXSaveSurfaceToFileW(LPCWSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                                      LPDIRECT3DSURFACE9 pSrcSurface, const PALETTEENTRY* pSrcPalette,
                                      const RECT* pSrcRect) {
  std::string path;
  // Converts the name to UTF-8 and leaves the rest to the A function, so later failures are
  // reported under that function's name.
  if (!pDestFile || !lumaveil::win32::Utf8FromWide(pDestFile, &path))
    return lumaveil::d3dx9::Fail(D3DERR_INVALIDCALL, "D3DXSaveSurfaceToFileW", "NULL or invalid file name");
  return D3DXSaveSurfaceToFileA(path.c_str(), DestFormat, pSrcSurface, pSrcPalette, pSrcRect);
}

HRESULT WINAPI D3DXSaveSurfaceToFileInMemory(LPD3DXBUFFER* ppDestBuf, D3DXIMAGE_FILEFORMAT DestFormat,
                                             LPDIRECT3DSURFACE9 pSrcSurface, const PALETTEENTRY* pSrcPalette,
                                             const RECT* pSrcRect) {
  (void)pSrcPalette;
  static const char kCall[] = "D3DXSaveSurfaceToFileInMemory";
  // The result pointer is checked and then cleared before encoding, so the caller sees null if the
  // encoding fails.
  if (!ppDestBuf) return lumaveil::d3dx9::Fail(D3DERR_INVALIDCALL, kCall, "NULL result pointer");
  *ppDestBuf = nullptr;
  std::vector<uint8_t> bytes;
  return ToBuffer(kCall, EncodeSurface(kCall, DestFormat, pSrcSurface, pSrcRect, &bytes), bytes, ppDestBuf);
}

// Follows the same steps as the surface version but takes no rectangle: the levels are saved
// whole.
HRESULT WINAPI D3DXSaveTextureToFileA(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                                      LPDIRECT3DBASETEXTURE9 pSrcTexture, const PALETTEENTRY* pSrcPalette) {
  (void)pSrcPalette;
  static const char kCall[] = "D3DXSaveTextureToFileA";
  if (!pDestFile) return lumaveil::d3dx9::Fail(D3DERR_INVALIDCALL, kCall, "NULL file name");
  std::vector<uint8_t> bytes;
  if (HRESULT hr = EncodeTexture(kCall, DestFormat, pSrcTexture, &bytes); FAILED(hr)) return hr;
  return WriteFile(kCall, pDestFile, bytes);
}

HRESULT WINAPI D3DXSaveTextureToFileW(LPCWSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                                      LPDIRECT3DBASETEXTURE9 pSrcTexture, const PALETTEENTRY* pSrcPalette) {
  std::string path;
  // The null test must come first, as it keeps a null name from reaching the conversion.
  if (!pDestFile || !lumaveil::win32::Utf8FromWide(pDestFile, &path))
    return lumaveil::d3dx9::Fail(D3DERR_INVALIDCALL, "D3DXSaveTextureToFileW", "NULL or invalid file name");
  return D3DXSaveTextureToFileA(path.c_str(), DestFormat, pSrcTexture, pSrcPalette);
}

HRESULT WINAPI D3DXSaveTextureToFileInMemory(LPD3DXBUFFER* ppDestBuf, D3DXIMAGE_FILEFORMAT DestFormat,
                                             LPDIRECT3DBASETEXTURE9 pSrcTexture, const PALETTEENTRY* pSrcPalette) {
  (void)pSrcPalette;
  static const char kCall[] = "D3DXSaveTextureToFileInMemory";
  if (!ppDestBuf) return lumaveil::d3dx9::Fail(D3DERR_INVALIDCALL, kCall, "NULL result pointer");
  *ppDestBuf = nullptr;
  std::vector<uint8_t> bytes;
  // EncodeTexture fills `bytes` before ToBuffer's body runs. The buffer made there belongs to the
  // caller, who releases it.
  return ToBuffer(kCall, EncodeTexture(kCall, DestFormat, pSrcTexture, &bytes), bytes, ppDestBuf);
}
