// Automatic mip generation (D3DUSAGE_AUTOGENMIPMAP): the application sees one level, and the
// levels below are made from it whenever it changes (by a lock, by drawing into it, by
// UpdateTexture) or the filter does, box filtered by default and top-left texels with POINT.
#include <cstring>

#include "pixel_fixture.h"

namespace {

DWORD F(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

class AutoGenTest : public PixelTest {
 protected:
  // Fills level 0 (4x4) of `t`: the top-left texel `corner`, every other one `rest`.
  static void Paint(IDirect3DTexture9* t, uint32_t corner, uint32_t rest) {
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) static_cast<uint32_t*>(lr.pBits)[y * lr.Pitch / 4 + x] = x || y ? rest : corner;
    t->UnlockRect(0);
  }
  // The colour a 4x4 quad mapping `t` 1:1 draws at pixel (1, 1) with the mip level biased to
  // the 1x1 level (2).
  uint32_t SmallestLevel(IDirect3DBaseTexture9* t) {
    device_->SetTexture(0, t);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    device_->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, F(2.0f));
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    FullQuad(0xFFFFFFFF, 3.5f, 3.5f);
    Frame();
    device_->SetTexture(0, nullptr);
    return Pixel(1, 1) & 0xFFFFFF;
  }
};

TEST_F(AutoGenTest, OneLevelInViewAndTheRestMadeFromIt) {
  Begin(8, 8);
  D3DCAPS9 caps;
  device_->GetDeviceCaps(&caps);
  EXPECT_TRUE(caps.Caps2 & D3DCAPS2_CANAUTOGENMIPMAP);
  IDirect3DTexture9* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
            D3D_OK);
  EXPECT_EQ(t->GetLevelCount(), 1u);
  D3DLOCKED_RECT lr;
  EXPECT_EQ(t->LockRect(1, &lr, nullptr, 0), D3DERR_INVALIDCALL);
  IDirect3DSurface9* level1 = nullptr;
  EXPECT_EQ(t->GetSurfaceLevel(1, &level1), D3DERR_INVALIDCALL);
  EXPECT_EQ(t->GetAutoGenFilterType(), D3DTEXF_LINEAR);

  // One corner texel of 16 white over black: the box-filtered 1x1 level is 0xFF / 16.
  Paint(t, 0xFFFFFFFF, 0xFF000000);
  EXPECT_EQ(SmallestLevel(t), 0x101010u);
  // Changed at the top, made again: 0x40 grey over 0x80 grey.
  Paint(t, 0xFF404040, 0xFF808080);
  EXPECT_EQ(SmallestLevel(t), 0x7C7C7Cu);  // (15 * 0x80 + 0x40) / 16, rounded at each halving
  // POINT keeps the top-left texel of each 2x2 box, down to the corner texel.
  EXPECT_EQ(t->SetAutoGenFilterType(D3DTEXF_POINT), D3D_OK);
  EXPECT_EQ(t->GetAutoGenFilterType(), D3DTEXF_POINT);
  EXPECT_EQ(SmallestLevel(t), 0x404040u);
  EXPECT_EQ(t->SetAutoGenFilterType(D3DTEXF_NONE), D3DERR_INVALIDCALL);
  t->GenerateMipSubLevels();
  t->Release();

  // A float texture's levels are made in float: one corner texel of 1.0 in R32F gives 1/16
  // (missing channels read 1).
  ASSERT_EQ(device_->CreateTexture(4, 4, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_R32F, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      reinterpret_cast<float*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] = x || y ? 0.0f : 1.0f;
  t->UnlockRect(0);
  EXPECT_EQ(SmallestLevel(t), 0x10FFFFu);
  t->Release();

  // Requests the documentation rules out; a plain texture ignores the filter calls.
  EXPECT_EQ(device_->CreateTexture(4, 4, 2, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateTexture(4, 4, 1, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &t, nullptr),
            D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  EXPECT_EQ(t->SetAutoGenFilterType(D3DTEXF_POINT), D3D_OK);
  EXPECT_EQ(t->GetAutoGenFilterType(), D3DTEXF_NONE);
  EXPECT_EQ(t->GetLevelCount(), 3u);
  t->Release();
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(device_->CreateCubeTexture(8, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr),
            D3D_OK);
  EXPECT_EQ(cube->GetLevelCount(), 1u);
  EXPECT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Y, 1, &lr, nullptr, 0), D3DERR_INVALIDCALL);
  cube->Release();
  EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_AUTOGENMIPMAP, D3DRTYPE_TEXTURE,
                                    D3DFMT_A8R8G8B8),
            D3D_OK);
  EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_AUTOGENMIPMAP, D3DRTYPE_VOLUMETEXTURE,
                                    D3DFMT_A8R8G8B8),
            D3DERR_NOTAVAILABLE);
}

// A render-target texture drawn into, then sampled at its smallest level; UpdateTexture into
// an automatically generating texture takes the source level of the destination's size.
TEST_F(AutoGenTest, DrawnAndUpdatedTopLevelsRemakeTheRest) {
  Begin(8, 8);
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP, D3DFMT_X8R8G8B8,
                                   D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  IDirect3DSurface9* top = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &top), D3D_OK);
  IDirect3DSurface9* back = nullptr;
  device_->GetRenderTarget(0, &back);
  device_->SetRenderTarget(0, top);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  FullQuad(0xFFFF0000, 1.5f, 1.5f);  // the top-left quarter red
  device_->SetRenderTarget(0, back);
  back->Release();
  top->Release();
  EXPECT_EQ(SmallestLevel(target), 0x4000BFu);  // a quarter red, three quarters blue
  target->Release();

  IDirect3DTexture9* staging = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging, nullptr), D3D_OK);
  for (UINT level = 0; level < staging->GetLevelCount(); ++level) {
    D3DLOCKED_RECT lr;
    staging->LockRect(level, &lr, nullptr, 0);
    const UINT side = 8u >> level;
    for (UINT y = 0; y < side; ++y)
      for (UINT x = 0; x < side; ++x)
        static_cast<uint32_t*>(lr.pBits)[y * lr.Pitch / 4 + x] = 0xFF000000u | level << 20;
    staging->UnlockRect(level);
  }
  IDirect3DTexture9* updated = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &updated,
                                   nullptr),
            D3D_OK);
  ASSERT_EQ(device_->UpdateTexture(staging, updated), D3D_OK);
  EXPECT_EQ(SmallestLevel(updated), 0x100000u);  // source level 1, the 4x4 one, made down to 1x1
  EXPECT_EQ(device_->UpdateTexture(updated, staging), D3DERR_INVALIDCALL);
  updated->Release();
  staging->Release();
}

}  // namespace
