// The IDirect3DBaseTexture9 part shared by 2-D, cube and volume textures: the managed pool's
// level-of-detail limit (SetLOD) and the filter of automatic mip generation (2-D and cube
// textures made with D3DUSAGE_AUTOGENMIPMAP; level_chain.h makes the levels).
#pragma once

#include <algorithm>

#include "resource.h"

namespace lumaveil::d3d9 {

template <class Interface>
class BaseTexture : public Resource<Interface> {
 public:
  using Resource<Interface>::Resource;

  // Only managed textures keep a limit; it stops at the last level.
  DWORD SetLOD(DWORD lod) override {
    if (this->pool() != D3DPOOL_MANAGED) return 0;
    DWORD old = lod_;
    lod_ = std::min<DWORD>(lod, this->GetLevelCount() - 1);
    return old;
  }
  DWORD GetLOD() override { return lod_; }
  // Without automatic generation this has no effect and does not fail. The filters are those
  // of TextureFilterCaps, NONE excepted.
  HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) override {
    if (filter < D3DTEXF_POINT || filter > D3DTEXF_ANISOTROPIC)
      return Fail(D3DERR_INVALIDCALL, "SetAutoGenFilterType", "not a filter automatic generation can use");
    if (autogen_) autogen_filter_ = filter;
    return D3D_OK;
  }
  D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return autogen_ ? autogen_filter_ : D3DTEXF_NONE; }
  // The levels are made when the texture is next sampled after its top level or filter changed,
  // which no caller can tell from making them now.
  void GenerateMipSubLevels() override {}
  bool auto_generates() const { return autogen_; }

 protected:
  void EnableAutoGen() { autogen_ = true; }
  // The filter the lower levels are made with (NONE: no automatic generation).
  D3DTEXTUREFILTERTYPE autogen_filter() const { return autogen_ ? autogen_filter_ : D3DTEXF_NONE; }

  // The most detailed level sampled.
  uint32_t first_level() { return std::min<uint32_t>(lod_, this->GetLevelCount() - 1); }

 private:
  DWORD lod_ = 0;
  bool autogen_ = false;
  D3DTEXTUREFILTERTYPE autogen_filter_ = D3DTEXF_LINEAR;  // the documented default
};

}  // namespace lumaveil::d3d9
