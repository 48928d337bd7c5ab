// Every primitive type through the device: lines with interpolated colours, texturing, depth,
// clipping and LASTPIXEL, flat shading's provoking vertex per topology, FILLMODE point and wireframe,
// point sizes (state, per vertex, vertex shader, distance scaling, clamping) and point
// sprites' texture coordinates, and the caps that advertise them.
#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "device_fixture.h"
#include "shader_tokens.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

DWORD Bits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

TlVertex V(float x, float y, D3DCOLOR c = 0xFFFFFFFF, float z = 0.5f) { return {x, y, z, 1.0f, c}; }

struct ColorPoint {  // D3DFVF_XYZ | D3DFVF_DIFFUSE
  float x, y, z;
  D3DCOLOR color;
};

class PrimitivesTest : public DeviceFixture {
 protected:
  void Begin(UINT w, UINT h) {
    Create(w, h);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    Clear();
  }
  void Clear() { device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0); }
  void Draw(D3DPRIMITIVETYPE type, UINT count, const std::vector<TlVertex>& v) {
    ASSERT_EQ(device_->SetFVF(kTlFvf), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(type, count, v.data(), sizeof(TlVertex)), D3D_OK);
  }
  // The pixels of the presented frame that are not black.
  Pixels Lit() {
    Pixels lit;
    const std::vector<uint32_t>& f = Frame();
    int w = int(fake::Get().frame_width);
    for (size_t i = 0; i < f.size(); ++i)
      if ((f[i] & 0xFFFFFF) != 0) lit.emplace(int(i) % w, int(i) / w);
    return lit;
  }
  void Additive() {
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  }
};

TEST_F(PrimitivesTest, LineListsAndStripsDrawEachPixelOnceWithLastPixelOnlyAtTheEnd) {
  Begin(8, 8);
  Additive();
  const D3DCOLOR c = 0xFF404040;
  // A closed square outline as a strip: every joint is drawn by the segment leaving it.
  std::vector<TlVertex> square = {V(1, 1, c), V(5, 1, c), V(5, 5, c), V(1, 5, c), V(1, 1, c)};
  device_->SetRenderState(D3DRS_LASTPIXEL, FALSE);
  Draw(D3DPT_LINESTRIP, 4, square);
  Frame();
  int once = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      bool edge = (x >= 1 && x <= 5 && (y == 1 || y == 5)) || (y >= 1 && y <= 5 && (x == 1 || x == 5));
      EXPECT_EQ(Pixel(x, y), edge ? 0xFF404040u : 0xFF000000u) << x << "," << y;
      once += edge;
    }
  EXPECT_EQ(once, 16);
  // LASTPIXEL (the default) adds the strip's final end point, here its start again.
  Clear();
  device_->SetRenderState(D3DRS_LASTPIXEL, TRUE);
  Draw(D3DPT_LINESTRIP, 4, square);
  Frame();
  EXPECT_EQ(Pixel(1, 1), 0xFF808080u);
  EXPECT_EQ(Pixel(5, 1), 0xFF404040u);
  // A list's lines each take their last pixel.
  Clear();
  Draw(D3DPT_LINELIST, 2, {V(0, 7, c), V(3, 7, c), V(3, 7, c), V(6, 7, c)});
  Frame();
  EXPECT_EQ(Pixel(3, 7), 0xFF808080u);
  EXPECT_EQ(Pixel(6, 7), 0xFF404040u);
  EXPECT_EQ(Pixel(7, 7), 0xFF000000u);
}

TEST_F(PrimitivesTest, LinesInterpolateColourAndDepthAndMeetTheDepthTest) {
  Begin(16, 4);
  device_->SetRenderState(D3DRS_LASTPIXEL, FALSE);
  Draw(D3DPT_LINELIST, 1, {V(0, 1, 0xFF000000), V(8, 1, 0xFFFF0000)});
  Frame();
  for (int x = 0; x < 8; ++x) EXPECT_NEAR(int((Pixel(x, 1) >> 16) & 0xFF), x * 255 / 8, 1) << x;
  // Depth along the line: z from 0 to 1 against a quad at 0.5 in front of its right half.
  Clear();
  Draw(D3DPT_TRIANGLELIST, 2,
       {V(8, 0, 0xFF0000FF), V(16, 0, 0xFF0000FF), V(16, 4, 0xFF0000FF), V(8, 0, 0xFF0000FF), V(16, 4, 0xFF0000FF),
        V(8, 4, 0xFF0000FF)});
  Draw(D3DPT_LINELIST, 1, {V(0, 2, 0xFFFFFFFF, 0.0f), V(16, 2, 0xFFFFFFFF, 1.0f)});
  Frame();
  EXPECT_EQ(Pixel(4, 2), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(7, 2), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(9, 2), 0xFF0000FFu);  // z > 0.5 from here on: behind the quad
  EXPECT_EQ(Pixel(12, 2), 0xFF0000FFu);
}

TEST_F(PrimitivesTest, LinesAreTexturedAlongTheirLength) {
  Begin(16, 4);
  IDirect3DTexture9* tex = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
  D3DLOCKED_RECT lr;
  tex->LockRect(0, &lr, nullptr, 0);
  const uint32_t texels[2] = {0xFFFF0000, 0xFF0000FF};
  std::memcpy(lr.pBits, texels, 8);
  tex->UnlockRect(0);
  device_->SetTexture(0, tex);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  struct TexLineVertex {
    float x, y, z, rhw, u, v;
  };
  const TexLineVertex line[2] = {{0, 1, 0.5f, 1, 0, 0.5f}, {16, 1, 0.5f, 1, 1, 0.5f}};
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(TexLineVertex)), D3D_OK);
  Frame();
  for (int x = 0; x < 16; ++x) EXPECT_EQ(Pixel(x, 1), x < 8 ? 0xFFFF0000u : 0xFF0000FFu) << x;
  device_->SetTexture(0, nullptr);
  tex->Release();
}

TEST_F(PrimitivesTest, LinesAreCutByTheGuardBandAndTheNearPlane) {
  Begin(64, 64);
  device_->SetRenderState(D3DRS_LASTPIXEL, FALSE);
  // Far past the guard band to the right: the visible part is one whole row.
  Draw(D3DPT_LINELIST, 1, {V(2, 3), V(1e6f, 3)});
  Pixels lit = Lit();
  EXPECT_EQ(lit.size(), 62u);
  EXPECT_EQ(lit.begin()->first, 2);
  // From in front of the eye to behind it (w = z, near plane at z = 1): drawn up to the
  // near plane only, from x/w = -0.25 to 0.5.
  Clear();
  D3DMATRIX proj = {};
  proj._11 = proj._22 = proj._33 = proj._34 = 1;
  proj._43 = -1;
  device_->SetTransform(D3DTS_PROJECTION, &proj);
  const ColorPoint line[2] = {{-1, 0, 4, 0xFFFFFFFF}, {3, 0, -4, 0xFFFFFFFF}};
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(ColorPoint)), D3D_OK);
  lit = Lit();
  ASSERT_FALSE(lit.empty());
  EXPECT_EQ(lit.begin()->first, 24);
  EXPECT_EQ(lit.rbegin()->first, 47);
  EXPECT_EQ(lit.size(), 24u);
}

TEST_F(PrimitivesTest, FlatShadingTakesEachPrimitivesFirstVertex) {
  const D3DCOLOR c[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  struct Case {
    const char* name;
    D3DPRIMITIVETYPE type;
    UINT count;
    std::vector<TlVertex> v;
    std::vector<std::pair<std::pair<int, int>, D3DCOLOR>> expect;
  };
  const Case cases[] = {
      // Strip triangles (0 1 2), (1 3 2): vertex 0, then vertex 1.
      {"triangle strip",
       D3DPT_TRIANGLESTRIP,
       2,
       {V(0, 0, c[0]), V(8, 0, c[1]), V(0, 8, c[2]), V(8, 8, c[3])},
       {{{1, 1}, c[0]}, {{6, 6}, c[1]}}},
      // Fan triangles (1 2 0), (2 3 0): vertex 1, then vertex 2.
      {"triangle fan",
       D3DPT_TRIANGLEFAN,
       2,
       {V(0, 0, c[0]), V(8, 0, c[1]), V(8, 8, c[2]), V(0, 8, c[3])},
       {{{6, 1}, c[1]}, {{1, 6}, c[2]}}},
      {"line list", D3DPT_LINELIST, 1, {V(0, 3, c[3]), V(8, 3, c[0])}, {{{1, 3}, c[3]}, {{6, 3}, c[3]}}},
      {"line strip",
       D3DPT_LINESTRIP,
       2,
       {V(0, 3, c[1]), V(4, 3, c[2]), V(8, 3, c[3])},
       {{{1, 3}, c[1]}, {{3, 3}, c[1]}, {{4, 3}, c[2]}, {{6, 3}, c[2]}}},
  };
  Begin(8, 8);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  for (const Case& k : cases) {
    Clear();
    Draw(k.type, k.count, k.v);
    Frame();
    for (const auto& [at, color] : k.expect) EXPECT_EQ(Pixel(at.first, at.second), color) << k.name;
  }
  // The vertices and edges a fill mode makes of a triangle take the triangle's first vertex.
  for (DWORD fill : {D3DFILL_POINT, D3DFILL_WIREFRAME}) {
    Clear();
    device_->SetRenderState(D3DRS_FILLMODE, fill);
    Draw(D3DPT_TRIANGLELIST, 1, {V(1, 1, c[0]), V(6, 1, c[1]), V(1, 6, c[2])});
    Frame();
    EXPECT_EQ(Pixel(6, 1), c[0]) << fill;
    EXPECT_EQ(Pixel(1, 6), c[0]) << fill;
  }
  device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  // Gouraud blends the same strip's colours.
  device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  Clear();
  Draw(D3DPT_LINESTRIP, 2, cases[3].v);
  Frame();
  EXPECT_NE(Pixel(3, 3), c[1]);
}

TEST_F(PrimitivesTest, FlatShadingAppliesToSpecularToo) {
  Begin(8, 8);
  struct SpecVertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
  };
  SpecVertex v[3] = {{0, 0, 0.5f, 1, 0xFF000000, 0xFF0000FF},
                     {8, 0, 0.5f, 1, 0xFF000000, 0xFF00FF00},
                     {0, 8, 0.5f, 1, 0xFF000000, 0xFFFF0000}};
  device_->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(SpecVertex)), D3D_OK);
  Frame();
  EXPECT_EQ(Pixel(1, 1), 0xFF0000FFu);
  EXPECT_EQ(Pixel(1, 5), 0xFF0000FFu);
}

TEST_F(PrimitivesTest, WireframeAndPointFillDrawTheEdgesAndCornersOfTrianglesThatSurviveCulling) {
  Begin(12, 12);
  const std::vector<TlVertex> clockwise = {V(1, 1), V(9, 1), V(1, 9)};
  Pixels edges;
  for (int x = 1; x <= 8; ++x) edges.emplace(x, 1);         // (1,1) -> (9,1)
  for (int k = 0; k < 8; ++k) edges.emplace(9 - k, 1 + k);  // (9,1) -> (1,9), x-major
  for (int y = 2; y <= 9; ++y) edges.emplace(1, y);         // (1,9) -> (1,1), upwards
  device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  Draw(D3DPT_TRIANGLELIST, 1, clockwise);
  EXPECT_EQ(Lit(), edges);
  Clear();
  device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_POINT);
  Draw(D3DPT_TRIANGLELIST, 1, clockwise);
  EXPECT_EQ(Lit(), (Pixels{{1, 1}, {9, 1}, {1, 9}}));
  // Counter-clockwise under the default culling: nothing in either mode.
  for (DWORD fill : {D3DFILL_POINT, D3DFILL_WIREFRAME}) {
    Clear();
    device_->SetRenderState(D3DRS_FILLMODE, fill);
    Draw(D3DPT_TRIANGLELIST, 1, {V(1, 1), V(1, 9), V(9, 1)});
    EXPECT_TRUE(Lit().empty()) << fill;
  }
  // Points and lines ignore the fill mode.
  Clear();
  Draw(D3DPT_LINELIST, 1, {V(2, 10), V(6, 10)});
  EXPECT_EQ(Lit().size(), 5u);
}

TEST_F(PrimitivesTest, PointSizesAreClampedToTheStatesAndTheCaps) {
  Begin(320, 320);
  D3DCAPS9 caps;
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  struct Case {
    float size, min, max;
    int side;  // pixels per side of the drawn square
  };
  const int cap = int(caps.MaxPointSize);
  const Case cases[] = {{1, 1, 64, 1}, {4, 1, 64, 4}, {100, 1, 6, 6}, {0.5f, 2, 64, 2}, {1000, 1, 1000, cap}};
  for (const Case& c : cases) {
    Clear();
    device_->SetRenderState(D3DRS_POINTSIZE, Bits(c.size));
    device_->SetRenderState(D3DRS_POINTSIZE_MIN, Bits(c.min));
    device_->SetRenderState(D3DRS_POINTSIZE_MAX, Bits(c.max));
    Draw(D3DPT_POINTLIST, 1, {V(160, 160)});
    Pixels lit = Lit();
    ASSERT_EQ(lit.size(), size_t(c.side) * size_t(c.side)) << c.size;
    // Centred on the vertex: the square runs from 160 - side / 2.
    EXPECT_EQ(lit.begin()->first, 160 - c.side / 2) << c.size;
  }
  EXPECT_EQ(cap, 256);
}

TEST_F(PrimitivesTest, PerVertexPointSizesComeFromTheVertexOrTheVertexShader) {
  Begin(32, 32);
  struct SizedVertex {
    float x, y, z, rhw, size;
    D3DCOLOR color;
  };
  SizedVertex v[2] = {{8, 8, 0.5f, 1, 4, 0xFFFFFFFF}, {24, 24, 0.5f, 1, 6, 0xFFFFFFFF}};
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_PSIZE | D3DFVF_DIFFUSE);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 2, v, sizeof(SizedVertex)), D3D_OK);
  EXPECT_EQ(Lit().size(), 16u + 36u);

  // A vertex shader's oPts: 5 pixels from a constant.
  using namespace lumaveil::shader;
  std::vector<DWORD> code = {kVersionVS30};
  Append(&code, Dcl(Usage::Position, 0, RegFile::Input, 0));
  Append(&code, Dcl(Usage::Position, 0, RegFile::Output, 0));
  Append(&code, Dcl(Usage::Color, 0, RegFile::Output, 1));
  Append(&code, Dcl(Usage::PointSize, 0, RegFile::Output, 2));
  Append(&code, {InstructionToken(Opcode::Mov, 2), DestToken(RegFile::Output, 0, 0xF), SourceToken(RegFile::Input, 0)});
  Append(&code, {InstructionToken(Opcode::Mov, 2), DestToken(RegFile::Output, 1, 0xF), SourceToken(RegFile::Const, 0)});
  Append(&code, {InstructionToken(Opcode::Mov, 2), DestToken(RegFile::Output, 2, 0x1), SourceToken(RegFile::Const, 1)});
  code.push_back(kEndToken);
  IDirect3DVertexShader9* vs = nullptr;
  ASSERT_EQ(device_->CreateVertexShader(code.data(), &vs), D3D_OK);
  const float white[4] = {1, 1, 1, 1}, size[4] = {5, 5, 5, 5};
  device_->SetVertexShaderConstantF(0, white, 1);
  device_->SetVertexShaderConstantF(1, size, 1);
  device_->SetVertexShader(vs);
  device_->SetFVF(D3DFVF_XYZ);
  const float clip_centre[3] = {0, 0, 0.5f};
  Clear();
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, clip_centre, 12), D3D_OK);
  EXPECT_EQ(Lit().size(), 25u);
  device_->SetVertexShader(nullptr);
  vs->Release();
}

TEST_F(PrimitivesTest, PointScaleFollowsTheDistanceFormula) {
  Begin(64, 64);
  // Projection with w = z (the eye at the origin looking down +z); view and world identity.
  D3DMATRIX proj = {};
  proj._11 = proj._22 = 1;
  proj._33 = 1;
  proj._34 = 1;
  proj._43 = -1;
  device_->SetTransform(D3DTS_PROJECTION, &proj);
  device_->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
  device_->SetRenderState(D3DRS_POINTSIZE_MAX, Bits(256));
  struct Case {
    float a, b, c, z, size;
    int side;  // 64 * size * sqrt(1 / (a + b z + c z^2))
  };
  const Case cases[] = {
      {0, 0, 1, 8, 1, 8}, {0, 0, 1, 4, 1, 16}, {0, 1, 0, 16, 1, 16}, {4, 0, 0, 3, 0.5f, 16}, {1, 0, 0.75f, 2, 1, 32}};
  for (const Case& k : cases) {
    Clear();
    device_->SetRenderState(D3DRS_POINTSCALE_A, Bits(k.a));
    device_->SetRenderState(D3DRS_POINTSCALE_B, Bits(k.b));
    device_->SetRenderState(D3DRS_POINTSCALE_C, Bits(k.c));
    device_->SetRenderState(D3DRS_POINTSIZE, Bits(k.size));
    const float p[3] = {0, 0, k.z};
    device_->SetFVF(D3DFVF_XYZ);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, p, 12), D3D_OK);
    EXPECT_EQ(Lit().size(), size_t(k.side) * size_t(k.side)) << k.a << " " << k.b << " " << k.c << " z " << k.z;
  }
}

TEST_F(PrimitivesTest, PointSpritesSpreadTheTextureTopLeftToBottomRight) {
  Begin(32, 32);
  IDirect3DTexture9* tex = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
  D3DLOCKED_RECT lr;
  tex->LockRect(0, &lr, nullptr, 0);
  const uint32_t texels[2][2] = {{0xFFFF0000, 0xFF00FF00}, {0xFF0000FF, 0xFFFFFFFF}};
  for (int y = 0; y < 2; ++y) std::memcpy(static_cast<char*>(lr.pBits) + y * lr.Pitch, texels[y], 8);
  tex->UnlockRect(0);
  device_->SetTexture(0, tex);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  struct TexPoint {
    float x, y, z, rhw, u, v;
  };
  const TexPoint p = {16, 16, 0.5f, 1, 0.75f, 0.25f};  // the top-right texel without sprites
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
  device_->SetRenderState(D3DRS_POINTSIZE, Bits(8));
  device_->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &p, sizeof(p)), D3D_OK);
  Frame();
  EXPECT_EQ(Pixel(13, 13), 0xFFFF0000u);
  EXPECT_EQ(Pixel(18, 13), 0xFF00FF00u);
  EXPECT_EQ(Pixel(13, 18), 0xFF0000FFu);
  EXPECT_EQ(Pixel(18, 18), 0xFFFFFFFFu);
  Clear();
  device_->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &p, sizeof(p)), D3D_OK);
  Frame();
  EXPECT_EQ(Pixel(13, 13), 0xFF00FF00u);
  EXPECT_EQ(Pixel(18, 18), 0xFF00FF00u);
  device_->SetTexture(0, nullptr);
  tex->Release();
}

TEST_F(PrimitivesTest, CapsAdvertiseTheLinesAndPointsDrawn) {
  Begin(8, 8);
  D3DCAPS9 caps;
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.LineCaps, DWORD(D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP |
                                 D3DLINECAPS_FOG));
  EXPECT_TRUE(caps.FVFCaps & D3DFVFCAPS_PSIZE);
  EXPECT_GT(caps.MaxPointSize, 1.0f);
}

}  // namespace
