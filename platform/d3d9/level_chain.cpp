// Mip chains: level surfaces and their decoded sampling copies.
#include "level_chain.h"

#include <algorithm>

#include "core/format.h"
#include "surface.h"

namespace lumaveil::d3d9 {

UINT LevelChain::FullChain(UINT width, UINT height) {
  UINT levels = 1;
  for (UINT size = std::max(width, height); size > 1; size >>= 1) ++levels;
  return levels;
}

LevelChain::LevelChain(Device* device, IUnknown* container, UINT width, UINT height, UINT levels, DWORD usage,
                       D3DFORMAT format, D3DPOOL pool) {
  for (UINT i = 0; i < levels; ++i) {
    SurfaceDesc desc;
    desc.format = format;
    desc.width = std::max(1u, width >> i);
    desc.height = std::max(1u, height >> i);
    desc.usage = usage;
    desc.pool = pool;
    desc.lockable = !(usage & D3DUSAGE_RENDERTARGET) || pool != D3DPOOL_DEFAULT;
    levels_.push_back(new Surface(device, desc, container, true));  // counted through the container
  }
  if (IsFloatFormat(format))
    decoded_float_.resize(levels);
  else
    decoded_.resize(levels);
  decoded_version_.assign(levels, ~uint64_t(0));
}

LevelChain::~LevelChain() {
  for (Surface* s : levels_) delete s;
}

void LevelChain::Fill(uint32_t first, core::TextureView* view) {
  view->level_count = 0;
  const D3DFORMAT format = levels_.empty() ? D3DFMT_UNKNOWN : levels_[0]->format();
  view->signed_texels = GetFormatInfo(format).signed_texels;
  view->float_texels = IsFloatFormat(format);
  view->srgb_readable = IsSrgbReadFormat(format);
  for (uint32_t i = first; i < levels_.size() && view->level_count < core::kMaxLevels; ++i) {
    Surface* s = levels_[i];
    const uint32_t tiles_x = (s->width() + 3) / 4;
    if (view->float_texels) {
      std::vector<float>& texels = decoded_float_[i];
      if (decoded_version_[i] != s->version()) {
        linear_float_.resize(size_t(s->width()) * s->height() * 4);
        DecodeToFloat(format, s->bytes(), s->pitch(), s->width(), s->height(), linear_float_.data());
        texels.resize(core::TiledSize(s->width(), s->height()) * 4);
        core::TileFloatTexels(linear_float_.data(), s->width(), s->height(), texels.data());
        decoded_version_[i] = s->version();
      }
      view->level[view->level_count++] = {s->width(), s->height(), tiles_x, nullptr, texels.data()};
      continue;
    }
    std::vector<uint32_t>& texels = decoded_[i];
    if (decoded_version_[i] != s->version()) {
      linear_.resize(size_t(s->width()) * s->height());
      DecodeToArgb(format, s->bytes(), s->pitch(), s->width(), s->height(), linear_.data());
      texels.resize(core::TiledSize(s->width(), s->height()));
      core::TileTexels(linear_.data(), s->width(), s->height(), texels.data());
      decoded_version_[i] = s->version();
    }
    view->level[view->level_count++] = {s->width(), s->height(), tiles_x, texels.data()};
  }
}

}  // namespace lumaveil::d3d9
