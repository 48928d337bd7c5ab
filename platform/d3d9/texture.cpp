// Textures: level surfaces and their decoded sampling copies.
#include "texture.h"

#include <algorithm>

#include "core/format.h"
#include "surface.h"

namespace lumaveil::d3d9 {

UINT Texture::FullChain(UINT width, UINT height) {
  UINT levels = 1;
  for (UINT size = std::max(width, height); size > 1; size >>= 1) ++levels;
  return levels;
}

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : Resource(device, pool, D3DRTYPE_TEXTURE) {
  for (UINT i = 0; i < levels; ++i) {
    SurfaceDesc desc;
    desc.format = format;
    desc.width = std::max(1u, width >> i);
    desc.height = std::max(1u, height >> i);
    desc.usage = usage;
    desc.pool = pool;
    desc.lockable = !(usage & D3DUSAGE_RENDERTARGET) || pool != D3DPOOL_DEFAULT;
    // Level surfaces are counted through the texture, not as separate children.
    levels_.push_back(new Surface(device, desc, this, true));  // counted through the texture
  }
  decoded_.resize(levels);
  decoded_version_.assign(levels, ~uint64_t(0));
}

Texture::~Texture() {
  for (Surface* s : levels_) delete s;
}

DWORD Texture::SetLOD(DWORD lod) {
  if (pool() != D3DPOOL_MANAGED) return 0;
  DWORD old = lod_;
  lod_ = std::min<DWORD>(lod, DWORD(levels_.size() - 1));
  return old;
}

DWORD Texture::GetLOD() { return lod_; }
DWORD Texture::GetLevelCount() { return DWORD(levels_.size()); }

HRESULT Texture::SetAutoGenFilterType(D3DTEXTUREFILTERTYPE) { return NotBuilt("SetAutoGenFilterType"); }
D3DTEXTUREFILTERTYPE Texture::GetAutoGenFilterType() { return D3DTEXF_NONE; }
void Texture::GenerateMipSubLevels() { NotBuilt("GenerateMipSubLevels"); }

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (level >= levels_.size()) return Fail(D3DERR_INVALIDCALL, "GetLevelDesc", "level out of range");
  return levels_[level]->GetDesc(desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface9** out) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "GetSurfaceLevel", "null pointer");
  *out = nullptr;
  if (level >= levels_.size()) return Fail(D3DERR_INVALIDCALL, "GetSurfaceLevel", "level out of range");
  levels_[level]->AddRef();
  *out = levels_[level];
  return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (level >= levels_.size()) return Fail(D3DERR_INVALIDCALL, "IDirect3DTexture9::LockRect", "level out of range");
  return levels_[level]->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level >= levels_.size()) return Fail(D3DERR_INVALIDCALL, "IDirect3DTexture9::UnlockRect", "level out of range");
  return levels_[level]->UnlockRect();
}

HRESULT Texture::AddDirtyRect(const RECT*) { return D3D_OK; }  // every level is re-read when it changes

const core::TextureView& Texture::View() {
  uint32_t first = std::min<uint32_t>(lod_, uint32_t(levels_.size() - 1));
  view_.level_count = 0;
  for (uint32_t i = first; i < levels_.size() && view_.level_count < core::kMaxLevels; ++i) {
    Surface* s = levels_[i];
    std::vector<uint32_t>& texels = decoded_[i];
    if (decoded_version_[i] != s->version()) {
      linear_.resize(size_t(s->width()) * s->height());
      DecodeToArgb(s->format(), s->bytes(), s->pitch(), s->width(), s->height(), linear_.data());
      texels.resize(core::TiledSize(s->width(), s->height()));
      core::TileTexels(linear_.data(), s->width(), s->height(), texels.data());
      decoded_version_[i] = s->version();
    }
    view_.level[view_.level_count++] = {s->width(), s->height(), (s->width() + 3) / 4, texels.data()};
  }
  return view_;
}

}  // namespace lumaveil::d3d9
