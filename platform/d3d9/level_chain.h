// A mip chain of level surfaces, owned by a texture (their reference counts forward to it),
// and the decoded copy of each level that sampling reads (in 4x4 tiles): 0xAARRGGBB texels,
// or r, g, b, a floats for the float formats. A level
// is decoded again only when its surface's version has changed since it was last read.
#pragma once

#include <cstdint>
#include <vector>

#include "core/sample.h"
#include "resource.h"

namespace lumaveil::d3d9 {

class Surface;

class LevelChain {
 public:
  LevelChain(Device* device, IUnknown* container, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
             D3DPOOL pool);
  ~LevelChain();
  LevelChain(const LevelChain&) = delete;
  LevelChain& operator=(const LevelChain&) = delete;

  // Full chain length for a size (levels = 0).
  static UINT FullChain(UINT width, UINT height);

  UINT count() const { return UINT(levels_.size()); }
  Surface* level(UINT i) const { return levels_[i]; }
  // The levels from `first` on into `view`, decoding those whose surfaces changed.
  void Fill(uint32_t first, core::TextureView* view);

 private:
  std::vector<Surface*> levels_;
  std::vector<std::vector<uint32_t>> decoded_;  // per level, in the tiled order of core::TexLevel
  std::vector<std::vector<float>> decoded_float_;  // the same for float formats, 4 floats per texel
  std::vector<uint32_t> linear_;                   // decode scratch
  std::vector<float> linear_float_;
  std::vector<uint64_t> decoded_version_;
};

}  // namespace lumaveil::d3d9
