// Volume textures: trilinear weights, the W address mode, the level of detail from three
// coordinates, the object's levels and boxes, and sampling from stages and shaders.
#include <cmath>
#include <vector>

#include "core/volume_sample.h"
#include "device_fixture.h"
#include "shader_tokens.h"

namespace {

using namespace lumaveil::d3d9;
using namespace lumaveil::shader;

// A chain of cubic levels from `size` down (the first `levels`, at most 4), texels from
// texel(level, x, y, z).
class CoreVolume : public ::testing::Test {
 protected:
  void Build(uint32_t size, uint32_t levels, uint32_t (*texel)(uint32_t, uint32_t, uint32_t, uint32_t)) {
    for (uint32_t l = 0; l < levels; ++l) {
      uint32_t n = std::max(1u, size >> l);
      texels_[l].resize(size_t(n) * n * n);
      for (uint32_t z = 0; z < n; ++z)
        for (uint32_t y = 0; y < n; ++y)
          for (uint32_t x = 0; x < n; ++x) texels_[l][(z * n + y) * n + x] = texel(l, x, y, z);
      view_.level[l] = {n, n, n, texels_[l].data()};
    }
    view_.level_count = levels;
  }
  // One lane: r, g, b, a.
  std::vector<float> Sample(const core::SamplerParams& s, float u, float v, float w, const float* dx = nullptr,
                            const float* dy = nullptr) {
    std::vector<float> c(4);
    float* out[4] = {&c[0], &c[1], &c[2], &c[3]};
    const float* coord[3] = {&u, &v, &w};
    const float* ddx[3] = {dx, dx + 1, dx + 2};
    const float* ddy[3] = {dy, dy + 1, dy + 2};
    core::SampleVolume(view_, s, 1, coord, dx ? ddx : nullptr, ddy, nullptr, nullptr, out);
    return c;
  }
  std::vector<uint32_t> texels_[4];
  core::VolumeView view_;
};

TEST_F(CoreVolume, TrilinearWeights) {
  // 2x2x2, red 255 only at texel (1, 1, 1): the result is fx * fy * fz.
  Build(2, 1, [](uint32_t, uint32_t x, uint32_t y, uint32_t z) -> uint32_t {
    return x && y && z ? 0xFFFF0000u : 0xFF000000u;
  });
  core::SamplerParams s;
  s.mag = s.min = core::Filter::Linear;
  s.address_u = s.address_v = s.address_w = core::Address::Clamp;
  struct Case {
    float fx, fy, fz;
  };
  for (const Case& c :
       {Case{0.5f, 0.5f, 0.5f}, Case{0.25f, 1, 0.75f}, Case{1, 1, 1}, Case{0, 0.5f, 1}, Case{0.125f, 0.875f, 0.5f}}) {
    // Texel centres at 0.25 and 0.75: u = (0.5 + fx) / 2 puts x = u * 2 - 0.5 at fx.
    std::vector<float> t = Sample(s, (0.5f + c.fx) / 2, (0.5f + c.fy) / 2, (0.5f + c.fz) / 2);
    EXPECT_NEAR(t[0], c.fx * c.fy * c.fz, 1e-5) << c.fx << " " << c.fy << " " << c.fz;
    EXPECT_NEAR(t[3], 1.0f, 1e-6);
  }
  // Point filtering reads the texel containing the coordinate.
  s.mag = core::Filter::Point;
  EXPECT_EQ(Sample(s, 0.9f, 0.6f, 0.55f)[0], 1.0f);
  EXPECT_EQ(Sample(s, 0.9f, 0.6f, 0.45f)[0], 0.0f);
}

TEST_F(CoreVolume, AddressWIsItsOwnMode) {
  // Slices z = 0 red, z = 1 green; u and v clamp while w takes each mode.
  Build(2, 1, [](uint32_t, uint32_t, uint32_t, uint32_t z) -> uint32_t { return z ? 0xFF00FF00u : 0xFFFF0000u; });
  core::SamplerParams s;
  s.mag = s.min = core::Filter::Linear;
  s.address_u = s.address_v = core::Address::Clamp;
  s.border[2] = s.border[3] = 1.0f;  // opaque blue
  // w = 1.2: z = 1.9, 10% slice 1 and 90% of the slice past the far end.
  struct Case {
    core::Address mode;
    float r, g, b;
  };
  for (const Case& c : {Case{core::Address::Wrap, 0.9f, 0.1f, 0}, Case{core::Address::Clamp, 0, 1, 0},
                        Case{core::Address::Mirror, 0, 1, 0}, Case{core::Address::Border, 0, 0.1f, 0.9f}}) {
    s.address_w = c.mode;
    std::vector<float> t = Sample(s, 0.5f, 0.5f, 1.2f);
    EXPECT_NEAR(t[0], c.r, 1e-5) << int(c.mode);
    EXPECT_NEAR(t[1], c.g, 1e-5) << int(c.mode);
    EXPECT_NEAR(t[2], c.b, 1e-5) << int(c.mode);
  }
}

TEST_F(CoreVolume, LevelOfDetailAndItsLimits) {
  // Levels 4, 2, 1; each texel's green channel is its level.
  Build(4, 3, [](uint32_t l, uint32_t, uint32_t, uint32_t) -> uint32_t { return 0xFF000000u | l << 8; });
  auto level = [&](const core::SamplerParams& s, const float* dx, const float* dy) {
    return std::lround(Sample(s, 0.5f, 0.5f, 0.5f, dx, dy)[1] * 255.0f);
  };
  core::SamplerParams s;
  s.mip = core::Filter::Point;
  const float none[3] = {0, 0, 0};
  const float along_w[3] = {0, 0, 0.5f};         // 2 texels of depth per pixel: lod 1
  const float diagonal[3] = {0.5f, 0.5f, 0.5f};  // |(2, 2, 2)| = 3.46: lod 1.79, nearest 2
  const float small[3] = {0.1f, 0, 0};           // magnified: level 0
  EXPECT_EQ(level(s, along_w, none), 1);
  EXPECT_EQ(level(s, none, along_w), 1);  // the larger of the x and y footprints
  EXPECT_EQ(level(s, diagonal, none), 2);
  EXPECT_EQ(level(s, small, none), 0);
  s.lod_bias = -1.0f;
  EXPECT_EQ(level(s, along_w, none), 0);
  s.lod_bias = 0;
  s.max_level = 2;  // the most detailed level allowed
  EXPECT_EQ(level(s, small, none), 2);
  // Linear mips blend: lod 1.5 halfway between levels 1 and 2.
  s.max_level = 0;
  s.mip = core::Filter::Linear;
  const float lod_1_5[3] = {0, 0, 0.5f * std::sqrt(2.0f)};
  EXPECT_NEAR(Sample(s, 0.5f, 0.5f, 0.5f, lod_1_5, none)[1] * 255.0f, 1.5f, 0.01f);
}

// Anisotropic minification as in 2-D, in three dimensions: a footprint 8 texels long along u
// and 1 across takes min(8, MaxAnisotropy = 4) probes along u at lod log2(8 / 4) = 1, each
// reading one texel centre of level 1 (blue 0, 0x40, 0x80, 0xC0 along x): their mean, 0x60.
// Isotropic filtering reads level 3 (red) at lod 3; a footprint that the probes make smaller
// than a texel is magnified, one probe of level 0 (green).
TEST_F(CoreVolume, AnisotropicProbesAlongTheLongerAxis) {
  Build(8, 4, [](uint32_t l, uint32_t x, uint32_t, uint32_t) -> uint32_t {
    return l == 1 ? 0xFF000000u | x * 0x40 : l == 3 ? 0xFFFF0000u : 0xFF00FF00u;
  });
  core::SamplerParams s;
  s.min = core::Filter::Anisotropic;
  s.mag = core::Filter::Linear;
  s.mip = core::Filter::Point;
  s.max_anisotropy = 4;
  const float along_u[3] = {1.0f, 0, 0}, across[3] = {0, 0.125f, 0};
  std::vector<float> t = Sample(s, 0.5f, 0.375f, 0.375f, along_u, across);
  EXPECT_NEAR(t[2], 0x60 / 255.0f, 1e-5);
  EXPECT_NEAR(t[0], 0.0f, 1e-6);
  EXPECT_NEAR(Sample(s, 0.5f, 0.375f, 0.375f, across, along_u)[2], 0x60 / 255.0f, 1e-5) << "the longer axis is y's";
  s.max_anisotropy = 1;
  EXPECT_NEAR(Sample(s, 0.5f, 0.375f, 0.375f, along_u, across)[0], 1.0f, 1e-6);
  s.min = core::Filter::Linear;
  s.max_anisotropy = 4;
  EXPECT_NEAR(Sample(s, 0.5f, 0.375f, 0.375f, along_u, across)[0], 1.0f, 1e-6);
  s.min = core::Filter::Anisotropic;
  const float short_u[3] = {0.25f, 0, 0}, shorter[3] = {0, 0.0625f, 0};
  EXPECT_NEAR(Sample(s, 0.5f, 0.375f, 0.375f, short_u, shorter)[1], 1.0f, 1e-6);
}

struct VolumeVertex {  // D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0)
  float x, y, z, rhw;
  float uvw[3];
};
constexpr DWORD kVolumeFvf = D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);

class VolumeTextureTest : public DeviceFixture {
 protected:
  IDirect3DVolumeTexture9* MakeVolume(UINT size, uint32_t (*texel)(UINT, UINT, UINT)) {
    IDirect3DVolumeTexture9* t = nullptr;
    EXPECT_EQ(device_->CreateVolumeTexture(size, size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr),
              D3D_OK);
    D3DLOCKED_BOX box;
    EXPECT_EQ(t->LockBox(0, &box, nullptr, 0), D3D_OK);
    for (UINT z = 0; z < size; ++z)
      for (UINT y = 0; y < size; ++y)
        for (UINT x = 0; x < size; ++x)
          *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(box.pBits) + z * box.SlicePitch + y * box.RowPitch +
                                       x * 4) = texel(x, y, z);
    EXPECT_EQ(t->UnlockBox(0), D3D_OK);
    return t;
  }
  // A w x h quad with coordinates tl, tr, br, bl at its corners.
  void Quad(float w, float h, const float (&c)[4][3]) {
    VolumeVertex tl = {-0.5f, -0.5f, 0.5f, 1, {c[0][0], c[0][1], c[0][2]}};
    VolumeVertex tr = {w - 0.5f, -0.5f, 0.5f, 1, {c[1][0], c[1][1], c[1][2]}};
    VolumeVertex br = {w - 0.5f, h - 0.5f, 0.5f, 1, {c[2][0], c[2][1], c[2][2]}};
    VolumeVertex bl = {-0.5f, h - 0.5f, 0.5f, 1, {c[3][0], c[3][1], c[3][2]}};
    const VolumeVertex q[6] = {tl, tr, br, tl, br, bl};
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device_->SetFVF(kVolumeFvf), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, q, sizeof(VolumeVertex)), D3D_OK);
    Frame();
  }
};

TEST_F(VolumeTextureTest, ObjectLevelsAndBoxes) {
  Create(8, 8);
  D3DCAPS9 caps;
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_VOLUMEMAP);
  EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_MIPVOLUMEMAP);
  EXPECT_FALSE(caps.TextureCaps & D3DPTEXTURECAPS_VOLUMEMAP_POW2);
  EXPECT_GE(caps.MaxVolumeExtent, 256u);
  EXPECT_TRUE(caps.VolumeTextureAddressCaps & D3DPTADDRESSCAPS_BORDER);
  EXPECT_TRUE(caps.VolumeTextureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR);
  EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_VOLUMETEXTURE, D3DFMT_L8), D3D_OK);
  EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_VOLUMETEXTURE, D3DFMT_DXT1),
            D3DERR_NOTAVAILABLE);

  IDirect3DVolumeTexture9* t = nullptr;
  ASSERT_EQ(device_->CreateVolumeTexture(8, 4, 2, 0, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
  EXPECT_EQ(t->GetType(), D3DRTYPE_VOLUMETEXTURE);
  EXPECT_EQ(t->GetLevelCount(), 4u);  // 8x4x2, 4x2x1, 2x1x1, 1x1x1
  D3DVOLUME_DESC desc;
  ASSERT_EQ(t->GetLevelDesc(1, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 4u);
  EXPECT_EQ(desc.Height, 2u);
  EXPECT_EQ(desc.Depth, 1u);
  EXPECT_EQ(desc.Type, D3DRTYPE_VOLUME);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(t->GetLevelDesc(4, &desc), D3DERR_INVALIDCALL);

  // A level is counted through its texture and names it as its container.
  IDirect3DVolume9* level = nullptr;
  ASSERT_EQ(t->GetVolumeLevel(0, &level), D3D_OK);
  IDirect3DVolumeTexture9* container = nullptr;
  ASSERT_EQ(level->GetContainer(IID_IDirect3DVolumeTexture9, reinterpret_cast<void**>(&container)), D3D_OK);
  EXPECT_EQ(container, t);
  container->Release();
  const DWORD tag = 0x1234;
  EXPECT_EQ(level->SetPrivateData(IID_IDirect3DVolume9, &tag, sizeof(tag), 0), D3D_OK);
  DWORD back = 0, size = sizeof(back);
  EXPECT_EQ(level->GetPrivateData(IID_IDirect3DVolume9, &back, &size), D3D_OK);
  EXPECT_EQ(back, tag);

  // Pitches, and a box's first texel.
  D3DLOCKED_BOX whole, part;
  ASSERT_EQ(level->LockBox(&whole, nullptr, 0), D3D_OK);
  EXPECT_EQ(whole.RowPitch, 32);
  EXPECT_EQ(whole.SlicePitch, 128);
  EXPECT_EQ(level->LockBox(&part, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  ASSERT_EQ(level->UnlockBox(), D3D_OK);
  const D3DBOX box = {2, 1, 5, 3, 1, 2};
  ASSERT_EQ(t->LockBox(0, &part, &box, 0), D3D_OK);
  EXPECT_EQ(static_cast<uint8_t*>(part.pBits) - static_cast<uint8_t*>(whole.pBits), 128 + 32 + 2 * 4);
  ASSERT_EQ(t->UnlockBox(0), D3D_OK);
  EXPECT_EQ(level->UnlockBox(), D3DERR_INVALIDCALL);
  for (const D3DBOX& bad : {D3DBOX{0, 0, 9, 1, 0, 1}, D3DBOX{0, 0, 1, 1, 1, 1}, D3DBOX{0, 0, 1, 1, 0, 3}})
    EXPECT_EQ(t->LockBox(0, &part, &bad, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(t->LockBox(4, &part, nullptr, 0), D3DERR_INVALIDCALL);
  level->Release();
  t->Release();

  // Creation arguments.
  struct Bad {
    UINT w, h, d, levels;
    DWORD usage;
    D3DFORMAT format;
  };
  for (const Bad& c : {Bad{4, 4, 0, 1, 0, D3DFMT_A8R8G8B8}, Bad{4, 4, 4, 4, 0, D3DFMT_A8R8G8B8},
                       Bad{4, 4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8}, Bad{4, 4, 4, 1, 0, D3DFMT_D24S8},
                       Bad{4, 4, 4, 1, 0, D3DFMT_DXT1}, Bad{4, 4, caps.MaxVolumeExtent + 1, 1, 0, D3DFMT_A8R8G8B8}}) {
    EXPECT_EQ(device_->CreateVolumeTexture(c.w, c.h, c.d, c.levels, c.usage, c.format, D3DPOOL_MANAGED, &t, nullptr),
              D3DERR_INVALIDCALL)
        << c.d << " " << c.levels << " " << c.format;
    EXPECT_EQ(t, nullptr);
  }
}

TEST_F(VolumeTextureTest, StageReadsTheSliceOfW) {
  Create(4, 4);
  IDirect3DVolumeTexture9* t =
      MakeVolume(4, [](UINT, UINT, UINT z) -> uint32_t { return 0xFF000000u | (z * 60) << 8; });
  ASSERT_EQ(device_->SetTexture(0, t), D3D_OK);
  for (UINT z = 0; z < 4; ++z) {
    float w = (z + 0.5f) / 4;
    Quad(4, 4, {{0, 0, w}, {1, 0, w}, {1, 1, w}, {0, 1, w}});
    EXPECT_EQ(Pixel(2, 1), 0xFF000000u | (z * 60) << 8) << "slice " << z;
  }
  // The contents are read again after a change.
  D3DLOCKED_BOX box;
  const D3DBOX first = {0, 0, 4, 4, 0, 1};
  ASSERT_EQ(t->LockBox(0, &box, &first, 0), D3D_OK);
  for (UINT y = 0; y < 4; ++y)
    for (UINT x = 0; x < 4; ++x)
      *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(box.pBits) + y * box.RowPitch + x * 4) = 0xFFFF0000u;
  ASSERT_EQ(t->UnlockBox(0), D3D_OK);
  Quad(4, 4, {{0, 0, 0.1f}, {1, 0, 0.1f}, {1, 1, 0.1f}, {0, 1, 0.1f}});
  EXPECT_EQ(Pixel(2, 1), 0xFFFF0000u);
  device_->SetTexture(0, nullptr);
  t->Release();
}

// ps_2_0: oC0 = tex3D(s0, t0.xyz).
std::vector<DWORD> VolumePs() {
  std::vector<DWORD> c = {kVersionPS20};
  Append(&c, Dcl(Usage::TexCoord, 0, RegFile::Texture, 0));
  Append(&c, Dcl(Usage::Sample, 0, RegFile::Sampler, 0, TextureType::Volume));
  Append(&c, {InstructionToken(Opcode::Texld, 3), DestToken(RegFile::Temp, 0, 0xF), SourceToken(RegFile::Texture, 0),
              SourceToken(RegFile::Sampler, 0)});
  Append(&c, {InstructionToken(Opcode::Mov, 2), DestToken(RegFile::ColorOut, 0, 0xF), SourceToken(RegFile::Temp, 0)});
  c.push_back(kEndToken);
  return c;
}

TEST_F(VolumeTextureTest, PixelShaderSamplesTheSameTexelsAsTheStage) {
  Create(16, 16);
  IDirect3DVolumeTexture9* t = MakeVolume(4, [](UINT x, UINT y, UINT z) -> uint32_t {
    return 0xFF000000u | (x * 80) << 16 | (y * 80) << 8 | (z * 80);
  });
  device_->SetTexture(0, t);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device_->SetSamplerState(0, D3DSAMP_ADDRESSW, D3DTADDRESS_MIRROR);
  const float corners[4][3] = {{0, 0, -0.5f}, {1, 0, 0.5f}, {1, 1, 1.5f}, {0, 1, 0.25f}};
  Quad(16, 16, corners);
  std::vector<uint32_t> fixed = fake::Get().frame;
  std::vector<DWORD> code = VolumePs();
  IDirect3DPixelShader9* ps = nullptr;
  ASSERT_EQ(device_->CreatePixelShader(code.data(), &ps), D3D_OK);
  device_->SetPixelShader(ps);
  Quad(16, 16, corners);
  std::vector<uint32_t> shaded = fake::Get().frame;
  int blue_levels = 0;
  for (size_t i = 0; i < fixed.size(); ++i) {
    blue_levels += (fixed[i] & 0xFF) > 100;
    for (int c = 0; c < 24; c += 8)
      EXPECT_NEAR(int(shaded[i] >> c & 0xFF), int(fixed[i] >> c & 0xFF), 1) << "pixel " << i;
  }
  EXPECT_GT(blue_levels, 20);  // w reaches the deeper slices
  device_->SetPixelShader(nullptr);
  device_->SetTexture(0, nullptr);
  ps->Release();
  t->Release();
}

}  // namespace
