// Effect output: the parameter tree and its D3DX layout, name lookup, default values,
// annotations, sampler and pass states as D3D numbers, constant tables in both matrix
// packings (checked by running them against the CPU product) and the demo-style lighting
// effect against a CPU evaluation of its equations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "run_helpers.h"

namespace lumaveil::hlsl::test {
namespace {

const char* kParams = R"(
struct Light { float3 dir; float3 pos; float4 diffuse; float range; };
Light light : LIGHT0 < string UIName = "Main light"; int Order = 3; >;
float4 colors[4] = { 1, 2, 3, 4,  5, 6, 7, 8,  9, 10, 11, 12,  13, 14, 15, 16 };
float power = 16.0f;
int count = 3;
bool flag = true;
row_major float4x3 rm;
float4x4 cm;
shared float shared_value;
static float not_a_parameter = 2;
string name = "hello";
texture tex < string ResourceName = "color_map.dds"; >;
sampler2D samp = sampler_state { Texture = <tex>; MinFilter = Linear; MagFilter = Point; AddressU = Clamp;
                                 MaxAnisotropy = 8; MipMapLodBias = -0.5; };
float4 VS(float4 p : POSITION) : POSITION { return p * power; }
technique First < string Note = "first"; >
{
  pass P0 { VertexShader = compile vs_2_0 VS(); PixelShader = NULL; CullMode = CCW; ZFunc = LessEqual;
            Lighting = false; FogDensity = 0.25; MinFilter[2] = Anisotropic; Texture[1] = <tex>;
            ColorOp[0] = Modulate; ColorArg1[0] = Texture | Complement; LightEnable[0] = true;
            LightDiffuse[0] = float4(1, 0.5, 0.25, 1); ViewTransform = <cm>; WorldTransform[1] = <cm>;
            ZEnable = flag; SrcBlend = SrcAlpha; ColorWriteEnable = Red | Alpha;
            FogColor = float4(1, 0.5, 0, 1); TextureFactor = 0xFF102030; }
  Pass { }  // the keyword in any case
}
technique Second { pass { } }
)";

TEST(Effect, ParameterTreeLayoutAndLookup) {
  CompileResult r = CompileEffect(kParams, CompileOptions{});
  ASSERT_TRUE(r.ok) << r.messages;
  const EffectDesc& fx = r.effect;
  ASSERT_EQ(fx.parameters.size(), 11u);  // the static is not a parameter
  const Parameter& light = fx.parameters[0];
  EXPECT_EQ(light.cls, ParamClass::Struct);
  EXPECT_EQ(light.semantic, "LIGHT0");
  EXPECT_EQ(light.bytes, 44u);  // 3 + 3 + 4 + 1 floats, no padding
  ASSERT_EQ(light.members.size(), 4u);
  EXPECT_EQ(light.members[0].cls, ParamClass::Vector);
  EXPECT_EQ(light.members[0].columns, 3u);
  ASSERT_EQ(light.annotations.size(), 2u);
  EXPECT_EQ(light.annotations[0].string_value, "Main light");
  EXPECT_EQ(light.annotations[1].type, ParamType::Int);
  int32_t order;
  std::memcpy(&order, light.annotations[1].default_value.data(), 4);
  EXPECT_EQ(order, 3);

  const struct {
    const char* path;
    uint32_t top, offset, size;
    bool element;
  } lookups[] = {
      {"light", 0, 0, 44, false},          {"light.dir", 0, 0, 12, false},   {"light.pos", 0, 12, 12, false},
      {"light.diffuse", 0, 24, 16, false}, {"light.range", 0, 40, 4, false}, {"colors", 1, 0, 64, false},
      {"colors[2]", 1, 32, 16, true},      {"rm", 5, 0, 48, false},          {"cm", 6, 0, 64, false},
  };
  for (const auto& k : lookups) {
    ParameterLocation loc;
    ASSERT_TRUE(FindParameter(fx, k.path, &loc)) << k.path;
    EXPECT_EQ(loc.top_level, k.top) << k.path;
    EXPECT_EQ(loc.byte_offset, k.offset) << k.path;
    EXPECT_EQ(loc.byte_size, k.size) << k.path;
    EXPECT_EQ(loc.is_element, k.element) << k.path;
  }
  for (const char* bad : {"nothing", "light.nope", "colors[4]", "colors[", "light[0]", "power.x", "", "colors[2]x"}) {
    ParameterLocation loc;
    EXPECT_FALSE(FindParameter(fx, bad, &loc)) << bad;
  }
  // Defaults in value layout.
  float c9;
  std::memcpy(&c9, fx.parameters[1].default_value.data() + 8 * 4, 4);
  EXPECT_EQ(c9, 9.0f);
  float pw;
  std::memcpy(&pw, fx.parameters[2].default_value.data(), 4);
  EXPECT_EQ(pw, 16.0f);
  int32_t cnt;
  std::memcpy(&cnt, fx.parameters[3].default_value.data(), 4);
  EXPECT_EQ(cnt, 3);
  EXPECT_EQ(fx.parameters[4].type, ParamType::Bool);
  EXPECT_EQ(fx.parameters[5].cls, ParamClass::MatrixRows);
  EXPECT_EQ(fx.parameters[5].rows, 4u);
  EXPECT_EQ(fx.parameters[5].columns, 3u);
  EXPECT_EQ(fx.parameters[6].cls, ParamClass::MatrixColumns);
  EXPECT_TRUE(fx.parameters[7].shared);
  EXPECT_EQ(fx.parameters[8].type, ParamType::String);
  EXPECT_EQ(fx.parameters[8].string_value, "hello");
  EXPECT_EQ(fx.parameters[9].type, ParamType::Texture);
  EXPECT_EQ(fx.parameters[9].annotations[0].string_value, "color_map.dds");
  const Parameter& samp = fx.parameters[10];
  EXPECT_EQ(samp.type, ParamType::Sampler2D);
  EXPECT_EQ(samp.cls, ParamClass::Object);
  ASSERT_EQ(samp.sampler_states.size(), 6u);
  EXPECT_EQ(samp.sampler_states[0].kind, StateKind::Texture);
  EXPECT_EQ(samp.sampler_states[0].value.kind, StateValue::Kind::Parameter);
  EXPECT_EQ(samp.sampler_states[0].value.parameter, 9u);
  const uint32_t expect_samp[][2] = {{6, 2}, {5, 1}, {1, 3}, {10, 8}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(samp.sampler_states[size_t(i) + 1].kind, StateKind::SamplerState);
    EXPECT_EQ(samp.sampler_states[size_t(i) + 1].state, expect_samp[i][0]);
    EXPECT_EQ(samp.sampler_states[size_t(i) + 1].value.words[0], expect_samp[i][1]);
  }
  float bias;
  std::memcpy(&bias, samp.sampler_states[5].value.words.data(), 4);
  EXPECT_EQ(bias, -0.5f);
}

TEST(Effect, TechniquesPassesAndStates) {
  CompileResult r = CompileEffect(kParams, CompileOptions{});
  ASSERT_TRUE(r.ok) << r.messages;
  const EffectDesc& fx = r.effect;
  ASSERT_EQ(fx.techniques.size(), 2u);
  EXPECT_EQ(fx.techniques[0].name, "First");
  EXPECT_EQ(fx.techniques[0].annotations[0].string_value, "first");
  ASSERT_EQ(fx.techniques[0].passes.size(), 2u);
  EXPECT_EQ(fx.techniques[0].passes[0].name, "P0");
  EXPECT_EQ(fx.techniques[0].passes[1].name, "");
  const auto& s = fx.techniques[0].passes[0].states;
  struct Want {
    StateKind kind;
    uint32_t state, index;
    StateValue::Kind value;
    uint32_t word;
  };
  const Want want[] = {
      {StateKind::VertexShader, 0, 0, StateValue::Kind::Shader, 0},
      {StateKind::PixelShader, 0, 0, StateValue::Kind::Null, 0},
      {StateKind::RenderState, 22, 0, StateValue::Kind::Constant, 3},
      {StateKind::RenderState, 23, 0, StateValue::Kind::Constant, 4},
      {StateKind::RenderState, 137, 0, StateValue::Kind::Constant, 0},
      {StateKind::RenderState, 38, 0, StateValue::Kind::Constant, 0x3E800000u},  // 0.25f
      {StateKind::SamplerState, 6, 2, StateValue::Kind::Constant, 3},
      {StateKind::Texture, 0, 1, StateValue::Kind::Parameter, 9},
      {StateKind::TextureStage, 1, 0, StateValue::Kind::Constant, 4},
      {StateKind::TextureStage, 2, 0, StateValue::Kind::Constant, 0x12},
      {StateKind::LightEnable, 0, 0, StateValue::Kind::Constant, 1},
      {StateKind::Light, uint32_t(LightProperty::Diffuse), 0, StateValue::Kind::Constant, 0x3F800000u},
      {StateKind::Transform, 2, 0, StateValue::Kind::Parameter, 6},
      {StateKind::Transform, 257, 0, StateValue::Kind::Parameter, 6},
      {StateKind::RenderState, 7, 0, StateValue::Kind::Parameter, 4},
      {StateKind::RenderState, 19, 0, StateValue::Kind::Constant, 5},
      {StateKind::RenderState, 168, 0, StateValue::Kind::Constant, 9},
      {StateKind::RenderState, 34, 0, StateValue::Kind::Constant, 0xFFFF8000u},
      {StateKind::RenderState, 60, 0, StateValue::Kind::Constant, 0xFF102030u},
  };
  ASSERT_EQ(s.size(), std::size(want));
  for (size_t i = 0; i < s.size(); ++i) {
    EXPECT_EQ(s[i].kind, want[i].kind) << i;
    EXPECT_EQ(s[i].state, want[i].state) << i;
    EXPECT_EQ(s[i].index, want[i].index) << i;
    EXPECT_EQ(s[i].value.kind, want[i].value) << i;
    if (want[i].value == StateValue::Kind::Constant) {
      EXPECT_EQ(s[i].value.words.at(0), want[i].word) << i;
    }
    if (want[i].value == StateValue::Kind::Parameter) {
      EXPECT_EQ(s[i].value.parameter, want[i].word) << i;
    }
  }
  ASSERT_EQ(fx.shaders.size(), 1u);
  EXPECT_EQ(fx.shaders[0].profile, "vs_2_0");
  EXPECT_EQ(fx.shaders[0].bytecode.front(), 0xFFFE0200u);
  EXPECT_EQ(fx.shaders[0].bytecode.back(), 0x0000FFFFu);
  ASSERT_EQ(fx.shaders[0].constants.size(), 1u);
  EXPECT_EQ(fx.shaders[0].constants[0].path, "power");
}

// mul(v, M) and mul(M, v) in every packing give the CPU products v*M and M*v.
TEST(Effect, MatrixPackingsMatchTheCpuProduct) {
  const float m[16] = {1, 2, 3, 4, -5, 6, 7, 8, 9, 10, -11, 12, 13, 14, 15, 0.5f};
  const float v[4] = {0.5f, -1, 2, 1};
  float vm[4] = {}, mv[4] = {};
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      vm[j] += v[i] * m[i * 4 + j];
      mv[j] += m[j * 4 + i] * v[i];
    }
  const struct {
    const char* what;
    const char* decl;
    uint32_t flags;
  } cases[] = {
      {"default column_major", "float4x4 M;", 0},
      {"row_major qualifier", "row_major float4x4 M;", 0},
      {"pragma", "#pragma pack_matrix(row_major)\nfloat4x4 M;", 0},
      {"compile flag", "float4x4 M;", kFlagPackMatrixRowMajor},
  };
  for (const auto& k : cases) {
    std::string src = std::string(k.decl) +
                      "\nstruct O { float4 p : POSITION; float4 a : TEXCOORD0; float4 b : TEXCOORD1; };\n"
                      "O VS(float4 v : POSITION) { O o; o.p = v; o.a = mul(v, M); o.b = mul(M, v); return o; }\n"
                      "technique T { pass { VertexShader = compile vs_2_0 VS(); } }\n";
    CompileOptions o;
    o.flags = k.flags;
    CompileResult r = CompileEffect(src, o);
    ASSERT_TRUE(r.ok) << k.what << ": " << r.messages;
    Values vals(r.effect);
    ASSERT_TRUE(vals.Set(r.effect, "M", std::vector<float>(m, m + 16)));
    std::string err;
    auto out = RunShader(r.effect, r.effect.shaders[0], vals,
                         {{{shader::Usage::Position, 0}, {v[0], v[1], v[2], v[3]}}}, &err);
    ASSERT_TRUE(err.empty()) << err;
    for (int c = 0; c < 4; ++c) {
      EXPECT_FLOAT_EQ((out[{shader::Usage::TexCoord, 0}][size_t(c)]), vm[c]) << k.what << " v*M " << c;
      EXPECT_FLOAT_EQ((out[{shader::Usage::TexCoord, 1}][size_t(c)]), mv[c]) << k.what << " M*v " << c;
    }
  }
}

struct V3 {
  float x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Norm(V3 a) {
  float k = 1.0f / std::sqrt(Dot(a, a));
  return {a.x * k, a.y * k, a.z * k};
}
V3 MulDir(V3 v, const float* m) {  // row vector times the upper 3x3 of a row-major 4x4
  return {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
          v.x * m[2] + v.y * m[6] + v.z * m[10]};
}
V3 MulPoint(V3 v, const float* m) {
  V3 d = MulDir(v, m);
  return {d.x + m[12], d.y + m[13], d.z + m[14]};
}

TEST(Effect, DirectionalLightingMatchesTheCpuEquations) {
  namespace fs = std::filesystem;
  std::ifstream in(fs::path(LUMAVEIL_HLSL_CORPUS) / "good" / "vertex_lighting.fx");
  std::ostringstream ss;
  ss << in.rdbuf();
  CompileResult r = CompileEffect(ss.str(), CompileOptions{});
  ASSERT_TRUE(r.ok) << r.messages;
  const EffectDesc& fx = r.effect;
  // A rotation-and-translation world-view, an identity view, a scaled projection.
  const float c = std::cos(0.3f), s = std::sin(0.3f);
  const float wv[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0.5f, -0.25f, 4, 1};
  const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float wvp[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 1, 0, 0, -0.1f, 0};
  Values vals(fx);
  auto set = [&](const char* n, std::vector<float> v) { ASSERT_TRUE(vals.Set(fx, n, v)) << n; };
  set("worldViewMatrix", std::vector<float>(wv, wv + 16));
  set("worldViewInverseTransposeMatrix",
      std::vector<float>(wv, wv + 16));  // orthonormal: its own inverse transpose for normals
  set("viewMatrix", std::vector<float>(view, view + 16));
  set("worldViewProjectionMatrix", std::vector<float>(wvp, wvp + 16));
  set("globalAmbient", {0.1f, 0.1f, 0.1f, 1});
  set("light.dir", {0.2f, -1, 0.4f});
  set("light.ambient", {0.05f, 0.05f, 0.05f, 1});
  set("light.diffuse", {1, 0.9f, 0.8f, 1});
  set("light.specular", {1, 1, 1, 1});
  set("material.ambient", {1, 1, 1, 1});
  set("material.diffuse", {0.8f, 0.6f, 0.4f, 1});
  set("material.emissive", {0, 0, 0.1f, 0});
  set("material.specular", {0.5f, 0.5f, 0.5f, 1});
  set("material.shininess", {20});
  const Shader& vs = fx.shaders[fx.techniques[0].passes[0].states[0].value.shader];
  const V3 positions[] = {{1, 1, -1}, {-1, 0.5f, 1}, {0.3f, -1, 0.2f}};
  const V3 normals[] = {{0, 1, 0}, {0, 0, -1}, {0.6f, 0, 0.8f}};
  for (int k = 0; k < 3; ++k) {
    V3 p = positions[k], n = normals[k];
    std::string err;
    auto out = RunShader(fx, vs, vals,
                         {{{shader::Usage::Position, 0}, {p.x, p.y, p.z, 1}},
                          {{shader::Usage::Normal, 0}, {n.x, n.y, n.z, 0}},
                          {{shader::Usage::TexCoord, 0}, {0.25f, 0.75f, 0, 0}}},
                         &err);
    ASSERT_TRUE(err.empty()) << err;
    V3 world = MulPoint(p, wv);
    V3 view_dir = Norm({-world.x, -world.y, -world.z});
    V3 ld = Norm(MulDir({0.2f, -1, 0.4f}, view));
    V3 light_dir = {-ld.x, -ld.y, -ld.z};
    V3 normal = Norm(MulDir(n, wv));
    V3 half = Norm(light_dir + view_dir);
    float ndl = std::clamp(Dot(normal, light_dir), 0.0f, 1.0f);
    float ndh = std::clamp(Dot(normal, half), 0.0f, 1.0f);
    float power = ndl == 0 ? 0 : std::pow(ndh, 20.0f);
    const float diffuse[4] = {0.8f * 1, 0.6f * 0.9f, 0.4f * 0.8f, 1};
    for (int ch = 0; ch < 3; ++ch) {
      float expect = 1.0f * (0.1f + 0.05f) + diffuse[ch] * ndl + (ch == 2 ? 0.1f : 0);
      EXPECT_NEAR((out[{shader::Usage::Color, 0}][size_t(ch)]), std::min(expect, 1.0f), 1e-4f)
          << "vertex " << k << " ch " << ch;
      EXPECT_NEAR((out[{shader::Usage::Color, 1}][size_t(ch)]), 0.5f * power, 1e-4f) << "vertex " << k << " ch " << ch;
    }
    float clip[4] = {};
    const float pin[4] = {p.x, p.y, p.z, 1};
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) clip[j] += pin[i] * wvp[i * 4 + j];
    for (int j = 0; j < 4; ++j) EXPECT_NEAR((out[{shader::Usage::Position, 0}][size_t(j)]), clip[j], 1e-5f);
    EXPECT_FLOAT_EQ((out[{shader::Usage::TexCoord, 0}][1]), 0.75f);
  }
}

TEST(Effect, ExpandBindingNeverReadsPastTheValue) {
  ConstantBinding b;
  b.rows = 4;
  b.columns = 4;
  b.registers_per_element = 4;
  b.register_count = 4;
  b.transpose = true;
  b.byte_offset = 32;
  float value[12];
  for (int i = 0; i < 12; ++i) value[i] = float(i);
  uint32_t out[16];
  ExpandBinding(b, reinterpret_cast<const uint8_t*>(value), sizeof value, out);
  // Only the first row (scalars 8..11) lies inside the value: column k gets m[0][k] in .x.
  for (int k = 0; k < 4; ++k) {
    float x;
    std::memcpy(&x, &out[k * 4], 4);
    EXPECT_EQ(x, float(8 + k));
    EXPECT_EQ(out[k * 4 + 1], 0u);
  }
}

}  // namespace
}  // namespace lumaveil::hlsl::test
