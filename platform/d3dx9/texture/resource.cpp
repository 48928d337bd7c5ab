// The D3DX loaders that read from a module's resources. Programs here are plain executables
// with no resource section (a port does not compile the .rc file), so every resource is missing:
// the calls fail as the real ones do for a name the module does not hold.
#include "requirements.h"

namespace {

HRESULT no_resource(const char* call, LPDIRECT3DTEXTURE9* texture) {
  if (texture) *texture = nullptr;
  return lumaveil::d3dx9::Fail(D3DXERR_INVALIDDATA, call, "programs on this platform have no resources");
}

}  // namespace

HRESULT WINAPI D3DXCreateTextureFromResourceA(LPDIRECT3DDEVICE9, HMODULE, LPCSTR, LPDIRECT3DTEXTURE9* ppTexture) {
  return no_resource("D3DXCreateTextureFromResourceA", ppTexture);
}

HRESULT WINAPI D3DXCreateTextureFromResourceW(LPDIRECT3DDEVICE9, HMODULE, LPCWSTR, LPDIRECT3DTEXTURE9* ppTexture) {
  return no_resource("D3DXCreateTextureFromResourceW", ppTexture);
}

HRESULT WINAPI D3DXCreateTextureFromResourceExA(LPDIRECT3DDEVICE9, HMODULE, LPCSTR, UINT, UINT, UINT, DWORD, D3DFORMAT,
                                                D3DPOOL, DWORD, DWORD, D3DCOLOR, D3DXIMAGE_INFO*, PALETTEENTRY*,
                                                LPDIRECT3DTEXTURE9* ppTexture) {
  return no_resource("D3DXCreateTextureFromResourceExA", ppTexture);
}

HRESULT WINAPI D3DXCreateTextureFromResourceExW(LPDIRECT3DDEVICE9, HMODULE, LPCWSTR, UINT, UINT, UINT, DWORD, D3DFORMAT,
                                                D3DPOOL, DWORD, DWORD, D3DCOLOR, D3DXIMAGE_INFO*, PALETTEENTRY*,
                                                LPDIRECT3DTEXTURE9* ppTexture) {
  return no_resource("D3DXCreateTextureFromResourceExW", ppTexture);
}

HRESULT WINAPI D3DXLoadSurfaceFromResourceA(LPDIRECT3DSURFACE9, const PALETTEENTRY*, const RECT*, HMODULE, LPCSTR,
                                            const RECT*, DWORD, D3DCOLOR, D3DXIMAGE_INFO*) {
  return no_resource("D3DXLoadSurfaceFromResourceA", nullptr);
}

HRESULT WINAPI D3DXLoadSurfaceFromResourceW(LPDIRECT3DSURFACE9, const PALETTEENTRY*, const RECT*, HMODULE, LPCWSTR,
                                            const RECT*, DWORD, D3DCOLOR, D3DXIMAGE_INFO*) {
  return no_resource("D3DXLoadSurfaceFromResourceW", nullptr);
}
