// Cube textures: face selection and orientation, per-face filtering, the level of detail from
// directions, the object's faces and levels, and sampling from stages and shaders.
#include <cmath>
#include <vector>

#include "core/cube.h"
#include "device_fixture.h"
#include "shader_tokens.h"

namespace {

using namespace lumaveil::d3d9;
using namespace lumaveil::shader;

TEST(CubeFaceOf, MajorAxisAndFaceOrientation) {
  struct Case {
    float x, y, z;
    int face;
    float u, v;
  };
  const Case cases[] = {
      // Face centres.
      {1, 0, 0, 0, 0.5f, 0.5f},
      {-1, 0, 0, 1, 0.5f, 0.5f},
      {0, 1, 0, 2, 0.5f, 0.5f},
      {0, -1, 0, 3, 0.5f, 0.5f},
      {0, 0, 1, 4, 0.5f, 0.5f},
      {0, 0, -1, 5, 0.5f, 0.5f},
      // Orientation: which way sc and tc run on each face.
      {2, 1, -1, 0, 0.75f, 0.25f},   // +X: u from -z, v from -y
      {-2, 1, -1, 1, 0.25f, 0.25f},  // -X: u from +z
      {1, 2, -1, 2, 0.75f, 0.25f},   // +Y: u from +x, v from +z
      {1, -2, -1, 3, 0.75f, 0.75f},  // -Y: v from -z
      {1, 1, 2, 4, 0.75f, 0.25f},    // +Z: u from +x, v from -y
      {1, 1, -2, 5, 0.25f, 0.25f},   // -Z: u from -x
      // Scale does not matter.
      {0.25f, 0.125f, -0.0625f, 0, 0.625f, 0.25f},
      // Around an edge: just either side of x = y the face changes and the coordinates meet.
      {1, 0.999f, 0, 0, 0.5f, 0.0005f},
      {0.999f, 1, 0, 2, 0.9995f, 0.5f},
      // Ties: z first, then y.
      {1, 1, 0, 2, 1, 0.5f},
      {1, 0, -1, 5, 0, 0.5f},
      {-1, -1, -1, 5, 1, 1},
      // No direction: the centre of +X.
      {0, 0, 0, 0, 0.5f, 0.5f},
      {NAN, 1, 0, 0, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    core::CubeCoord got = core::CubeFaceOf(c.x, c.y, c.z);
    EXPECT_EQ(got.face, c.face) << c.x << " " << c.y << " " << c.z;
    EXPECT_NEAR(got.u, c.u, 1e-4) << c.x << " " << c.y << " " << c.z;
    EXPECT_NEAR(got.v, c.v, 1e-4) << c.x << " " << c.y << " " << c.z;
  }
}

// Six faces of a two-level chain (4x4, 2x2), texels 0xFF, face, level, y * 4 + x.
class CoreCube : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int f = 0; f < 6; ++f) {
      for (uint32_t l = 0; l < 2; ++l) {
        uint32_t n = 4 >> l;
        std::vector<uint32_t> linear(n * n);
        for (uint32_t y = 0; y < n; ++y)
          for (uint32_t x = 0; x < n; ++x) linear[y * n + x] = Texel(f, l, x, y);
        texels_[f][l].resize(core::TiledSize(n, n));
        core::TileTexels(linear.data(), n, n, texels_[f][l].data());
        faces_[f].level[l] = {n, n, (n + 3) / 4, texels_[f][l].data()};
      }
      faces_[f].level_count = 2;
    }
    cube_.faces = faces_;
  }
  static uint32_t Texel(int face, uint32_t level, uint32_t x, uint32_t y) {
    return 0xFF000000u | uint32_t(face) << 16 | level << 8 | (y * 4 + x);
  }
  // One lane's texel, read back as 0xAARRGGBB.
  uint32_t Sample(const core::SamplerParams& s, float x, float y, float z, const float dx[3] = nullptr,
                  const float dy[3] = nullptr) {
    float r, g, b, a;
    float* out[4] = {&r, &g, &b, &a};
    const float* dir[3] = {&x, &y, &z};
    const float* ddx[3] = {dx, dx + 1, dx + 2};
    const float* ddy[3] = {dy, dy + 1, dy + 2};
    core::SampleCube(cube_, s, 1, dir, dx ? ddx : nullptr, ddy, nullptr, nullptr, out);
    auto q = [](float c) { return uint32_t(std::lround(c * 255.0f)); };
    return q(a) << 24 | q(r) << 16 | q(g) << 8 | q(b);
  }
  std::vector<uint32_t> texels_[6][2];
  core::TextureView faces_[6];
  core::TextureView cube_;
};

TEST_F(CoreCube, PointSamplesTheTexelOfTheFace) {
  core::SamplerParams s;
  // +X at (u, v) = (0.625, 0.25): texel (2, 1); -Y at (0.125, 0.875): texel (0, 3).
  EXPECT_EQ(Sample(s, 1, 0.5f, -0.25f), Texel(0, 0, 2, 1));
  EXPECT_EQ(Sample(s, -0.75f, -1, -0.75f), Texel(3, 0, 0, 3));
}

TEST_F(CoreCube, FacesClampAtTheirEdgesWhateverTheAddressMode) {
  core::SamplerParams s;
  s.mag = s.min = core::Filter::Linear;
  s.address_u = s.address_v = core::Address::Wrap;
  // +Z near its right edge (u = 0.99): the bilinear footprint's right column repeats column 3
  // instead of wrapping to column 0 or reaching +X. v = 0.625: rows 2 and 1 with weights 0, 1.
  uint32_t t = Sample(s, 0.98f, -0.25f, 1);
  EXPECT_EQ(t >> 16 & 0xFF, 4u);
  EXPECT_EQ(t & 0xFF, 2 * 4 + 3u);  // y = 0.625 * 4 - 0.5 = 2: row 2 alone
}

TEST_F(CoreCube, LevelOfDetailFromTheDirectionsDerivatives) {
  core::SamplerParams s;
  s.mip = core::Filter::Point;
  const float none[3] = {0, 0, 0};
  // +Z: du = dx / (2 z) = 0.5 per pixel on a 4-texel face: two texels, lod 1.
  const float across[3] = {1, 0, 0};
  EXPECT_EQ(Sample(s, 0, 0, 1, across, none) >> 8 & 0xFF, 1u);
  // Moving along the major axis changes u too where x != 0: du = -x dz / (2 z^2) = -0.5.
  const float along[3] = {0, 0, 2};
  EXPECT_EQ(Sample(s, 0.5f, 0, 1, along, none) >> 8 & 0xFF, 1u);
  EXPECT_EQ(Sample(s, 0, 0, 1, along, none) >> 8 & 0xFF, 0u);  // at the centre it does not
  // A quarter of that is magnified: level 0.
  const float small[3] = {0.25f, 0, 0};
  EXPECT_EQ(Sample(s, 0, 0, 1, small, none) >> 8 & 0xFF, 0u);
}

// At and around a seam each lane reads its own face alone: at the +X / +Z edge and at the
// corner of +X, +Y and +Z, the bilinear footprint is the face's corner or edge texel (ties
// going to z, then y), never a texel of the neighbouring face. A lane moving across the edge
// picks the same level on either side, since its level comes from the direction's
// derivatives on the face it lands on: here du = 1/2 a pixel on both, two texels, level 1.
TEST_F(CoreCube, SeamsAtAndAroundTheEdges) {
  core::SamplerParams s;
  s.mag = s.min = core::Filter::Linear;
  s.mip = core::Filter::Point;
  const struct {
    const char* where;
    float x, y, z;
    uint32_t texel;
  } cases[] = {
      {"on the +X / +Z edge: +Z's right column", 1, 0.25f, 1, Texel(4, 0, 3, 1)},
      {"just on +X: its left column", 1, 0.25f, 0.999f, Texel(0, 0, 0, 1)},
      {"just on +Z", 0.999f, 0.25f, 1, Texel(4, 0, 3, 1)},
      {"the corner of +X, +Y, +Z: +Z's top right", 1, 1, 1, Texel(4, 0, 3, 0)},
      {"by the corner on +Y: its bottom right", 1, 1, 0.999f, Texel(2, 0, 3, 3)},
      {"by the corner on +X: its top left", 1, 0.999f, 0.998f, Texel(0, 0, 0, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(Sample(s, c.x, c.y, c.z), c.texel) << c.where;
  s.mag = s.min = core::Filter::Point;
  const float across[3] = {-0.5f, 0, 0.5f}, none[3] = {0, 0, 0};
  for (float z : {0.999f, 1.0f, 1.001f}) {
    const uint32_t t = Sample(s, 1, 0, z, across, none);
    EXPECT_EQ(t >> 8 & 0xFF, 1u) << "z = " << z << ", face " << (t >> 16 & 0xFF);
  }
}

struct CubeVertex {  // D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0)
  float x, y, z, rhw;
  float dir[3];
};
constexpr DWORD kCubeFvf = D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);

class CubeTextureTest : public DeviceFixture {
 protected:
  // A cube of `edge` with each texel texel(face, level, x, y).
  IDirect3DCubeTexture9* MakeCube(UINT edge, UINT levels, uint32_t (*texel)(int, UINT, UINT, UINT)) {
    IDirect3DCubeTexture9* cube = nullptr;
    EXPECT_EQ(device_->CreateCubeTexture(edge, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    for (int f = 0; f < 6; ++f)
      for (UINT l = 0; l < cube->GetLevelCount(); ++l) {
        D3DLOCKED_RECT lr;
        EXPECT_EQ(cube->LockRect(D3DCUBEMAP_FACES(f), l, &lr, nullptr, 0), D3D_OK);
        UINT n = std::max(1u, edge >> l);
        for (UINT y = 0; y < n; ++y)
          for (UINT x = 0; x < n; ++x) static_cast<uint32_t*>(lr.pBits)[y * (lr.Pitch / 4) + x] = texel(f, l, x, y);
        EXPECT_EQ(cube->UnlockRect(D3DCUBEMAP_FACES(f), l), D3D_OK);
      }
    return cube;
  }
  // A full-target quad whose four corners carry the directions tl, tr, br, bl.
  void Quad(float w, float h, const float (&d)[4][3]) {
    CubeVertex tl = {-0.5f, -0.5f, 0.5f, 1, {d[0][0], d[0][1], d[0][2]}};
    CubeVertex tr = {w - 0.5f, -0.5f, 0.5f, 1, {d[1][0], d[1][1], d[1][2]}};
    CubeVertex br = {w - 0.5f, h - 0.5f, 0.5f, 1, {d[2][0], d[2][1], d[2][2]}};
    CubeVertex bl = {-0.5f, h - 0.5f, 0.5f, 1, {d[3][0], d[3][1], d[3][2]}};
    const CubeVertex q[6] = {tl, tr, br, tl, br, bl};
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device_->SetFVF(kCubeFvf), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, q, sizeof(CubeVertex)), D3D_OK);
    Frame();
  }
  static uint32_t FaceColour(int face, UINT, UINT, UINT) {
    static const uint32_t kColours[6] = {0xFFFF0000, 0xFF00FFFF, 0xFF00FF00, 0xFFFF00FF, 0xFF0000FF, 0xFFFFFF00};
    return kColours[face];
  }
};

TEST_F(CubeTextureTest, ObjectFacesAndLevels) {
  Create(8, 8);
  D3DCAPS9 caps;
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP);
  EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_MIPCUBEMAP);
  EXPECT_FALSE(caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP_POW2);
  EXPECT_EQ(caps.CubeTextureFilterCaps, caps.TextureFilterCaps);
  EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_CUBETEXTURE, D3DFMT_DXT1), D3D_OK);
  EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_CUBETEXTURE,
                                    D3DFMT_A8R8G8B8),
            D3D_OK);

  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(device_->CreateCubeTexture(8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
  EXPECT_EQ(cube->GetType(), D3DRTYPE_CUBETEXTURE);
  EXPECT_EQ(cube->GetLevelCount(), 4u);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(cube->GetLevelDesc(2, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 2u);
  EXPECT_EQ(desc.Height, 2u);
  EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
  EXPECT_EQ(cube->GetLevelDesc(4, &desc), D3DERR_INVALIDCALL);

  // A face's surface is counted through the cube and names it as its container.
  IDirect3DSurface9* face = nullptr;
  ASSERT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_Z, 1, &face), D3D_OK);
  IDirect3DCubeTexture9* container = nullptr;
  ASSERT_EQ(face->GetContainer(IID_IDirect3DCubeTexture9, reinterpret_cast<void**>(&container)), D3D_OK);
  EXPECT_EQ(container, cube);
  container->Release();
  IDirect3DBaseTexture9* base = nullptr;
  ASSERT_EQ(cube->QueryInterface(IID_IDirect3DBaseTexture9, reinterpret_cast<void**>(&base)), D3D_OK);
  base->Release();
  face->Release();

  // Faces and levels are separate storage.
  D3DLOCKED_RECT a, b;
  ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0, &a, nullptr, 0), D3D_OK);
  ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_X, 0, &b, nullptr, 0), D3D_OK);
  EXPECT_NE(a.pBits, b.pBits);
  EXPECT_EQ(cube->UnlockRect(D3DCUBEMAP_FACE_POSITIVE_X, 0), D3D_OK);
  EXPECT_EQ(cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_X, 0), D3D_OK);

  // Bad faces and levels.
  EXPECT_EQ(cube->LockRect(D3DCUBEMAP_FACES(6), 0, &a, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(cube->LockRect(D3DCUBEMAP_FACE_POSITIVE_Y, 4, &a, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(cube->UnlockRect(D3DCUBEMAP_FACE_POSITIVE_Y, 0), D3DERR_INVALIDCALL);  // not locked
  EXPECT_EQ(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(7), 0, &face), D3DERR_INVALIDCALL);
  EXPECT_EQ(face, nullptr);
  EXPECT_EQ(cube->AddDirtyRect(D3DCUBEMAP_FACE_POSITIVE_Z, nullptr), D3D_OK);
  EXPECT_EQ(cube->AddDirtyRect(D3DCUBEMAP_FACES(6), nullptr), D3DERR_INVALIDCALL);
  cube->Release();

  // Creation arguments.
  struct Bad {
    UINT edge, levels;
    D3DFORMAT format;
  };
  for (const Bad& c : {Bad{0, 1, D3DFMT_A8R8G8B8}, Bad{8, 5, D3DFMT_A8R8G8B8}, Bad{6, 1, D3DFMT_DXT1},
                       Bad{8192 * 2, 1, D3DFMT_A8R8G8B8}}) {
    EXPECT_EQ(device_->CreateCubeTexture(c.edge, c.levels, 0, c.format, D3DPOOL_MANAGED, &cube, nullptr),
              D3DERR_INVALIDCALL)
        << c.edge << " " << c.levels;
    EXPECT_EQ(cube, nullptr);
  }
  EXPECT_EQ(device_->CreateCubeTexture(8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr, nullptr),
            D3DERR_INVALIDCALL);
}

TEST_F(CubeTextureTest, StageSamplesTheFaceOfEachDirection) {
  Create(4, 4);
  IDirect3DCubeTexture9* cube = MakeCube(2, 1, FaceColour);
  ASSERT_EQ(device_->SetTexture(0, cube), D3D_OK);
  const float kAxes[6][3] = {{1, 0.1f, 0.2f},  {-1, 0.2f, 0.1f}, {0.1f, 1, 0.2f},
                             {0.2f, -1, 0.1f}, {0.1f, 0.2f, 1},  {0.2f, 0.1f, -1}};
  for (int f = 0; f < 6; ++f) {
    const float(&d)[3] = kAxes[f];
    Quad(4, 4, {{d[0], d[1], d[2]}, {d[0], d[1], d[2]}, {d[0], d[1], d[2]}, {d[0], d[1], d[2]}});
    EXPECT_EQ(Pixel(1, 2), FaceColour(f, 0, 0, 0)) << "face " << f;
  }
  device_->SetTexture(0, nullptr);
  cube->Release();
}

TEST_F(CubeTextureTest, DirectionsInterpolateAcrossFaces) {
  // Corners (1, y, 3) on the left and (1, y, -3) on the right sweep from +Z through +X to -Z.
  Create(16, 4);
  IDirect3DCubeTexture9* cube = MakeCube(2, 1, FaceColour);
  device_->SetTexture(0, cube);
  Quad(16, 4, {{1, 0.1f, 3}, {1, 0.1f, -3}, {1, 0.1f, -3}, {1, 0.1f, 3}});
  // z runs from 3 to -3 across the 16 pixels: z is the major axis, then x, then -z.
  EXPECT_EQ(Pixel(1, 1), FaceColour(4, 0, 0, 0));
  EXPECT_EQ(Pixel(8, 1), FaceColour(0, 0, 0, 0));
  EXPECT_EQ(Pixel(14, 1), FaceColour(5, 0, 0, 0));
  device_->SetTexture(0, nullptr);
  cube->Release();
}

// ps_2_0: oC0 = texCUBE(s0, t0.xyz).
std::vector<DWORD> CubePs() {
  std::vector<DWORD> c = {kVersionPS20};
  Append(&c, Dcl(Usage::TexCoord, 0, RegFile::Texture, 0));
  Append(&c, Dcl(Usage::Sample, 0, RegFile::Sampler, 0, TextureType::Cube));
  Append(&c, {InstructionToken(Opcode::Texld, 3), DestToken(RegFile::Temp, 0, 0xF), SourceToken(RegFile::Texture, 0),
              SourceToken(RegFile::Sampler, 0)});
  Append(&c, {InstructionToken(Opcode::Mov, 2), DestToken(RegFile::ColorOut, 0, 0xF), SourceToken(RegFile::Temp, 0)});
  c.push_back(kEndToken);
  return c;
}

TEST_F(CubeTextureTest, PixelShaderSamplesTheSameTexelsAsTheStage) {
  Create(16, 16);
  // Texels that differ per face and position, so any wrong face or orientation shows.
  IDirect3DCubeTexture9* cube = MakeCube(4, 1, [](int f, UINT, UINT x, UINT y) -> uint32_t {
    return 0xFF000000u | uint32_t(f * 40) << 16 | (x * 60) << 8 | (y * 60);
  });
  device_->SetTexture(0, cube);
  device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  const float dirs[4][3] = {{-1, 1, 1}, {1, 1, -0.5f}, {1, -1, -1}, {-0.5f, -1, 1}};
  Quad(16, 16, dirs);
  std::vector<uint32_t> fixed = fake::Get().frame;
  std::vector<DWORD> code = CubePs();
  IDirect3DPixelShader9* ps = nullptr;
  ASSERT_EQ(device_->CreatePixelShader(code.data(), &ps), D3D_OK);
  device_->SetPixelShader(ps);
  Quad(16, 16, dirs);
  std::vector<uint32_t> shaded = fake::Get().frame;
  for (size_t i = 0; i < fixed.size(); ++i)
    for (int c = 0; c < 24; c += 8)
      EXPECT_NEAR(int(shaded[i] >> c & 0xFF), int(fixed[i] >> c & 0xFF), 1) << "pixel " << i;
  device_->SetPixelShader(nullptr);
  device_->SetTexture(0, nullptr);
  ps->Release();
  cube->Release();
}

}  // namespace
