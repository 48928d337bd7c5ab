// The rendering protocol on the real device: BeginPass applies states, samplers, shaders and
// constants; CommitChanges re-sends parameters; End leaves the device exactly as Begin found
// it (unless told not to save).
#include <map>
#include <tuple>

#include "effect_fixture.h"
#include "interpreter.h"

namespace effect_test {
namespace {

const char kStatesEffect[] = R"(
float4x4 transform;
row_major float4x4 rowTransform;
float4 tint = {0.5f, 0.25f, 1.0f, 1.0f};
bool wire = false;
texture tex;
sampler2D samp = sampler_state
{
    Texture = <tex>;
    MinFilter = Anisotropic; MagFilter = Linear; MipFilter = Linear;
    MaxAnisotropy = 16; AddressU = Clamp; AddressV = Mirror;
};

float4 VS(float4 p : POSITION) : POSITION { return mul(p, transform); }
float4 VSRow(float4 p : POSITION) : POSITION { return mul(p, rowTransform); }
float4 PS(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(samp, uv) * tint; }

technique Main
{
    pass P0
    {
        VertexShader = compile vs_2_0 VS();
        PixelShader = compile ps_2_0 PS();
        CullMode = None; ZWriteEnable = false; ZFunc = Always;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        FillMode = Wireframe; Lighting = false;
    }
    pass P1
    {
        VertexShader = compile vs_2_0 VSRow();
        PixelShader = NULL;
        ZEnable = false; ColorOp[0] = SelectArg2; MinFilter[1] = Point; Texture[2] = <tex>;
    }
}
)";

// The device state an effect can touch, read through the public interface.
struct DeviceState {
  std::map<DWORD, DWORD> render, sampler, stage;
  std::vector<IDirect3DBaseTexture9*> textures;
  IDirect3DVertexShader9* vs = nullptr;
  IDirect3DPixelShader9* ps = nullptr;
  std::vector<float> vs_constants, ps_constants;

  bool operator==(const DeviceState&) const = default;
};

DeviceState Capture(IDirect3DDevice9* device) {
  DeviceState s;
  for (DWORD rs : {D3DRS_ZENABLE, D3DRS_FILLMODE, D3DRS_ZWRITEENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_CULLMODE,
                   D3DRS_ZFUNC, D3DRS_ALPHABLENDENABLE, D3DRS_LIGHTING, D3DRS_SPECULARENABLE})
    device->GetRenderState(D3DRENDERSTATETYPE(rs), &s.render[rs]);
  for (DWORD sampler = 0; sampler < 4; ++sampler)
    for (DWORD type = D3DSAMP_ADDRESSU; type <= D3DSAMP_MAXANISOTROPY; ++type)
      device->GetSamplerState(sampler, D3DSAMPLERSTATETYPE(type), &s.sampler[sampler * 100 + type]);
  for (DWORD stage = 0; stage < 2; ++stage)
    for (DWORD type = D3DTSS_COLOROP; type <= D3DTSS_ALPHAARG2; ++type)
      device->GetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(type), &s.stage[stage * 100 + type]);
  for (DWORD stage = 0; stage < 4; ++stage) {
    IDirect3DBaseTexture9* t = nullptr;
    device->GetTexture(stage, &t);
    s.textures.push_back(t);
    if (t) t->Release();  // identity is enough; the test keeps its own references
  }
  device->GetVertexShader(&s.vs);
  if (s.vs) s.vs->Release();
  device->GetPixelShader(&s.ps);
  if (s.ps) s.ps->Release();
  s.vs_constants.resize(32 * 4);
  s.ps_constants.resize(32 * 4);
  device->GetVertexShaderConstantF(0, s.vs_constants.data(), 32);
  device->GetPixelShaderConstantF(0, s.ps_constants.data(), 32);
  return s;
}

class EffectRenderTest : public EffectTest {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    if (HasFatalFailure()) return;
    effect_ = Compile(kStatesEffect);
    ASSERT_NE(effect_, nullptr);
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture_, nullptr), D3D_OK);
    ASSERT_EQ(effect_->SetTexture("tex", texture_), D3D_OK);
  }
  void TearDown() override {
    if (texture_) texture_->Release();
    EffectTest::TearDown();
  }

  // Decodes the vertex shader of pass `pass` of the current technique.
  void DecodeVertexShader(UINT pass, lumaveil::shader::Program* program) {
    D3DXPASS_DESC desc;
    EXPECT_EQ(effect_->GetPassDesc(effect_->GetPass(effect_->GetCurrentTechnique(), pass), &desc), D3D_OK);
    const DWORD* code = desc.pVertexShaderFunction;
    size_t words = 0;
    while (code[words] != 0x0000FFFF) ++words;
    std::string error;
    EXPECT_TRUE(lumaveil::shader::Program::Decode(code, words + 1, program, &error)) << error;
  }

  // Runs the bound vertex shader of the current pass on one vertex with the constants the
  // device holds now, and returns output register `slot` (oPos first).
  std::array<float, 4> RunVertexShader(UINT pass, const float (&position)[4]) {
    lumaveil::shader::Program program;
    DecodeVertexShader(pass, &program);
    std::vector<float> constants(256 * 4);
    EXPECT_EQ(device_->GetVertexShaderConstantF(0, constants.data(), 256), D3D_OK);
    lumaveil::shader::ConstantSet set;
    set.f = constants.data();
    set.f_count = 256;
    lumaveil::shader::Executor executor;
    executor.Bind(&program, set, nullptr);
    std::vector<lumaveil::shader::LaneVec> in(program.inputs().size()), out(program.outputs().size());
    for (auto& lane : in)
      for (int c = 0; c < 4; ++c) lane.v[c][0] = position[c];
    executor.Run(in.data(), out.data(), 1);
    for (size_t k = 0; k < program.outputs().size(); ++k)
      if (program.outputs()[k].usage == lumaveil::shader::Usage::Position)
        return {out[k].v[0][0], out[k].v[1][0], out[k].v[2][0], out[k].v[3][0]};
    ADD_FAILURE() << "no position output";
    return {};
  }

  ID3DXEffect* effect_ = nullptr;
  IDirect3DTexture9* texture_ = nullptr;
};

TEST_F(EffectRenderTest, BeginPassAppliesStatesSamplersAndShaders) {
  UINT passes = 0;
  ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
  EXPECT_EQ(passes, 2u);
  ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
  const std::pair<D3DRENDERSTATETYPE, DWORD> render[] = {
      {D3DRS_CULLMODE, D3DCULL_NONE},      {D3DRS_ZWRITEENABLE, FALSE},
      {D3DRS_ZFUNC, D3DCMP_ALWAYS},        {D3DRS_ALPHABLENDENABLE, TRUE},
      {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
      {D3DRS_FILLMODE, D3DFILL_WIREFRAME}, {D3DRS_LIGHTING, FALSE}};
  for (auto [state, value] : render) {
    DWORD got = 0;
    device_->GetRenderState(state, &got);
    EXPECT_EQ(got, value) << "render state " << state;
  }
  // The pixel shader's only sampler is s0.
  const std::pair<D3DSAMPLERSTATETYPE, DWORD> sampler[] = {{D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC},
                                                           {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
                                                           {D3DSAMP_MIPFILTER, D3DTEXF_LINEAR},
                                                           {D3DSAMP_MAXANISOTROPY, 16},
                                                           {D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
                                                           {D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR}};
  for (auto [state, value] : sampler) {
    DWORD got = 0;
    device_->GetSamplerState(0, state, &got);
    EXPECT_EQ(got, value) << "sampler state " << state;
  }
  IDirect3DBaseTexture9* bound = nullptr;
  device_->GetTexture(0, &bound);
  EXPECT_EQ(bound, texture_);
  if (bound) bound->Release();
  IDirect3DVertexShader9* vs = nullptr;
  IDirect3DPixelShader9* ps = nullptr;
  device_->GetVertexShader(&vs);
  device_->GetPixelShader(&ps);
  EXPECT_NE(vs, nullptr);
  EXPECT_NE(ps, nullptr);
  if (vs) vs->Release();
  if (ps) ps->Release();
  EXPECT_EQ(effect_->EndPass(), D3D_OK);

  // Pass 1: indexed stage, sampler and texture states, and no pixel shader.
  ASSERT_EQ(effect_->BeginPass(1), D3D_OK);
  DWORD value = 0;
  device_->GetTextureStageState(0, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, DWORD(D3DTOP_SELECTARG2));
  device_->GetSamplerState(1, D3DSAMP_MINFILTER, &value);
  EXPECT_EQ(value, DWORD(D3DTEXF_POINT));
  device_->GetRenderState(D3DRS_ZENABLE, &value);
  EXPECT_EQ(value, DWORD(D3DZB_FALSE));
  device_->GetTexture(2, &bound);
  EXPECT_EQ(bound, texture_);
  if (bound) bound->Release();
  device_->GetPixelShader(&ps);
  EXPECT_EQ(ps, nullptr);
  EXPECT_EQ(effect_->EndPass(), D3D_OK);
  EXPECT_EQ(effect_->End(), D3D_OK);
}

// mul(v, M) in the shader equals v * M on the CPU for column- and row-major packing.
TEST_F(EffectRenderTest, MatricesReachTheShaderAsRowVectorProducts) {
  D3DXMATRIX m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = float(1 + r * 4 + c) * (c % 2 ? -0.5f : 0.25f);
  ASSERT_EQ(effect_->SetMatrix("transform", &m), D3D_OK);
  ASSERT_EQ(effect_->SetMatrix("rowTransform", &m), D3D_OK);
  const float p[4] = {1.0f, -2.0f, 3.0f, 1.0f};
  float expected[4];
  for (int c = 0; c < 4; ++c) expected[c] = p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + p[3] * m.m[3][c];

  UINT passes = 0;
  ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
  for (UINT pass : {0u, 1u}) {
    SCOPED_TRACE(pass);
    ASSERT_EQ(effect_->BeginPass(pass), D3D_OK);
    auto out = RunVertexShader(pass, p);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(out[c], expected[c], 1e-4f) << c;
    effect_->EndPass();
  }
  effect_->End();
}

// Values set inside a pass reach the device at CommitChanges, not before.
TEST_F(EffectRenderTest, CommitChangesSendsParametersSetInsideThePass) {
  D3DXMATRIX identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  D3DXMATRIX scale = identity;
  scale._11 = 3.0f;
  ASSERT_EQ(effect_->SetMatrix("transform", &identity), D3D_OK);
  UINT passes = 0;
  ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
  const float p[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  EXPECT_FLOAT_EQ(RunVertexShader(0, p)[0], 1.0f);
  ASSERT_EQ(effect_->SetMatrix("transform", &scale), D3D_OK);
  EXPECT_FLOAT_EQ(RunVertexShader(0, p)[0], 1.0f);
  ASSERT_EQ(effect_->CommitChanges(), D3D_OK);
  EXPECT_FLOAT_EQ(RunVertexShader(0, p)[0], 3.0f);
  effect_->EndPass();
  EXPECT_EQ(effect_->CommitChanges(), D3DERR_INVALIDCALL);  // no active pass
  effect_->End();
}

TEST_F(EffectRenderTest, EndRestoresTheDeviceAsBeginFoundIt) {
  // Some non-default state of the application's own, including a texture and a shader.
  IDirect3DTexture9* own = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &own, nullptr), D3D_OK);
  device_->SetTexture(0, own);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  const float constants[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  device_->SetVertexShaderConstantF(0, constants, 2);
  const DeviceState before = Capture(device_);

  UINT passes = 0;
  ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
  for (UINT p = 0; p < passes; ++p) {
    ASSERT_EQ(effect_->BeginPass(p), D3D_OK);
    ASSERT_EQ(effect_->EndPass(), D3D_OK);
  }
  EXPECT_NE(Capture(device_), before);
  ASSERT_EQ(effect_->End(), D3D_OK);
  EXPECT_EQ(Capture(device_), before);
  IDirect3DVertexShader9* vs = reinterpret_cast<IDirect3DVertexShader9*>(1);
  device_->GetVertexShader(&vs);
  EXPECT_EQ(vs, nullptr);  // the fixed-function path finds no shader left bound

  device_->SetTexture(0, nullptr);
  EXPECT_EQ(own->Release(), 0u);  // the saved reference was given back
}

TEST_F(EffectRenderTest, BeginFlagsLimitWhatIsSaved) {
  const DeviceState before = Capture(device_);
  UINT passes = 0;
  ASSERT_EQ(effect_->Begin(&passes, D3DXFX_DONOTSAVESTATE), D3D_OK);
  ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
  effect_->EndPass();
  ASSERT_EQ(effect_->End(), D3D_OK);
  DWORD cull = 0;
  device_->GetRenderState(D3DRS_CULLMODE, &cull);
  EXPECT_EQ(cull, DWORD(D3DCULL_NONE));  // left as the pass set it

  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  device_->SetVertexShader(nullptr);
  device_->SetPixelShader(nullptr);
  ASSERT_EQ(effect_->Begin(&passes, D3DXFX_DONOTSAVESHADERSTATE | D3DXFX_DONOTSAVESAMPLERSTATE), D3D_OK);
  ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
  effect_->EndPass();
  ASSERT_EQ(effect_->End(), D3D_OK);
  device_->GetRenderState(D3DRS_CULLMODE, &cull);
  EXPECT_EQ(cull, DWORD(D3DCULL_CCW));  // render states still restored
  IDirect3DVertexShader9* vs = nullptr;
  device_->GetVertexShader(&vs);
  EXPECT_NE(vs, nullptr);  // the shader stays
  if (vs) vs->Release();
  DWORD min_filter = 0;
  device_->GetSamplerState(0, D3DSAMP_MINFILTER, &min_filter);
  EXPECT_EQ(min_filter, DWORD(D3DTEXF_ANISOTROPIC));  // and so do the sampler states
  (void)before;
}

// State values from parameters, or computed from them, follow the parameters; float states
// take the float's bits, colour states a D3DCOLOR, others the integer value.
TEST_F(EffectRenderTest, StatesTakeParameterValuesAtBeginPassAndCommitChanges) {
  ID3DXEffect* effect = Compile(R"(
float fogStart = 2.5;
int cull = 1;
float4 ambientColor = {1.0, 0.5, 0.25, 1.0};
technique T
{
    pass
    {
        FogStart = <fogStart>; CullMode = <cull>; Ambient = <ambientColor>; FogEnd = 3.5;
        AlphaRef = fogStart * 51; StencilRef = (ambientColor.a < 0.9) ? 7 : cull;
    }
}
)");
  ASSERT_NE(effect, nullptr);
  auto state = [&](D3DRENDERSTATETYPE s) {
    DWORD v = 0;
    device_->GetRenderState(s, &v);
    return v;
  };
  auto bits = [](float f) {
    DWORD w;
    std::memcpy(&w, &f, 4);
    return w;
  };
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  EXPECT_EQ(state(D3DRS_FOGSTART), bits(2.5f));
  EXPECT_EQ(state(D3DRS_FOGEND), bits(3.5f));
  EXPECT_EQ(state(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
  EXPECT_EQ(state(D3DRS_AMBIENT), D3DCOLOR_COLORVALUE(1.0f, 0.5f, 0.25f, 1.0f));
  EXPECT_EQ(state(D3DRS_ALPHAREF), 127u);  // expressions: 2.5 * 51, truncated
  EXPECT_EQ(state(D3DRS_STENCILREF), 1u);
  ASSERT_EQ(effect->SetFloat("fogStart", 4.0f), D3D_OK);
  ASSERT_EQ(effect->SetInt("cull", D3DCULL_CW), D3D_OK);
  ASSERT_EQ(effect->CommitChanges(), D3D_OK);
  EXPECT_EQ(state(D3DRS_FOGSTART), bits(4.0f));
  EXPECT_EQ(state(D3DRS_CULLMODE), DWORD(D3DCULL_CW));
  EXPECT_EQ(state(D3DRS_ALPHAREF), 204u);
  EXPECT_EQ(state(D3DRS_STENCILREF), 2u);
  const D3DXVECTOR4 translucent(1.0f, 0.5f, 0.25f, 0.5f);
  ASSERT_EQ(effect->SetVector("ambientColor", &translucent), D3D_OK);
  ASSERT_EQ(effect->CommitChanges(), D3D_OK);
  EXPECT_EQ(state(D3DRS_STENCILREF), 7u);
  effect->EndPass();
  ASSERT_EQ(effect->End(), D3D_OK);
  EXPECT_EQ(state(D3DRS_CULLMODE), DWORD(D3DCULL_CCW));  // the default again
  EXPECT_EQ(state(D3DRS_FOGSTART), 0u);
}

// Vector and matrix states computed from parameters: a float4 for a colour state becomes a
// D3DCOLOR, light and material colours take all four floats, a transform all sixteen.
TEST_F(EffectRenderTest, VectorAndMatrixStateExpressionsFollowTheParameters) {
  ID3DXEffect* effect = Compile(R"(
float4 gColor = {1.0, 0.5, 0.25, 1.0};
float4x4 gMatrix;
float gScale = 2;
technique T
{
    pass
    {
        BlendFactor = (gColor * 0.5);
        TextureTransform[1] = (gMatrix * gScale);
        LightDiffuse[0] = gColor.bgra * gScale;
        LightPosition[0] = gColor.xyz + 1;
    }
}
)");
  ASSERT_NE(effect, nullptr);
  D3DXMATRIX m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  ASSERT_EQ(effect->SetMatrix("gMatrix", &m), D3D_OK);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  DWORD blend = 0;
  device_->GetRenderState(D3DRS_BLENDFACTOR, &blend);
  EXPECT_EQ(blend, D3DCOLOR_COLORVALUE(0.5f, 0.25f, 0.125f, 0.5f));
  D3DMATRIX t;
  ASSERT_EQ(device_->GetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE1), &t), D3D_OK);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(t.m[r][c], 2.0f * m.m[r][c]) << r << "," << c;
  D3DLIGHT9 light;
  ASSERT_EQ(device_->GetLight(0, &light), D3D_OK);
  EXPECT_FLOAT_EQ(light.Diffuse.r, 0.5f);
  EXPECT_FLOAT_EQ(light.Diffuse.g, 1.0f);
  EXPECT_FLOAT_EQ(light.Diffuse.b, 2.0f);
  EXPECT_FLOAT_EQ(light.Diffuse.a, 2.0f);
  EXPECT_FLOAT_EQ(light.Position.x, 2.0f);
  EXPECT_FLOAT_EQ(light.Position.z, 1.25f);
  ASSERT_EQ(effect->SetFloat("gScale", -1.0f), D3D_OK);
  const D3DXVECTOR4 blue(0.0f, 0.0f, 1.0f, 1.0f);
  ASSERT_EQ(effect->SetVector("gColor", &blue), D3D_OK);
  ASSERT_EQ(effect->CommitChanges(), D3D_OK);
  device_->GetRenderState(D3DRS_BLENDFACTOR, &blend);
  EXPECT_EQ(blend, D3DCOLOR_COLORVALUE(0.0f, 0.0f, 0.5f, 0.5f));
  ASSERT_EQ(device_->GetTransform(D3DTRANSFORMSTATETYPE(D3DTS_TEXTURE1), &t), D3D_OK);
  EXPECT_FLOAT_EQ(t.m[3][0], -13.0f);
  effect->EndPass();
  ASSERT_EQ(effect->End(), D3D_OK);
}

// Math on parameters alone runs on the CPU: the shader on the device has no cos of its own,
// and the registers it reads follow each parameter change at CommitChanges and at the next
// BeginPass.
TEST_F(EffectRenderTest, HoistedParameterMathFollowsParameterChanges) {
  effect_ = Compile(R"(
float4 Scale = {2, 2, 2, 2};
float Angle = 0;
float4 VS(float4 p : POSITION) : POSITION { return p * (Scale * cos(Angle)); }
technique T { pass A { VertexShader = compile vs_2_0 VS(); } pass B { VertexShader = compile vs_2_0 VS(); } }
)");
  ASSERT_NE(effect_, nullptr);
  lumaveil::shader::Program program;
  DecodeVertexShader(0, &program);
  for (const lumaveil::shader::Instruction& in : program.code()) EXPECT_NE(in.op, lumaveil::shader::Opcode::SinCos);

  const float p[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  UINT passes = 0;
  ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
  EXPECT_FLOAT_EQ(RunVertexShader(0, p)[0], 2.0f);
  ASSERT_EQ(effect_->SetFloat("Angle", 3.14159265f), D3D_OK);
  EXPECT_FLOAT_EQ(RunVertexShader(0, p)[0], 2.0f);  // not before CommitChanges
  ASSERT_EQ(effect_->CommitChanges(), D3D_OK);
  EXPECT_FLOAT_EQ(RunVertexShader(0, p)[0], -2.0f);
  ASSERT_EQ(effect_->EndPass(), D3D_OK);
  const D3DXVECTOR4 scale(3, 3, 3, 3);
  ASSERT_EQ(effect_->SetVector("Scale", &scale), D3D_OK);
  ASSERT_EQ(effect_->BeginPass(1), D3D_OK);
  EXPECT_FLOAT_EQ(RunVertexShader(1, p)[0], -3.0f);
  effect_->EndPass();
  effect_->End();
}

// Fixed-function state assignments: transforms, lights and the material, restored at End.
TEST_F(EffectRenderTest, FixedFunctionStatesAreAppliedAndRestored) {
  ID3DXEffect* effect = Compile(R"(
float4x4 world;
float4 diffuse = {0.5, 0.25, 1, 1};
technique T
{
    pass
    {
        WorldTransform[0] = <world>; LightEnable[1] = true; LightType[1] = Point;
        LightDiffuse[1] = <diffuse>; LightRange[1] = 7.5; MaterialPower = 8.0;
        MaterialAmbient = float4(0.1, 0.2, 0.3, 0.4);
    }
}
)");
  ASSERT_NE(effect, nullptr);
  D3DXMATRIX world(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1);
  ASSERT_EQ(effect->SetMatrix("world", &world), D3D_OK);
  D3DMATERIAL9 own{};
  own.Power = 2.0f;
  device_->SetMaterial(&own);

  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  D3DMATRIX got;
  ASSERT_EQ(device_->GetTransform(D3DTS_WORLD, &got), D3D_OK);
  EXPECT_EQ(D3DXMATRIX(got), world);
  BOOL enabled = FALSE;
  ASSERT_EQ(device_->GetLightEnable(1, &enabled), D3D_OK);
  EXPECT_TRUE(enabled);
  D3DLIGHT9 light;
  ASSERT_EQ(device_->GetLight(1, &light), D3D_OK);
  EXPECT_EQ(light.Type, D3DLIGHT_POINT);
  EXPECT_EQ(light.Diffuse.r, 0.5f);
  EXPECT_EQ(light.Diffuse.b, 1.0f);
  EXPECT_EQ(light.Range, 7.5f);
  D3DMATERIAL9 material;
  ASSERT_EQ(device_->GetMaterial(&material), D3D_OK);
  EXPECT_EQ(material.Power, 8.0f);
  EXPECT_EQ(material.Ambient.a, 0.4f);
  effect->EndPass();
  ASSERT_EQ(effect->End(), D3D_OK);

  ASSERT_EQ(device_->GetTransform(D3DTS_WORLD, &got), D3D_OK);
  EXPECT_EQ(D3DXMATRIX(got), D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
  ASSERT_EQ(device_->GetLightEnable(1, &enabled), D3D_OK);
  EXPECT_FALSE(enabled);
  ASSERT_EQ(device_->GetMaterial(&material), D3D_OK);
  EXPECT_EQ(material.Power, 2.0f);
  EXPECT_EQ(material.Ambient.a, 0.0f);
}

TEST_F(EffectRenderTest, ProtocolMisuseIsRefused) {
  EXPECT_EQ(effect_->BeginPass(0), D3DERR_INVALIDCALL);  // before Begin
  EXPECT_EQ(effect_->End(), D3DERR_INVALIDCALL);
  UINT passes = 0;
  ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
  EXPECT_EQ(effect_->Begin(&passes, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->BeginPass(passes), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->BeginPass(0xFFFFFFFFu), D3DERR_INVALIDCALL);
  ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
  EXPECT_EQ(effect_->BeginPass(1), D3DERR_INVALIDCALL);  // the previous pass is still active
  EXPECT_EQ(effect_->EndPass(), D3D_OK);
  EXPECT_EQ(effect_->End(), D3D_OK);
  EXPECT_EQ(effect_->OnLostDevice(), D3D_OK);
  EXPECT_EQ(effect_->OnResetDevice(), D3D_OK);
}

}  // namespace
}  // namespace effect_test
