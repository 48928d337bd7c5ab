// Texture formats beyond 8 bits per channel: their decode to the sampler's 0xAARRGGBB texels
// (wide channels rounded to the nearest 8-bit value, missing channels reading 1), what
// CheckDeviceFormat says of them, and their texels reaching a draw through LockRect.
#include <cstring>
#include <vector>

#include "core/format.h"
#include "core/sample.h"
#include "device_fixture.h"

namespace {

using namespace lumaveil::d3d9;

struct FormatCase {
  D3DFORMAT format;
  std::vector<uint8_t> texel;  // one texel, as stored
  uint32_t argb;
};

// Hand-computed: 10-bit 512 -> 128, 2-bit alpha 1 -> 0x55, 16-bit 0x8000 -> 0x80, 0x4000 -> 0x40.
const std::vector<FormatCase>& Cases() {
  static const std::vector<FormatCase> cases = {
      {D3DFMT_X1R5G5B5, {0x1F, 0x80}, 0xFF0000FF},  // the unused top bit is ignored
      {D3DFMT_A8B8G8R8, {0x11, 0x22, 0x33, 0x80}, 0x80112233},
      {D3DFMT_X8B8G8R8, {0x11, 0x22, 0x33, 0x00}, 0xFF112233},
      {D3DFMT_A2R10G10B10, {0x00, 0x00, 0xF8, 0x7F}, 0x55FF8000},
      {D3DFMT_A2B10G10R10, {0x00, 0x00, 0xF8, 0xFF}, 0xFF0080FF},
      {D3DFMT_G16R16, {0xFF, 0xFF, 0x00, 0x80}, 0xFFFF80FF},  // blue reads 1
      {D3DFMT_A16B16G16R16, {0xFF, 0xFF, 0, 0, 0x00, 0x80, 0x00, 0x40}, 0x40FF0080},
      {D3DFMT_L16, {0x00, 0x80}, 0xFF808080},
  };
  return cases;
}

// Signed channels are biased (128 + 127 * value); -128 reads as -1 like -127; missing ones read 1.
const std::vector<FormatCase>& SignedCases() {
  static const std::vector<FormatCase> cases = {
      {D3DFMT_V8U8, {0x7F, 0x80}, 0xFFFF01FF},
      {D3DFMT_Q8W8V8U8, {0x00, 0x81, 0x40, 0xC0}, 0x408001C0},
  };
  return cases;
}

TEST(Formats, DecodeTexelsToTheSamplerForm) {
  std::vector<FormatCase> all = Cases();
  all.insert(all.end(), SignedCases().begin(), SignedCases().end());
  for (const FormatCase& c : all) {
    ASSERT_EQ(GetFormatInfo(c.format).bytes_per_unit, c.texel.size()) << c.format;
    uint32_t out[2] = {};
    std::vector<uint8_t> two = c.texel;
    two.insert(two.end(), c.texel.begin(), c.texel.end());
    DecodeToArgb(c.format, two.data(), uint32_t(two.size()), 2, 1, out);
    EXPECT_EQ(out[0], c.argb) << c.format << std::hex << " got 0x" << out[0];
    EXPECT_EQ(out[1], c.argb) << c.format;
  }
  // Extremes of the wide channels map to 0 and 0xFF exactly.
  const uint8_t full[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, zero[8] = {};
  uint32_t out = 0;
  DecodeToArgb(D3DFMT_A16B16G16R16, full, 8, 1, 1, &out);
  EXPECT_EQ(out, 0xFFFFFFFFu);
  DecodeToArgb(D3DFMT_A2R10G10B10, zero, 4, 1, 1, &out);
  EXPECT_EQ(out, 0u);
}

// Sampling a signed texture yields -1..1: filtering the biased texels and unbiasing equals
// filtering the signed values, and the border colour keeps its meaning.
TEST(Formats, SignedTexturesSampleToMinusOneToOne) {
  const uint32_t linear[2] = {0xFF0180FF, 0xFFFF80FF};  // u -1 then +1, v 0
  std::vector<uint32_t> tiled(core::TiledSize(2, 1));
  core::TileTexels(linear, 2, 1, tiled.data());
  core::TextureView view;
  view.level_count = 1;
  view.level[0] = {2, 1, 1, tiled.data()};
  view.signed_texels = true;
  core::SamplerParams s;
  s.address_u = s.address_v = core::Address::Border;  // border (0, 0, 0, 0)
  struct Case {
    core::Filter filter;
    float u;
    float red, green, blue_alpha;
  };
  const Case cases[] = {
      {core::Filter::Point, 0.25f, -1.0f, 0.0f, 1.0f},
      {core::Filter::Point, 0.75f, 1.0f, 0.0f, 1.0f},
      {core::Filter::Linear, 0.5f, 0.0f, 0.0f, 1.0f},   // halfway between -1 and +1
      {core::Filter::Linear, 0.0f, -0.5f, 0.0f, 0.5f},  // half the texel, half the zero border
  };
  for (const Case& c : cases) {
    s.mag = s.min = c.filter;
    float r, g, b, a;
    float* out[4] = {&r, &g, &b, &a};
    const float v = 0.5f;
    core::SampleTexture(view, s, 1, &c.u, &v, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, out);
    EXPECT_NEAR(r, c.red, 0.01f) << c.u;
    EXPECT_NEAR(g, c.green, 0.01f) << c.u;
    EXPECT_NEAR(b, c.blue_alpha, 0.01f) << c.u;
    EXPECT_NEAR(a, c.blue_alpha, 0.01f) << c.u;
  }
}

class FormatDevice : public DeviceFixture {};

TEST_F(FormatDevice, CheckDeviceFormatAnswersForTexturesNotRenderTargets) {
  Create(4, 4);
  for (const FormatCase& c : Cases()) {
    for (D3DRESOURCETYPE type : {D3DRTYPE_TEXTURE, D3DRTYPE_CUBETEXTURE, D3DRTYPE_VOLUMETEXTURE}) {
      EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, type, c.format), D3D_OK) << c.format;
    }
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                      c.format),
              D3DERR_NOTAVAILABLE)
        << c.format;
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_QUERY_FILTER, D3DRTYPE_TEXTURE,
                                      c.format),
              D3D_OK)
        << c.format;
  }
  for (const FormatCase& c : SignedCases())
    EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, c.format), D3D_OK);
}

struct TexVertex {  // D3DFVF_XYZRHW | D3DFVF_TEX1
  float x, y, z, rhw, u, v;
};

// A 2x1 texture of each format, written through LockRect, read back unchanged, and drawn with
// point sampling over the whole 4x4 target: the left half shows texel 0, the right texel 1.
TEST_F(FormatDevice, LockedTexelsRoundTripAndReachTheDraw) {
  Create(4, 4);
  for (const FormatCase& c : Cases()) {
    IDirect3DTexture9* t = nullptr;
    ASSERT_EQ(device_->CreateTexture(2, 1, 1, 0, c.format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK) << c.format;
    const size_t n = c.texel.size();
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    ASSERT_GE(size_t(lr.Pitch), 2 * n);
    std::memcpy(lr.pBits, c.texel.data(), n);
    std::memset(static_cast<uint8_t*>(lr.pBits) + n, 0, n);
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(std::memcmp(lr.pBits, c.texel.data(), n), 0) << c.format;
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);

    uint32_t zero_texel = 0;
    std::vector<uint8_t> zeros(n, 0);
    DecodeToArgb(c.format, zeros.data(), uint32_t(n), 1, 1, &zero_texel);

    device_->SetTexture(0, t);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    const TexVertex quad[] = {{-0.5f, -0.5f, 0, 1, 0, 0}, {3.5f, -0.5f, 0, 1, 1, 0}, {-0.5f, 3.5f, 0, 1, 0, 1},
                              {3.5f, -0.5f, 0, 1, 1, 0},  {3.5f, 3.5f, 0, 1, 1, 1},  {-0.5f, 3.5f, 0, 1, 0, 1}};
    ASSERT_EQ(device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(TexVertex)), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    Frame();
    EXPECT_EQ(Pixel(0, 1), 0xFF000000u | (c.argb & 0xFFFFFF)) << c.format << std::hex << " got 0x" << Pixel(0, 1);
    EXPECT_EQ(Pixel(3, 1), 0xFF000000u | (zero_texel & 0xFFFFFF)) << c.format;
    device_->SetTexture(0, nullptr);
    t->Release();
  }
}

}  // namespace
