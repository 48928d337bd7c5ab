// Mip-level and resize filters on 0xAARRGGBB and float pictures; channels are filtered
// independently (straight, not premultiplied, alpha). Both kinds share the sampling
// positions; only the arithmetic on a texel differs (8-bit channels round, floats do not).
#include "pixels.h"

#include <algorithm>
#include <utility>

namespace lumaveil::d3dx9::texture {

void ApplyColourKey(ArgbImage* image, D3DCOLOR key) {
  for (uint32_t& texel : image->texels) {
    if (texel == key) texel = 0;
  }
}

namespace {

// Halves `image` in place, each texel mean(c00, c10, c01, c11) of its 2x2 box.
template <class Picture, class Mean>
void HalveInPlace(Picture* image, Mean mean) {
  const uint32_t src_width = image->width, src_height = image->height;
  const uint32_t width = std::max(1u, src_width / 2), height = std::max(1u, src_height / 2);
  // A source dimension of 1 contributes the same texel twice.
  const uint32_t x_step = src_width > 1 ? 1 : 0, y_step = src_height > 1 ? 1 : 0;
  // In place: texel (x, y) of the half lands at y * width + x, at or before the first source
  // texel it reads (2y * src_width + 2x), so no texel is overwritten before it is read.
  auto* texels = image->texels.data();
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t y0 = src_height > 1 ? 2 * y : 0, y1 = y0 + y_step;
    const auto* row0 = texels + size_t{y0} * src_width;
    const auto* row1 = texels + size_t{y1} * src_width;
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t x0 = src_width > 1 ? 2 * x : 0, x1 = x0 + x_step;
      texels[size_t{y} * width + x] = mean(row0[x0], row0[x1], row1[x0], row1[x1]);
    }
  }
  image->width = width;
  image->height = height;
  image->texels.resize(size_t{width} * height);  // keeps the storage: the next halving reuses it
}

// Resamples `src`; mix(c00, c10, c01, c11, fx, fy) is the bilinear blend of one footprint.
template <class Picture, class Mix>
Picture ResizeWith(const Picture& src, uint32_t width, uint32_t height, DWORD filter, Mix mix) {
  Picture dst;
  dst.width = width;
  dst.height = height;
  dst.texels.resize(size_t{width} * height);
  const DWORD kind = filter & 0xFF;
  const bool nearest = kind == D3DX_FILTER_POINT || kind == D3DX_FILTER_NONE;
  const float sx = float(src.width) / float(width), sy = float(src.height) / float(height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      // Position of the destination texel centre in source texels.
      const float u = (float(x) + 0.5f) * sx - 0.5f, v = (float(y) + 0.5f) * sy - 0.5f;
      if (nearest) {
        const uint32_t ix = std::min(src.width - 1, uint32_t(std::max(0.0f, u + 0.5f)));
        const uint32_t iy = std::min(src.height - 1, uint32_t(std::max(0.0f, v + 0.5f)));
        dst.texels[size_t{y} * width + x] = src.texels[size_t{iy} * src.width + ix];
        continue;
      }
      const float cu = std::clamp(u, 0.0f, float(src.width - 1)), cv = std::clamp(v, 0.0f, float(src.height - 1));
      const uint32_t x0 = uint32_t(cu), y0 = uint32_t(cv);
      const uint32_t x1 = std::min(x0 + 1, src.width - 1), y1 = std::min(y0 + 1, src.height - 1);
      dst.texels[size_t{y} * width + x] = mix(src.texels[size_t{y0} * src.width + x0],
                                              src.texels[size_t{y0} * src.width + x1],
                                              src.texels[size_t{y1} * src.width + x0],
                                              src.texels[size_t{y1} * src.width + x1], cu - float(x0), cv - float(y0));
    }
  }
  return dst;
}

}  // namespace

void BoxHalve(ArgbImage* image) {
  HalveInPlace(image, [](uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t sum =
          ((c00 >> shift) & 0xFF) + ((c10 >> shift) & 0xFF) + ((c01 >> shift) & 0xFF) + ((c11 >> shift) & 0xFF);
      out |= ((sum + 2) / 4) << shift;
    }
    return out;
  });
}

void BoxHalve(FloatImage* image) {
  HalveInPlace(image, [](const FloatTexel& c00, const FloatTexel& c10, const FloatTexel& c01, const FloatTexel& c11) {
    FloatTexel out;
    for (int k = 0; k < 4; ++k) out.c[k] = (c00.c[k] + c10.c[k] + c01.c[k] + c11.c[k]) * 0.25f;
    return out;
  });
}

namespace {

bool keeps_top_left(DWORD mip_filter) {
  const DWORD kind = mip_filter == D3DX_DEFAULT ? D3DX_FILTER_BOX : mip_filter & 0xFF;
  return kind == D3DX_FILTER_POINT || kind == D3DX_FILTER_NONE;
}

}  // namespace

void HalveWith(ArgbImage* image, DWORD mip_filter) {
  if (keeps_top_left(mip_filter))
    HalveInPlace(image, [](uint32_t c00, uint32_t, uint32_t, uint32_t) { return c00; });
  else
    BoxHalve(image);
}

void HalveWith(FloatImage* image, DWORD mip_filter) {
  if (keeps_top_left(mip_filter))
    HalveInPlace(image,
                 [](const FloatTexel& c00, const FloatTexel&, const FloatTexel&, const FloatTexel&) { return c00; });
  else
    BoxHalve(image);
}

void HalveWith(ArgbVolume* volume, DWORD mip_filter) {
  const bool top_left = keeps_top_left(mip_filter);
  if (volume->slices.empty()) return;
  const uint32_t src_width = volume->slices[0].width, src_height = volume->slices[0].height;
  const uint32_t src_depth = uint32_t(volume->slices.size());
  const uint32_t width = std::max(1u, src_width / 2), height = std::max(1u, src_height / 2);
  const uint32_t depth = std::max(1u, src_depth / 2);
  // A source dimension of 1 contributes the same texel twice.
  const uint32_t x_step = src_width > 1 ? 1 : 0, y_step = src_height > 1 ? 1 : 0, z_step = src_depth > 1 ? 1 : 0;
  ArgbVolume half;
  half.slices.resize(depth);
  for (uint32_t z = 0; z < depth; ++z) {
    const uint32_t z0 = src_depth > 1 ? 2 * z : 0;
    const uint32_t* front = volume->slices[z0].texels.data();
    const uint32_t* back = volume->slices[z0 + z_step].texels.data();
    ArgbImage& out = half.slices[z];
    out.width = width;
    out.height = height;
    out.texels.resize(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y) {
      const uint32_t y0 = src_height > 1 ? 2 * y : 0, y1 = y0 + y_step;
      for (uint32_t x = 0; x < width; ++x) {
        const uint32_t x0 = src_width > 1 ? 2 * x : 0, x1 = x0 + x_step;
        const size_t at[4] = {size_t{y0} * src_width + x0, size_t{y0} * src_width + x1, size_t{y1} * src_width + x0,
                              size_t{y1} * src_width + x1};
        uint32_t texel = front[at[0]];
        if (!top_left) {
          texel = 0;
          for (int shift = 0; shift < 32; shift += 8) {
            uint32_t sum = 0;
            for (size_t i : at) sum += ((front[i] >> shift) & 0xFF) + ((back[i] >> shift) & 0xFF);
            texel |= ((sum + 4) / 8) << shift;
          }
        }
        out.texels[size_t{y} * width + x] = texel;
      }
    }
  }
  *volume = std::move(half);
}

ArgbImage Resize(const ArgbImage& src, uint32_t width, uint32_t height, DWORD filter) {
  return ResizeWith(src, width, height, filter,
                    [](uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, float fx, float fy) {
                      uint32_t out = 0;
                      for (int shift = 0; shift < 32; shift += 8) {
                        const float top = float((c00 >> shift) & 0xFF) * (1 - fx) + float((c10 >> shift) & 0xFF) * fx;
                        const float bottom =
                            float((c01 >> shift) & 0xFF) * (1 - fx) + float((c11 >> shift) & 0xFF) * fx;
                        out |= uint32_t(top * (1 - fy) + bottom * fy + 0.5f) << shift;
                      }
                      return out;
                    });
}

FloatImage Resize(const FloatImage& src, uint32_t width, uint32_t height, DWORD filter) {
  return ResizeWith(src, width, height, filter,
                    [](const FloatTexel& c00, const FloatTexel& c10, const FloatTexel& c01, const FloatTexel& c11,
                       float fx, float fy) {
                      FloatTexel out;
                      for (int k = 0; k < 4; ++k) {
                        const float top = c00.c[k] * (1 - fx) + c10.c[k] * fx;
                        const float bottom = c01.c[k] * (1 - fx) + c11.c[k] * fx;
                        out.c[k] = top * (1 - fy) + bottom * fy;
                      }
                      return out;
                    });
}

}  // namespace lumaveil::d3dx9::texture
