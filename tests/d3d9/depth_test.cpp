// Depth bias against the documented formula, offset = m * SLOPESCALEDEPTHBIAS + DEPTHBIAS
// with m the triangle's steepest depth slope, read back from the core's depth words; then
// through the device: a coplanar decal, depth exactly at the far plane, and depth surfaces
// larger than the target.
#include <cmath>
#include <cstring>
#include <vector>

#include "core/draw.h"
#include "pixel_fixture.h"

namespace {

using namespace lumaveil::d3d9;

DWORD Bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, sizeof d);
  return d;
}

// A 16 x 16 plane z = 0.2 + 0.01 x + 0.004 y (m = 0.01) drawn with the case's bias.
TEST(DepthBiasCore, OffsetIsSlopeTimesScalePlusBias) {
  struct Case {
    float bias, slope_scale, offset;
  } cases[] = {
      {0, 0, 0},     {0.001f, 0, 0.001f}, {-0.05f, 0, -0.05f},
      {0, 2, 0.02f}, {0.01f, -3, -0.02f}, {1, 0, 1},  // clamped to the far plane: the top of the 24-bit range exactly
      {-1, 0, -1},
  };
  constexpr uint32_t kSide = 16;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "bias " << c.bias << " slope scale " << c.slope_scale);
    std::vector<uint32_t> color_words(kSide * kSide), depth_words(kSide * kSide, 0xA5FFFFFFu);
    core::ColorTarget color;
    color.words = color_words.data();
    color.width = color.height = kSide;
    core::DepthTarget depth;
    depth.words = depth_words.data();
    depth.width = depth.height = kSide;
    core::RasterState st;
    st.clip_rect[2] = st.clip_rect[3] = int32_t(kSide);
    st.cull = core::Cull::None;
    st.depth_test = st.depth_write = true;
    st.depth_func = core::CompareFunc::Always;
    st.depth_bias = c.bias;
    st.slope_scale_depth_bias = c.slope_scale;
    auto at = [](float x, float y) {
      core::Vertex v = {};
      v.pos[0] = x;
      v.pos[1] = y;
      v.pos[2] = 0.2f + 0.01f * x + 0.004f * y;
      v.pos[3] = 1;
      return v;
    };
    const core::Vertex quad[4] = {at(-1, -1), at(kSide + 1, -1), at(kSide + 1, kSide + 1), at(-1, kSide + 1)};
    const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
    core::RasterScratch* scratch = core::CreateRasterScratch();
    core::DrawTriangles(st, color, depth, quad, indices, 2, scratch);
    core::DestroyRasterScratch(scratch);
    const double scale = double((1u << 24) - 1);
    int wrong = 0;
    for (uint32_t j = 0; j < kSide; ++j)
      for (uint32_t i = 0; i < kSide; ++i) {
        double z = std::clamp(0.2 + 0.01 * i + 0.004 * j + c.offset, 0.0, 1.0);
        double stored = double(depth_words[j * kSide + i] & 0xFFFFFF);
        wrong += std::fabs(stored - z * scale) > 2;           // float plane evaluation: a couple of units
        wrong += (depth_words[j * kSide + i] >> 24) != 0xA5;  // depth 1 must not spill into stencil
      }
    EXPECT_EQ(wrong, 0);
  }
}

class DepthBiasTest : public PixelTest {
 protected:
  void Quad(float x0, float x1, D3DCOLOR color) {
    TexVertex q[6] = {{x0, -0.5f, 0.5f, 1, color, 0, 0}, {x1, -0.5f, 0.5f, 1, color, 0, 0},
                      {x1, 15.5f, 0.5f, 1, color, 0, 0}, {x0, -0.5f, 0.5f, 1, color, 0, 0},
                      {x1, 15.5f, 0.5f, 1, color, 0, 0}, {x0, 15.5f, 0.5f, 1, color, 0, 0}};
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, q, sizeof(TexVertex)), D3D_OK);
  }
};

// A decal coplanar with the wall under ZFUNC LESS shows only when biased towards the viewer.
TEST_F(DepthBiasTest, CoplanarDecalShowsWhenBiasedNearer) {
  Begin(16, 16);
  D3DCAPS9 caps;
  device_->GetDeviceCaps(&caps);
  EXPECT_TRUE(caps.RasterCaps & D3DPRASTERCAPS_DEPTHBIAS);
  EXPECT_TRUE(caps.RasterCaps & D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS);
  Quad(-0.5f, 15.5f, 0xFF0000FF);  // the wall
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  Quad(-0.5f, 7.5f, 0xFFFF0000);  // unbiased: hidden
  device_->SetRenderState(D3DRS_DEPTHBIAS, Bits(-0.0001f));
  Quad(7.5f, 15.5f, 0xFF00FF00);  // biased nearer: shows
  Frame();
  EXPECT_EQ(Pixel(3, 8), 0xFF0000FFu);
  EXPECT_EQ(Pixel(12, 8), 0xFF00FF00u);
  DWORD back = 0;
  device_->GetRenderState(D3DRS_DEPTHBIAS, &back);
  EXPECT_EQ(back, Bits(-0.0001f));
}

// Lines and points over a coplanar wall under ZFUNC LESS: hidden unbiased, shown with
// DEPTHBIAS towards the viewer. A sloped line (depth 0.3 to 0.7 over 16 pixels, 0.025 a pixel)
// drawn again over itself shows with SLOPESCALEDEPTHBIAS -1 (offset -0.025), not without.
TEST_F(DepthBiasTest, LinesAndPointsTakeTheDepthBias) {
  Begin(16, 16);
  Quad(-0.5f, 15.5f, 0xFF0000FF);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  device_->SetFVF(kTlFvf);
  auto draw = [&](D3DPRIMITIVETYPE type, float y, float z0, float z1, D3DCOLOR c) {
    TlVertex v[2] = {{0, y, z0, 1, c}, {16, y, z1, 1, c}};
    ASSERT_EQ(device_->DrawPrimitiveUP(type, type == D3DPT_POINTLIST ? 2 : 1, v, sizeof(TlVertex)), D3D_OK);
  };
  for (float bias : {0.0f, -0.0001f}) {
    device_->SetRenderState(D3DRS_DEPTHBIAS, Bits(bias));
    draw(D3DPT_LINELIST, bias ? 4 : 2, 0.5f, 0.5f, 0xFFFF0000);
    draw(D3DPT_POINTLIST, bias ? 10 : 8, 0.5f, 0.5f, 0xFF00FF00);
  }
  device_->SetRenderState(D3DRS_DEPTHBIAS, 0);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  draw(D3DPT_LINELIST, 12, 0.3f, 0.7f, 0xFF808080);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  draw(D3DPT_LINELIST, 12, 0.3f, 0.7f, 0xFF00FF00);  // unbiased: hidden by itself
  device_->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, Bits(-1.0f));
  draw(D3DPT_LINELIST, 12, 0.3f, 0.7f, 0xFFFF0000);
  Frame();
  EXPECT_EQ(Pixel(5, 2), 0xFF0000FFu) << "unbiased line";
  EXPECT_EQ(Pixel(5, 4), 0xFFFF0000u) << "biased line";
  EXPECT_EQ(Pixel(0, 8), 0xFF0000FFu) << "unbiased point";
  EXPECT_EQ(Pixel(0, 10), 0xFF00FF00u) << "biased point";
  for (int x : {1, 8, 14}) EXPECT_EQ(Pixel(x, 12), 0xFFFF0000u) << "slope-biased line at x = " << x;
}

// A sky box drawn at depth 1 (after a clear to 1, LESSEQUAL) stores 1: a second pass with
// EQUAL matches it, and the stencil bits beside it are kept.
TEST_F(DepthBiasTest, DepthAtTheFarPlaneStoresTheTopOfTheRange) {
  Begin(16, 16);
  device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0x5A);
  TexVertex q[6] = {{-0.5f, -0.5f, 1, 1, 0xFF0000FF, 0, 0}, {15.5f, -0.5f, 1, 1, 0xFF0000FF, 0, 0},
                    {15.5f, 15.5f, 1, 1, 0xFF0000FF, 0, 0}, {-0.5f, -0.5f, 1, 1, 0xFF0000FF, 0, 0},
                    {15.5f, 15.5f, 1, 1, 0xFF0000FF, 0, 0}, {-0.5f, 15.5f, 1, 1, 0xFF0000FF, 0, 0}};
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, q, sizeof(TexVertex)), D3D_OK);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_EQUAL);
  device_->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  device_->SetRenderState(D3DRS_STENCILREF, 0x5A);
  for (TexVertex& v : q) v.color = 0xFF00FF00;
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, q, sizeof(TexVertex)), D3D_OK);
  Frame();
  EXPECT_EQ(Pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(Pixel(15, 15), 0xFF00FF00u);
}

// A depth surface larger than the target serves it as the automatic one does.
TEST_F(DepthBiasTest, LargerDepthSurfaceCoversTheTarget) {
  Begin(16, 16);
  IDirect3DSurface9* big = nullptr;
  ASSERT_EQ(device_->CreateDepthStencilSurface(40, 24, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &big, nullptr),
            D3D_OK);
  ASSERT_EQ(device_->SetDepthStencilSurface(big), D3D_OK);
  device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
  Quad(-0.5f, 15.5f, 0xFF0000FF);
  Quad(-0.5f, 15.5f, 0xFFFF0000);  // same depth: fails LESS everywhere
  Frame();
  for (int y : {0, 15})
    for (int x : {0, 7, 15}) EXPECT_EQ(Pixel(x, y), 0xFF0000FFu) << x << "," << y;
  device_->SetDepthStencilSurface(nullptr);
  big->Release();
}

}  // namespace
