// Float formats and sRGB: half-float conversion, float texel decode, sampling in float
// (unclamped in shaders, clamped in the texture stages), float render targets and their
// blending, sRGB reads and writes, and what CheckDeviceFormat says of all of them.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/format.h"
#include "core/srgb.h"
#include "device_fixture.h"
#include "half_float.h"
#include "shader_tokens.h"

namespace {

using namespace lumaveil::d3d9;
using lumaveil::shader::Append;
using lumaveil::shader::Dcl;
using lumaveil::shader::DestToken;
using lumaveil::shader::InstructionToken;
using lumaveil::shader::Opcode;
using lumaveil::shader::RegFile;
using lumaveil::shader::SourceToken;
using lumaveil::shader::TextureType;
using lumaveil::shader::Usage;

constexpr float kInf = std::numeric_limits<float>::infinity();

std::vector<uint8_t> Halves(std::initializer_list<uint16_t> values) {
  std::vector<uint8_t> bytes;
  for (uint16_t v : values) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  }
  return bytes;
}

std::vector<uint8_t> Floats(std::initializer_list<float> values) {
  std::vector<uint8_t> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.begin(), bytes.size());
  return bytes;
}

// Equal, or both NaN.
bool Same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

TEST(FloatTexels, DecodeEveryFormatWithMissingChannelsReadingOne) {
  struct Case {
    D3DFORMAT format;
    std::vector<uint8_t> texel;
    float rgba[4];
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {D3DFMT_R16F, Halves({0x3C00}), {1, 1, 1, 1}},
      {D3DFMT_R16F, Halves({0x0001}), {5.9604645e-8f, 1, 1, 1}},   // smallest denormal, 2^-24
      {D3DFMT_R16F, Halves({0x83FF}), {-6.0975552e-5f, 1, 1, 1}},  // largest negative denormal
      {D3DFMT_R16F, Halves({0x7BFF}), {65504, 1, 1, 1}},           // largest half
      {D3DFMT_R16F, Halves({0xFC00}), {-kInf, 1, 1, 1}},
      {D3DFMT_R16F, Halves({0x7E00}), {nan, 1, 1, 1}},
      {D3DFMT_G16R16F, Halves({0xC000, 0x3800}), {-2, 0.5f, 1, 1}},
      {D3DFMT_A16B16G16R16F, Halves({0x4200, 0x8000, 0x7C00, 0x3400}), {3, -0.0f, kInf, 0.25f}},
      {D3DFMT_R32F, Floats({1e30f}), {1e30f, 1, 1, 1}},
      {D3DFMT_G32R32F, Floats({-7.5f, 1e-40f}), {-7.5f, 1e-40f, 1, 1}},  // a float denormal kept
      {D3DFMT_A32B32G32R32F, Floats({1, 2, nan, -4}), {1, 2, nan, -4}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(GetFormatInfo(c.format).bytes_per_unit, c.texel.size()) << c.format;
    float out[4];
    DecodeToFloat(c.format, c.texel.data(), uint32_t(c.texel.size()), 1, 1, out);
    for (int k = 0; k < 4; ++k) {
      EXPECT_TRUE(Same(out[k], c.rgba[k])) << c.format << " channel " << k << ": " << out[k];
      EXPECT_EQ(std::signbit(out[k]), std::signbit(c.rgba[k])) << c.format << " channel " << k;
    }
  }
}

TEST(FloatTexels, HalfConversionRoundsToNearestEvenAndRoundTrips) {
  struct Case {
    float value;
    uint16_t half;
  };
  const Case cases[] = {
      {1.0f, 0x3C00},
      {-2.0f, 0xC000},
      {65504.0f, 0x7BFF},
      {65519.0f, 0x7BFF},  // below the halfway point to 65536
      {65520.0f, 0x7C00},  // the halfway point rounds to even: infinity
      {1e10f, 0x7C00},
      {-kInf, 0xFC00},
      {std::ldexp(1.0f, -24), 0x0001},         // smallest denormal
      {std::ldexp(1.0f, -25), 0x0000},         // half of it ties to even: zero
      {std::ldexp(3.0f, -26), 0x0001},         // above the tie
      {std::ldexp(1.0f, -14), 0x0400},         // smallest normal
      {1.0f + std::ldexp(1.0f, -11), 0x3C00},  // tie between 0x3C00 and 0x3C01: even
      {1.0f + std::ldexp(3.0f, -11), 0x3C02},  // tie between 0x3C01 and 0x3C02: even
      {-0.0f, 0x8000},
  };
  for (const Case& c : cases) EXPECT_EQ(lumaveil::half::FromFloat(c.value), c.half) << c.value;
  EXPECT_EQ(lumaveil::half::FromFloat(std::numeric_limits<float>::quiet_NaN()) & 0x7E00, 0x7E00);
  // Every half survives the trip through float; NaNs stay NaNs.
  for (uint32_t h = 0; h < 0x10000; ++h) {
    const float f = lumaveil::half::ToFloat(uint16_t(h));
    if (std::isnan(f)) {
      EXPECT_EQ(h & 0x7C00, 0x7C00u);
      EXPECT_TRUE(std::isnan(lumaveil::half::ToFloat(lumaveil::half::FromFloat(f))));
      continue;
    }
    ASSERT_EQ(lumaveil::half::FromFloat(f), h) << std::hex << h;
  }
}

TEST(Srgb, KnownPointsOfTheCurveAndTheEightBitRoundTrip) {
  EXPECT_EQ(core::SrgbToLinear(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(core::SrgbToLinear(1.0f), 1.0f);
  EXPECT_NEAR(core::SrgbToLinear(0.5f), 0.2140411f, 1e-6f);
  EXPECT_NEAR(core::SrgbToLinear(0.04045f), 0.0031308f, 1e-7f);     // where the pieces meet
  EXPECT_NEAR(core::SrgbToLinear(10 / 255.0f), 0.0030353f, 1e-7f);  // on the linear piece
  EXPECT_NEAR(core::LinearToSrgb(0.5f), 0.7353570f, 1e-6f);
  EXPECT_EQ(core::LinearToSrgb(-1.0f), 0.0f);  // clamped
  EXPECT_FLOAT_EQ(core::LinearToSrgb(2.0f), 1.0f);
  const float* table = core::SrgbToLinearTable();
  for (int v = 0; v < 256; ++v) {
    EXPECT_FLOAT_EQ(table[v], core::SrgbToLinear(v / 255.0f)) << v;
    EXPECT_EQ(int(core::LinearToSrgb(table[v]) * 255.0f + 0.5f), v) << v;
  }
}

TEST(FloatFormatQueries, CheckDeviceFormatAnswers) {
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  struct Case {
    D3DFORMAT format;
    DWORD usage;
    D3DRESOURCETYPE type;
    HRESULT expected;
  };
  const HRESULT kNo = D3DERR_NOTAVAILABLE;
  const DWORD rt = D3DUSAGE_RENDERTARGET;
  const Case cases[] = {
      // Textures, cube maps and targets in every float format; no float volumes.
      {D3DFMT_R16F, 0, D3DRTYPE_TEXTURE, D3D_OK},
      {D3DFMT_G16R16F, 0, D3DRTYPE_CUBETEXTURE, D3D_OK},
      {D3DFMT_A32B32G32R32F, 0, D3DRTYPE_TEXTURE, D3D_OK},
      {D3DFMT_A16B16G16R16F, 0, D3DRTYPE_VOLUMETEXTURE, kNo},
      {D3DFMT_R32F, rt, D3DRTYPE_TEXTURE, D3D_OK},
      {D3DFMT_G32R32F, rt, D3DRTYPE_SURFACE, D3D_OK},
      {D3DFMT_A16B16G16R16F, rt, D3DRTYPE_CUBETEXTURE, D3D_OK},
      // Every float format filters.
      {D3DFMT_A32B32G32R32F, D3DUSAGE_QUERY_FILTER, D3DRTYPE_TEXTURE, D3D_OK},
      {D3DFMT_R16F, D3DUSAGE_QUERY_FILTER, D3DRTYPE_TEXTURE, D3D_OK},
      // Half-float targets blend, 32-bit float ones do not.
      {D3DFMT_A16B16G16R16F, rt | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE, D3D_OK},
      {D3DFMT_R16F, rt | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_SURFACE, D3D_OK},
      {D3DFMT_R32F, rt | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE, kNo},
      {D3DFMT_A32B32G32R32F, rt | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE, kNo},
      {D3DFMT_A8R8G8B8, rt | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DRTYPE_TEXTURE, D3D_OK},
      // sRGB reads for 8-bit channels (volumes too), not for wider, signed or float ones.
      {D3DFMT_A8R8G8B8, D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_TEXTURE, D3D_OK},
      {D3DFMT_DXT1, D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_CUBETEXTURE, D3D_OK},
      {D3DFMT_X8R8G8B8, D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_VOLUMETEXTURE, D3D_OK},
      {D3DFMT_L8, D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_TEXTURE, D3D_OK},
      {D3DFMT_A16B16G16R16, D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_TEXTURE, kNo},
      {D3DFMT_V8U8, D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_TEXTURE, kNo},
      {D3DFMT_A16B16G16R16F, D3DUSAGE_QUERY_SRGBREAD, D3DRTYPE_TEXTURE, kNo},
      // sRGB writes into the 8-bit targets only.
      {D3DFMT_A8R8G8B8, rt | D3DUSAGE_QUERY_SRGBWRITE, D3DRTYPE_TEXTURE, D3D_OK},
      {D3DFMT_X8R8G8B8, rt | D3DUSAGE_QUERY_SRGBWRITE, D3DRTYPE_SURFACE, D3D_OK},
      {D3DFMT_A16B16G16R16F, rt | D3DUSAGE_QUERY_SRGBWRITE, D3DRTYPE_TEXTURE, kNo},
      {D3DFMT_DXT5, D3DUSAGE_QUERY_SRGBWRITE, D3DRTYPE_TEXTURE, kNo},
  };
  for (const Case& c : cases)
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format), c.expected)
        << c.format << " usage 0x" << std::hex << c.usage << " type " << std::dec << c.type;
  // Float targets have one sample; a back buffer stays 8-bit.
  DWORD quality = 7;
  EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_A16B16G16R16F, TRUE, D3DMULTISAMPLE_4_SAMPLES,
                                            &quality),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(quality, 0u);
  EXPECT_EQ(d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_R32F, TRUE, D3DMULTISAMPLE_NONE, nullptr),
            D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A16B16G16R16F, TRUE), D3DERR_NOTAVAILABLE);
  d3d->Release();
}

struct TexVertex {  // D3DFVF_XYZRHW | D3DFVF_TEX1
  float x, y, z, rhw, u, v;
};

// ps_2_0: oC0 = the texel of s0 (a 2-D map or a cube map) at t0.
std::vector<DWORD> SamplingPs(TextureType type = TextureType::Tex2D) {
  std::vector<DWORD> c = {lumaveil::shader::kVersionPS20};
  Append(&c, Dcl(Usage::TexCoord, 0, RegFile::Texture, 0));
  Append(&c, Dcl(Usage::Sample, 0, RegFile::Sampler, 0, type));
  Append(&c, {InstructionToken(Opcode::Texld, 3), DestToken(RegFile::Temp, 0, 0xF), SourceToken(RegFile::Texture, 0),
              SourceToken(RegFile::Sampler, 0)});
  Append(&c, {InstructionToken(Opcode::Mov, 2), DestToken(RegFile::ColorOut, 0, 0xF), SourceToken(RegFile::Temp, 0)});
  c.push_back(lumaveil::shader::kEndToken);
  return c;
}

// ps_2_0: oC0 = c0.
std::vector<DWORD> ConstantPs() {
  std::vector<DWORD> c = {lumaveil::shader::kVersionPS20};
  Append(&c, {InstructionToken(Opcode::Mov, 2), DestToken(RegFile::ColorOut, 0, 0xF), SourceToken(RegFile::Const, 0)});
  c.push_back(lumaveil::shader::kEndToken);
  return c;
}

class FloatDeviceTest : public DeviceFixture {
 protected:
  void SetUp() override {
    DeviceFixture::SetUp();
    Create(8, 8);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  }
  void TearDown() override {
    device_->SetTexture(0, nullptr);
    device_->SetPixelShader(nullptr);
    for (IUnknown* o : owned_) o->Release();
    DeviceFixture::TearDown();
  }

  IDirect3DTexture9* Texture(D3DFORMAT format, UINT width, UINT height, const std::vector<uint8_t>& bytes) {
    IDirect3DTexture9* t = nullptr;
    EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    const size_t row = bytes.size() / height;
    for (UINT y = 0; y < height; ++y)
      std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * size_t(lr.Pitch), bytes.data() + y * row, row);
    t->UnlockRect(0);
    owned_.push_back(t);
    return t;
  }

  IDirect3DSurface9* Target(D3DFORMAT format, UINT width, UINT height) {
    IDirect3DSurface9* s = nullptr;
    EXPECT_EQ(device_->CreateRenderTarget(width, height, format, D3DMULTISAMPLE_NONE, 0, FALSE, &s, nullptr), D3D_OK);
    owned_.push_back(s);
    return s;
  }

  void UseShader(const std::vector<DWORD>& code) {
    IDirect3DPixelShader9* ps = nullptr;
    ASSERT_EQ(device_->CreatePixelShader(code.data(), &ps), D3D_OK);
    owned_.push_back(ps);
    device_->SetPixelShader(ps);
  }

  // A quad over the target's width x height pixels, (u, v) from 0 to 1 across it.
  void Quad(float width, float height) {
    const TexVertex quad[] = {{-0.5f, -0.5f, 0, 1, 0, 0},
                              {width - 0.5f, -0.5f, 0, 1, 1, 0},
                              {-0.5f, height - 0.5f, 0, 1, 0, 1},
                              {width - 0.5f, -0.5f, 0, 1, 1, 0},
                              {width - 0.5f, height - 0.5f, 0, 1, 1, 1},
                              {-0.5f, height - 0.5f, 0, 1, 0, 1}};
    ASSERT_EQ(device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(TexVertex)), D3D_OK);
  }

  // A float target's texels as r, g, b, a, through GetRenderTargetData.
  std::vector<float> Read(IDirect3DSurface9* target) {
    D3DSURFACE_DESC d;
    target->GetDesc(&d);
    IDirect3DSurface9* copy = nullptr;
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(d.Width, d.Height, d.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    EXPECT_EQ(device_->GetRenderTargetData(target, copy), D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(copy->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<float> out(size_t(d.Width) * d.Height * 4);
    DecodeToFloat(d.Format, static_cast<const uint8_t*>(lr.pBits), uint32_t(lr.Pitch), d.Width, d.Height, out.data());
    copy->UnlockRect();
    copy->Release();
    return out;
  }

  std::vector<IUnknown*> owned_;
};

// Point-sampled texels reach a 32-bit float target through a shader unchanged: beyond [0, 1],
// infinite and NaN.
TEST_F(FloatDeviceTest, PointSamplingHandsTexelsThroughUnchanged) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float texels[4][4] = {{3.5f, -2, 0.25f, 100}, {kInf, -kInf, nan, 1}, {1e-40f, -0.0f, 65504, 7}, {0, 0, 0, 0}};
  std::vector<uint8_t> bytes(sizeof texels);
  std::memcpy(bytes.data(), texels, sizeof texels);
  device_->SetTexture(0, Texture(D3DFMT_A32B32G32R32F, 4, 1, bytes));
  IDirect3DSurface9* target = Target(D3DFMT_A32B32G32R32F, 4, 1);
  device_->SetRenderTarget(0, target);
  UseShader(SamplingPs());
  device_->BeginScene();
  Quad(4, 1);
  device_->EndScene();
  std::vector<float> out = Read(target);
  for (int x = 0; x < 4; ++x)
    for (int c = 0; c < 4; ++c)
      EXPECT_TRUE(Same(out[4 * x + c], texels[x][c])) << x << "," << c << ": " << out[4 * x + c];
  // Half floats likewise, with their missing channels.
  device_->SetTexture(0, Texture(D3DFMT_G16R16F, 4, 1, Halves({0x4500, 0xBC00, 0x7C00, 0x0001, 0, 0, 0, 0})));
  device_->BeginScene();
  Quad(4, 1);
  device_->EndScene();
  out = Read(target);
  const float halves[2][4] = {{5, -1, 1, 1}, {kInf, 5.9604645e-8f, 1, 1}};
  for (int x = 0; x < 2; ++x)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(out[4 * x + c], halves[x][c]) << x << "," << c;
}

// A 2x1 texture of 4 and -2 stretched over 4 pixels: texel positions -0.25, 0.25, 0.75, 1.25
// (clamped at the ends), so linear filtering gives 4, 2.5, -0.5, -2 in a shader and the
// texture stages read the same values clamped to [0, 1].
TEST_F(FloatDeviceTest, LinearFilteringKeepsValuesOutsideZeroToOneInShadersOnly) {
  device_->SetTexture(0, Texture(D3DFMT_R16F, 2, 1, Halves({0x4400, 0xC000})));
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  IDirect3DSurface9* target = Target(D3DFMT_A16B16G16R16F, 4, 1);
  device_->SetRenderTarget(0, target);
  UseShader(SamplingPs());
  device_->BeginScene();
  Quad(4, 1);
  device_->EndScene();
  std::vector<float> out = Read(target);
  const float shaded[4] = {4, 2.5f, -0.5f, -2};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(out[4 * x], shaded[x]) << x;
  device_->SetPixelShader(nullptr);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->BeginScene();
  Quad(4, 1);
  device_->EndScene();
  out = Read(target);
  const float staged[4] = {1, 1, 0, 0};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(out[4 * x], staged[x]) << x;
    EXPECT_EQ(out[4 * x + 1], 1.0f) << x;  // the missing green, read as 1
  }
}

// Mip levels blend float texels without clamping: a 4x4 level of 8s
// over a 2x2 level of -4s, trilinear half-way between them.
TEST_F(FloatDeviceTest, MipLevelsBlendInFloat) {
  IDirect3DTexture9* t = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 2, 0, D3DFMT_R32F, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  owned_.push_back(t);
  for (UINT level = 0; level < 2; ++level) {
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->LockRect(level, &lr, nullptr, 0), D3D_OK);
    const float value = level == 0 ? 8.0f : -4.0f;
    for (UINT y = 0; y < (4u >> level); ++y)
      for (UINT x = 0; x < (4u >> level); ++x)
        std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * size_t(lr.Pitch) + 4 * x, &value, 4);
    t->UnlockRect(level);
  }
  device_->SetTexture(0, t);
  device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  // 4 texels over 2 pixels is lod 1 (level 1 alone); a bias of -0.5 puts it half-way.
  const float bias = -0.5f;
  DWORD bias_bits;
  std::memcpy(&bias_bits, &bias, 4);
  device_->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, bias_bits);
  IDirect3DSurface9* target = Target(D3DFMT_R32F, 2, 2);
  device_->SetRenderTarget(0, target);
  UseShader(SamplingPs());
  device_->BeginScene();
  Quad(2, 2);
  device_->EndScene();
  std::vector<float> out = Read(target);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[4 * i], 2.0f) << i;  // (8 - 4) / 2
}

// A float cube map: each face's value, far outside [0, 1], reaches the shader from its own
// direction.
TEST_F(FloatDeviceTest, FloatCubeMapsSampleEachFaceUnclamped) {
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(device_->CreateCubeTexture(1, 1, 0, D3DFMT_R16F, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  owned_.push_back(cube);
  for (int f = 0; f < 6; ++f) {
    D3DLOCKED_RECT lr;
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(f), 0, &lr, nullptr, 0), D3D_OK);
    const uint16_t value = lumaveil::half::FromFloat(float(f) * 100.0f - 250.0f);
    std::memcpy(lr.pBits, &value, 2);
    cube->UnlockRect(D3DCUBEMAP_FACES(f), 0);
  }
  device_->SetTexture(0, cube);
  IDirect3DSurface9* target = Target(D3DFMT_R32F, 1, 1);
  device_->SetRenderTarget(0, target);
  UseShader(SamplingPs(TextureType::Cube));
  struct CubeVertex {
    float x, y, z, rhw, u, v, w;
  };
  const float directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  ASSERT_EQ(device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0)), D3D_OK);
  for (int f = 0; f < 6; ++f) {
    const float* d = directions[f];
    const CubeVertex quad[4] = {{-0.5f, -0.5f, 0, 1, d[0], d[1], d[2]},
                                {0.5f, -0.5f, 0, 1, d[0], d[1], d[2]},
                                {-0.5f, 0.5f, 0, 1, d[0], d[1], d[2]},
                                {0.5f, 0.5f, 0, 1, d[0], d[1], d[2]}};
    device_->BeginScene();
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CubeVertex)), D3D_OK);
    device_->EndScene();
    EXPECT_EQ(Read(target)[0], float(f) * 100.0f - 250.0f) << "face " << f;
  }
}

// Blending on a half-float target in float, against hand-computed values; a 32-bit float
// target is written without blending.
TEST_F(FloatDeviceTest, HalfFloatTargetsBlendInFloat) {
  IDirect3DSurface9* half = Target(D3DFMT_A16B16G16R16F, 2, 2);
  IDirect3DSurface9* full = Target(D3DFMT_A32B32G32R32F, 2, 2);
  UseShader(ConstantPs());
  struct Case {
    const char* what;
    DWORD src, dst;
    float expected[4];
  };
  // Destination (3, 0.5, -1, 0.5), source (1, 2, 4, 0.25).
  const Case cases[] = {
      {"additive beyond 1", D3DBLEND_ONE, D3DBLEND_ONE, {4, 2.5f, 3, 0.75f}},
      {"source alpha", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, {2.5f, 0.875f, 0.25f, 0.4375f}},
      {"destination colour", D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, {3, 1, -4, 0.125f}},
  };
  const float dst[4] = {3, 0.5f, -1, 0.5f}, src[4] = {1, 2, 4, 0.25f};
  for (const Case& c : cases) {
    for (IDirect3DSurface9* target : {half, full}) {
      device_->SetRenderTarget(0, target);
      device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
      device_->SetPixelShaderConstantF(0, dst, 1);
      device_->BeginScene();
      Quad(2, 2);
      device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
      device_->SetRenderState(D3DRS_SRCBLEND, c.src);
      device_->SetRenderState(D3DRS_DESTBLEND, c.dst);
      device_->SetPixelShaderConstantF(0, src, 1);
      Quad(2, 2);
      device_->EndScene();
      std::vector<float> out = Read(target);
      for (int k = 0; k < 4; ++k)
        EXPECT_EQ(out[k], target == half ? c.expected[k] : src[k])
            << c.what << (target == half ? " 16F " : " 32F ") << k;
    }
  }
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  // The write mask keeps the channels it leaves out (the last blend's red and blue).
  device_->SetRenderTarget(0, half);
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_ALPHA);
  device_->BeginScene();
  Quad(2, 2);
  device_->EndScene();
  std::vector<float> out = Read(half);
  EXPECT_EQ(out[0], 3.0f);
  EXPECT_EQ(out[1], 2.0f);
  EXPECT_EQ(out[2], -4.0f);
  EXPECT_EQ(out[3], 0.25f);
}

// Clear, ColorFill and StretchRect on float targets; copies into another format are refused.
TEST_F(FloatDeviceTest, ClearColorFillAndStretchRectOnFloatTargets) {
  IDirect3DSurface9* a = Target(D3DFMT_A16B16G16R16F, 4, 4);
  IDirect3DSurface9* b = Target(D3DFMT_A16B16G16R16F, 2, 2);
  device_->SetRenderTarget(0, a);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80FF0033, 1.0f, 0), D3D_OK);
  std::vector<float> out = Read(a);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[1], 0.0f);
  EXPECT_EQ(out[2], lumaveil::half::ToFloat(lumaveil::half::FromFloat(0x33 / 255.0f)));
  EXPECT_EQ(out[3], lumaveil::half::ToFloat(lumaveil::half::FromFloat(0x80 / 255.0f)));
  const RECT corner = {2, 2, 4, 4};
  ASSERT_EQ(device_->ColorFill(a, &corner, 0xFF0000FF), D3D_OK);
  ASSERT_EQ(device_->StretchRect(a, nullptr, b, nullptr, D3DTEXF_POINT), D3D_OK);  // 4x4 onto 2x2: odd texels
  out = Read(b);
  EXPECT_EQ(out[0], 1.0f);          // from (1, 1): the clear
  EXPECT_EQ(out[4 * 3 + 2], 1.0f);  // from (3, 3): the fill's blue
  EXPECT_EQ(out[4 * 3 + 0], 0.0f);
  IDirect3DSurface9* narrow = Target(D3DFMT_A8R8G8B8, 2, 2);
  EXPECT_EQ(device_->StretchRect(a, nullptr, narrow, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
  IDirect3DSurface9* multisampled = nullptr;
  EXPECT_EQ(device_->CreateRenderTarget(4, 4, D3DFMT_R16F, D3DMULTISAMPLE_4_SAMPLES, 0, FALSE, &multisampled, nullptr),
            D3DERR_INVALIDCALL);
}

// SRGBTEXTURE linearises 8-bit texels before filtering; SRGBWRITEENABLE blends in linear and
// stores sRGB.
TEST_F(FloatDeviceTest, SrgbReadsLineariseBeforeFilteringAndWritesEncode) {
  // Texels 0x00 and 0xFF a quarter of the way: 0.25 in linear (0.05 if filtered before
  // linearising); 0x80 reads its linear value; alpha filters as stored.
  device_->SetTexture(0, Texture(D3DFMT_A8R8G8B8, 2, 1, {0x00, 0x80, 0x00, 0x40, 0xFF, 0x80, 0xFF, 0xC0}));
  device_->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, TRUE);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  IDirect3DSurface9* target = Target(D3DFMT_A32B32G32R32F, 4, 1);
  device_->SetRenderTarget(0, target);
  UseShader(SamplingPs());
  device_->BeginScene();
  Quad(4, 1);
  device_->EndScene();
  std::vector<float> out = Read(target);
  const float linear_128 = 0.21586050f;
  EXPECT_EQ(out[4 * 1 + 2], 0.25f);                   // blue from 0 to 1
  EXPECT_NEAR(out[4 * 1 + 1], linear_128, 1e-6f);     // green 0x80 on both texels
  EXPECT_NEAR(out[4 * 1 + 3], 0x60 / 255.0f, 1e-6f);  // alpha 0x40 to 0xC0, not converted
  device_->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, FALSE);
  device_->BeginScene();
  Quad(4, 1);
  device_->EndScene();
  EXPECT_NEAR(Read(target)[4 * 1 + 1], 0x80 / 255.0f, 1e-6f);

  // Writes: 0.5 is stored as 188; adding 0.25 to a stored 0x80 in linear gives 182 (in
  // gamma space it would be 192); 0x80's linear value comes back as 0x80.
  IDirect3DSurface9* rgb = Target(D3DFMT_A8R8G8B8, 2, 2);
  device_->SetRenderTarget(0, rgb);
  device_->SetRenderState(D3DRS_SRGBWRITEENABLE, TRUE);
  UseShader(ConstantPs());
  const float color[4] = {0.5f, linear_128, 0, 0.5f};
  device_->SetPixelShaderConstantF(0, color, 1);
  device_->BeginScene();
  Quad(2, 2);
  device_->EndScene();
  EXPECT_EQ(ReadTarget(device_, rgb)[0], 0x80BC8000u);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0), D3D_OK);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  const float add[4] = {0.25f, 0, 0, 0};
  device_->SetPixelShaderConstantF(0, add, 1);
  device_->BeginScene();
  Quad(2, 2);
  device_->EndScene();
  EXPECT_EQ(ReadTarget(device_, rgb)[0], 0xFFB68080u);
}

}  // namespace
