// ID3DXRenderToSurface on the real software device, headless: scenes drawn into a
// render-target texture and into a managed texture (through a stand-in), the viewport and
// mip filter honoured, the device's targets and viewport put back, Reset, and misuse.
#include <d3dx9.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/support/headless_window_and_device.h"

namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

class RenderToSurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(headless_.Create(32, 32, true));
    device_ = headless_.device;
  }
  void TearDown() override {
    for (IUnknown* o : held_) o->Release();
    if (rts_) rts_->Release();
    headless_.Release();
  }
  template <class T>
  T* Hold(T* o) {
    held_.push_back(o);
    return o;
  }
  IDirect3DSurface9* Level(IDirect3DTexture9* t, UINT i) {
    IDirect3DSurface9* s = nullptr;
    EXPECT_EQ(t->GetSurfaceLevel(i, &s), D3D_OK);
    return Hold(s);
  }
  // A surface's texels, read back whatever its pool.
  std::vector<uint32_t> Texels(IDirect3DSurface9* s) { return SurfaceTexels(s); }

  HeadlessWindowAndDevice headless_;
  IDirect3DDevice9* device_ = nullptr;
  ID3DXRenderToSurface* rts_ = nullptr;
  std::vector<IUnknown*> held_;
};

TEST_F(RenderToSurfaceTest, DrawsIntoTheSurfaceAndPutsTheDeviceBack) {
  ASSERT_EQ(D3DXCreateRenderToSurface(device_, 8, 8, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D24S8, &rts_), D3D_OK);
  IDirect3DSurface9 *backBuffer = nullptr, *deviceDepth = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(0, &backBuffer), D3D_OK);
  ASSERT_EQ(device_->GetDepthStencilSurface(&deviceDepth), D3D_OK);
  Hold(backBuffer), Hold(deviceDepth);
  D3DVIEWPORT9 mine = {2, 3, 20, 10, 0.25f, 0.75f};
  device_->SetViewport(&mine);

  struct Case {
    const char* what;
    DWORD usage;
    D3DPOOL pool;
  } cases[] = {{"a render-target texture", D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT},
               {"a managed texture, through a stand-in", 0, D3DPOOL_MANAGED}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, c.usage, D3DFMT_A8R8G8B8, c.pool, &texture, nullptr), D3D_OK);
    Hold(texture);
    IDirect3DSurface9* surface = Level(texture, 0);
    ASSERT_EQ(rts_->BeginScene(surface, nullptr), D3D_OK);
    D3DVIEWPORT9 inside;
    device_->GetViewport(&inside);
    EXPECT_EQ(inside.Width, 8u);
    EXPECT_EQ(inside.Height, 8u);
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device_->GetDepthStencilSurface(&depth), D3D_OK);
    EXPECT_NE(depth, deviceDepth) << "the object's own depth buffer";
    depth->Release();
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kRed, 1.0f, 0), D3D_OK);
    ASSERT_EQ(rts_->EndScene(D3DX_FILTER_NONE), D3D_OK);

    for (uint32_t t : Texels(surface)) ASSERT_EQ(t, kRed);
    IDirect3DSurface9 *target = nullptr, *nowDepth = nullptr;
    device_->GetRenderTarget(0, &target);
    device_->GetDepthStencilSurface(&nowDepth);
    EXPECT_EQ(target, backBuffer);
    EXPECT_EQ(nowDepth, deviceDepth);
    target->Release();
    nowDepth->Release();
    D3DVIEWPORT9 after;
    device_->GetViewport(&after);
    EXPECT_EQ(std::memcmp(&after, &mine, sizeof(after)), 0);
  }
}

TEST_F(RenderToSurfaceTest, ViewportLimitsTheSceneAndTheMipFilterFillsTheLevelsBelow) {
  ASSERT_EQ(D3DXCreateRenderToSurface(device_, 8, 8, D3DFMT_A8R8G8B8, FALSE, D3DFMT_UNKNOWN, &rts_), D3D_OK);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  Hold(texture);
  IDirect3DSurface9* top = Level(texture, 0);
  const D3DVIEWPORT9 leftHalf = {0, 0, 4, 8, 0, 1};
  ASSERT_EQ(rts_->BeginScene(top, nullptr), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kBlue, 1.0f, 0), D3D_OK);
  ASSERT_EQ(rts_->EndScene(D3DX_FILTER_NONE), D3D_OK);
  for (uint32_t t : Texels(Level(texture, 1))) EXPECT_NE(t, kBlue) << "FILTER_NONE leaves the levels below";

  ASSERT_EQ(rts_->BeginScene(top, &leftHalf), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0), D3D_OK);  // the viewport only
  ASSERT_EQ(rts_->EndScene(D3DX_FILTER_BOX), D3D_OK);
  const std::vector<uint32_t> level0 = Texels(top), level1 = Texels(Level(texture, 1)),
                              level2 = Texels(Level(texture, 2));
  EXPECT_EQ(level0[0], kRed);
  EXPECT_EQ(level0[3 * 8 + 5], kBlue);
  EXPECT_EQ(level1[0], kRed);
  EXPECT_EQ(level1[3], kBlue);
  EXPECT_EQ(level2[0], kRed);
  EXPECT_EQ(level2[1], kBlue);
}

TEST_F(RenderToSurfaceTest, MisuseFailsAndLostDeviceLetsTheDeviceReset) {
  ASSERT_EQ(D3DXCreateRenderToSurface(device_, 4, 4, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D24S8, &rts_), D3D_OK);
  D3DXRTS_DESC desc;
  ASSERT_EQ(rts_->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 4u);
  EXPECT_EQ(desc.DepthStencilFormat, D3DFMT_D24S8);
  IDirect3DTexture9 *small = nullptr, *large = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &small, nullptr),
            D3D_OK);
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &large, nullptr),
            D3D_OK);
  IDirect3DSurface9* surface = Level(small, 0);
  EXPECT_EQ(rts_->EndScene(D3DX_FILTER_NONE), D3DERR_INVALIDCALL);
  EXPECT_EQ(rts_->BeginScene(nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(rts_->BeginScene(Level(large, 0), nullptr), D3DERR_INVALIDCALL);
  ASSERT_EQ(rts_->BeginScene(surface, nullptr), D3D_OK);
  EXPECT_EQ(rts_->BeginScene(surface, nullptr), D3DERR_INVALIDCALL);
  ASSERT_EQ(rts_->EndScene(D3DX_FILTER_NONE), D3D_OK);
  rts_->Release();
  EXPECT_EQ(D3DXCreateRenderToSurface(device_, 0, 4, D3DFMT_A8R8G8B8, FALSE, D3DFMT_UNKNOWN, &rts_),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(rts_, nullptr);
  ASSERT_EQ(D3DXCreateRenderToSurface(device_, 4, 4, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D24S8, &rts_), D3D_OK);
  ASSERT_EQ(rts_->BeginScene(surface, nullptr), D3D_OK);
  ASSERT_EQ(rts_->EndScene(D3DX_FILTER_NONE), D3D_OK);

  // Default-pool resources block Reset: the textures here, and the object's depth buffer.
  for (IUnknown*& o : held_) o->Release();
  held_.clear();
  small->Release();
  large->Release();
  EXPECT_NE(device_->Reset(&headless_.params), D3D_OK);
  ASSERT_EQ(rts_->OnLostDevice(), D3D_OK);
  ASSERT_EQ(device_->Reset(&headless_.params), D3D_OK);
  ASSERT_EQ(rts_->OnResetDevice(), D3D_OK);
}

}  // namespace
