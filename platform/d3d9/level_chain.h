// A mip chain of level surfaces, owned by a texture (their reference counts forward to it),
// and the decoded copy of each level that sampling reads (in 4x4 tiles): 0xAARRGGBB texels,
// or r, g, b, a floats for the float formats. A level
// is decoded again only when its surface's version has changed since it was last read.
//
// A chain made with D3DUSAGE_AUTOGENMIPMAP shows the application its top level alone
// (visible() is 1); the decoded copies of the levels below are made from the top one, each
// texel the mean of a 2x2 box of the level above (D3DTEXF_LINEAR, ANISOTROPIC; in float for
// the float formats) or its top-left texel (D3DTEXF_POINT), whenever the top level or the
// filter has changed.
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
  // The levels the application may reach.
  UINT visible() const { return autogen_ ? 1 : count(); }
  Surface* level(UINT i) const { return levels_[i]; }
  // The levels from `first` on into `view`, decoding those whose surfaces changed (and, with
  // automatic generation, making the levels below from the top one with `autogen_filter`).
  void Fill(uint32_t first, core::TextureView* view, D3DTEXTUREFILTERTYPE autogen_filter = D3DTEXF_NONE);

 private:
  std::vector<Surface*> levels_;
  std::vector<std::vector<uint32_t>> decoded_;  // per level, in the tiled order of core::TexLevel
  std::vector<std::vector<float>> decoded_float_;  // the same for float formats, 4 floats per texel
  std::vector<uint32_t> linear_;                   // decode scratch
  std::vector<float> linear_float_;
  std::vector<uint64_t> decoded_version_;
  bool autogen_ = false;
  D3DTEXTUREFILTERTYPE generated_with_ = D3DTEXF_NONE;  // the filter of the generated levels

  // Decodes level i if its surface changed, leaving it in linear_ (linear_float_); true if so.
  bool Decode(uint32_t i);
  void Generate(D3DTEXTUREFILTERTYPE filter);
};

}  // namespace lumaveil::d3d9
