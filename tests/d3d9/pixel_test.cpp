// The fixed-function pixel path and output merger: texture-stage operations on stages 0
// and 1, constant and modified arguments, TEMP, specular, alpha test, scissor, colour write mask, flat shading, viewport mapping and D16.
#include "device_fixture.h"

namespace {

struct TexVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};

class PixelTest : public DeviceFixture {
 protected:
  void Begin(UINT w, UINT h) {
    Create(w, h);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  }
  void FullQuad(D3DCOLOR color, float w = 64, float h = 64) {
    TexVertex q[6] = {{-0.5f, -0.5f, 0.5f, 1, color, 0, 0}, {w, -0.5f, 0.5f, 1, color, 1, 0},
                      {w, h, 0.5f, 1, color, 1, 1},         {-0.5f, -0.5f, 0.5f, 1, color, 0, 0},
                      {w, h, 0.5f, 1, color, 1, 1},         {-0.5f, h, 0.5f, 1, color, 0, 1}};
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, q, sizeof(TexVertex)), D3D_OK);
  }
  IDirect3DTexture9* Solid(uint32_t argb) {
    IDirect3DTexture9* tex = nullptr;
    EXPECT_EQ(device_->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    tex->LockRect(0, &lr, nullptr, 0);
    *static_cast<uint32_t*>(lr.pBits) = argb;
    tex->UnlockRect(0);
    return tex;
  }
};

TEST_F(PixelTest, StageOperationsOnStagesZeroAndOne) {
  Begin(4, 4);
  IDirect3DTexture9* t0 = Solid(0x80604020);  // stage 0 texture
  IDirect3DTexture9* t1 = Solid(0xFF102030);  // stage 1 texture
  device_->SetTexture(0, t0);
  device_->SetTexture(1, t1);
  device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  const D3DCOLOR diffuse = 0xFF808080;
  struct Case {
    const char* name;
    DWORD op0, arg01, arg02, op1, arg11, arg12;
    uint32_t rgb;
  };
  // 0x60 * 0x80 / 255 = 0x30, 0x40 -> 0x20, 0x20 -> 0x10 (rounded).
  const Case cases[] = {
      {"default modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, 0, 0, 0x302010},
      {"select texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE, 0, 0, 0x604020},
      {"select diffuse", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0, 0x808080},
      {"stage 0 disabled", D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT,
       0x808080},
      {"add on stage 1", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT,
       0x706050},
      {"modulate on stage 1", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_MODULATE, D3DTA_TEXTURE,
       D3DTA_CURRENT, 0x060806},
      {"complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_CURRENT, D3DTOP_DISABLE, 0, 0,
       0x9FBFDF},
  };
  for (const Case& c : cases) {
    device_->SetTextureStageState(0, D3DTSS_COLOROP, c.op0);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg01);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg02);
    device_->SetTextureStageState(1, D3DTSS_COLOROP, c.op1);
    if (c.op1 != D3DTOP_DISABLE) {
      device_->SetTextureStageState(1, D3DTSS_COLORARG1, c.arg11);
      device_->SetTextureStageState(1, D3DTSS_COLORARG2, c.arg12);
      device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    }
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    FullQuad(diffuse);
    Frame();
    uint32_t got = Pixel(1, 1) & 0xFFFFFF;
    for (int shift = 0; shift < 24; shift += 8)
      EXPECT_NEAR(int((got >> shift) & 0xFF), int((c.rgb >> shift) & 0xFF), 1) << c.name;
  }
  device_->SetTexture(0, nullptr);
  device_->SetTexture(1, nullptr);
  t0->Release();
  t1->Release();
}

// Arguments that are not plain registers: constants with ALPHAREPLICATE and COMPLEMENT,
// TEMP written by one stage and read two stages later while CURRENT changes, blends by
// CURRENT's alpha, and the specular colour added after the last stage.
TEST_F(PixelTest, ConstantsModifiersTempAndSpecular) {
  Begin(4, 4);
  IDirect3DTexture9* tex = Solid(0x80604020);
  for (DWORD s = 0; s < 3; ++s) {
    device_->SetTexture(s, tex);
    device_->SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, 0);
  }
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40C08000);
  device_->SetTextureStageState(1, D3DTSS_CONSTANT, 0x11223344);
  struct StageSetup {
    DWORD op = D3DTOP_DISABLE, arg1 = D3DTA_TEXTURE, arg2 = D3DTA_CURRENT, result = D3DTA_CURRENT;
  };
  struct Case {
    const char* name;
    StageSetup stage[3];
    bool specular;
    uint32_t rgb;
  };
  const DWORD kSelect = D3DTOP_SELECTARG1;
  const Case cases[] = {
      {"factor alpha replicated", {{kSelect, D3DTA_TFACTOR | D3DTA_ALPHAREPLICATE}}, false, 0x404040},
      {"factor alpha replicated, complemented",
       {{kSelect, D3DTA_TFACTOR | D3DTA_ALPHAREPLICATE | D3DTA_COMPLEMENT}},
       false,
       0xBFBFBF},
      {"texture alpha replicated, complemented",
       {{kSelect, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE | D3DTA_COMPLEMENT}},
       false,
       0x7F7F7F},
      {"stage constant", {{kSelect, D3DTA_TEXTURE}, {kSelect, D3DTA_CONSTANT}}, false, 0x223344},
      {"temp read two stages later",
       {{kSelect, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTA_TEMP},
        {kSelect, D3DTA_TFACTOR},
        {D3DTOP_ADD, D3DTA_TEMP, D3DTA_CURRENT}},
       false,
       0xFFC020},
      {"blend by current alpha",
       {{D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE}, {D3DTOP_BLENDCURRENTALPHA, D3DTA_TFACTOR, D3DTA_DIFFUSE}},
       false,
       0xA08040},
      {"specular added", {{D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE}}, true, 0xB06030},
  };
  for (const Case& c : cases) {
    for (DWORD s = 0; s < 3; ++s) {
      const StageSetup& st = c.stage[s];
      device_->SetTextureStageState(s, D3DTSS_COLOROP, st.op);
      device_->SetTextureStageState(s, D3DTSS_COLORARG1, st.arg1);
      device_->SetTextureStageState(s, D3DTSS_COLORARG2, st.arg2);
      device_->SetTextureStageState(s, D3DTSS_RESULTARG, st.result);
      device_->SetTextureStageState(s, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
      device_->SetTextureStageState(s, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    }
    device_->SetRenderState(D3DRS_SPECULARENABLE, c.specular);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    struct LitVertex {
      float x, y, z, rhw;
      D3DCOLOR diffuse, specular;
      float u, v;
    };
    const D3DCOLOR d = 0xFF808080, sp = 0x00804020;
    LitVertex q[6] = {{-0.5f, -0.5f, 0.5f, 1, d, sp, 0, 0}, {64, -0.5f, 0.5f, 1, d, sp, 1, 0},
                      {64, 64, 0.5f, 1, d, sp, 1, 1},       {-0.5f, -0.5f, 0.5f, 1, d, sp, 0, 0},
                      {64, 64, 0.5f, 1, d, sp, 1, 1},       {-0.5f, 64, 0.5f, 1, d, sp, 0, 1}};
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, q, sizeof(LitVertex)), D3D_OK);
    Frame();
    uint32_t got = Pixel(1, 1) & 0xFFFFFF;
    for (int shift = 0; shift < 24; shift += 8)
      EXPECT_NEAR(int((got >> shift) & 0xFF), int((c.rgb >> shift) & 0xFF), 1) << c.name;
  }
  for (DWORD s = 0; s < 3; ++s) device_->SetTexture(s, nullptr);
  tex->Release();
}

TEST_F(PixelTest, AlphaTestScissorAndColourWriteMask) {
  Begin(8, 8);
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device_->SetRenderState(D3DRS_ALPHAREF, 0x80);
  device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  FullQuad(0x7FFFFFFF);  // alpha 0x7F < 0x80: rejected
  Frame();
  EXPECT_EQ(Pixel(2, 2), 0xFF000000u);
  FullQuad(0x80FFFFFF);  // passes
  Frame();
  EXPECT_EQ(Pixel(2, 2), 0xFFFFFFFFu);
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  RECT scissor = {2, 3, 5, 6};
  device_->SetScissorRect(&scissor);
  device_->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_BLUE);
  FullQuad(0xFFFFFFFF);
  Frame();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool inside = x >= 2 && x < 5 && y >= 3 && y < 6;
      EXPECT_EQ(Pixel(x, y), inside ? 0xFFFF00FFu : 0xFF000000u) << x << "," << y;
    }
}

TEST_F(PixelTest, FlatShadingTakesTheFirstVertex) {
  Begin(8, 8);
  device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  TexVertex tri[3] = {
      {0, 0, 0.5f, 1, 0xFFFF0000, 0, 0}, {8, 0, 0.5f, 1, 0xFF00FF00, 0, 0}, {0, 8, 0.5f, 1, 0xFF0000FF, 0, 0}};
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(TexVertex)), D3D_OK);
  Frame();
  EXPECT_EQ(Pixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(Pixel(5, 1), 0xFFFF0000u);
  EXPECT_EQ(Pixel(1, 5), 0xFFFF0000u);
}

TEST_F(PixelTest, ViewportMapsClipSpaceOntoItsPixels) {
  Begin(16, 16);
  D3DVIEWPORT9 vp = {4, 2, 8, 6, 0.0f, 1.0f};
  ASSERT_EQ(device_->SetViewport(&vp), D3D_OK);
  D3DVIEWPORT9 bad = {12, 0, 8, 8, 0.0f, 1.0f};
  EXPECT_EQ(device_->SetViewport(&bad), D3DERR_INVALIDCALL);
  struct P {
    float x, y, z;
    D3DCOLOR c;
  };
  P quad[6] = {{-1, 1, 0.5f, 0xFFFFFFFF}, {1, 1, 0.5f, 0xFFFFFFFF},  {1, -1, 0.5f, 0xFFFFFFFF},
               {-1, 1, 0.5f, 0xFFFFFFFF}, {1, -1, 0.5f, 0xFFFFFFFF}, {-1, -1, 0.5f, 0xFFFFFFFF}};
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(P)), D3D_OK);
  Frame();
  int count = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      bool inside = x >= 4 && x < 12 && y >= 2 && y < 8;
      count += inside;
      EXPECT_EQ(Pixel(x, y), inside ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
    }
  EXPECT_EQ(count, 48);
}

TEST_F(PixelTest, D16DepthBufferWorks) {
  d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS p = Params(4, 4);
  p.AutoDepthStencilFormat = D3DFMT_D16;
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, fake::Window(), 0x40, &p, &device_), D3D_OK);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  FullQuad(0xFFFF0000);  // z 0.5
  TexVertex q[6] = {{-0.5f, -0.5f, 0.75f, 1, 0xFF00FF00, 0, 0}, {64, -0.5f, 0.75f, 1, 0xFF00FF00, 1, 0},
                    {64, 64, 0.75f, 1, 0xFF00FF00, 1, 1},       {-0.5f, -0.5f, 0.75f, 1, 0xFF00FF00, 0, 0},
                    {64, 64, 0.75f, 1, 0xFF00FF00, 1, 1},       {-0.5f, 64, 0.75f, 1, 0xFF00FF00, 0, 1}};
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, q, sizeof(TexVertex)), D3D_OK);
  Frame();
  EXPECT_EQ(Pixel(1, 1), 0xFFFF0000u);  // the farther green quad fails LESSEQUAL
}

}  // namespace

namespace {

class StencilTest : public PixelTest {
 protected:
  void Quad(float x0, float y0, float x1, float y1, D3DCOLOR color, bool counter_clockwise = false) {
    TexVertex a = {x0, y0, 0.5f, 1, color, 0, 0}, b = {x1, y0, 0.5f, 1, color, 0, 0},
              c = {x1, y1, 0.5f, 1, color, 0, 0}, d = {x0, y1, 0.5f, 1, color, 0, 0};
    TexVertex cw[6] = {a, b, c, a, c, d}, ccw[6] = {a, c, b, a, d, c};
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, counter_clockwise ? ccw : cw, sizeof(TexVertex)), D3D_OK);
  }
};

TEST_F(StencilTest, MaskingCountingAndTwoSidedOperations) {
  Begin(8, 8);
  DWORD v = 1;
  device_->GetRenderState(D3DRS_STENCILENABLE, &v);
  EXPECT_EQ(v, DWORD(FALSE));
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
  // Mark the left half (stencil 1) without touching colour or depth.
  device_->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  device_->SetRenderState(D3DRS_STENCILREF, 1);
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  Quad(-0.5f, -0.5f, 3.5f, 7.5f, 0xFFFFFFFF);
  // Count overlaps on the top half: three INCRSAT passes.
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCRSAT);
  for (int i = 0; i < 3; ++i) Quad(-0.5f, -0.5f, 7.5f, 3.5f, 0xFFFFFFFF);
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  struct Expect {
    DWORD ref;
    D3DCOLOR color;
    int x, y;
  } marks[] = {
      {4, 0xFFFF0000, 1, 1},  // left top: 1 + 3
      {3, 0xFF00FF00, 5, 1},  // right top: 0 + 3
      {1, 0xFF0000FF, 1, 5},  // left bottom: 1
  };
  for (const Expect& e : marks) {
    device_->SetRenderState(D3DRS_STENCILREF, e.ref);
    Quad(-0.5f, -0.5f, 7.5f, 7.5f, e.color);
  }
  Frame();
  for (const Expect& e : marks) EXPECT_EQ(Pixel(e.x, e.y), e.color) << "stencil " << e.ref;
  EXPECT_EQ(Pixel(5, 5), 0xFF000000u);  // stencil 0: none of the EQUAL draws
  // Two-sided: counter-clockwise triangles use the CCW operations.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, TRUE);
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  device_->SetRenderState(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR);
  device_->SetRenderState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_DECR);  // 0 - 1 wraps to 255
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  Quad(-0.5f, -0.5f, 3.5f, 7.5f, 0xFFFFFFFF, false);
  Quad(3.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF, true);
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
  device_->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, FALSE);
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  device_->SetRenderState(D3DRS_STENCILREF, 255);
  Quad(-0.5f, -0.5f, 7.5f, 7.5f, 0xFFFFFFFF);
  Frame();
  EXPECT_EQ(Pixel(1, 1), 0xFF000000u);  // stencil 1
  EXPECT_EQ(Pixel(6, 6), 0xFFFFFFFFu);  // stencil 255
}

TEST_F(StencilTest, StencilBitsNeverDisturbTheDepthTest) {
  Begin(4, 4);
  // Stencil 0xFF in every word, depth 1.0: a nearer quad passes LESSEQUAL and keeps the stencil.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0xFF);
  FullQuad(0xFFFF0000);
  device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);  // depth only: stencil stays 0xFF
  FullQuad(0xFF00FF00);
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  device_->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  device_->SetRenderState(D3DRS_STENCILREF, 0xFF);
  FullQuad(0xFF0000FF);
  Frame();
  EXPECT_EQ(Pixel(2, 2), 0xFF0000FFu);
}

}  // namespace
