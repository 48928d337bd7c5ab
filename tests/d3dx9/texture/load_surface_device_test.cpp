// D3DXLoadSurfaceFrom* on the real software device, headless: rectangles in and out, colour
// key, scaling and FILTER_NONE's transparent border, conversion into the destination format
// (DXT included), destinations that cannot be locked, image files, and the calls that fail.
#include <d3dx9.h>

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/headless_window_and_device.h"

namespace {

class LoadSurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(headless_.Create(8, 8, false)); }
  void TearDown() override {
    for (IUnknown* o : held_) o->Release();
    headless_.Release();
  }

  // Level 0 of a w x h texture, filled with 0x11223344.
  IDirect3DSurface9* Surface(UINT w, UINT h, D3DFORMAT format = D3DFMT_A8R8G8B8, D3DPOOL pool = D3DPOOL_MANAGED,
                             DWORD usage = 0) {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(headless_.device->CreateTexture(w, h, 1, usage, format, pool, &t, nullptr), D3D_OK);
    IDirect3DSurface9* s = nullptr;
    if (t) {
      EXPECT_EQ(t->GetSurfaceLevel(0, &s), D3D_OK);
    }
    held_.push_back(t);
    held_.push_back(s);
    if (format == D3DFMT_A8R8G8B8 && pool != D3DPOOL_DEFAULT) {
      const std::vector<uint32_t> fill(w * h, 0x11223344u);
      const RECT all{0, 0, LONG(w), LONG(h)};
      EXPECT_EQ(D3DXLoadSurfaceFromMemory(s, nullptr, nullptr, fill.data(), D3DFMT_A8R8G8B8, w * 4, nullptr, &all,
                                          D3DX_FILTER_NONE, 0),
                D3D_OK);
    }
    return s;
  }
  // The surface's texels as A8R8G8B8, row-major.
  std::vector<uint32_t> Texels(IDirect3DSurface9* s) {
    D3DSURFACE_DESC desc;
    s->GetDesc(&desc);
    IDirect3DSurface9* copy = Surface(desc.Width, desc.Height);
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(copy, nullptr, nullptr, s, nullptr, nullptr, D3DX_FILTER_NONE, 0), D3D_OK);
    return SurfaceTexels(copy);
  }

  HeadlessWindowAndDevice headless_;
  std::vector<IUnknown*> held_;
};

// A 4x2 picture, one texel per column and row: 0xFFrrgg00 with rr = 0x40 x, gg = 0x80 y.
const uint32_t kPicture[8] = {0xFF000000, 0xFF400000, 0xFF800000, 0xFFC00000,
                              0xFF008000, 0xFF408000, 0xFF808000, 0xFFC08000};

TEST_F(LoadSurfaceTest, MemoryRectangleLandsInTheDestinationRectangleOnly) {
  IDirect3DSurface9* dest = Surface(4, 4);
  const RECT src{1, 0, 3, 2}, dst{2, 1, 4, 3};
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(dest, nullptr, &dst, kPicture, D3DFMT_A8R8G8B8, 16, nullptr, &src,
                                      D3DX_FILTER_NONE, 0),
            D3D_OK);
  const uint32_t o = 0x11223344;
  const std::vector<uint32_t> want = {o, o, o,          o,          o, o, 0xFF400000, 0xFF800000,
                                      o, o, 0xFF408000, 0xFF808000, o, o, o,          o};
  EXPECT_EQ(Texels(dest), want);
}

TEST_F(LoadSurfaceTest, ColourKeyTexelsBecomeTransparentBlack) {
  IDirect3DSurface9* dest = Surface(4, 2);
  const RECT src{0, 0, 4, 2};
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(dest, nullptr, nullptr, kPicture, D3DFMT_A8R8G8B8, 16, nullptr, &src,
                                      D3DX_DEFAULT, 0xFF808000),
            D3D_OK);
  std::vector<uint32_t> want(kPicture, kPicture + 8);
  want[6] = 0;
  EXPECT_EQ(Texels(dest), want);
}

TEST_F(LoadSurfaceTest, PointFilterScalesAndFilterNoneLeavesTheRestTransparent) {
  const RECT src{0, 0, 2, 1};
  IDirect3DSurface9* scaled = Surface(4, 2);
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(scaled, nullptr, nullptr, kPicture, D3DFMT_A8R8G8B8, 16, nullptr, &src,
                                      D3DX_FILTER_POINT, 0),
            D3D_OK);
  const uint32_t a = kPicture[0], b = kPicture[1];
  EXPECT_EQ(Texels(scaled), (std::vector<uint32_t>{a, a, b, b, a, a, b, b}));
  IDirect3DSurface9* padded = Surface(4, 2);
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(padded, nullptr, nullptr, kPicture, D3DFMT_A8R8G8B8, 16, nullptr, &src,
                                      D3DX_FILTER_NONE, 0),
            D3D_OK);
  EXPECT_EQ(Texels(padded), (std::vector<uint32_t>{a, b, 0, 0, 0, 0, 0, 0}));
}

// Into a 16-bit format, a DXT1 texture (re-encoded around the rectangle) and a render target
// that cannot be locked: colours every one of them stores exactly.
TEST_F(LoadSurfaceTest, WritesTheDestinationsOwnFormat) {
  const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
  const uint32_t source[4] = {red, red, red, red};
  const RECT src{0, 0, 2, 2}, corner{2, 2, 4, 4};
  struct Case {
    D3DFORMAT format;
    D3DPOOL pool;
    DWORD usage;
  } cases[] = {{D3DFMT_R5G6B5, D3DPOOL_MANAGED, 0},
               {D3DFMT_DXT1, D3DPOOL_MANAGED, 0},
               {D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    IDirect3DSurface9* dest = Surface(4, 4, c.format, c.pool, c.usage);
    const std::vector<uint32_t> fill(16, blue);
    const RECT all{0, 0, 4, 4};
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(dest, nullptr, nullptr, fill.data(), D3DFMT_A8R8G8B8, 16, nullptr, &all,
                                        D3DX_FILTER_NONE, 0),
              D3D_OK);
    ASSERT_EQ(D3DXLoadSurfaceFromMemory(dest, nullptr, &corner, source, D3DFMT_A8R8G8B8, 8, nullptr, &src,
                                        D3DX_FILTER_NONE, 0),
              D3D_OK);
    const std::vector<uint32_t> texels = Texels(dest);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(texels[i], (i / 4 >= 2 && i % 4 >= 2) ? red : blue) << i;
  }
}

TEST_F(LoadSurfaceTest, FromFileInMemoryTakesASourceRectangleAndReportsTheImage) {
  IDirect3DSurface9* picture = Surface(4, 2);
  const RECT all{0, 0, 4, 2};
  ASSERT_EQ(D3DXLoadSurfaceFromMemory(picture, nullptr, nullptr, kPicture, D3DFMT_A8R8G8B8, 16, nullptr, &all,
                                      D3DX_FILTER_NONE, 0),
            D3D_OK);
  ID3DXBuffer* bmp = nullptr;
  ASSERT_EQ(D3DXSaveSurfaceToFileInMemory(&bmp, D3DXIFF_BMP, picture, nullptr, nullptr), D3D_OK);
  IDirect3DSurface9* dest = Surface(2, 1);
  const RECT src{2, 1, 4, 2};
  D3DXIMAGE_INFO info{};
  EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(dest, nullptr, nullptr, bmp->GetBufferPointer(), bmp->GetBufferSize(), &src,
                                            D3DX_FILTER_NONE, 0, &info),
            D3D_OK);
  bmp->Release();
  EXPECT_EQ(Texels(dest), (std::vector<uint32_t>{kPicture[6], kPicture[7]}));
  EXPECT_EQ(info.Width, 4u);
  EXPECT_EQ(info.Height, 2u);
  EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
}

TEST_F(LoadSurfaceTest, BadArgumentsFail) {
  IDirect3DSurface9* dest = Surface(4, 2);
  const RECT ok{0, 0, 4, 2}, outside{0, 0, 5, 2}, empty{1, 1, 1, 2}, wide{0, 0, 4, 1};
  const uint8_t junk[16] = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  const auto memory = [&](IDirect3DSurface9* d, const RECT* dst, D3DFORMAT f, UINT pitch, const RECT* src,
                          DWORD filter) {
    return D3DXLoadSurfaceFromMemory(d, nullptr, dst, kPicture, f, pitch, nullptr, src, filter, 0);
  };
  EXPECT_EQ(memory(nullptr, nullptr, D3DFMT_A8R8G8B8, 16, &ok, D3DX_DEFAULT), D3DERR_INVALIDCALL);
  EXPECT_EQ(memory(dest, nullptr, D3DFMT_A8R8G8B8, 16, nullptr, D3DX_DEFAULT), D3DERR_INVALIDCALL);
  EXPECT_EQ(memory(dest, nullptr, D3DFMT_A8R8G8B8, 16, &empty, D3DX_DEFAULT), D3DERR_INVALIDCALL);
  EXPECT_EQ(memory(dest, &outside, D3DFMT_A8R8G8B8, 16, &ok, D3DX_DEFAULT), D3DERR_INVALIDCALL);
  EXPECT_EQ(memory(dest, nullptr, D3DFMT_A8R8G8B8, 8, &wide, D3DX_DEFAULT), D3DERR_INVALIDCALL);  // pitch < row
  EXPECT_EQ(memory(dest, nullptr, D3DFMT_UNKNOWN, 16, &ok, D3DX_DEFAULT), D3DERR_INVALIDCALL);
  EXPECT_EQ(memory(dest, nullptr, D3DFMT_A8R8G8B8, 16, &ok, 0), D3DERR_INVALIDCALL);  // no filter
  EXPECT_EQ(D3DXLoadSurfaceFromSurface(dest, nullptr, nullptr, dest, nullptr, &outside, D3DX_DEFAULT, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(dest, nullptr, nullptr, junk, sizeof junk, nullptr, D3DX_DEFAULT, 0,
                                            nullptr),
            D3DXERR_INVALIDDATA);
  EXPECT_EQ(D3DXLoadSurfaceFromFileA(dest, nullptr, nullptr, "/nonexistent/picture.bmp", nullptr, D3DX_DEFAULT, 0,
                                     nullptr),
            D3DXERR_INVALIDDATA);
  EXPECT_EQ(D3DXLoadSurfaceFromResourceA(dest, nullptr, nullptr, nullptr, "PICTURE", nullptr, D3DX_DEFAULT, 0, nullptr),
            D3DXERR_INVALIDDATA);
  IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
  EXPECT_EQ(D3DXCreateTextureFromResourceA(headless_.device, nullptr, "PICTURE", &texture), D3DXERR_INVALIDDATA);
  EXPECT_EQ(texture, nullptr);
}

}  // namespace
