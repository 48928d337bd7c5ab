// Texture coordinates: each generation mode and the texture transform on known vectors and
// matrices, then through the device: generated coordinates with a transform, projected
// coordinates divided per pixel, and cylindrical wrapping.
#include <gtest/gtest.h>

#include "core/texcoord.h"
#include "pixel_fixture.h"
#include "shader_tokens.h"

namespace {

using lumaveil::d3d9::core::EyeVertex;
using lumaveil::d3d9::core::MakeTexCoords;
using lumaveil::d3d9::core::TexCoordGen;
using lumaveil::d3d9::core::TexGen;

TEST(TexCoordGenTest, ModesAndTransforms) {
  TexCoordGen translate2d;  // 2D sets are (u, v, 1, 0): their translation is the third row
  translate2d.count = 2;
  translate2d.matrix[2][0] = 0.25f;
  translate2d.matrix[2][1] = 0.5f;
  TexCoordGen translate3d;  // 3D sets are (u, v, w, 1): the fourth row
  translate3d.count = 3;
  translate3d.matrix[3][0] = 1.0f;
  translate3d.matrix[3][2] = -1.0f;
  TexCoordGen first_only = translate2d;
  first_only.count = 1;
  auto mode = [](TexGen m) {
    TexCoordGen g;
    g.mode = m;
    return g;
  };
  TexCoordGen swap_xy = mode(TexGen::CameraPosition);  // the position through a matrix
  swap_xy.count = 4;
  swap_xy.matrix[0][0] = swap_xy.matrix[1][1] = 0.0f;
  swap_xy.matrix[0][1] = swap_xy.matrix[1][0] = 1.0f;
  const float set[4] = {0.5f, 0.25f, 0.75f, 1.0f};
  const float facing[3] = {0, 0, -1}, tilted[3] = {-0.6f, 0, -0.8f}, ahead[3] = {0, 0, 5}, aside[3] = {3, 0, 4};
  const float position[3] = {1, 2, 3};
  struct Case {
    const char* name;
    TexCoordGen gen;
    int dims;
    EyeVertex eye;
    float out[4];
  };
  const Case cases[] = {
      {"pass-through", TexCoordGen{}, 2, {position, facing, false}, {0.5f, 0.25f, 0.75f, 1.0f}},
      {"2D translated", translate2d, 2, {position, facing, false}, {0.75f, 0.75f, 0, 0}},
      {"3D translated", translate3d, 3, {position, facing, false}, {1.5f, 0.25f, -0.25f, 0}},
      {"COUNT1 keeps u", first_only, 2, {position, facing, false}, {0.75f, 0, 0, 0}},
      {"camera-space position", mode(TexGen::CameraPosition), 2, {position, facing, false}, {1, 2, 3, 1}},
      {"camera-space position transformed", swap_xy, 2, {position, facing, false}, {2, 1, 3, 1}},
      {"camera-space normal", mode(TexGen::CameraNormal), 2, {position, tilted, false}, {-0.6f, 0, -0.8f, 1}},
      {"reflection, facing the eye", mode(TexGen::CameraReflection), 2, {ahead, facing, false}, {0, 0, -1, 1}},
      {"reflection, tilted", mode(TexGen::CameraReflection), 2, {ahead, tilted, false}, {-0.96f, 0, -0.28f, 1}},
      {"reflection, local viewer", mode(TexGen::CameraReflection), 2, {aside, facing, true}, {0.6f, 0, -0.8f, 1}},
      {"sphere map centre", mode(TexGen::SphereMap), 2, {ahead, facing, false}, {0.5f, 0.5f, 0, 1}},
      {"sphere map, tilted", mode(TexGen::SphereMap), 2, {ahead, tilted, false}, {0.2f, 0.5f, 0, 1}},
  };
  for (const Case& c : cases) {
    float out[4];
    MakeTexCoords(c.gen, set, c.dims, c.eye, out);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(out[k], c.out[k], 1e-5f) << c.name << " component " << k;
  }
}

struct ProjVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float s, t, q;
};

class TexCoordTest : public PixelTest {
 protected:
  // Two texels: left red, right green; or four: red, green, blue, white.
  IDirect3DTexture9* Strip(int texels) {
    static const uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    IDirect3DTexture9* tex = nullptr;
    EXPECT_EQ(device_->CreateTexture(texels, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    tex->LockRect(0, &lr, nullptr, 0);
    for (int i = 0; i < texels; ++i) static_cast<uint32_t*>(lr.pBits)[i] = colours[i];
    tex->UnlockRect(0);
    return tex;
  }
  uint32_t Rgb(int x, int y) { return Pixel(x, y) & 0xFFFFFF; }
};

// (s, t, q) with q from 1 on the left to 3 on the right: divided per pixel, u = 3x / (1 + 2x)
// across the quad (red below 0.5 only for the first pixels); without PROJECTED, s alone.
TEST_F(TexCoordTest, ProjectedCoordinatesAreDividedPerPixel) {
  Begin(8, 8);
  IDirect3DTexture9* tex = Strip(2);
  device_->SetTexture(0, tex);
  const D3DCOLOR w = 0xFFFFFFFF;
  ProjVertex q[4] = {{-0.5f, -0.5f, 0.5f, 1, w, 0, 0, 1},
                     {8, -0.5f, 0.5f, 1, w, 3, 0, 3},
                     {-0.5f, 8, 0.5f, 1, w, 0, 1, 1},
                     {8, 8, 0.5f, 1, w, 3, 3, 3}};
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0));
  for (DWORD flags : {DWORD(D3DTTFF_COUNT3 | D3DTTFF_PROJECTED), DWORD(D3DTTFF_DISABLE)}) {
    device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, flags);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(ProjVertex)), D3D_OK);
    Frame();
    bool projected = flags != D3DTTFF_DISABLE;
    EXPECT_EQ(Rgb(1, 2), projected ? 0xFF0000u : 0x00FF00u) << projected;
    EXPECT_EQ(Rgb(2, 2), 0x00FF00u) << projected;
  }
  device_->SetTexture(0, nullptr);
  tex->Release();
}

// CAMERASPACEPOSITION through D3DTS_TEXTURE0 (u = x / 2 + 1/2): the left half of the quad
// samples the red texel, the right half the green one. The vertices have no coordinates.
TEST_F(TexCoordTest, GeneratedCoordinatesGoThroughTheTextureMatrix) {
  Begin(8, 8);
  IDirect3DTexture9* tex = Strip(2);
  device_->SetTexture(0, tex);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  D3DMATRIX m = {};
  m._11 = 0.5f;
  m._22 = -0.5f;
  m._41 = m._42 = 0.5f;
  m._33 = m._44 = 1.0f;
  device_->SetTransform(D3DTS_TEXTURE0, &m);
  device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
  device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
  struct V {
    float x, y, z;
    D3DCOLOR color;
  } quad[4] = {{-1, 1, 0.5f, 0xFFFFFFFF},
               {1, 1, 0.5f, 0xFFFFFFFF},
               {-1, -1, 0.5f, 0xFFFFFFFF},
               {1, -1, 0.5f, 0xFFFFFFFF}};
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V)), D3D_OK);
  Frame();
  EXPECT_EQ(Rgb(1, 4), 0xFF0000u);
  EXPECT_EQ(Rgb(6, 4), 0x00FF00u);
  device_->SetTexture(0, nullptr);
  tex->Release();
}

// u runs from 0.9 on the left to 0.1 on the right. Unwrapped, the pixel at 41% across
// samples u = 0.57 (blue); with WRAP0 = U the short way round passes 1.0, so u = 0.98 (white),
// on triangles and on lines alike.
TEST_F(TexCoordTest, WrapInterpolatesTheShortWayRound) {
  Begin(8, 8);
  IDirect3DTexture9* tex = Strip(4);
  device_->SetTexture(0, tex);
  const D3DCOLOR w = 0xFFFFFFFF;
  TexVertex q[4] = {{-0.5f, -0.5f, 0.5f, 1, w, 0.9f, 0},
                    {8, -0.5f, 0.5f, 1, w, 0.1f, 0},
                    {-0.5f, 8, 0.5f, 1, w, 0.9f, 1},
                    {8, 8, 0.5f, 1, w, 0.1f, 1}};
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  // A line along row 4 with the same ends interpolates u the same way.
  TexVertex line[2] = {{-0.5f, 4, 0.5f, 1, w, 0.9f, 0.5f}, {8, 4, 0.5f, 1, w, 0.1f, 0.5f}};
  for (DWORD wrap : {DWORD(0), DWORD(D3DWRAPCOORD_0)}) {
    device_->SetRenderState(D3DRS_WRAP0, wrap);
    for (bool lines : {false, true}) {
      device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
      if (lines)
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(TexVertex)), D3D_OK);
      else
        ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(TexVertex)), D3D_OK);
      Frame();
      EXPECT_EQ(Rgb(3, 4), wrap ? 0xFFFFFFu : 0x0000FFu) << "wrap " << wrap << (lines ? ", line" : ", triangles");
    }
  }
  device_->SetTexture(0, nullptr);
  tex->Release();
}

// With a vertex shader, TEXCOORDINDEX picks the shader's output set: stage 1 samples at oT0.
TEST_F(TexCoordTest, WithAVertexShaderTheIndexNamesTheOutputSet) {
  Begin(8, 8);
  IDirect3DTexture9* tex = Strip(2);
  std::vector<DWORD> code = lumaveil::shader::PassThroughVs();
  IDirect3DVertexShader9* vs = nullptr;
  ASSERT_EQ(device_->CreateVertexShader(code.data(), &vs), D3D_OK);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  device_->SetVertexShaderConstantF(0, identity, 4);
  device_->SetVertexShader(vs);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetTexture(1, tex);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  struct V {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
  } quad[4] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
               {1, 1, 0.5f, 0xFFFFFFFF, 1, 0},
               {-1, -1, 0.5f, 0xFFFFFFFF, 0, 1},
               {1, -1, 0.5f, 0xFFFFFFFF, 1, 1}};
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V)), D3D_OK);
  Frame();
  EXPECT_EQ(Rgb(1, 4), 0xFF0000u);
  EXPECT_EQ(Rgb(6, 4), 0x00FF00u);
  device_->SetVertexShader(nullptr);
  device_->SetTexture(1, nullptr);
  vs->Release();
  tex->Release();
}

}  // namespace
