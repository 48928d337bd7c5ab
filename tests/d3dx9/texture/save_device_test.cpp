// Saving surfaces and textures on the real software device, headless: each file format
// read back by the loader (image info and texels), source rectangles, mip chains in DDS,
// the back buffer, the in-memory and wide-name forms, and the calls that must fail.
#include <d3dx9.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/headless_window_and_device.h"

namespace {

// Each test gets its own small device and one file path made from its test name. The usual path is
// that Texture builds a known picture, Level0 takes its top surface, a D3DX save call writes
// path_, and Load reads the file back for comparison with Texel. Whatever is pushed into held_ is
// released in TearDown, so a test can stop at a failed ASSERT without leaking it.
class SaveDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The back buffer test depends on this size: its screenshot must hold 16 * 8 texels.
    ASSERT_TRUE(headless_.Create(16, 8, false));
    device_ = headless_.device;
    // No separator is added, so TempDir() has to end in one. The name has no extension, so the
    // kind argument alone picks the format on saving.
    path_ = std::string(::testing::TempDir()) + "lumaveil-save-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  void TearDown() override {
    // Textures and surfaces go before the device that made them.
    for (IUnknown* o : held_) o->Release();
    // The result is ignored, because a test whose saves all fail leaves no file to remove.
    std::remove(path_.c_str());
    headless_.Release();
  }

  // A managed texture of `format` whose level i texel (x, y) is Texel(i, x, y), written in A8R8G8B8.
  static uint32_t Texel(UINT level, UINT x, UINT y) {
    // Alpha cycles through 0x40, 0x80 and 0xC0, so it is neither clear nor opaque and a lost alpha
    // shows up. Texel(0, 2, 1) is 0x40202000. The fields stay inside their bytes for x up to 15, y
    // up to 7 and level up to 5; beyond that they would carry into the next channel.
    return (0x40u + 0x40u * ((x + y) % 3)) << 24 | (0x10u * x) << 16 | (0x20u * y) << 8 | (0x30u * level);
  }
  // The picture is first written to a lockable system-memory texture. For A8R8G8B8 that texture
  // itself is returned; other formats go through a DDS and the loader. Both textures belong to
  // held_, so callers must not release the result.
  IDirect3DTexture9* Texture(D3DFORMAT format, UINT w, UINT h, UINT levels = 1) {
    IDirect3DTexture9* staging = nullptr;
    EXPECT_EQ(device_->CreateTexture(w, h, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging, nullptr), D3D_OK);
    for (UINT i = 0; i < levels; ++i) {
      D3DLOCKED_RECT locked;
      EXPECT_EQ(staging->LockRect(i, &locked, nullptr, 0), D3D_OK);
      // The max keeps a side at 1 once the shift reaches 0: an 8x4 texture has levels 8x4, 4x2,
      // 2x1 and 1x1.
      for (UINT y = 0; y < std::max(1u, h >> i); ++y)
        for (UINT x = 0; x < std::max(1u, w >> i); ++x)
          reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = Texel(i, x, y);
      staging->UnlockRect(i);
    }
    held_.push_back(staging);
    if (format == D3DFMT_A8R8G8B8) return staging;
    IDirect3DTexture9* converted = nullptr;
    // Through a DDS in memory: the loader converts into the format asked for.
    ID3DXBuffer* file = nullptr;
    EXPECT_EQ(D3DXSaveTextureToFileInMemory(&file, D3DXIFF_DDS, staging, nullptr), D3D_OK);
    // Size and level count match the staging texture and both filters are off, so the only change
    // to the texels is the format conversion.
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device_, file->GetBufferPointer(), file->GetBufferSize(), w, h,
                                                  levels, 0, format, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                  D3DX_FILTER_NONE, 0, nullptr, nullptr, &converted),
              D3D_OK);
    file->Release();
    held_.push_back(converted);
    return converted;
  }
  // GetSurfaceLevel hands out a reference of its own, which held_ gives back in TearDown.
  IDirect3DSurface9* Level0(IDirect3DTexture9* t) {
    IDirect3DSurface9* s = nullptr;
    EXPECT_EQ(t->GetSurfaceLevel(0, &s), D3D_OK);
    held_.push_back(s);
    return s;
  }
  // The saved file loaded as A8R8G8B8 at its own size; the level's texels, row-major.
  std::vector<uint32_t> Load(UINT level = 0, D3DXIMAGE_INFO* info = nullptr) {
    IDirect3DTexture9* t = nullptr;
    // The NONPOW2 sizes stop a 6x5 picture from being rounded up to 8x8, and D3DX_FROM_FILE stops
    // extra levels from being generated.
    EXPECT_EQ(D3DXCreateTextureFromFileExA(device_, path_.c_str(), D3DX_DEFAULT_NONPOW2, D3DX_DEFAULT_NONPOW2,
                                           D3DX_FROM_FILE, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                           D3DX_FILTER_NONE, 0, info, nullptr, &t),
              D3D_OK);
    // ASSERT cannot be used in a function that returns a value. The empty vector makes the size
    // check in the calling test fail instead.
    if (!t) return {};
    D3DSURFACE_DESC desc;
    t->GetLevelDesc(level, &desc);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(t->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint32_t> out;
    for (UINT y = 0; y < desc.Height; ++y) {
      // Pitch counts bytes and may exceed the row's texels, so each row is found by byte offset
      // and only Width texels are copied.
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
      out.insert(out.end(), row, row + desc.Width);
    }
    t->UnlockRect(level);
    t->Release();
    return out;
  }

  HeadlessWindowAndDevice headless_;
  // A plain copy of the pointer in headless_; the fixture never releases it directly.
  IDirect3DDevice9* device_ = nullptr;
  std::vector<IUnknown*> held_;
  std::string path_;
};

TEST_F(SaveDeviceTest, EachFileFormatRoundTripsWithItsImageInfo) {
  struct Case {
    D3DXIMAGE_FILEFORMAT kind;
    D3DFORMAT surface;
    // BMP, PNG and TGA store an X8R8G8B8 surface as 24-bit R8G8B8, while DDS keeps the 32-bit
    // layout with its unused byte.
    D3DFORMAT reported;  // D3DXIMAGE_INFO::Format of the file
    bool alphaKept;
  } cases[] = {
      {D3DXIFF_BMP, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, true}, {D3DXIFF_BMP, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, false},
      {D3DXIFF_PNG, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, true}, {D3DXIFF_PNG, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, false},
      {D3DXIFF_DDS, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, true}, {D3DXIFF_DDS, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, false},
      {D3DXIFF_TGA, D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, true}, {D3DXIFF_TGA, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "file " << c.kind << " surface " << c.surface);
    // Two different sides, neither a power of two, expose swapped dimensions and unwanted
    // rounding.
    IDirect3DSurface9* surface = Level0(Texture(c.surface, 6, 5));
    ASSERT_EQ(D3DXSaveSurfaceToFileA(path_.c_str(), c.kind, surface, nullptr, nullptr), D3D_OK);
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(D3DXGetImageInfoFromFileA(path_.c_str(), &info), D3D_OK);
    EXPECT_EQ(info.ImageFileFormat, c.kind);
    EXPECT_EQ(info.Width, 6u);
    EXPECT_EQ(info.Height, 5u);
    EXPECT_EQ(info.Format, c.reported);
    const std::vector<uint32_t> texels = Load();
    ASSERT_EQ(texels.size(), 30u);
    for (UINT y = 0; y < 5; ++y)
      for (UINT x = 0; x < 6; ++x) {
        // A file without alpha loads as opaque: texel (1, 0) is 0x80100000 in the surface and
        // 0xFF100000 after loading.
        const uint32_t want = c.alphaKept ? Texel(0, x, y) : (Texel(0, x, y) | 0xFF000000);
        EXPECT_EQ(texels[y * 6 + x], want) << x << "," << y;
      }
  }
}

// JPEG is lossy: a picture of flat 8x8 blocks comes back within a few steps per channel.
TEST_F(SaveDeviceTest, JpegKeepsThePictureCloselyWithoutAlpha) {
  // For this format Texture returns the lockable staging texture, so its pattern can be
  // overwritten here. At 16x8 each flat colour fills exactly one 8x8 JPEG block, so no block
  // contains the edge between them.
  IDirect3DTexture9* t = Texture(D3DFMT_A8R8G8B8, 16, 8);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(t->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (UINT y = 0; y < 8; ++y)
    for (UINT x = 0; x < 16; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = x < 8 ? 0x80C06030u
                                                                                                     : 0x8030A0E0u;
  t->UnlockRect(0);
  ASSERT_EQ(D3DXSaveSurfaceToFileA(path_.c_str(), D3DXIFF_JPG, Level0(t), nullptr, nullptr), D3D_OK);
  D3DXIMAGE_INFO info{};
  const std::vector<uint32_t> texels = Load(0, &info);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_JPG);
  ASSERT_EQ(texels.size(), 128u);
  for (UINT i = 0; i < 128; ++i) {
    // The source alpha of 0x80 is replaced by FF here, since JPEG stores none.
    const uint32_t want = (i % 16) < 8 ? 0xFFC06030u : 0xFF30A0E0u;
    EXPECT_EQ(texels[i] >> 24, 0xFFu) << i;
    for (int shift = 0; shift < 24; shift += 8)
      EXPECT_NEAR(int(texels[i] >> shift & 0xFF), int(want >> shift & 0xFF), 6) << i;
  }
}

TEST_F(SaveDeviceTest, DdsKeepsTheFormatAndEveryLevel) {
  IDirect3DTexture9* t = Texture(D3DFMT_R5G6B5, 8, 4, 4);
  ASSERT_EQ(D3DXSaveTextureToFileA(path_.c_str(), D3DXIFF_DDS, t, nullptr), D3D_OK);
  D3DXIMAGE_INFO info{};
  ASSERT_EQ(D3DXGetImageInfoFromFileA(path_.c_str(), &info), D3D_OK);
  EXPECT_EQ(info.Format, D3DFMT_R5G6B5);
  EXPECT_EQ(info.MipLevels, 4u);
  // Level 2 (2x1) as the texture holds it, widened from 5-6-5 (to the loader's rounding).
  D3DLOCKED_RECT locked;
  ASSERT_EQ(t->LockRect(2, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // Taken from the texture and not from Texel, because the conversion to 5-6-5 has already dropped
  // low bits.
  const uint16_t stored = static_cast<const uint16_t*>(locked.pBits)[1];
  t->UnlockRect(2);
  const std::vector<uint32_t> level2 = Load(2);
  ASSERT_EQ(level2.size(), 2u);
  const uint32_t r = stored >> 11, g = stored >> 5 & 63, b = stored & 31;
  // A stored red of 2 widens to 2 * 255 / 31 = 16. The division truncates and the loader may
  // round, hence the tolerance of 1 below.
  const uint32_t want[3] = {r * 255 / 31, g * 255 / 63, b * 255 / 31};
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(int(level2[1] >> (16 - 8 * c) & 0xFF), int(want[c]), 1) << c;
  // BMP and PNG take the top level only.
  ASSERT_EQ(D3DXSaveTextureToFileA(path_.c_str(), D3DXIFF_PNG, t, nullptr), D3D_OK);
  ASSERT_EQ(D3DXGetImageInfoFromFileA(path_.c_str(), &info), D3D_OK);
  EXPECT_EQ(info.Width, 8u);
  EXPECT_EQ(info.MipLevels, 1u);
}

TEST_F(SaveDeviceTest, SourceRectangleCutsThePicture) {
  IDirect3DSurface9* surface = Level0(Texture(D3DFMT_A8R8G8B8, 6, 5));
  // Right and bottom are exclusive: columns 2 to 4 and rows 1 to 2 give 3 * 2 = 6 texels, the
  // first from (2, 1) and the last from (4, 2).
  const RECT part = {2, 1, 5, 3};
  for (D3DXIMAGE_FILEFORMAT kind : {D3DXIFF_PNG, D3DXIFF_DDS}) {
    SCOPED_TRACE(kind);
    ASSERT_EQ(D3DXSaveSurfaceToFileA(path_.c_str(), kind, surface, nullptr, &part), D3D_OK);
    const std::vector<uint32_t> texels = Load();
    ASSERT_EQ(texels.size(), 6u);
    EXPECT_EQ(texels[0], Texel(0, 2, 1));
    EXPECT_EQ(texels[5], Texel(0, 4, 2));
  }
}

TEST_F(SaveDeviceTest, TheBackBufferIsReadBackForAScreenshot) {
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
  const D3DRECT corner = {0, 0, 2, 2};
  // Must follow the full clear, which would otherwise paint over the corner.
  ASSERT_EQ(device_->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  held_.push_back(back);
  ASSERT_EQ(D3DXSaveSurfaceToFileA(path_.c_str(), D3DXIFF_BMP, back, nullptr, nullptr), D3D_OK);
  const std::vector<uint32_t> texels = Load();
  ASSERT_EQ(texels.size(), 16u * 8u);
  EXPECT_EQ(texels[0], 0xFFFF0000u);
  // Index 15 is the right end of the top row, outside the 2x2 corner.
  EXPECT_EQ(texels[15], 0xFF336699u);
}

TEST_F(SaveDeviceTest, InMemoryAndWideNamesWriteTheSameFile) {
  IDirect3DSurface9* surface = Level0(Texture(D3DFMT_A8R8G8B8, 4, 4));
  ID3DXBuffer* memory = nullptr;
  ASSERT_EQ(D3DXSaveSurfaceToFileInMemory(&memory, D3DXIFF_PNG, surface, nullptr, nullptr), D3D_OK);
  held_.push_back(memory);
  // Widening byte by byte is right only for an ASCII path.
  const std::wstring wide(path_.begin(), path_.end());
  ASSERT_EQ(D3DXSaveSurfaceToFileW(wide.c_str(), D3DXIFF_PNG, surface, nullptr, nullptr), D3D_OK);
  FILE* f = std::fopen(path_.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // One spare byte lets a file longer than the buffer show up as a larger read count.
  std::vector<uint8_t> file(memory->GetBufferSize() + 1);
  const size_t read = std::fread(file.data(), 1, file.size(), f);
  std::fclose(f);
  ASSERT_EQ(read, memory->GetBufferSize());
  EXPECT_EQ(std::memcmp(file.data(), memory->GetBufferPointer(), read), 0);
}

TEST_F(SaveDeviceTest, BadRequestsFailWithoutWriting) {
  IDirect3DTexture9* t = Texture(D3DFMT_A8R8G8B8, 4, 4);
  IDirect3DSurface9* surface = Level0(t);
  // One reaches column 5 of a 4 texel wide surface; the other has equal left and right.
  const RECT outside = {2, 2, 5, 4}, empty = {1, 1, 1, 3};
  // The calls run while the array is being filled; the loop below only compares their results.
  struct Case {
    const char* what;
    HRESULT got;
  } cases[] = {
      {"NULL surface", D3DXSaveSurfaceToFileA(path_.c_str(), D3DXIFF_PNG, nullptr, nullptr, nullptr)},
      {"NULL file name", D3DXSaveSurfaceToFileA(nullptr, D3DXIFF_PNG, surface, nullptr, nullptr)},
      {"empty file name", D3DXSaveSurfaceToFileA("", D3DXIFF_PNG, surface, nullptr, nullptr)},
      {"rectangle past the edge", D3DXSaveSurfaceToFileA(path_.c_str(), D3DXIFF_PNG, surface, nullptr, &outside)},
      {"empty rectangle", D3DXSaveSurfaceToFileA(path_.c_str(), D3DXIFF_PNG, surface, nullptr, &empty)},
      {"a format not written", D3DXSaveSurfaceToFileA(path_.c_str(), D3DXIFF_HDR, surface, nullptr, nullptr)},
      {"an unknown format", D3DXSaveTextureToFileA(path_.c_str(), D3DXIMAGE_FILEFORMAT(77), t, nullptr)},
      {"NULL texture", D3DXSaveTextureToFileA(path_.c_str(), D3DXIFF_DDS, nullptr, nullptr)},
      {"a folder that does not exist",
       D3DXSaveSurfaceToFileA("/nonexistent-lumaveil/x.png", D3DXIFF_PNG, surface, nullptr, nullptr)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, D3DERR_INVALIDCALL) << c.what;
  // This test makes no valid save to path_, so a file found here would come from one of the
  // refused calls.
  EXPECT_EQ(std::fopen(path_.c_str(), "rb"), nullptr) << "nothing was written";
  // A non-null start value proves that the failing call itself clears the pointer.
  ID3DXBuffer* none = reinterpret_cast<ID3DXBuffer*>(1);
  EXPECT_EQ(D3DXSaveTextureToFileInMemory(&none, D3DXIFF_PFM, t, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
