// Shaders through the device: bytecode built with the token helpers, run on batches, and
// compared with the fixed-function path where the maths is the same.
#include <vector>

#include "device_fixture.h"
#include "shader_tokens.h"

namespace {

using namespace lumaveil::shader;

// ps_3_0: oC0 = v0 * tex2D(s0, t0).
std::vector<DWORD> ModulatePs() {
  std::vector<DWORD> c = {kVersionPS30};
  Append(&c, Dcl(Usage::Color, 0, RegFile::Input, 0));
  Append(&c, Dcl(Usage::TexCoord, 0, RegFile::Input, 1));
  Append(&c, Dcl(Usage::Sample, 0, RegFile::Sampler, 0, TextureType::Tex2D));
  Append(&c, {InstructionToken(Opcode::Texld, 3), DestToken(RegFile::Temp, 0, 0xF), SourceToken(RegFile::Input, 1),
              SourceToken(RegFile::Sampler, 0)});
  Append(&c, {InstructionToken(Opcode::Mul, 3), DestToken(RegFile::ColorOut, 0, 0xF), SourceToken(RegFile::Input, 0),
              SourceToken(RegFile::Temp, 0)});
  c.push_back(kEndToken);
  return c;
}

struct ColorTexVertex {
  float x, y, z;
  D3DCOLOR color;
  float u, v;
};

class ShaderTest : public DeviceFixture {
 protected:
  std::vector<uint32_t> Render(bool use_vs, bool use_ps) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device_->SetVertexShader(use_vs ? vs_ : nullptr);
    device_->SetPixelShader(use_ps ? ps_ : nullptr);
    ColorTexVertex tri[3] = {{-1, -1, 0.5f, 0xFFFF8040, 0, 1},
                             {-1, 1, 0.5f, 0xFF40FF80, 0, 0},
                             {1, -1, 0.5f, 0xFF8040FF, 1, 1}};
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(ColorTexVertex)), D3D_OK);
    return Frame();
  }
  IDirect3DVertexShader9* vs_ = nullptr;
  IDirect3DPixelShader9* ps_ = nullptr;
};

TEST_F(ShaderTest, ShadersMatchTheFixedFunctionPath) {
  Create(64, 64);  // tall enough to be drawn in bands by the fake's four worker threads
  std::vector<DWORD> vs = PassThroughVs(), ps = ModulatePs();
  ASSERT_EQ(device_->CreateVertexShader(vs.data(), &vs_), D3D_OK);
  ASSERT_EQ(device_->CreatePixelShader(ps.data(), &ps_), D3D_OK);
  UINT size = 0;
  ASSERT_EQ(vs_->GetFunction(nullptr, &size), D3D_OK);
  EXPECT_EQ(size, vs.size() * 4);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ASSERT_EQ(device_->SetVertexShaderConstantF(0, identity, 4), D3D_OK);
  float back[16];
  ASSERT_EQ(device_->GetVertexShaderConstantF(0, back, 4), D3D_OK);
  EXPECT_EQ(back[5], 1.0f);
  IDirect3DTexture9* tex = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
  D3DLOCKED_RECT lr;
  tex->LockRect(0, &lr, nullptr, 0);
  uint32_t* t = static_cast<uint32_t*>(lr.pBits);
  t[0] = 0xFFFFFFFF;
  t[1] = 0xFF808080;
  t[lr.Pitch / 4] = 0xFF404040;
  t[lr.Pitch / 4 + 1] = 0xFFC0C0C0;
  tex->UnlockRect(0);
  device_->SetTexture(0, tex);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  std::vector<uint32_t> fixed = Render(false, false);
  std::vector<uint32_t> vs_only = Render(true, false);
  std::vector<uint32_t> both = Render(true, true);
  std::vector<uint32_t> ps_only = Render(false, true);
  int lit = 0;
  for (size_t i = 0; i < fixed.size(); ++i) {
    lit += fixed[i] != 0xFF000000u;
    for (int c = 0; c < 24; c += 8) {
      int f = int((fixed[i] >> c) & 0xFF);
      EXPECT_NEAR(int((vs_only[i] >> c) & 0xFF), f, 1) << "pixel " << i;
      EXPECT_NEAR(int((both[i] >> c) & 0xFF), f, 1) << "pixel " << i;
      EXPECT_NEAR(int((ps_only[i] >> c) & 0xFF), f, 1) << "pixel " << i;
    }
  }
  EXPECT_GT(lit, 100);
  device_->SetVertexShader(nullptr);
  device_->SetPixelShader(nullptr);
  device_->SetTexture(0, nullptr);
  tex->Release();
  vs_->Release();
  ps_->Release();
}

TEST_F(ShaderTest, MalformedBytecodeIsRejected) {
  Create(8, 8);
  std::vector<DWORD> vs = PassThroughVs();
  struct Case {
    const char* what;
    std::vector<DWORD> code;
  };
  std::vector<DWORD> no_end(vs.begin(), vs.end() - 1);
  no_end.push_back(0x80000000u);  // a parameter where the end token belongs
  std::vector<DWORD> bad_op = vs;
  bad_op[bad_op.size() - 4] = InstructionToken(Opcode(200), 2);
  // A rule of the version broken (validity.h): m4x4 takes its matrix unnegated.
  std::vector<DWORD> negated_matrix = vs;
  for (DWORD& w : negated_matrix)
    if (w == SourceToken(RegFile::Const, 0)) w = SourceToken(RegFile::Const, 0, kSwizzleIdentity, SrcMod::Negate);
  const Case cases[] = {{"no end token", no_end},
                        {"unknown opcode", bad_op},
                        {"pixel version", {kVersionPS30, kEndToken}},
                        {"a negated matrix", negated_matrix}};
  for (const Case& c : cases) {
    IDirect3DVertexShader9* shader = nullptr;
    EXPECT_EQ(device_->CreateVertexShader(c.code.data(), &shader), D3DERR_INVALIDCALL) << c.what;
    EXPECT_EQ(shader, nullptr);
  }
  IDirect3DPixelShader9* ps = nullptr;
  EXPECT_EQ(device_->CreatePixelShader(vs.data(), &ps), D3DERR_INVALIDCALL);
}

// The extended 2_x versions are hardware versions; the software ones are refused by a
// device with hardware vertex processing (and pixel ones by any device but the reference).
TEST_F(ShaderTest, ExtendedVersionsAreAcceptedAndSoftwareOnesRefused) {
  Create(8, 8);
  const std::vector<DWORD> mov = {InstructionToken(Opcode::Mov, 2), DestToken(RegFile::ColorOut, 0, 0xF),
                                  SourceToken(RegFile::Const, 0)};
  auto ps_of = [&](uint32_t version) {
    std::vector<DWORD> c = {version};
    Append(&c, mov);
    c.push_back(kEndToken);
    return c;
  };
  IDirect3DPixelShader9* ps = nullptr;
  ASSERT_EQ(device_->CreatePixelShader(ps_of(kVersionPS2X).data(), &ps), D3D_OK);
  ps->Release();
  for (uint32_t v : {kVersionPS2SW, kVersionPS3SW}) {
    EXPECT_EQ(device_->CreatePixelShader(ps_of(v).data(), &ps), D3DERR_INVALIDCALL);
    EXPECT_EQ(ps, nullptr);
  }
  std::vector<DWORD> vs = PassThroughVs();
  vs[0] = kVersionVS3SW;
  IDirect3DVertexShader9* shader = nullptr;
  EXPECT_EQ(device_->CreateVertexShader(vs.data(), &shader), D3DERR_INVALIDCALL);
  EXPECT_EQ(shader, nullptr);
}

}  // namespace
