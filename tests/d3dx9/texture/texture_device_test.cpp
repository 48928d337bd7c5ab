// Texture creation and file loading on the real software device, headless: sizes, levels
// and formats chosen, texels uploaded (as stored, converted, or filtered), error codes.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "dds_builder.h"
#include "half_float.h"
#include "texture/pixels.h"
#include "win32_text.h"

#include <gtest/gtest.h>

#include "tests/support/headless_window_and_device.h"

#include <d3dx9.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Tests build a file in memory, mostly with DdsBuilder, load it into texture_ and compare its
// description and raw texels with values worked out by hand. Desc, Bytes and Texels all read
// texture_, so it must hold a valid texture before they are called. A test that loads several
// textures releases texture_ and sets it to null between them; TearDown releases the last one
// ahead of the device.
class TextureDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(headless_.Create(32, 32, false));
    device_ = headless_.device;
  }

  void TearDown() override {
    // Null is normal here: failed loads clear the pointer, and some tests release their last
    // texture themselves.
    if (texture_) texture_->Release();
    headless_.Release();
  }

  // The short form of the call leaves size, levels, format and pool to the library's defaults. It
  // overwrites texture_ without releasing it, so an earlier texture must be released first.
  HRESULT Load(const std::vector<uint8_t>& file) {
    return D3DXCreateTextureFromFileInMemory(device_, file.data(), UINT(file.size()), &texture_);
  }

  D3DSURFACE_DESC Desc(UINT level) {
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(texture_->GetLevelDesc(level, &desc), D3D_OK);
    return desc;
  }

  // The bytes of one level, rows packed.
  std::vector<uint8_t> Bytes(UINT level, UINT row_bytes, UINT rows) {
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture_->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint8_t> out;
    for (UINT y = 0; y < rows; ++y) {
      // Stepping by Pitch skips any padding at the end of a row, so results compare directly with
      // a packed payload.
      const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch;
      out.insert(out.end(), row, row + row_bytes);
    }
    texture_->UnlockRect(level);
    return out;
  }

  // 32-bit texels of one level.
  std::vector<uint32_t> Texels(UINT level) {
    const D3DSURFACE_DESC desc = Desc(level);
    const std::vector<uint8_t> bytes = Bytes(level, desc.Width * 4, desc.Height);
    std::vector<uint32_t> out(bytes.size() / 4);
    // Copying the bytes avoids reading a byte buffer through a 32-bit pointer.
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
  }

  HeadlessWindowAndDevice headless_;
  IDirect3DDevice9* device_ = nullptr;
  IDirect3DTexture9* texture_ = nullptr;
};

TEST_F(TextureDeviceTest, CreateTextureFitsTheRequest) {
  struct Case {
    const char* name;
    UINT w, h, levels;
    D3DFORMAT format;
    UINT want_w, want_h, want_levels;
    D3DFORMAT want_format;
  };
  // Level counts 0 and D3DX_DEFAULT both ask for the full chain: 16x4 gives 16, 8, 4, 2 and 1
  // wide, so 5 levels. A request for 10 levels on 4x4 is cut to the 3 that exist.
  const Case cases[] = {
      {"the demo's null texture", 2, 2, 0, D3DFMT_X8R8G8B8, 2, 2, 2, D3DFMT_X8R8G8B8},
      {"D3DX_DEFAULT levels", 16, 4, D3DX_DEFAULT, D3DFMT_A8R8G8B8, 16, 4, 5, D3DFMT_A8R8G8B8},
      {"levels clamp to the chain", 4, 4, 10, D3DFMT_A8R8G8B8, 4, 4, 3, D3DFMT_A8R8G8B8},
      {"zero size is 1", 0, 0, 1, D3DFMT_A8R8G8B8, 1, 1, 1, D3DFMT_A8R8G8B8},
      {"both sizes default to 256", D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_X8R8G8B8, 256, 256, 1, D3DFMT_X8R8G8B8},
      {"one default size takes the other", D3DX_DEFAULT, 32, 1, D3DFMT_X8R8G8B8, 32, 32, 1, D3DFMT_X8R8G8B8},
      {"DXT sizes round to whole blocks", 6, 3, 1, D3DFMT_DXT1, 8, 4, 1, D3DFMT_DXT1},
      {"unknown format is A8R8G8B8", 4, 4, 1, D3DFMT_UNKNOWN, 4, 4, 1, D3DFMT_A8R8G8B8},
      {"an untaken format without alpha becomes X8R8G8B8", 4, 4, 1, D3DFMT_X4R4G4B4, 4, 4, 1, D3DFMT_X8R8G8B8},
      {"a float format is taken as asked", 4, 4, 1, D3DFMT_A16B16G16R16F, 4, 4, 1, D3DFMT_A16B16G16R16F},
  };
  for (const Case& c : cases) {
    // A local pointer, released at the end of each pass, keeps texture_ free for the failing calls
    // after the loop.
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTexture(device_, c.w, c.h, c.levels, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK) << c.name;
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, c.want_w) << c.name;
    EXPECT_EQ(desc.Height, c.want_h) << c.name;
    EXPECT_EQ(desc.Format, c.want_format) << c.name;
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED) << c.name;
    EXPECT_EQ(texture->GetLevelCount(), c.want_levels) << c.name;
    texture->Release();
  }
  EXPECT_EQ(D3DXCreateTexture(device_, 4, 4, 1, 0, D3DFMT_D24S8, D3DPOOL_MANAGED, &texture_), D3DERR_NOTAVAILABLE)
      << "a depth format is not swapped for a colour one";
  EXPECT_EQ(D3DXCreateTexture(nullptr, 2, 2, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture_), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTexture(device_, 2, 2, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(TextureDeviceTest, NewTexturesAreZero) {
  // Level count 0 makes 4x2, 2x1 and 1x1, so the lower levels are checked for zeros as well.
  ASSERT_EQ(D3DXCreateTexture(device_, 4, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_), D3D_OK);
  for (UINT level = 0; level < texture_->GetLevelCount(); ++level) {
    for (uint32_t texel : Texels(level)) EXPECT_EQ(texel, 0u) << "level " << level;
  }
}

TEST_F(TextureDeviceTest, DdsWithoutMipsGetsABoxFilteredChain) {
  DdsBuilder dds;  // 4x2 A8R8G8B8: left half 0x00..., right half 0xFF...
  dds.width = 4;
  dds.height = 2;
  dds.masks(0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
  // Each half is a 2x2 block that becomes one texel of level 1. The mixed values make some
  // averages land between two integers, which pins down the rounding.
  const uint32_t texels[8] = {0x00000000, 0x40404040, 0xFFFFFFFF, 0xFF0000FF,
                              0x80808080, 0x40404040, 0xFFFFFFFF, 0xFF0000FF};
  dds.payload.resize(sizeof texels);
  std::memcpy(dds.payload.data(), texels, sizeof texels);
  ASSERT_EQ(Load(dds.bytes()), D3D_OK);
  EXPECT_EQ(Desc(0).Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(Desc(0).Pool, D3DPOOL_MANAGED);
  ASSERT_EQ(texture_->GetLevelCount(), 3u);
  EXPECT_EQ(Texels(0), std::vector<uint32_t>(texels, texels + 8));
  // The left block averages 00, 40, 80 and 40 to 0x40. On the right, red and green are FF, 00, FF,
  // 00, whose mean 127.5 rounds up to 0x80.
  EXPECT_EQ(Texels(1), (std::vector<uint32_t>{0x40404040, 0xFF8080FF}));
  // Made from level 1 and not from level 0: alpha is (0x40 + 0xFF) / 2 = 159.5, rounded up to
  // 0xA0, and red is (0x40 + 0x80) / 2 = 0x60.
  EXPECT_EQ(Texels(2), (std::vector<uint32_t>{0xA06060A0}));
}

TEST_F(TextureDeviceTest, StoredLevelsAreKeptAndFormatsAsTheFile) {
  // 4x4 DXT1 with its 3 levels: passed through byte for byte.
  DdsBuilder dxt;
  dxt.fourcc_format(fourcc('D', 'X', 'T', '1')).mips(3);
  // Levels of 4x4, 2x2 and 1x1 take one 8-byte block each, so 24 bytes fill the chain. The bytes
  // all differ, so a block copied from the wrong offset is noticed.
  for (int i = 0; i < 24; ++i) dxt.payload.push_back(uint8_t(i * 7 + 1));
  ASSERT_EQ(Load(dxt.bytes()), D3D_OK);
  EXPECT_EQ(Desc(0).Format, D3DFMT_DXT1);
  ASSERT_EQ(texture_->GetLevelCount(), 3u);
  for (UINT level = 0; level < 3; ++level) {
    const auto stored = dxt.payload.begin() + 8 * level;
    EXPECT_EQ(Bytes(level, 8, 1), std::vector<uint8_t>(stored, stored + 8)) << "level " << level;
  }
  // Without the release the next Load would leak this texture; without the null a failed step
  // could leave TearDown to release it twice.
  texture_->Release();
  texture_ = nullptr;

  // 2x1 R8G8B8 becomes X8R8G8B8.
  DdsBuilder rgb;
  rgb.width = 2;
  rgb.height = 1;
  rgb.masks(0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0);
  // The file stores blue first: 33 22 11 is the colour 0x112233 and FF 00 80 is 0x8000FF.
  rgb.payload = {0x33, 0x22, 0x11, 0xFF, 0x00, 0x80};
  ASSERT_EQ(Load(rgb.bytes()), D3D_OK);
  EXPECT_EQ(Desc(0).Format, D3DFMT_X8R8G8B8);
  // The mask leaves out the X byte, which has no defined meaning in this format.
  EXPECT_EQ(Texels(0)[0] & 0xFFFFFF, 0x112233u);
  EXPECT_EQ(Texels(0)[1] & 0xFFFFFF, 0x8000FFu);
  texture_->Release();
  texture_ = nullptr;

  // R5G6B5 stays R5G6B5, with its generated levels in the same format.
  DdsBuilder r565;
  r565.width = 2;
  r565.height = 2;
  r565.masks(0x40, 16, 0xF800, 0x07E0, 0x1F, 0);
  // Four texels of 0xF800, low byte first. As they are equal, the filtered 1x1 level must have the
  // same two bytes.
  r565.payload = {0x00, 0xF8, 0x00, 0xF8, 0x00, 0xF8, 0x00, 0xF8};
  ASSERT_EQ(Load(r565.bytes()), D3D_OK);
  EXPECT_EQ(Desc(1).Format, D3DFMT_R5G6B5);
  EXPECT_EQ(Bytes(1, 2, 1), (std::vector<uint8_t>{0x00, 0xF8}));
}

TEST_F(TextureDeviceTest, WideChannelDdsFilesLoadInTheirOwnFormat) {
  // A flat 2x2 file per format (signed ones too): the top level keeps the file's bytes and the generated 1x1
  // level has the same texel (values chosen to survive the 8-bit filter: 0, 0x80 * 257, max).
  struct Case {
    D3DFORMAT format;
    uint32_t flags, bits, r, g, b, a;
    // The bytes of one texel as they lie in the file, low byte first. For A2B10G10R10, 00 FC 0F 40
    // reads as 0x400FFC00: green at its maximum, red and blue 0, alpha 1 of 3.
    std::vector<uint8_t> texel;
  };
  const Case cases[] = {
      {D3DFMT_A2R10G10B10, 0x41, 32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000, {0xFF, 0x03, 0xF0, 0xFF}},
      {D3DFMT_A2B10G10R10, 0x41, 32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000, {0x00, 0xFC, 0x0F, 0x40}},
      {D3DFMT_G16R16, 0x40, 32, 0xFFFF, 0xFFFF0000, 0, 0, {0x80, 0x80, 0xFF, 0xFF}},
      {D3DFMT_L16, 0x20000, 16, 0xFFFF, 0, 0, 0, {0x80, 0x80}},
      {D3DFMT_V8U8, 0x80000, 16, 0xFF, 0xFF00, 0, 0, {0xC0, 0x40}},
      {D3DFMT_Q8W8V8U8, 0x80000, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, {0x81, 0x7F, 0x00, 0xF0}},
      {D3DFMT_A16B16G16R16, 0, 0, 0, 0, 0, 0, {0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    DdsBuilder dds;
    dds.width = dds.height = 2;
    // A bit count of 0 marks the format that is named by its number in the FourCC field instead of
    // by channel masks.
    if (c.bits)
      dds.masks(c.flags, c.bits, c.r, c.g, c.b, c.a);
    else
      dds.fourcc_format(c.format);
    // Four equal texels make the 2x2 level, so averaging them can change the value only through
    // conversion loss.
    for (int i = 0; i < 4; ++i) dds.payload.insert(dds.payload.end(), c.texel.begin(), c.texel.end());
    ASSERT_EQ(Load(dds.bytes()), D3D_OK) << c.format;
    EXPECT_EQ(Desc(0).Format, c.format);
    ASSERT_EQ(texture_->GetLevelCount(), 2u);
    const UINT n = UINT(c.texel.size());
    // A row is two texels of n bytes, and there are two rows; the packed result must equal the
    // whole payload.
    EXPECT_EQ(Bytes(0, 2 * n, 2), dds.payload) << c.format;
    EXPECT_EQ(Desc(1).Format, c.format);
    EXPECT_EQ(Bytes(1, n, 1), c.texel) << c.format;
    texture_->Release();
    texture_ = nullptr;
  }
}

// Float DDS files (FourCC = the format's number) load in their own format; the missing levels
// are box-filtered in float, so values beyond [0, 1] survive; D3DXFilterTexture does the same,
// and a saved DDS reads back byte for byte.
TEST_F(TextureDeviceTest, FloatTexturesLoadFilterAndSaveInFloat) {
  // Turns floats into the payload's 16-bit halves, low byte first.
  auto halves = [](std::initializer_list<float> values) {
    std::vector<uint8_t> bytes;
    for (float v : values) {
      const uint16_t h = lumaveil::half::FromFloat(v);
      bytes.push_back(uint8_t(h));
      bytes.push_back(uint8_t(h >> 8));
    }
    return bytes;
  };
  DdsBuilder dds;  // 2x2 A16B16G16R16F: one level
  dds.width = dds.height = 2;
  dds.fourcc_format(D3DFMT_A16B16G16R16F);
  // Red means (4 + 0 + 8 + 0) / 4 = 3 and alpha (1 + 1 + 0.5 + 1) / 4 = 0.875. A filter that
  // clamped to [0, 1] would give a red of 0.5 instead. The inputs and means are exact in half
  // precision, so the bytes can be compared for equality.
  dds.payload = halves({4, -2, 0.5f, 1, 0, 0, 0, 1, 8, 2, 0.5f, 0.5f, 0, 0, 1, 1});
  ASSERT_EQ(Load(dds.bytes()), D3D_OK);
  EXPECT_EQ(Desc(0).Format, D3DFMT_A16B16G16R16F);
  ASSERT_EQ(texture_->GetLevelCount(), 2u);
  EXPECT_EQ(Bytes(0, 16, 2), dds.payload);
  EXPECT_EQ(Bytes(1, 8, 1), halves({3, 0, 0.5f, 0.875f}));  // the exact mean
  texture_->Release();
  texture_ = nullptr;

  // R32F, filtered from level 0 by D3DXFilterTexture: 4x4 of 10 and -6 columns.
  ASSERT_EQ(D3DXCreateTexture(device_, 4, 4, 0, 0, D3DFMT_R32F, D3DPOOL_MANAGED, &texture_), D3D_OK);
  ASSERT_EQ(Desc(0).Format, D3DFMT_R32F);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture_->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Odd columns hold -6 and even ones 10 plus the row, so the result depends on both the sign
      // and the row.
      const float v = (x % 2) ? -6.0f : 10.0f + float(y);
      std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + 4 * x, &v, 4);
    }
  texture_->UnlockRect(0);
  // Level 0 is the source and stays as written; levels 1 and 2 are made from it.
  ASSERT_EQ(D3DXFilterTexture(texture_, nullptr, 0, D3DX_FILTER_BOX), D3D_OK);
  // Handles only the two small levels: 4 values are read as two rows of two floats, 1 value as a
  // single row. It reads whatever texture_ holds at the time of the call, so it also works on the
  // reloaded texture below.
  auto floats = [&](UINT level, UINT count) {
    std::vector<float> out(count);
    const std::vector<uint8_t> bytes = Bytes(level, 4 * (count > 1 ? 2 : 1), count > 1 ? 2 : 1);
    std::memcpy(out.data(), bytes.data(), 4 * count);
    return out;
  };
  // The upper pair is (10 - 6 + 11 - 6) / 4 = 2.25 and the lower (12 - 6 + 13 - 6) / 4 = 3.25;
  // their mean is the 2.75 of level 2.
  EXPECT_EQ(floats(1, 4), (std::vector<float>{2.25f, 2.25f, 3.25f, 3.25f}));
  EXPECT_EQ(floats(2, 1), (std::vector<float>{2.75f}));

  ID3DXBuffer* file = nullptr;
  ASSERT_EQ(D3DXSaveTextureToFileInMemory(&file, D3DXIFF_DDS, texture_, nullptr), D3D_OK);
  // The bytes are copied because the buffer's memory goes away with its release.
  const std::vector<uint8_t> saved(static_cast<const uint8_t*>(file->GetBufferPointer()),
                                   static_cast<const uint8_t*>(file->GetBufferPointer()) + file->GetBufferSize());
  file->Release();
  uint32_t fourcc_field = 0;
  // In a DDS file the pixel format block starts at byte 76, after the 4-byte magic and 72 bytes of
  // header; its size and flags fields come before the FourCC at 84.
  std::memcpy(&fourcc_field, saved.data() + 84, 4);
  EXPECT_EQ(fourcc_field, uint32_t(D3DFMT_R32F));
  // Must be read before the texture is released, to have something to compare the reloaded one
  // with.
  const std::vector<uint8_t> level0 = Bytes(0, 16, 4);
  texture_->Release();
  texture_ = nullptr;
  ASSERT_EQ(Load(saved), D3D_OK);
  EXPECT_EQ(Desc(0).Format, D3DFMT_R32F);
  EXPECT_EQ(texture_->GetLevelCount(), 3u);
  EXPECT_EQ(Bytes(0, 16, 4), level0);
  EXPECT_EQ(floats(2, 1), (std::vector<float>{2.75f}));
}

TEST_F(TextureDeviceTest, SkippedDdsLevelsStartTheChainLower) {
  DdsBuilder dds;  // 4x4 X8R8G8B8 with 3 levels, each level one flat value
  dds.mips(3);
  // The shift gives 16, 4 and 1 texels for the three levels, so 64, 16 and 4 bytes, each filled
  // with its level's number. The byte value thus tells which stored level a texel came from.
  for (uint8_t level : {1, 2, 3}) dds.payload.insert(dds.payload.end(), (16 >> (2 * (level - 1))) * 4, level);
  const std::vector<uint8_t> file = dds.bytes();
  // The number of levels to skip travels in the upper bits of the mip filter argument, next to the
  // filter itself.
  const DWORD skip_one = (1u << D3DX_SKIP_DDS_MIP_LEVELS_SHIFT) | D3DX_FILTER_BOX;
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, file.data(), UINT(file.size()), D3DX_DEFAULT, D3DX_DEFAULT,
                                                D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                skip_one, 0, nullptr, nullptr, &texture_),
            D3D_OK);
  // The default size is that of the first level kept: 4x4 with one level skipped starts at 2x2,
  // leaving two levels with the values 2 and 3.
  EXPECT_EQ(Desc(0).Width, 2u);
  ASSERT_EQ(texture_->GetLevelCount(), 2u);
  EXPECT_EQ(Texels(0)[0] & 0xFFFFFF, 0x020202u);
  EXPECT_EQ(Texels(1)[0] & 0xFFFFFF, 0x030303u);
}

TEST_F(TextureDeviceTest, DxtWithoutItsMipsGetsEncodedLevels) {
  // One 8x4 DXT1 level, red on the left block, green on the right; the chain is made in DXT1.
  DdsBuilder dxt;
  dxt.width = 8;
  dxt.fourcc_format(fourcc('D', 'X', 'T', '1'));
  // Each block starts with its two 5-6-5 end colours, 0xF800 for red and 0x07E0 for green, each
  // followed by 0. All indices are 0 and pick the first colour, so both blocks are flat.
  dxt.payload = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0, 0xE0, 0x07, 0x00, 0x00, 0, 0, 0, 0};
  ASSERT_EQ(Load(dxt.bytes()), D3D_OK);
  EXPECT_EQ(Desc(0).Format, D3DFMT_DXT1);
  // The chain is 8x4, 4x2, 2x1 and 1x1.
  ASSERT_EQ(texture_->GetLevelCount(), 4u);
  EXPECT_EQ(Bytes(0, 16, 1), dxt.payload) << "the stored level is kept as it is";
  // Level 1 (4x2, one block): left half red, right half green, within DXT precision.
  const std::vector<uint8_t> block = Bytes(1, 8, 1);
  uint32_t level1[16];
  lumaveil::d3dx9::texture::DecodeBlock(D3DFMT_DXT1, block.data(), level1);
  // Entries 0 and 3 are the two ends of the block's top row. Exact equality is possible because
  // pure red and pure green survive 5-6-5 unchanged, and no averaged 2x2 group mixes the two
  // colours.
  EXPECT_EQ(level1[0], 0xFFFF0000u) << std::hex << level1[0];
  EXPECT_EQ(level1[3], 0xFF00FF00u) << std::hex << level1[3];
}

TEST_F(TextureDeviceTest, OtherSizesRoundUpToPowersOfTwo) {
  DdsBuilder dds;  // 3x1: black, grey, white
  dds.width = 3;
  dds.height = 1;
  dds.payload = {0, 0, 0, 0, 0x80, 0x80, 0x80, 0, 0xFF, 0xFF, 0xFF, 0};
  D3DXIMAGE_INFO info{};
  const std::vector<uint8_t> file = dds.bytes();
  // Point filtering copies texels without blending them, so the ends of the widened row must still
  // be pure black and white.
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, file.data(), UINT(file.size()), D3DX_DEFAULT, D3DX_DEFAULT,
                                                D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_POINT,
                                                D3DX_DEFAULT, 0, &info, nullptr, &texture_),
            D3D_OK);
  // The info describes the file, so it still says 3 although the texture is 4 wide.
  EXPECT_EQ(info.Width, 3u);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
  EXPECT_EQ(Desc(0).Width, 4u);
  EXPECT_EQ(Desc(0).Height, 1u);
  EXPECT_EQ(texture_->GetLevelCount(), 3u);
  const std::vector<uint32_t> top = Texels(0);
  EXPECT_EQ(top.front() & 0xFFFFFF, 0u);
  EXPECT_EQ(top.back() & 0xFFFFFF, 0xFFFFFFu);
  texture_->Release();
  texture_ = nullptr;

  // D3DX_DEFAULT_NONPOW2 keeps the size; D3DX_FROM_FILE keeps the stored level count.
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, file.data(), UINT(file.size()), D3DX_DEFAULT_NONPOW2,
                                                D3DX_DEFAULT_NONPOW2, D3DX_FROM_FILE, 0, D3DFMT_UNKNOWN,
                                                D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                &texture_),
            D3D_OK);
  EXPECT_EQ(Desc(0).Width, 3u);
  EXPECT_EQ(texture_->GetLevelCount(), 1u);
}

// The colour key turns exactly the texels equal to it (alpha included) into transparent black,
// before filtering: a resized level blends the keyed texels as transparent black.
TEST_F(TextureDeviceTest, ColourKeyAndExSizesAndFilters) {
  DdsBuilder dds;  // 2x1 X8R8G8B8: magenta, green (read as alpha FF)
  dds.width = 2;
  dds.height = 1;
  // Blue comes first, so FF 00 FF is magenta and 00 FF 00 is green. The fourth byte is 0 in the
  // file but is ignored, and alpha loads as FF.
  dds.payload = {0xFF, 0x00, 0xFF, 0, 0x00, 0xFF, 0x00, 0};
  const std::vector<uint8_t> file = dds.bytes();
  struct Case {
    const char* what;
    UINT width;
    DWORD filter;
    // Compared with the whole texel including alpha; 0 turns keying off, as the first case shows.
    D3DCOLOR key;
    // In the linear case the two middle texels lie a quarter and three quarters of the way from
    // the keyed texel to green: 255 * 0.25 = 63.75 and 255 * 0.75 = 191.25, in alpha as well as in
    // green. Keying after the resize would have left magenta in the blend.
    std::vector<uint32_t> texels;
  } cases[] = {
      {"no key", 2, D3DX_FILTER_NONE, 0, {0xFFFF00FF, 0xFF00FF00}},
      {"magenta keyed", 2, D3DX_FILTER_NONE, 0xFFFF00FF, {0x00000000, 0xFF00FF00}},
      {"a key whose alpha differs keys nothing", 2, D3DX_FILTER_NONE, 0x00FF00FF, {0xFFFF00FF, 0xFF00FF00}},
      {"point-filtered to 4", 4, D3DX_FILTER_POINT, 0xFFFF00FF, {0, 0, 0xFF00FF00, 0xFF00FF00}},
      {"linear-filtered to 4: keyed texels blend as transparent black",
       4,
       D3DX_FILTER_LINEAR,
       0xFFFF00FF,
       {0, 0x3F003F00, 0xBF00BF00, 0xFF00FF00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, file.data(), UINT(file.size()), c.width, 1, 1, 0,
                                                  D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, c.filter, D3DX_FILTER_NONE, c.key,
                                                  nullptr, nullptr, &texture_),
              D3D_OK);
    const std::vector<uint32_t> texels = Texels(0);
    ASSERT_EQ(texels.size(), c.texels.size());
    // Channels are compared one by one within 1, because 63.75 may end up as 0x3F or 0x40.
    for (size_t i = 0; i < texels.size(); ++i)
      for (int shift : {0, 8, 16, 24})
        EXPECT_NEAR(int(texels[i] >> shift & 0xFF), int(c.texels[i] >> shift & 0xFF), 1) << i << " bits " << shift;
    texture_->Release();
    texture_ = nullptr;
  }
}

// A default-pool render target cannot be locked: the loader fills it through a copy.
TEST_F(TextureDeviceTest, UnlockableRenderTargetTexturesAreFilledToo) {
  DdsBuilder dds;  // 2x2 X8R8G8B8, one level
  dds.width = dds.height = 2;
  dds.payload = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
  const std::vector<uint8_t> file = dds.bytes();
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, file.data(), UINT(file.size()), D3DX_DEFAULT, D3DX_DEFAULT, 1,
                                                D3DUSAGE_RENDERTARGET, D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_DEFAULT,
                                                D3DX_DEFAULT, 0, nullptr, nullptr, &texture_),
            D3D_OK);
  EXPECT_EQ(Desc(0).Pool, D3DPOOL_DEFAULT);
  IDirect3DTexture9* copy = nullptr;
  // GetRenderTargetData needs a system-memory target of the same size and format as the render
  // target.
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
  IDirect3DSurface9 *from = nullptr, *to = nullptr;
  texture_->GetSurfaceLevel(0, &from);
  copy->GetSurfaceLevel(0, &to);
  EXPECT_EQ(device_->GetRenderTargetData(from, to), D3D_OK);
  from->Release();
  to->Release();
  // After the swap texture_ is the lockable copy, which Texels can read, and copy is the render
  // target, released below. TearDown then releases the other one.
  std::swap(copy, texture_);
  // The last texel is stored as 10, 11, 12, blue first, which reads as 0x0C0B0A.
  EXPECT_EQ(Texels(0)[3] & 0xFFFFFF, 0x0C0B0Au);
  copy->Release();
}

TEST_F(TextureDeviceTest, PngLoadsWithAFullChain) {
  // 3x2 RGB: the texture is 4x2 X8R8G8B8 (rounded up) with 3 levels; the info describes the file.
  const uint8_t rgb[18] = {255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255};
  std::vector<uint8_t> png;
  // Collects the encoder's output; since it appends, it works for one call or several.
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  // The final 0 is the stride and stands for tightly packed rows.
  ASSERT_TRUE(stbi_write_png_to_func(append, &png, 3, 2, 3, rgb, 0));
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, png.data(), UINT(png.size()), D3DX_DEFAULT, D3DX_DEFAULT,
                                                D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                D3DX_DEFAULT, 0, &info, nullptr, &texture_),
            D3D_OK);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
  EXPECT_EQ(info.Width, 3u);
  EXPECT_EQ(Desc(0).Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(Desc(0).Width, 4u);
  EXPECT_EQ(Desc(0).Height, 2u);
  ASSERT_EQ(texture_->GetLevelCount(), 3u);
  const std::vector<uint32_t> top = Texels(0);
  EXPECT_EQ(top[0] & 0xFFFFFF, 0xFF0000u) << "top row red";
  EXPECT_EQ(top[7] & 0xFFFFFF, 0x0000FFu) << "bottom row blue";
  // The 1x1 level mixes one red and one blue row in equal parts, so both channels come out near
  // 127.5; the tolerance covers rounding and the filter used.
  const uint32_t smallest = Texels(2)[0];
  EXPECT_NEAR(int((smallest >> 16) & 0xFF), 128, 2);
  EXPECT_NEAR(int(smallest & 0xFF), 128, 2);
}

// Levels are written as they are made, each halved from the working picture of the one above:
// in the lockable pools every level is exactly the box-filtered half of the level above it.
TEST_F(TextureDeviceTest, EveryLevelIsTheHalfOfTheOneAbove) {
  std::vector<uint8_t> rgba;
  // Each channel follows its own pattern, so exchanged channels or axes show up. All values fit a
  // byte: the largest are 217, 189 and 119, and the last channel falls from 255 to no less than
  // 108. Both sides are powers of two, so the loader does not resize the picture.
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 8; ++x)
      for (uint32_t c : {x * 31, y * 63, (x ^ y) * 17, 255 - x * y * 7}) rgba.push_back(uint8_t(c));
  std::vector<uint8_t> png;
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  ASSERT_TRUE(stbi_write_png_to_func(append, &png, 8, 4, 4, rgba.data(), 0));
  for (D3DPOOL pool : {D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM}) {
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, png.data(), UINT(png.size()), D3DX_DEFAULT, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, pool, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                  nullptr, nullptr, &texture_),
              D3D_OK);
    ASSERT_EQ(texture_->GetLevelCount(), 4u) << pool;
    // Built again for each pool, because BoxHalve changes the image in place.
    lumaveil::d3dx9::texture::ArgbImage expected;
    expected.width = 8;
    expected.height = 4;
    for (size_t i = 0; i < rgba.size(); i += 4)
      expected.texels.push_back(uint32_t{rgba[i + 3]} << 24 | uint32_t{rgba[i]} << 16 | uint32_t{rgba[i + 1]} << 8 |
                                rgba[i + 2]);
    for (UINT level = 0; level < 4; ++level) {
      // Compared before halving, so the first pass checks the unfiltered picture. Each later level
      // starts from rounded texels, as the loader's must for the values to be equal.
      EXPECT_EQ(Texels(level), expected.texels) << "pool " << pool << " level " << level;
      lumaveil::d3dx9::texture::BoxHalve(&expected);
    }
    texture_->Release();
    texture_ = nullptr;
  }
}

TEST_F(TextureDeviceTest, BrokenFilesFailWithoutATexture) {
  DdsBuilder good;
  // 64 bytes fill one 4x4 level of 4-byte texels exactly, so dropping a single byte already makes
  // the file too short.
  good.payload.assign(64, 0);
  const std::vector<uint8_t> file = good.bytes();
  const std::vector<uint8_t> truncated(file.begin(), file.end() - 1);
  // This value is not a real object, so the next load has to replace it before anything uses or
  // releases texture_.
  texture_ = reinterpret_cast<IDirect3DTexture9*>(uintptr_t(1));  // must be cleared
  EXPECT_EQ(Load(truncated), D3DXERR_INVALIDDATA);
  EXPECT_EQ(texture_, nullptr);
  DdsBuilder unknown;
  unknown.fourcc_format(fourcc('A', 'T', 'I', '1'));
  unknown.payload.assign(64, 0);
  // An intact file in a format the loader does not take gets a different code from one with
  // damaged data.
  EXPECT_EQ(Load(unknown.bytes()), D3DERR_NOTAVAILABLE);
  EXPECT_EQ(D3DXCreateTextureFromFileA(device_, "/nonexistent/color_map.dds", &texture_), D3DXERR_INVALIDDATA);
  EXPECT_EQ(texture_, nullptr);
  EXPECT_EQ(D3DXCreateTextureFromFileA(device_, nullptr, &texture_), D3DERR_INVALIDCALL);
  // A size of 0 counts as a wrong argument, not as bad file contents.
  EXPECT_EQ(D3DXCreateTextureFromFileInMemory(device_, file.data(), 0, &texture_), D3DERR_INVALIDCALL);
  D3DXIMAGE_INFO info{};
  EXPECT_EQ(D3DXGetImageInfoFromFileA("/nonexistent/color_map.dds", &info), D3DXERR_INVALIDDATA);
  EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(truncated.data(), UINT(truncated.size()), &info), D3DXERR_INVALIDDATA);
}

TEST_F(TextureDeviceTest, FilterTextureRebuildsTheLevelsBelow) {
  ASSERT_EQ(D3DXCreateTexture(device_, 2, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture_->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 2; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
    // One black and one white column: colour averages to 127.5 and rounds up to 0x80, while alpha
    // is FF in both and stays so.
    row[0] = 0xFF000000;
    row[1] = 0xFFFFFFFF;
  }
  texture_->UnlockRect(0);
  ASSERT_EQ(D3DXFilterTexture(texture_, nullptr, 0, D3DX_FILTER_BOX), D3D_OK);
  EXPECT_EQ(Texels(1), std::vector<uint32_t>{0xFF808080});
  // The 2x2 texture has only levels 0 and 1, so 5 is no valid source level.
  EXPECT_EQ(D3DXFilterTexture(texture_, nullptr, 5, D3DX_FILTER_BOX), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXFilterTexture(nullptr, nullptr, 0, D3DX_FILTER_BOX), D3DERR_INVALIDCALL);
}

// The demo's colour map, loaded as the demo loads it.
TEST_F(TextureDeviceTest, ColourMapLoadsWithItsStoredChain) {
  const std::string path = std::string(LUMAVEIL_CONTENT_DIR) + "/color_map.dds";
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXGetImageInfoFromFileA(path.c_str(), &info), D3D_OK);
  EXPECT_EQ(info.Width, 256u);
  EXPECT_EQ(info.Height, 256u);
  // A full chain from 256 down to 1 has 9 levels, so level 8 is the 1 texel wide one checked at
  // the end.
  EXPECT_EQ(info.MipLevels, 9u);
  EXPECT_EQ(info.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(info.ResourceType, D3DRTYPE_TEXTURE);
  ASSERT_EQ(D3DXCreateTextureFromFileA(device_, path.c_str(), &texture_), D3D_OK);
  EXPECT_EQ(texture_->GetLevelCount(), 9u);
  EXPECT_EQ(Desc(0).Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(Desc(0).Pool, D3DPOOL_MANAGED);
  EXPECT_EQ(Desc(8).Width, 1u);
}

// The W forms read the file their WCHAR name names; a name that is not Unicode is refused.
TEST_F(TextureDeviceTest, WideFileNamesLoadTheSameFile) {
  const std::string source = std::string(LUMAVEIL_CONTENT_DIR) + "/color_map.dds";
  // The name contains UTF-8 characters of two and three bytes, so a conversion that treated each
  // byte as a character would look for another file.
  const std::filesystem::path copy = std::filesystem::temp_directory_path() / "lumaveil_\xC3\xA9\xE2\x9C\x93.dds";
  // Overwriting matters because a failed ASSERT leaves the test before the copy is removed, and
  // the next run would find it there.
  std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXGetImageInfoFromFileW(lumaveil::win32::WideFromUtf8(copy.string()).c_str(), &info), D3D_OK);
  EXPECT_EQ(info.MipLevels, 9u);
  ASSERT_EQ(D3DXCreateTextureFromFileW(device_, lumaveil::win32::WideFromUtf8(copy.string()).c_str(), &texture_),
            D3D_OK);
  EXPECT_EQ(texture_->GetLevelCount(), 9u);
  texture_->Release();
  texture_ = nullptr;
  // Explicit arguments replace the file's 256x256 size and stored chain by a single 64x64 level.
  ASSERT_EQ(D3DXCreateTextureFromFileExW(device_, lumaveil::win32::WideFromUtf8(copy.string()).c_str(), 64, 64, 1, 0,
                                         D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                         nullptr, &texture_),
            D3D_OK);
  EXPECT_EQ(Desc(0).Width, 64u);
  std::filesystem::remove(copy);
  // A lone low surrogate, which on its own forms no character and so cannot be turned into a file
  // name.
  const wchar_t bad[] = {wchar_t(0xDFFF), 0};
  // Starts non-null to show that the refused call clears it.
  IDirect3DTexture9* none = reinterpret_cast<IDirect3DTexture9*>(uintptr_t(1));
  EXPECT_EQ(D3DXCreateTextureFromFileW(device_, bad, &none), D3DERR_INVALIDCALL);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(D3DXGetImageInfoFromFileW(bad, &info), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateTextureFromFileW(device_, nullptr, &none), D3DERR_INVALIDCALL);
}

// Runs in its own process with LUMAVEIL_FAIL naming both calls (see CMakeLists.txt).
TEST_F(TextureDeviceTest, FailsWhenLumaveilFailNamesIt) {
  const char* fail = std::getenv("LUMAVEIL_FAIL");
  // The variable may name several calls, hence the substring search. In an ordinary run it is
  // unset and the test is skipped, since the calls below would succeed.
  if (!fail || !std::strstr(fail, "D3DXCreateTextureFromFileA")) GTEST_SKIP() << "needs LUMAVEIL_FAIL";
  const std::string path = std::string(LUMAVEIL_CONTENT_DIR) + "/color_map.dds";
  // The colour map test loads this same file successfully, so a failure here comes from the
  // variable and not from the file.
  EXPECT_TRUE(FAILED(D3DXCreateTextureFromFileA(device_, path.c_str(), &texture_)));
  EXPECT_EQ(texture_, nullptr);
  // The same arguments succeed as the first case of CreateTextureFitsTheRequest.
  EXPECT_TRUE(FAILED(D3DXCreateTexture(device_, 2, 2, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &texture_)));
  EXPECT_EQ(texture_, nullptr);
}

}  // namespace
