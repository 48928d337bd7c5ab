// Volume textures: a chain of volumes and their decoded sampling copies.
#include "volume_texture.h"

#include <algorithm>

#include "core/format.h"
#include "volume.h"

namespace lumaveil::d3d9 {

UINT VolumeTexture::FullChain(UINT width, UINT height, UINT depth) {
  UINT levels = 1;
  for (UINT size = std::max({width, height, depth}); size > 1; size >>= 1) ++levels;
  return levels;
}

VolumeTexture::VolumeTexture(Device* device, UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                             D3DFORMAT format, D3DPOOL pool)
    : BaseTexture(device, pool, D3DRTYPE_VOLUMETEXTURE) {
  for (UINT i = 0; i < levels; ++i) {
    D3DVOLUME_DESC desc = {format,
                           D3DRTYPE_VOLUME,
                           usage,
                           pool,
                           std::max(1u, width >> i),
                           std::max(1u, height >> i),
                           std::max(1u, depth >> i)};
    levels_.push_back(new Volume(device, this, desc));  // counted through the texture
  }
  decoded_.resize(levels);
  decoded_version_.assign(levels, ~uint64_t(0));
  view_.volume = &volume_view_;
}

VolumeTexture::~VolumeTexture() {
  for (Volume* v : levels_) delete v;
}

DWORD VolumeTexture::GetLevelCount() { return DWORD(levels_.size()); }

HRESULT VolumeTexture::GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) {
  if (level >= levels_.size())
    return Fail(D3DERR_INVALIDCALL, "IDirect3DVolumeTexture9::GetLevelDesc", "level out of range");
  return levels_[level]->GetDesc(desc);
}

HRESULT VolumeTexture::GetVolumeLevel(UINT level, IDirect3DVolume9** out) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "GetVolumeLevel", "null pointer");
  *out = nullptr;
  if (level >= levels_.size()) return Fail(D3DERR_INVALIDCALL, "GetVolumeLevel", "level out of range");
  levels_[level]->AddRef();
  *out = levels_[level];
  return D3D_OK;
}

HRESULT VolumeTexture::LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) {
  if (level >= levels_.size())
    return Fail(D3DERR_INVALIDCALL, "IDirect3DVolumeTexture9::LockBox", "level out of range");
  return levels_[level]->LockBox(locked, box, flags);
}

HRESULT VolumeTexture::UnlockBox(UINT level) {
  if (level >= levels_.size())
    return Fail(D3DERR_INVALIDCALL, "IDirect3DVolumeTexture9::UnlockBox", "level out of range");
  return levels_[level]->UnlockBox();
}

HRESULT VolumeTexture::AddDirtyBox(const D3DBOX*) { return D3D_OK; }  // every level is re-read when it changes

const core::TextureView& VolumeTexture::View() {
  const uint32_t first = first_level();
  volume_view_.level_count = 0;
  volume_view_.signed_texels = !levels_.empty() && GetFormatInfo(levels_[0]->desc().Format).signed_texels;
  volume_view_.srgb_readable = !levels_.empty() && IsSrgbReadFormat(levels_[0]->desc().Format);
  for (uint32_t i = first; i < levels_.size() && volume_view_.level_count < core::kMaxLevels; ++i) {
    const Volume* v = levels_[i];
    const D3DVOLUME_DESC& d = v->desc();
    std::vector<uint32_t>& texels = decoded_[i];
    if (decoded_version_[i] != v->version()) {
      // Slices follow each other without padding, so the level decodes as one tall image.
      texels.resize(size_t(d.Width) * d.Height * d.Depth);
      DecodeToArgb(d.Format, v->bytes(), v->row_pitch(), d.Width, d.Height * d.Depth, texels.data());
      decoded_version_[i] = v->version();
    }
    volume_view_.level[volume_view_.level_count++] = {d.Width, d.Height, d.Depth, texels.data()};
  }
  return view_;
}

}  // namespace lumaveil::d3d9
