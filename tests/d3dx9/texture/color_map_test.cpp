// The checked-in content/color_map.dds: its layout, and that it shows what it is for
// (distinct quadrants, differently tinted mip levels).
#include "texture/pixels.h"

#include <gtest/gtest.h>

#include <d3dx9.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>

using namespace lumaveil::d3dx9::texture;

namespace {

std::vector<uint8_t> read_color_map() {
  std::ifstream in(std::string(LUMAVEIL_CONTENT_DIR) + "/color_map.dds", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Mean R, G, B of a rectangle.
std::array<double, 3> mean(const ArgbImage& image, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h) {
  std::array<double, 3> sum{};
  for (uint32_t y = y0; y < y0 + h; ++y) {
    for (uint32_t x = x0; x < x0 + w; ++x) {
      const uint32_t c = image.texels[size_t(y) * image.width + x];
      sum[0] += (c >> 16) & 0xFF;
      sum[1] += (c >> 8) & 0xFF;
      sum[2] += c & 0xFF;
    }
  }
  for (double& s : sum) s /= double(w) * h;
  return sum;
}

TEST(ColorMap, IsASmallFullChainX8R8G8B8Texture) {
  const std::vector<uint8_t> file = read_color_map();
  ASSERT_FALSE(file.empty()) << "content/color_map.dds is missing";
  EXPECT_LT(file.size(), 400u * 1024);
  Image image;
  ASSERT_EQ(DecodeDds(file.data(), file.size(), false, &image), D3D_OK);
  EXPECT_EQ(image.format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(image.info.Width, 256u);
  EXPECT_EQ(image.info.Height, 256u);
  EXPECT_EQ(image.levels.size(), 9u);
}

TEST(ColorMap, QuadrantsAndMipLevelsAreDistinct) {
  const std::vector<uint8_t> file = read_color_map();
  Image image;
  ASSERT_EQ(DecodeDds(file.data(), file.size(), false, &image), D3D_OK);
  ArgbImage top;
  ASSERT_TRUE(LevelToArgb(image.format, image.levels[0], &top));
  // Top left red, top right green, bottom left blue, bottom right yellow (row 0 is the top).
  const auto tl = mean(top, 0, 0, 128, 128), tr = mean(top, 128, 0, 128, 128);
  const auto bl = mean(top, 0, 128, 128, 128), br = mean(top, 128, 128, 128, 128);
  EXPECT_GT(tl[0], tl[1] + 40);
  EXPECT_GT(tl[0], tl[2] + 40);
  EXPECT_GT(tr[1], tr[0] + 40);
  EXPECT_GT(tr[1], tr[2] + 40);
  EXPECT_GT(bl[2], bl[0] + 40);
  EXPECT_GT(bl[2], bl[1] + 40);
  EXPECT_GT(br[0], br[2] + 40);
  EXPECT_GT(br[1], br[2] + 40);
  // The border is white at the very edge.
  EXPECT_EQ(top.texels[0] & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(top.texels.back() & 0xFFFFFF, 0xFFFFFFu);

  // Each level's average colour differs clearly from the level above it.
  std::array<double, 3> previous = mean(top, 0, 0, 256, 256);
  for (size_t level = 1; level < image.levels.size(); ++level) {
    ArgbImage argb;
    ASSERT_TRUE(LevelToArgb(image.format, image.levels[level], &argb));
    const std::array<double, 3> now = mean(argb, 0, 0, argb.width, argb.height);
    double largest = 0;
    for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(now[c] - previous[c]));
    EXPECT_GT(largest, 30.0) << "level " << level;
    previous = now;
  }
}

}  // namespace
