// Mip chains: level surfaces and their decoded sampling copies.
#include "level_chain.h"

#include <algorithm>

#include "core/format.h"
#include "surface.h"

namespace lumaveil::d3d9 {

namespace {

// Visits the texels of the half of a width x height picture as visit(out, i00, i10, i01, i11):
// its index and the indices of its 2x2 box (a size of 1 repeats its texel). Each out index is
// at or before the first index its box reads, so the half can be made in place.
template <class Visit>
void ForEachHalfTexel(uint32_t width, uint32_t height, Visit visit) {
  const uint32_t w = std::max(1u, width / 2), h = std::max(1u, height / 2);
  const uint32_t x_step = width > 1 ? 1 : 0, y_step = height > 1 ? 1 : 0;
  for (uint32_t y = 0; y < h; ++y) {
    const size_t row0 = size_t(height > 1 ? 2 * y : 0) * width, row1 = row0 + size_t(y_step) * width;
    for (uint32_t x = 0; x < w; ++x) {
      const size_t x0 = width > 1 ? 2 * x : 0;
      visit(size_t(y) * w + x, row0 + x0, row0 + x0 + x_step, row1 + x0, row1 + x0 + x_step);
    }
  }
}

}  // namespace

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
  autogen_ = (usage & D3DUSAGE_AUTOGENMIPMAP) != 0;
}

LevelChain::~LevelChain() {
  for (Surface* s : levels_) delete s;
}

bool LevelChain::Decode(uint32_t i) {
  Surface* s = levels_[i];
  if (decoded_version_[i] == s->version()) return false;
  const D3DFORMAT format = s->format();
  if (IsFloatFormat(format)) {
    linear_float_.resize(size_t(s->width()) * s->height() * 4);
    DecodeToFloat(format, s->bytes(), s->pitch(), s->width(), s->height(), linear_float_.data());
    decoded_float_[i].resize(core::TiledSize(s->width(), s->height()) * 4);
    core::TileFloatTexels(linear_float_.data(), s->width(), s->height(), decoded_float_[i].data());
  } else {
    linear_.resize(size_t(s->width()) * s->height());
    DecodeToArgb(format, s->bytes(), s->pitch(), s->width(), s->height(), linear_.data());
    decoded_[i].resize(core::TiledSize(s->width(), s->height()));
    core::TileTexels(linear_.data(), s->width(), s->height(), decoded_[i].data());
  }
  decoded_version_[i] = s->version();
  return true;
}

// Each level from the one above, in place in the linear copy Decode(0) left.
void LevelChain::Generate(D3DTEXTUREFILTERTYPE filter) {
  const bool point = filter == D3DTEXF_POINT, in_float = !decoded_float_.empty();
  uint32_t width = levels_[0]->width(), height = levels_[0]->height();
  for (uint32_t i = 1; i < levels_.size(); ++i) {
    if (in_float) {
      float* t = linear_float_.data();
      ForEachHalfTexel(width, height, [&](size_t out, size_t a, size_t b, size_t c, size_t d) {
        for (int k = 0; k < 4; ++k)
          t[4 * out + k] = point ? t[4 * a + k] : (t[4 * a + k] + t[4 * b + k] + t[4 * c + k] + t[4 * d + k]) * 0.25f;
      });
    } else {
      uint32_t* t = linear_.data();
      ForEachHalfTexel(width, height, [&](size_t out, size_t a, size_t b, size_t c, size_t d) {
        uint32_t texel = t[a];
        if (!point) {
          texel = 0;
          for (int shift = 0; shift < 32; shift += 8) {
            const uint32_t sum = ((t[a] >> shift) & 0xFF) + ((t[b] >> shift) & 0xFF) + ((t[c] >> shift) & 0xFF) +
                                 ((t[d] >> shift) & 0xFF);
            texel |= ((sum + 2) / 4) << shift;
          }
        }
        t[out] = texel;
      });
    }
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
    if (in_float) {
      decoded_float_[i].resize(core::TiledSize(width, height) * 4);
      core::TileFloatTexels(linear_float_.data(), width, height, decoded_float_[i].data());
    } else {
      decoded_[i].resize(core::TiledSize(width, height));
      core::TileTexels(linear_.data(), width, height, decoded_[i].data());
    }
  }
  generated_with_ = filter;
}

void LevelChain::Fill(uint32_t first, core::TextureView* view, D3DTEXTUREFILTERTYPE autogen_filter) {
  view->level_count = 0;
  const D3DFORMAT format = levels_.empty() ? D3DFMT_UNKNOWN : levels_[0]->format();
  view->signed_texels = GetFormatInfo(format).signed_texels;
  view->float_texels = IsFloatFormat(format);
  view->srgb_readable = IsSrgbReadFormat(format);
  if (autogen_ && (decoded_version_[0] != levels_[0]->version() || generated_with_ != autogen_filter)) {
    decoded_version_[0] = ~uint64_t(0);  // decoded again, so that the linear copy holds the top level to halve
    Decode(0);
    Generate(autogen_filter);
  }
  for (uint32_t i = first; i < levels_.size() && view->level_count < core::kMaxLevels; ++i) {
    if (!autogen_) Decode(i);
    Surface* s = levels_[i];
    const uint32_t tiles_x = (s->width() + 3) / 4;
    if (view->float_texels)
      view->level[view->level_count++] = {s->width(), s->height(), tiles_x, nullptr, decoded_float_[i].data()};
    else
      view->level[view->level_count++] = {s->width(), s->height(), tiles_x, decoded_[i].data()};
  }
}

}  // namespace lumaveil::d3d9
