// The frame comparison behind the benchmark's checks: what counts as a difference, and that
// square means forgive texel-level detail but not a shifted or recoloured picture.
#include "bench/golden.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace bench {
namespace {

Image Flat(int w, int h, uint32_t color) { return Image{w, h, std::vector<uint32_t>(size_t(w) * size_t(h), color)}; }

// 1-pixel black and white checks: the finest detail a filter can render differently.
Image Checks(int w, int h) {
  Image image = Flat(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.pixels[size_t(y) * w + x] = ((x + y) & 1) ? 0xFFFFFFFFu : 0xFF000000u;
  return image;
}

TEST(BenchCompare, PerPixelFigures) {
  Image a = Flat(10, 10, 0xFF102030);
  Image b = a;
  b.pixels[0] = 0x00102030;  // alpha only: the back buffer is X8R8G8B8
  b.pixels[1] = 0xFF102040;  // blue +16
  b.pixels[2] = 0xFF10202F;  // blue -1
  FrameDifference d = Compare(a, b, 8);
  EXPECT_TRUE(d.same_size);
  EXPECT_EQ(d.max, 16);
  EXPECT_DOUBLE_EQ(d.over_fraction, 0.01);             // one pixel of 100 beyond 8
  EXPECT_DOUBLE_EQ(d.mean, (16.0 + 1.0) / (3 * 100));  // per channel
}

TEST(BenchCompare, SizeMismatchNeverPasses) {
  const Tolerance any = {1, 255, 255.0, 1.0};
  EXPECT_FALSE(Within(Compare(Flat(4, 4, 0), Flat(4, 5, 0), 8), any));
  EXPECT_FALSE(Within(Compare(Image{2, 2, {}}, Image{2, 2, {}}, 8), any));  // no pixels behind the size
}

TEST(BenchCompare, SquareMeansForgiveDetailButNotPlacement) {
  const Tolerance reference = {4, 24, 1.5, 0.015};
  Image grey = Flat(64, 64, 0xFF808080);
  Image checks = Checks(64, 64);
  EXPECT_FALSE(Within(Compare(checks, grey, reference.limit), reference));  // pixel by pixel: all differ
  FrameDifference squares = Compare(checks, grey, reference.limit, reference.block);
  EXPECT_TRUE(Within(squares, reference)) << Describe(squares, reference);

  // A bright square moved by 8 pixels, or the whole picture 20% darker, is caught.
  Image placed = Flat(64, 64, 0xFF000000), moved = placed;
  for (int y = 16; y < 32; ++y)
    for (int x = 16; x < 32; ++x) {
      placed.pixels[size_t(y) * 64 + x] = 0xFFFFFFFFu;
      moved.pixels[size_t(y) * 64 + x + 8] = 0xFFFFFFFFu;
    }
  EXPECT_FALSE(Within(Compare(placed, moved, reference.limit, reference.block), reference));
  EXPECT_FALSE(Within(Compare(grey, Flat(64, 64, 0xFF666666), reference.limit, reference.block), reference));
}

TEST(BenchCompare, PngRoundTripKeepsRgb) {
  Image a = Checks(7, 5);
  a.pixels[3] = 0xFF123456;
  const std::string path = ::testing::TempDir() + "bench_golden_roundtrip.png";
  ASSERT_TRUE(WritePng(path, a));
  Image b;
  ASSERT_TRUE(ReadPng(path, &b));
  EXPECT_EQ(b.width, 7);
  EXPECT_EQ(b.height, 5);
  EXPECT_EQ(b.pixels, a.pixels);
  std::remove(path.c_str());
  EXPECT_FALSE(ReadPng(path, &b));  // a missing golden is an error, not an empty image
}

}  // namespace
}  // namespace bench
