// IDirect3DTexture9: a mip chain of Surfaces (owned; their reference counts forward here)
// plus the decoded 0xAARRGGBB copy of each level that sampling reads (in 4x4 tiles). A level is decoded
// again only when its surface's version has changed since the last draw.
#pragma once

#include <cstdint>
#include <vector>

#include "core/sample.h"
#include "resource.h"

namespace lumaveil::d3d9 {

class Surface;

class Texture final : public Resource<IDirect3DTexture9> {
 public:
  Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ~Texture() override;

  DWORD SetLOD(DWORD lod) override;
  DWORD GetLOD() override;
  DWORD GetLevelCount() override;
  HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override;
  D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override;
  void GenerateMipSubLevels() override;

  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** out) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;
  HRESULT AddDirtyRect(const RECT* rect) override;

  // Full chain length for a size (levels = 0).
  static UINT FullChain(UINT width, UINT height);
  Surface* level(UINT i) const { return levels_[i]; }
  // The decoded levels, refreshed where their surfaces changed. `first_level` honours SetLOD.
  const core::TextureView& View();

 private:
  std::vector<Surface*> levels_;
  std::vector<std::vector<uint32_t>> decoded_;  // per level, in the tiled order of core::TexLevel
  std::vector<uint32_t> linear_;                // decode scratch
  std::vector<uint64_t> decoded_version_;
  core::TextureView view_;
  DWORD lod_ = 0;
};

}  // namespace lumaveil::d3d9
