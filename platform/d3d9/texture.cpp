// Textures: one mip chain.
#include "texture.h"

#include "surface.h"

namespace lumaveil::d3d9 {

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : BaseTexture(device, pool, D3DRTYPE_TEXTURE), chain_(device, this, width, height, levels, usage, format, pool) {
  if (usage & D3DUSAGE_AUTOGENMIPMAP) EnableAutoGen();
}

DWORD Texture::GetLevelCount() { return DWORD(chain_.visible()); }

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level >= chain_.visible()) return Fail(D3DERR_INVALIDCALL, "GetLevelDesc", "level out of range");
  return chain_.level(level)->GetDesc(desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** out) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "GetSurfaceLevel", "null pointer");
  *out = nullptr;
  if (level >= chain_.visible()) return Fail(D3DERR_INVALIDCALL, "GetSurfaceLevel", "level out of range");
  chain_.level(level)->AddRef();
  *out = chain_.level(level);
  return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (level >= chain_.visible()) return Fail(D3DERR_INVALIDCALL, "IDirect3DTexture9::LockRect", "level out of range");
  return chain_.level(level)->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level >= chain_.visible()) return Fail(D3DERR_INVALIDCALL, "IDirect3DTexture9::UnlockRect", "level out of range");
  return chain_.level(level)->UnlockRect();
}

HRESULT Texture::AddDirtyRect(const RECT*) { return D3D_OK; }  // every level is re-read when it changes

const core::TextureView& Texture::View() {
  chain_.Fill(first_level(), &view_, autogen_filter());
  return view_;
}

}  // namespace lumaveil::d3d9
