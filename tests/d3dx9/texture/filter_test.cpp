// The box filter for mip levels, resizing, and the converters' round trips.
#include "texture/pixels.h"

#include <gtest/gtest.h>

#include <d3dx9.h>

using namespace lumaveil::d3dx9::texture;

namespace {

ArgbImage picture(uint32_t width, uint32_t height, std::vector<uint32_t> texels) {
  ArgbImage image;
  image.width = width;
  image.height = height;
  image.texels = std::move(texels);
  return image;
}

TEST(Filter, BoxHalveAveragesEachQuadWithRounding) {
  ArgbImage half = picture(4, 2,
                           {0x00000000, 0x04040404, 0xFF0000FF, 0xFF0000FF,  //
                            0x01010101, 0x01010101, 0xFF0000FF, 0x000000FF});
  BoxHalve(&half);
  ASSERT_EQ(half.width, 2u);
  ASSERT_EQ(half.height, 1u);
  ASSERT_EQ(half.texels.size(), 2u);
  EXPECT_EQ(half.texels[0], 0x02020202u) << std::hex << half.texels[0];  // (0+4+1+1+2)/4 = 2
  EXPECT_EQ(half.texels[1], 0xBF0000FFu) << std::hex << half.texels[1];  // alpha (3*255+2)/4 = 191
  // A row of one: 2x1 blocks, then 1x1.
  ArgbImage quarter = half;
  BoxHalve(&quarter);
  ASSERT_EQ(quarter.width, 1u);
  ASSERT_EQ(quarter.height, 1u);
  EXPECT_EQ(quarter.texels[0], 0x61010181u) << std::hex << quarter.texels[0];
  // A column of one halves only vertically.
  ArgbImage column = picture(1, 4, {0, 0x02020202, 0x10101010, 0x10101010});
  BoxHalve(&column);
  ASSERT_EQ(column.width, 1u);
  ASSERT_EQ(column.height, 2u);
  EXPECT_EQ(column.texels[0], 0x01010101u);
  EXPECT_EQ(column.texels[1], 0x10101010u);
  // Halving in place reads every quad before its texels are overwritten: texel (x, y) = x + 4y
  // in each channel gives quads of mean 2X + 8Y + 2.5, rounded up.
  std::vector<uint32_t> ramp;
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) ramp.push_back(0x01010101u * (x + 4 * y));
  ArgbImage square = picture(4, 4, ramp);
  BoxHalve(&square);
  ASSERT_EQ(square.texels.size(), 4u);
  EXPECT_EQ(square.texels, (std::vector<uint32_t>{0x03030303u, 0x05050505u, 0x0B0B0B0Bu, 0x0D0D0D0Du}));
}

// The point mip filter keeps each quad's top-left texel (a row or column of one: every second
// texel); the default and the box filters average.
TEST(Filter, MipFilterPointTakesTheTopLeftTexelOfEachQuad) {
  std::vector<uint32_t> ramp;
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) ramp.push_back(0x01010101u * (x + 4 * y));
  for (DWORD filter :
       {DWORD(D3DX_FILTER_POINT), DWORD(D3DX_FILTER_NONE), DWORD(D3DX_FILTER_POINT | D3DX_FILTER_DITHER)}) {
    SCOPED_TRACE(filter);
    ArgbImage square = picture(4, 4, ramp);
    HalveWith(&square, filter);
    EXPECT_EQ(square.texels, (std::vector<uint32_t>{0x00000000u, 0x02020202u, 0x08080808u, 0x0A0A0A0Au}));
    HalveWith(&square, filter);
    EXPECT_EQ(square.texels, (std::vector<uint32_t>{0u}));
  }
  ArgbImage row = picture(4, 1, {1, 2, 3, 4});
  HalveWith(&row, D3DX_FILTER_POINT);
  EXPECT_EQ(row.texels, (std::vector<uint32_t>{1, 3}));
  for (DWORD filter : {DWORD(D3DX_DEFAULT), DWORD(D3DX_FILTER_BOX), DWORD(D3DX_FILTER_TRIANGLE)}) {
    ArgbImage averaged = picture(4, 4, ramp), box = averaged;
    HalveWith(&averaged, filter);
    BoxHalve(&box);
    EXPECT_EQ(averaged.texels, box.texels) << filter;
  }
}

TEST(Filter, FullChainLengths) {
  struct Case {
    uint32_t w, h, levels;
  };
  for (const Case c : {Case{1, 1, 1}, Case{256, 256, 9}, Case{256, 1, 9}, Case{8, 2, 4}, Case{100, 60, 7}}) {
    EXPECT_EQ(FullChainLength(c.w, c.h), c.levels) << c.w << "x" << c.h;
  }
}

TEST(Filter, ResizePointKeepsTexelsLinearBlends) {
  const ArgbImage src = picture(2, 1, {0xFF000000, 0xFFFFFFFF});
  const ArgbImage point = Resize(src, 4, 1, D3DX_FILTER_POINT);
  EXPECT_EQ(point.texels, (std::vector<uint32_t>{0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF}));
  const ArgbImage linear = Resize(src, 4, 2, D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER);
  // Centres at source x = -0.25, 0.25, 0.75, 1.25: clamped, 1/4, 3/4, clamped.
  EXPECT_EQ(linear.texels[0], 0xFF000000u);
  EXPECT_EQ(linear.texels[1], 0xFF404040u) << std::hex << linear.texels[1];
  EXPECT_EQ(linear.texels[2], 0xFFBFBFBFu) << std::hex << linear.texels[2];
  EXPECT_EQ(linear.texels[3], 0xFFFFFFFFu);
  EXPECT_EQ(linear.texels[5], linear.texels[1]) << "rows repeat";
}

TEST(Filter, PackThenUnpackKeepsWhatTheFormatHolds) {
  const std::vector<uint32_t> colours = {0xFF000000, 0xFFFFFFFF, 0x80FF8040, 0x00123456, 0xC0A0B0C0};
  struct Case {
    D3DFORMAT format;
    uint32_t keep_mask;
  };
  const Case cases[] = {{D3DFMT_A8R8G8B8, 0xFFFFFFFF}, {D3DFMT_A8B8G8R8, 0xFFFFFFFF}, {D3DFMT_X8R8G8B8, 0x00FFFFFF},
                        {D3DFMT_X8B8G8R8, 0x00FFFFFF}, {D3DFMT_R5G6B5, 0x00F8FCF8},   {D3DFMT_A1R5G5B5, 0x80F8F8F8},
                        {D3DFMT_A4R4G4B4, 0xF0F0F0F0}, {D3DFMT_A8, 0xFF000000}};
  for (const Case& c : cases) {
    ArgbImage in = picture(uint32_t(colours.size()), 1, colours), out;
    Level level;
    ASSERT_TRUE(ArgbToLevel(c.format, in, &level)) << c.format;
    ASSERT_TRUE(LevelToArgb(c.format, level, &out)) << c.format;
    for (size_t i = 0; i < colours.size(); ++i) {
      EXPECT_EQ(out.texels[i] & c.keep_mask, colours[i] & c.keep_mask) << "format " << c.format << " texel " << i;
    }
  }
  // Grey survives L8 and A8L8 exactly.
  ArgbImage grey = picture(2, 1, {0xFF7F7F7F, 0x20C0C0C0}), back;
  Level level;
  ASSERT_TRUE(ArgbToLevel(D3DFMT_A8L8, grey, &level));
  ASSERT_TRUE(LevelToArgb(D3DFMT_A8L8, level, &back));
  EXPECT_EQ(back.texels, grey.texels);
}

TEST(Filter, DxtEncodingKeepsFlatColoursAndAlpha) {
  // 6x5: two blocks across, two down, the edge ones padded; flat colour with varying alpha.
  ArgbImage in;
  in.width = 6;
  in.height = 5;
  for (uint32_t i = 0; i < 30; ++i) in.texels.push_back((i % 2 ? 0xFF000000u : 0x00000000u) | 0x00FF0000u);
  struct Case {
    D3DFORMAT format;
    bool keeps_alpha;
  };
  for (const Case c : {Case{D3DFMT_DXT1, false}, Case{D3DFMT_DXT3, true}, Case{D3DFMT_DXT5, true}}) {
    Level level;
    ASSERT_TRUE(ArgbToLevel(c.format, in, &level)) << c.format;
    EXPECT_EQ(level.rows, 2u);
    EXPECT_EQ(level.pitch, 2 * BitsPerTexel(c.format) * 2);
    ArgbImage out;
    ASSERT_TRUE(LevelToArgb(c.format, level, &out));
    for (uint32_t i = 0; i < 30; ++i) {
      const uint32_t want_alpha = c.keeps_alpha ? in.texels[i] >> 24 : 0xFF;
      EXPECT_EQ(out.texels[i], want_alpha << 24 | 0xFF0000u)
          << "format " << c.format << " texel " << i << std::hex << " got " << out.texels[i];
    }
  }
}

}  // namespace
