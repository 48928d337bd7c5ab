// Every capability bit the device advertises draws: the walk takes each set bit of the
// drawing caps and runs its tiny draw (expected pixels worked out by hand from the documented
// formulas), or names the test that draws it. A bit with neither fails, so the caps cannot
// claim what nothing shows. The states the device does not draw are checked against the same
// table: their caps bits stay clear, their values print the "drawn without" line and
// ValidateDevice refuses them.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "pixel_fixture.h"
#include "shader_tokens.h"
#include "support_table.h"

namespace {

DWORD F(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

int Channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

void ExpectRgb(uint32_t got, uint32_t want, const std::string& what, int tolerance = 1) {
  for (int shift = 0; shift < 24; shift += 8)
    EXPECT_NEAR(Channel(got, shift), Channel(want, shift), tolerance) << what << " (got 0x" << std::hex << got << ")";
}

class CapsDrawTest : public PixelTest {
 protected:
  // Back to the default state and a cleared 8x8 target.
  void Fresh() {
    D3DPRESENT_PARAMETERS p = Params(8, 8);
    ASSERT_EQ(device_->Reset(&p), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0);
  }
  // A pre-transformed quad over columns [x0, x1) of every row at depth z.
  void Columns(float x0, float x1, float z, D3DCOLOR color) {
    TexVertex q[4] = {{x0 - 0.5f, -0.5f, z, 1, color, 0, 0},
                      {x1 - 0.5f, -0.5f, z, 1, color, 1, 0},
                      {x0 - 0.5f, 7.5f, z, 1, color, 0, 1},
                      {x1 - 0.5f, 7.5f, z, 1, color, 1, 1}};
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(TexVertex)), D3D_OK);
  }
  uint32_t Drawn(int x, int y) {
    Frame();
    return Pixel(x, y) & 0xFFFFFF;
  }

  // Three columns at 0.25, 0.5 and 0.75 against 0.5 (depth cleared, alpha reference): which
  // pass each D3DCMP function, as bits 0..2.
  void Compare(bool alpha) {
    for (DWORD func = D3DCMP_NEVER; func <= D3DCMP_ALWAYS; ++func) {
      Fresh();
      device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
      if (alpha) {
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device_->SetRenderState(D3DRS_ALPHAREF, 0x80);
        device_->SetRenderState(D3DRS_ALPHAFUNC, func);
        device_->SetRenderState(D3DRS_ZENABLE, FALSE);
      } else {
        device_->SetRenderState(D3DRS_ZFUNC, func);
      }
      const float level[3] = {0.25f, 0.5f, 0.75f};
      for (int k = 0; k < 3; ++k) {
        D3DCOLOR c = alpha ? (DWORD(level[k] * 256.0f) << 24 | 0xFF0000) : 0xFFFF0000;
        if (alpha && k == 1) c = 0x80FF0000;
        Columns(float(2 * k), float(2 * k + 2), alpha ? 0.5f : level[k], c);
      }
      Frame();
      // D3DCMP_* run NEVER, LESS, EQUAL, LESSEQUAL, GREATER, NOTEQUAL, GREATEREQUAL, ALWAYS:
      // func - 1 has bit 0 for "less", bit 1 for "equal", bit 2 for "greater".
      const int passes = int(func - 1);
      for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Pixel(2 * k, 3) & 0xFFFFFF, ((passes >> k) & 1) ? 0xFF0000u : 0u)
            << (alpha ? "alpha" : "depth") << " function " << func << ", value " << level[k] << " against 0.5";
    }
  }

  // Source S = (0x80, 0x40, 0xC0, alpha 0x40) over destination D = (0x20, 0x80, 0xFF, alpha 1,
  // an X8R8G8B8 target), BLENDFACTOR one half: S * f or D * f for each D3DBLEND factor.
  void Blend(bool dest, const uint32_t (&want)[15]) {
    for (DWORD f = D3DBLEND_ZERO; f <= D3DBLEND_INVBLENDFACTOR; ++f) {
      Fresh();
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2080FF, 1.0f, 0);
      device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      device_->SetRenderState(D3DRS_BLENDFACTOR, 0x80808080);
      // BOTHSRCALPHA and BOTHINVSRCALPHA are source factors that set the destination's too.
      const bool both = f == D3DBLEND_BOTHSRCALPHA || f == D3DBLEND_BOTHINVSRCALPHA;
      device_->SetRenderState(D3DRS_SRCBLEND, dest ? (both ? f : DWORD(D3DBLEND_ZERO)) : f);
      device_->SetRenderState(D3DRS_DESTBLEND, dest ? f : DWORD(D3DBLEND_ZERO));
      Columns(0, 8, 0.5f, 0x408040C0);
      ExpectRgb(Drawn(3, 3), want[f - 1], std::string(dest ? "DESTBLEND " : "SRCBLEND ") + std::to_string(f));
    }
  }
};

TEST_F(CapsDrawTest, EveryAdvertisedBitDraws) {
  Begin(8, 8);
  using Check = std::function<void()>;

  const Check compare_depth = [&] { Compare(false); };
  const Check compare_alpha = [&] { Compare(true); };
  // S * factor: ZERO, ONE, SRCCOLOR, INVSRCCOLOR, SRCALPHA, INVSRCALPHA, DESTALPHA, INVDESTALPHA,
  // DESTCOLOR, INVDESTCOLOR, SRCALPHASAT (min(As, 1 - Ad) = 0), BOTHSRCALPHA (S As + D (1 - As)),
  // BOTHINVSRCALPHA (S (1 - As) + D As), BLENDFACTOR, INVBLENDFACTOR.
  const Check src_blend = [&] {
    Blend(false, {0x000000, 0x8040C0, 0x401090, 0x40302F, 0x201030, 0x603090, 0x8040C0, 0x000000, 0x1020C0, 0x702000,
                  0x000000, 0x3870EF, 0x6850D0, 0x402060, 0x402060});
  };
  const Check dest_blend = [&] {
    Blend(true, {0x000000, 0x2080FF, 0x1020C0, 0x10603F, 0x082040, 0x1860BF, 0x2080FF, 0x000000, 0x0440FF, 0x1C4000,
                 0x000000, 0x3870EF, 0x6850D0, 0x104080, 0x104080});
  };
  // D = 0x808080, S = 0x40 grey, both factors ONE.
  const Check blend_op = [&] {
    const std::pair<DWORD, uint32_t> ops[] = {{D3DBLENDOP_ADD, 0xC0C0C0},
                                              {D3DBLENDOP_SUBTRACT, 0x000000},
                                              {D3DBLENDOP_REVSUBTRACT, 0x404040},
                                              {D3DBLENDOP_MIN, 0x404040},
                                              {D3DBLENDOP_MAX, 0x808080}};
    for (const auto& [op, want] : ops) {
      Fresh();
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
      device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
      device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
      device_->SetRenderState(D3DRS_BLENDOP, op);
      Columns(0, 8, 0.5f, 0xFF404040);
      ExpectRgb(Drawn(3, 3), want, "BLENDOP " + std::to_string(op));
    }
  };
  // An A8R8G8B8 target (0x20102030): colours add while the alphas subtract the other way
  // round; then the colour takes the source by its alpha while ZERO, ONE keeps the target's.
  const Check separate_alpha = [&] {
    Fresh();
    IDirect3DSurface9* rt = nullptr;
    ASSERT_EQ(device_->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &rt, nullptr), D3D_OK);
    device_->SetRenderTarget(0, rt);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x20102030, 1.0f, 0);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_BLENDOPALPHA, D3DBLENDOP_REVSUBTRACT);
    Columns(0, 8, 0.5f, 0x08404040);  // colour 0x102030 + 0x404040; alpha 0x20 - 0x08
    EXPECT_EQ(ReadTarget(device_, rt)[3 * 8 + 3], 0x18506070u);
    device_->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO);
    device_->SetRenderState(D3DRS_BLENDOPALPHA, D3DBLENDOP_ADD);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);  // colour: 0x40 * alpha 0x80 + D
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    Columns(0, 8, 0.5f, 0x80404040);
    uint32_t got = ReadTarget(device_, rt)[3 * 8 + 3];
    EXPECT_EQ(got >> 24, 0x18u) << "ZERO, ONE keeps the destination's alpha";
    ExpectRgb(got, 0x202020, "colour by the source alpha alone");
    IDirect3DSurface9* back = nullptr;
    device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    device_->SetRenderTarget(0, back);
    back->Release();
    rt->Release();
  };
  // Without depth writes a nearer quad leaves the depth buffer as it was.
  const Check mask_z = [&] {
    Fresh();
    device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    Columns(0, 8, 0.25f, 0xFF0000FF);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    Columns(0, 8, 0.5f, 0xFF00FF00);
    EXPECT_EQ(Drawn(3, 3), 0x00FF00u);
  };
  // Screen-clockwise triangle on the left, counter-clockwise on the right.
  const Check cull = [&] {
    const std::pair<DWORD, uint32_t> modes[] = {{D3DCULL_NONE, 0b11}, {D3DCULL_CW, 0b10}, {D3DCULL_CCW, 0b01}};
    for (const auto& [mode, shown] : modes) {
      Fresh();
      device_->SetRenderState(D3DRS_CULLMODE, mode);
      TlVertex cw[3] = {{0, 0, 0.5f, 1, 0xFFFFFFFF}, {4, 0, 0.5f, 1, 0xFFFFFFFF}, {0, 8, 0.5f, 1, 0xFFFFFFFF}};
      TlVertex ccw[3] = {{4, 0, 0.5f, 1, 0xFFFFFFFF}, {4, 8, 0.5f, 1, 0xFFFFFFFF}, {8, 0, 0.5f, 1, 0xFFFFFFFF}};
      DrawTl({cw[0], cw[1], cw[2], ccw[0], ccw[1], ccw[2]});
      Frame();
      EXPECT_EQ(Pixel(1, 1) != 0xFF000000u, bool(shown & 1)) << "clockwise, mode " << mode;
      EXPECT_EQ(Pixel(5, 1) != 0xFF000000u, bool(shown & 2)) << "counter-clockwise, mode " << mode;
    }
  };
  // Black at x = 0 with w 1, white at x = 8 with w 4: at x = 4 the colour is
  // (0.5 / 4) / (0.5 / 1 + 0.5 / 4) = 0.2 of the way, 0x33, not the screen-linear 0x80.
  const Check perspective = [&] {
    Fresh();
    TlVertex q[4] = {{0, -0.5f, 0.5f, 1, 0xFF000000},
                     {8, -0.5f, 0.5f, 0.25f, 0xFFFFFFFF},
                     {0, 7.5f, 0.5f, 1, 0xFF000000},
                     {8, 7.5f, 0.5f, 0.25f, 0xFFFFFFFF}};
    device_->SetFVF(kTlFvf);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(TlVertex));
    ExpectRgb(Drawn(4, 3), 0x333333, "colour at the middle");
  };
  // A texture of red, green, blue over the levels of 4x4, 2x2, 1x1 read at 1:1: level 0; a
  // bias of 1 reads level 1, 1.5 between 1 and 2 with a linear mip filter; MAXMIPLEVEL 2 starts
  // at level 2.
  const Check mips = [&] {
    Fresh();
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    const uint32_t colour[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    for (UINT level = 0; level < 3; ++level) {
      D3DLOCKED_RECT lr;
      t->LockRect(level, &lr, nullptr, 0);
      for (UINT y = 0; y < (4u >> level); ++y)
        for (UINT x = 0; x < (4u >> level); ++x) static_cast<uint32_t*>(lr.pBits)[y * lr.Pitch / 4 + x] = colour[level];
      t->UnlockRect(level);
    }
    device_->SetTexture(0, t);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    const struct {
      DWORD mip_filter;
      float bias;
      DWORD max_level;
      uint32_t want;
    } cases[] = {{D3DTEXF_POINT, 0.0f, 0, 0xFF0000},
                 {D3DTEXF_POINT, 1.0f, 0, 0x00FF00},
                 {D3DTEXF_LINEAR, 1.5f, 0, 0x008080},
                 {D3DTEXF_POINT, 0.0f, 2, 0x0000FF},
                 {D3DTEXF_NONE, 1.0f, 0, 0xFF0000}};
    for (const auto& c : cases) {
      device_->SetSamplerState(0, D3DSAMP_MIPFILTER, c.mip_filter);
      device_->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, F(c.bias));
      device_->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, c.max_level);
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
      TexVertex q[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                        {3.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                        {-0.5f, 3.5f, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                        {3.5f, 3.5f, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
      device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
      device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(TexVertex));
      ExpectRgb(Drawn(1, 1), c.want,
                "mip filter " + std::to_string(c.mip_filter) + ", bias " + std::to_string(c.bias) + ", max level " +
                    std::to_string(c.max_level));
    }
    device_->SetTexture(0, nullptr);
    t->Release();
  };
  // An edge at x = 1.9 misses pixel 2's centre but covers some of its samples: with
  // MULTISAMPLEANTIALIAS the pixel is partly red, without it black.
  const Check multisample_toggle = [&] {
    device_->Release();
    device_ = nullptr;
    d3d_->Release();
    Create(8, 8, D3DMULTISAMPLE_4_SAMPLES);
    for (BOOL on : {TRUE, FALSE}) {
      device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
      device_->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, on);
      TlVertex q[6] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFF0000}, {1.9f, -0.5f, 0.5f, 1, 0xFFFF0000},
                       {1.9f, 7.5f, 0.5f, 1, 0xFFFF0000},   {-0.5f, -0.5f, 0.5f, 1, 0xFFFF0000},
                       {1.9f, 7.5f, 0.5f, 1, 0xFFFF0000},   {-0.5f, 7.5f, 0.5f, 1, 0xFFFF0000}};
      DrawTl(std::vector<TlVertex>(q, q + 6));
      const int red = Channel(Drawn(2, 3), 16);
      if (on) {
        EXPECT_GT(red, 0x20);
        EXPECT_LT(red, 0xE0);
      } else {
        EXPECT_EQ(red, 0);
      }
    }
    device_->Release();
    device_ = nullptr;
    d3d_->Release();
    Create(8, 8);
  };
  // A horizontal line blended at alpha 0x80 over grey 0x40, alpha-tested and fogged: linear
  // table fog from 0 to 1 at depth 0.25 leaves 0.75 of the colour, fog colour blue.
  const Check line_blend_alpha_fog = [&] {
    Fresh();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF404040, 1.0f, 0);
    auto line = [&](D3DCOLOR c, float z) {
      TlVertex l[2] = {{0, 3, z, 1, c}, {8, 3, z, 1, c}};
      device_->SetFVF(kTlFvf);
      ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_LINELIST, 1, l, sizeof(TlVertex)), D3D_OK);
    };
    device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device_->SetRenderState(D3DRS_ALPHAREF, 0x70);
    line(0x60FFFFFF, 0.5f);  // alpha 0x60 fails
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    line(0x80C0C0C0, 0.5f);  // 0xC0 * 0.502 + 0x40 * 0.498 = 0x80
    ExpectRgb(Drawn(3, 3), 0x808080, "blended line");
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device_->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FF);
    device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    device_->SetRenderState(D3DRS_FOGSTART, F(0.0f));
    device_->SetRenderState(D3DRS_FOGEND, F(1.0f));
    line(0xFFFF0000, 0.25f);
    ExpectRgb(Drawn(3, 3), 0xBF0040, "fogged line");
  };
  // Diffuse from black to white and specular from black to blue across the quad: halfway
  // at the middle column.
  const Check gouraud = [&] {
    Fresh();
    device_->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    struct V {
      float x, y, z, rhw;
      D3DCOLOR diffuse, specular;
    } q[4] = {{0, -0.5f, 0.5f, 1, 0xFF000000, 0xFF000000},
              {8, -0.5f, 0.5f, 1, 0xFF808080, 0xFF000080},
              {0, 7.5f, 0.5f, 1, 0xFF000000, 0xFF000000},
              {8, 7.5f, 0.5f, 1, 0xFF808080, 0xFF000080}};
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(V));
    ExpectRgb(Drawn(4, 3), 0x404080, "diffuse 0x40 plus specular 0x40 blue");
  };
  // A texture's alpha reaches the output: alpha 0x40 through SELECTARG1, blended over black.
  const Check texture_alpha = [&] {
    Fresh();
    IDirect3DTexture9* t = Solid(0x40FFFFFF);
    device_->SetTexture(0, t);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    Columns(0, 8, 0.5f, 0xFFFFFFFF);
    ExpectRgb(Drawn(3, 3), 0x404040, "white at alpha 0x40");
    device_->SetTexture(0, nullptr);
    t->Release();
  };

  // Pre-transformed quads whose diffuse colour comes in each declaration type, read as
  // (x, y, z, w) = (red, green, blue, alpha) with the missing components 0, 0, 0, 1.
  const Check decl_types = [&] {
    struct Case {
      BYTE type;
      uint8_t bytes[8];
      uint32_t want;
    };
    const Case cases[] = {
        {D3DDECLTYPE_UBYTE4, {0, 1, 0, 1}, 0x00FF00},
        {D3DDECLTYPE_UBYTE4N, {0x40, 0x80, 0xC0, 0xFF}, 0x4080C0},
        {D3DDECLTYPE_SHORT2N, {0x00, 0x40, 0x01, 0x80}, 0x800000},  // 16384, -32767
        {D3DDECLTYPE_SHORT4N, {0x00, 0x40, 0xFF, 0x7F, 0, 0, 0xFF, 0x7F}, 0x80FF00},
        {D3DDECLTYPE_USHORT2N, {0x00, 0x80, 0xFF, 0xFF}, 0x80FF00},  // 32768, 65535
        {D3DDECLTYPE_USHORT4N, {0, 0, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF}, 0x0080FF},
        {D3DDECLTYPE_FLOAT16_2, {0x00, 0x38, 0x00, 0x34}, 0x804000},  // 0.5, 0.25
        {D3DDECLTYPE_FLOAT16_4, {0x00, 0x34, 0x00, 0x38, 0x00, 0x3C, 0x00, 0x3C}, 0x4080FF},
    };
    for (const Case& c : cases) {
      Fresh();
      const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
                                            {0, 16, c.type, 0, D3DDECLUSAGE_COLOR, 0},
                                            D3DDECL_END()};
      IDirect3DVertexDeclaration9* decl = nullptr;
      ASSERT_EQ(device_->CreateVertexDeclaration(elements, &decl), D3D_OK);
      struct V {
        float x, y, z, rhw;
        uint8_t colour[8];
      } q[4];
      const float corner[4][2] = {{-0.5f, -0.5f}, {7.5f, -0.5f}, {-0.5f, 7.5f}, {7.5f, 7.5f}};
      for (int k = 0; k < 4; ++k) {
        q[k] = {corner[k][0], corner[k][1], 0.5f, 1, {}};
        std::memcpy(q[k].colour, c.bytes, 8);
      }
      device_->SetVertexDeclaration(decl);
      device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof(V));
      ExpectRgb(Drawn(3, 3), c.want, "declaration type " + std::to_string(c.type));
      device_->SetVertexDeclaration(nullptr);
      decl->Release();
    }
  };
  // A dynamic default-pool texture written through a DISCARD lock, then drawn.
  const Check dynamic_texture = [&] {
    Fresh();
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(device_->CreateTexture(1, 1, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t, nullptr), D3D_OK);
    for (uint32_t colour : {0xFF123456u, 0xFF654321u}) {
      D3DLOCKED_RECT lr;
      ASSERT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_DISCARD), D3D_OK);
      *static_cast<uint32_t*>(lr.pBits) = colour;
      t->UnlockRect(0);
      device_->SetTexture(0, t);
      Columns(0, 8, 0.5f, 0xFFFFFFFF);
      EXPECT_EQ(Drawn(3, 3), colour & 0xFFFFFF);
    }
    device_->SetTexture(0, nullptr);
    t->Release();
  };

  // A check here, or (check null) the tests that draw the bits, named so that a new bit
  // needs a check somewhere.
  struct Bit {
    const char* field;
    DWORD D3DCAPS9::*caps;
    DWORD bit;
    const Check* check;
    const char* drawn_by = nullptr;
  };
  const Check* const elsewhere = nullptr;
  const char* const fog = "FogTest.FactorsAtKnownDepths";
  const char* const stages = "PixelTest.EveryOperationOnKnownColours, PremodulateAndArgZeroFromTemp, BumpMapping*";
  const char* const filters = "SampleTest.BilinearWeightsAtPixelCentres, AnisotropyPicksTheLevelOfTheMinorAxis";
  std::vector<Bit> bits = {
      {"RasterCaps", &D3DCAPS9::RasterCaps, D3DPRASTERCAPS_ZTEST, &compare_depth},
      {"RasterCaps", &D3DCAPS9::RasterCaps, D3DPRASTERCAPS_MIPMAPLODBIAS, &mips},
      {"RasterCaps", &D3DCAPS9::RasterCaps, D3DPRASTERCAPS_ANISOTROPY, elsewhere,
       "SampleTest.AnisotropyPicksTheLevelOfTheMinorAxis"},
      {"RasterCaps", &D3DCAPS9::RasterCaps, D3DPRASTERCAPS_COLORPERSPECTIVE, &perspective},
      {"RasterCaps", &D3DCAPS9::RasterCaps, D3DPRASTERCAPS_SCISSORTEST, elsewhere,
       "PixelTest.AlphaTestScissorAndColourWriteMask"},
      {"RasterCaps", &D3DCAPS9::RasterCaps, D3DPRASTERCAPS_MULTISAMPLE_TOGGLE, &multisample_toggle},
      {"RasterCaps", &D3DCAPS9::RasterCaps, D3DPRASTERCAPS_FOGVERTEX, elsewhere, fog},
      {"RasterCaps", &D3DCAPS9::RasterCaps, D3DPRASTERCAPS_FOGTABLE, elsewhere, fog},
      {"RasterCaps", &D3DCAPS9::RasterCaps, D3DPRASTERCAPS_FOGRANGE, elsewhere, fog},
      {"RasterCaps", &D3DCAPS9::RasterCaps, D3DPRASTERCAPS_WFOG, elsewhere, fog},
      {"RasterCaps", &D3DCAPS9::RasterCaps, D3DPRASTERCAPS_ZFOG, elsewhere, fog},
      {"RasterCaps", &D3DCAPS9::RasterCaps, D3DPRASTERCAPS_DEPTHBIAS, elsewhere,
       "DepthBiasTest.CoplanarDecalShowsWhenBiasedNearer, LinesAndPointsTakeTheDepthBias"},
      {"RasterCaps", &D3DCAPS9::RasterCaps, D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS, elsewhere,
       "DepthBiasCore.OffsetIsSlopeTimesScalePlusBias"},
      {"PrimitiveMiscCaps", &D3DCAPS9::PrimitiveMiscCaps, D3DPMISCCAPS_MASKZ, &mask_z},
      {"PrimitiveMiscCaps", &D3DCAPS9::PrimitiveMiscCaps, D3DPMISCCAPS_CULLNONE, &cull},
      {"PrimitiveMiscCaps", &D3DCAPS9::PrimitiveMiscCaps, D3DPMISCCAPS_CULLCW, &cull},
      {"PrimitiveMiscCaps", &D3DCAPS9::PrimitiveMiscCaps, D3DPMISCCAPS_CULLCCW, &cull},
      {"PrimitiveMiscCaps", &D3DCAPS9::PrimitiveMiscCaps, D3DPMISCCAPS_COLORWRITEENABLE, elsewhere,
       "PixelTest.AlphaTestScissorAndColourWriteMask"},
      {"PrimitiveMiscCaps", &D3DCAPS9::PrimitiveMiscCaps, D3DPMISCCAPS_BLENDOP, &blend_op},
      {"PrimitiveMiscCaps", &D3DCAPS9::PrimitiveMiscCaps, D3DPMISCCAPS_TSSARGTEMP, elsewhere,
       "PixelTest.ConstantsModifiersTempAndSpecular"},
      {"PrimitiveMiscCaps", &D3DCAPS9::PrimitiveMiscCaps, D3DPMISCCAPS_SEPARATEALPHABLEND, &separate_alpha},
      {"PrimitiveMiscCaps", &D3DCAPS9::PrimitiveMiscCaps, D3DPMISCCAPS_PERSTAGECONSTANT, elsewhere,
       "PixelTest.ConstantsModifiersTempAndSpecular"},
      {"PrimitiveMiscCaps", &D3DCAPS9::PrimitiveMiscCaps, D3DPMISCCAPS_INDEPENDENTWRITEMASKS, elsewhere,
       "RenderTargetsTest.OutputStateAppliesPerTarget"},
      {"PrimitiveMiscCaps", &D3DCAPS9::PrimitiveMiscCaps, D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING, elsewhere,
       "RenderTargetsTest.OutputStateAppliesPerTarget"},
      {"ShadeCaps", &D3DCAPS9::ShadeCaps, D3DPSHADECAPS_COLORGOURAUDRGB, &gouraud},
      {"ShadeCaps", &D3DCAPS9::ShadeCaps, D3DPSHADECAPS_SPECULARGOURAUDRGB, &gouraud},
      {"ShadeCaps", &D3DCAPS9::ShadeCaps, D3DPSHADECAPS_ALPHAGOURAUDBLEND, elsewhere,
       "FogTest.FogComesBeforeAlphaBlending"},
      {"LineCaps", &D3DCAPS9::LineCaps, D3DLINECAPS_TEXTURE, elsewhere,
       "PrimitivesTest.LinesAreTexturedAlongTheirLength"},
      {"LineCaps", &D3DCAPS9::LineCaps, D3DLINECAPS_ZTEST, elsewhere,
       "PrimitivesTest.LinesInterpolateColourAndDepthAndMeetTheDepthTest"},
      {"LineCaps", &D3DCAPS9::LineCaps, D3DLINECAPS_BLEND, &line_blend_alpha_fog},
      {"LineCaps", &D3DCAPS9::LineCaps, D3DLINECAPS_ALPHACMP, &line_blend_alpha_fog},
      {"LineCaps", &D3DCAPS9::LineCaps, D3DLINECAPS_FOG, &line_blend_alpha_fog},
      {"TextureCaps", &D3DCAPS9::TextureCaps, D3DPTEXTURECAPS_PERSPECTIVE, elsewhere,
       "TexCoordTest.ProjectedCoordinatesAreDividedPerPixel"},
      {"TextureCaps", &D3DCAPS9::TextureCaps, D3DPTEXTURECAPS_ALPHA, &texture_alpha},
      {"TextureCaps", &D3DCAPS9::TextureCaps, D3DPTEXTURECAPS_MIPMAP, &mips},
      {"TextureCaps", &D3DCAPS9::TextureCaps, D3DPTEXTURECAPS_PROJECTED, elsewhere,
       "TexCoordTest.ProjectedCoordinatesAreDividedPerPixel"},
      {"TextureCaps", &D3DCAPS9::TextureCaps, D3DPTEXTURECAPS_CUBEMAP, elsewhere,
       "CubeTextureTest.StageSamplesTheFaceOfEachDirection"},
      {"TextureCaps", &D3DCAPS9::TextureCaps, D3DPTEXTURECAPS_MIPCUBEMAP, elsewhere,
       "CoreCube.LevelOfDetailFromTheDirectionsDerivatives"},
      {"TextureCaps", &D3DCAPS9::TextureCaps, D3DPTEXTURECAPS_VOLUMEMAP, elsewhere,
       "VolumeTextureTest.StageReadsTheSliceOfW"},
      {"TextureCaps", &D3DCAPS9::TextureCaps, D3DPTEXTURECAPS_MIPVOLUMEMAP, elsewhere,
       "CoreVolume.LevelOfDetailAndItsLimits"},
      {"VertexProcessingCaps", &D3DCAPS9::VertexProcessingCaps, D3DVTXPCAPS_TEXGEN, elsewhere,
       "TexCoordGenTest.ModesAndTransforms"},
      {"VertexProcessingCaps", &D3DCAPS9::VertexProcessingCaps, D3DVTXPCAPS_TEXGEN_SPHEREMAP, elsewhere,
       "TexCoordGenTest.ModesAndTransforms"},
      {"VertexProcessingCaps", &D3DCAPS9::VertexProcessingCaps, D3DVTXPCAPS_MATERIALSOURCE7, elsewhere,
       "LightingTest.DiffuseAmbientEmissiveTable"},
      {"VertexProcessingCaps", &D3DCAPS9::VertexProcessingCaps, D3DVTXPCAPS_DIRECTIONALLIGHTS, elsewhere,
       "LightingTest.DiffuseAmbientEmissiveTable"},
      {"VertexProcessingCaps", &D3DCAPS9::VertexProcessingCaps, D3DVTXPCAPS_POSITIONALLIGHTS, elsewhere,
       "LightingTest.DiffuseAmbientEmissiveTable"},
      {"VertexProcessingCaps", &D3DCAPS9::VertexProcessingCaps, D3DVTXPCAPS_LOCALVIEWER, elsewhere,
       "LightingTest.SpecularWithLocalAndInfiniteViewer"},
      {"StencilCaps", &D3DCAPS9::StencilCaps, 0xFF, elsewhere, "StencilTest.MaskingCountingAndTwoSidedOperations"},
      {"StencilCaps", &D3DCAPS9::StencilCaps, D3DSTENCILCAPS_TWOSIDED, elsewhere,
       "StencilTest.MaskingCountingAndTwoSidedOperations"},
      {"ZCmpCaps", &D3DCAPS9::ZCmpCaps, 0xFF, &compare_depth},
      {"AlphaCmpCaps", &D3DCAPS9::AlphaCmpCaps, 0xFF, &compare_alpha},
      {"SrcBlendCaps", &D3DCAPS9::SrcBlendCaps, 0x3FFF, &src_blend},
      {"DestBlendCaps", &D3DCAPS9::DestBlendCaps, 0x3FFF, &dest_blend},
      {"TextureOpCaps", &D3DCAPS9::TextureOpCaps, 0x3FFFFFF, elsewhere, stages},
      {"TextureFilterCaps", &D3DCAPS9::TextureFilterCaps,
       D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
           D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC,
       elsewhere, filters},
      {"TextureFilterCaps", &D3DCAPS9::TextureFilterCaps, D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR,
       &mips},
      {"VolumeTextureFilterCaps", &D3DCAPS9::VolumeTextureFilterCaps,
       D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR |
           D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
           D3DPTFILTERCAPS_MAGFANISOTROPIC,
       elsewhere, "CoreVolume.TrilinearWeights, LevelOfDetailAndItsLimits, AnisotropicProbesAlongTheLongerAxis"},
      {"TextureAddressCaps", &D3DCAPS9::TextureAddressCaps, 0x3F, elsewhere, "SampleTest.AddressingModes"},
      {"DeclTypes", &D3DCAPS9::DeclTypes,
       D3DDTCAPS_UBYTE4 | D3DDTCAPS_UBYTE4N | D3DDTCAPS_SHORT2N | D3DDTCAPS_SHORT4N | D3DDTCAPS_USHORT2N |
           D3DDTCAPS_USHORT4N | D3DDTCAPS_FLOAT16_2 | D3DDTCAPS_FLOAT16_4,
       &decl_types},
      {"Caps2", &D3DCAPS9::Caps2, D3DCAPS2_DYNAMICTEXTURES, &dynamic_texture},
      {"Caps2", &D3DCAPS9::Caps2, D3DCAPS2_CANAUTOGENMIPMAP, elsewhere, "AutoGenTest.*"},
      {"VolumeTextureAddressCaps", &D3DCAPS9::VolumeTextureAddressCaps, 0x3F, elsewhere,
       "SampleTest.AddressingModes, CoreVolume.AddressWIsItsOwnMode"},
  };
  D3DCAPS9 caps;
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  // Cube faces filter as 2-D textures do (CoreCube.PointSamplesTheTexelOfTheFace and the
  // 2-D filter tests), so the cube filters are the 2-D ones.
  EXPECT_EQ(caps.CubeTextureFilterCaps, caps.TextureFilterCaps);

  // Each advertised bit of these fields has a check, and each check's bits are advertised.
  std::map<std::string, DWORD> covered;
  for (const Bit& b : bits) {
    covered[b.field] |= b.bit;
    EXPECT_EQ(caps.*b.caps & b.bit, b.bit) << b.field << " lacks 0x" << std::hex << b.bit << " that a check draws";
  }
  for (const Bit& b : bits) {
    const DWORD advertised = caps.*b.caps;
    EXPECT_EQ(advertised & ~covered[b.field], 0u)
        << b.field << " advertises 0x" << std::hex << (advertised & ~covered[b.field]) << " that nothing draws";
  }
  std::vector<const Check*> run;  // each check once
  for (const Bit& b : bits) {
    EXPECT_TRUE(b.check || b.drawn_by) << b.field;
    if (!b.check || std::find(run.begin(), run.end(), b.check) != run.end()) continue;
    run.push_back(b.check);
    SCOPED_TRACE(std::string(b.field) + " bit " + std::to_string(b.bit));
    (*b.check)();
  }
}

// Each value the table says is not drawn keeps its caps bit clear, prints its line once when
// set and, for stages and samplers, fails ValidateDevice with the error of its kind.
TEST_F(CapsDrawTest, StatesNotDrawnAreWithheldReportedAndRefused) {
  using lumaveil::d3d9::StateKind;
  using lumaveil::d3d9::Support;
  unsetenv("LUMAVEIL_DEBUG");
  Begin(8, 8);
  D3DCAPS9 caps;
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  IDirect3DTexture9* flat = Solid(0xFFFFFFFF);
  int rows = 0;
  for (const Support& row : lumaveil::d3d9::SupportTable()) {
    if (row.drawn) continue;
    ++rows;
    // The middle of the row's values: one no other test sets, so the line is this test's.
    const DWORD value = row.lo + (row.hi - row.lo) / 2;
    SCOPED_TRACE(std::string(row.name) + " = " + std::to_string(value));
    if (row.caps) {
      EXPECT_EQ(caps.*row.caps & row.Bits(), 0u) << "a caps bit of a value not drawn";
    }
    Fresh();
    const char* what = "";
    testing::internal::CaptureStderr();
    switch (row.kind) {
      case StateKind::Render:
        what = "render state";
        EXPECT_EQ(device_->SetRenderState(D3DRENDERSTATETYPE(row.state), value), D3D_OK);
        break;
      case StateKind::Sampler:
        what = "sampler state";
        device_->SetTexture(0, flat);
        EXPECT_EQ(device_->SetSamplerState(0, D3DSAMPLERSTATETYPE(row.state), value), D3D_OK);
        break;
      case StateKind::Stage:
        what = "texture-stage state";
        EXPECT_EQ(device_->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(row.state), value), D3D_OK);
        break;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("lumaveil: d3d9: ") + what + " " + row.name + " = " +
                                                          std::to_string(value) +
                                                          " is not supported; drawn without it\n");
    DWORD passes = 7;
    if (row.kind != StateKind::Render) {
      EXPECT_NE(device_->ValidateDevice(&passes), D3D_OK);
      EXPECT_EQ(passes, 0u);
    }
    device_->SetTexture(0, nullptr);
  }
  EXPECT_GT(rows, 20);

  // Values outside every row, and the error ValidateDevice gives for each kind.
  const struct {
    const char* what;
    D3DTEXTURESTAGESTATETYPE stage_state;
    D3DSAMPLERSTATETYPE sampler_state;
    DWORD value;
    HRESULT error;
  } refused[] = {
      {"a colour-only operation as the alpha operation",
       D3DTSS_ALPHAOP,
       {},
       D3DTOP_BUMPENVMAP,
       D3DERR_UNSUPPORTEDALPHAOPERATION},
      {"an unknown colour operation", D3DTSS_COLOROP, {}, 27, D3DERR_UNSUPPORTEDCOLOROPERATION},
      {"an unknown colour argument", D3DTSS_COLORARG1, {}, 0x47, D3DERR_UNSUPPORTEDCOLORARG},
      {"an unknown alpha argument", D3DTSS_ALPHAARG2, {}, 7, D3DERR_UNSUPPORTEDALPHAARG},
      {"no magnification filter", {}, D3DSAMP_MAGFILTER, D3DTEXF_NONE, D3DERR_UNSUPPORTEDTEXTUREFILTER},
      {"an address mode beyond MIRRORONCE", {}, D3DSAMP_ADDRESSU, 6, D3DERR_CONFLICTINGRENDERSTATE},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    Fresh();
    device_->SetTexture(0, flat);
    DWORD passes = 0;
    EXPECT_EQ(device_->ValidateDevice(&passes), D3D_OK);
    EXPECT_EQ(passes, 1u);
    testing::internal::CaptureStderr();
    if (r.stage_state)
      device_->SetTextureStageState(0, r.stage_state, r.value);
    else
      device_->SetSamplerState(0, r.sampler_state, r.value);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(device_->ValidateDevice(&passes), r.error);
    device_->SetTexture(0, nullptr);
  }
  // A stage past the first disabled one is not validated, nor any under a pixel shader.
  Fresh();
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_BUMPENVMAP);
  DWORD passes = 0;
  EXPECT_EQ(device_->ValidateDevice(&passes), D3D_OK);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_BUMPENVMAP);
  EXPECT_EQ(device_->ValidateDevice(&passes), D3DERR_UNSUPPORTEDALPHAOPERATION);
  using namespace lumaveil::shader;
  const std::vector<DWORD> ps = {kVersionPS20, InstructionToken(Opcode::Mov, 2), DestToken(RegFile::ColorOut, 0, 0xF),
                                 SourceToken(RegFile::Const, 0), kEndToken};
  IDirect3DPixelShader9* shader = nullptr;
  ASSERT_EQ(device_->CreatePixelShader(ps.data(), &shader), D3D_OK);
  device_->SetPixelShader(shader);
  EXPECT_EQ(device_->ValidateDevice(&passes), D3D_OK);
  device_->SetPixelShader(nullptr);
  shader->Release();
  flat->Release();
}

// Every documented default draws as documented (a state block of all states applied after a
// reset must print nothing).
TEST_F(CapsDrawTest, EveryDefaultIsDrawn) {
  using lumaveil::d3d9::StateKind;
  Begin(8, 8);
  for (DWORD t = D3DRS_ZENABLE; t <= D3DRS_BLENDOPALPHA; ++t) {
    DWORD value = 0;
    if (device_->GetRenderState(D3DRENDERSTATETYPE(t), &value) != D3D_OK) continue;
    EXPECT_TRUE(lumaveil::d3d9::Drawn(StateKind::Render, t, value)) << "render state " << t << " = " << value;
  }
  for (DWORD stage = 0; stage < 8; ++stage)
    for (DWORD t = D3DTSS_COLOROP; t <= D3DTSS_CONSTANT; ++t) {
      DWORD value = 0;
      if (device_->GetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(t), &value) != D3D_OK) continue;
      EXPECT_TRUE(lumaveil::d3d9::Drawn(StateKind::Stage, t, value)) << "stage " << stage << " state " << t;
    }
  for (DWORD t = D3DSAMP_ADDRESSU; t <= D3DSAMP_DMAPOFFSET; ++t) {
    DWORD value = 0;
    ASSERT_EQ(device_->GetSamplerState(0, D3DSAMPLERSTATETYPE(t), &value), D3D_OK);
    EXPECT_TRUE(lumaveil::d3d9::Drawn(StateKind::Sampler, t, value)) << "sampler state " << t;
  }
  IDirect3DStateBlock9* all = nullptr;
  ASSERT_EQ(device_->CreateStateBlock(D3DSBT_ALL, &all), D3D_OK);
  testing::internal::CaptureStderr();
  EXPECT_EQ(all->Apply(), D3D_OK);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  all->Release();
}

}  // namespace
