// Cube textures: six mip chains behind one resource.
#include "cube_texture.h"

#include <algorithm>

#include "surface.h"

namespace lumaveil::d3d9 {

CubeTexture::CubeTexture(Device* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : BaseTexture(device, pool, D3DRTYPE_CUBETEXTURE) {
  for (auto& face : faces_) face = std::make_unique<LevelChain>(device, this, edge, edge, levels, usage, format, pool);
  view_.faces = face_views_;
  if (usage & D3DUSAGE_AUTOGENMIPMAP) EnableAutoGen();
}

DWORD CubeTexture::GetLevelCount() { return faces_[0]->visible(); }

Surface* CubeTexture::Find(D3DCUBEMAP_FACES face, UINT level, const char* call) {
  if (uint32_t(face) >= uint32_t(kFaces)) {
    Fail(D3DERR_INVALIDCALL, call, "face out of range");
    return nullptr;
  }
  if (level >= faces_[face]->visible()) {
    Fail(D3DERR_INVALIDCALL, call, "level out of range");
    return nullptr;
  }
  return faces_[face]->level(level);
}

HRESULT CubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  Surface* s = Find(D3DCUBEMAP_FACE_POSITIVE_X, level, "IDirect3DCubeTexture9::GetLevelDesc");
  return s ? s->GetDesc(desc) : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** out) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "GetCubeMapSurface", "null pointer");
  *out = nullptr;
  Surface* s = Find(face, level, "GetCubeMapSurface");
  if (!s) return D3DERR_INVALIDCALL;
  s->AddRef();
  *out = s;
  return D3D_OK;
}

HRESULT CubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                              DWORD flags) {
  Surface* s = Find(face, level, "IDirect3DCubeTexture9::LockRect");
  return s ? s->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

HRESULT CubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level) {
  Surface* s = Find(face, level, "IDirect3DCubeTexture9::UnlockRect");
  return s ? s->UnlockRect() : D3DERR_INVALIDCALL;
}

// Every level is re-read when it changes, so dirty regions need no bookkeeping.
HRESULT CubeTexture::AddDirtyRect(D3DCUBEMAP_FACES face, const RECT*) {
  if (uint32_t(face) >= uint32_t(kFaces)) return Fail(D3DERR_INVALIDCALL, "AddDirtyRect", "face out of range");
  return D3D_OK;
}

const core::TextureView& CubeTexture::View() {
  const uint32_t first = first_level();
  for (int f = 0; f < kFaces; ++f) faces_[f]->Fill(first, &face_views_[f], autogen_filter());
  view_.float_texels = face_views_[0].float_texels;
  return view_;
}

}  // namespace lumaveil::d3d9
