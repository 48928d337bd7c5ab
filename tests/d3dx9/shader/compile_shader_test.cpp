// D3DXCompileShader[FromFile]: the constant descriptions a compiled shader's table reports,
// the bytecode the device accepts and runs, and the documented failures.
#include <d3dx9.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "buffer_text.h"
#include "tests/support/headless_window_and_device.h"

namespace {

struct Compiled {
  HRESULT hr = E_FAIL;
  ID3DXBuffer* shader = nullptr;
  ID3DXConstantTable* table = nullptr;
  std::string errors;
  ~Compiled() {
    if (shader) shader->Release();
    if (table) table->Release();
  }
};

void Compile(const std::string& src, const char* entry, const char* profile, Compiled* out, DWORD flags = 0,
             const D3DXMACRO* defines = nullptr) {
  ID3DXBuffer* errors = nullptr;
  out->hr = D3DXCompileShader(src.data(), UINT(src.size()), defines, nullptr, entry, profile, flags, &out->shader,
                              &errors, &out->table);
  out->errors = BufferText(errors);
  if (errors) errors->Release();
}

struct Expected {
  const char* name;
  D3DXREGISTER_SET set;
  int index;  // -1: not checked (placed by the compiler)
  UINT count;
  D3DXPARAMETER_CLASS cls;
  D3DXPARAMETER_TYPE type;
  UINT rows, columns, elements, members, bytes;
};

struct DescCase {
  const char* what;
  const char* source;  // a vs_2_0 `main` (or ps_2_0 `ps` when it samples)
  const char* profile;
  DWORD flags;
  Expected expected;
};

const DescCase kDescCases[] = {
    {"a column-major matrix takes one register per column",
     "float4x4 WorldViewProj : register(c4);\n"
     "float4 main(float4 p : POSITION) : POSITION { return mul(p, WorldViewProj); }",
     "vs_2_0",
     0,
     {"WorldViewProj", D3DXRS_FLOAT4, 4, 4, D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 4, 4, 1, 0, 64}},
    {"a column-major 4x3 matrix takes three registers",
     "float4x3 World;\n"
     "float4 main(float4 p : POSITION) : POSITION { return float4(mul(p, World), 1); }",
     "vs_2_0",
     0,
     {"World", D3DXRS_FLOAT4, 0, 3, D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 4, 3, 1, 0, 48}},
    {"row_major: one register per row",
     "row_major float4x3 World;\n"
     "float4 main(float4 p : POSITION) : POSITION { return float4(mul(p, World), 1); }",
     "vs_2_0",
     0,
     {"World", D3DXRS_FLOAT4, 0, 4, D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 4, 3, 1, 0, 48}},
    {"PACKMATRIX_ROWMAJOR packs undecorated matrices by rows",
     "float3x4 M;\n"
     "float4 main(float4 p : POSITION) : POSITION { return float4(mul(M, p), 1); }",
     "vs_2_0",
     D3DXSHADER_PACKMATRIX_ROWMAJOR,
     {"M", D3DXRS_FLOAT4, 0, 3, D3DXPC_MATRIX_ROWS, D3DXPT_FLOAT, 3, 4, 1, 0, 48}},
    {"a vector",
     "float3 LightDir;\n"
     "float4 main(float4 p : POSITION) : POSITION { return p + LightDir.xyzz; }",
     "vs_2_0",
     0,
     {"LightDir", D3DXRS_FLOAT4, 0, 1, D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 3, 1, 0, 12}},
    {"a scalar int lives in a float register",
     "int Count;\n"
     "float4 main(float4 p : POSITION) : POSITION { return p * Count; }",
     "vs_2_0",
     0,
     {"Count", D3DXRS_FLOAT4, 0, 1, D3DXPC_SCALAR, D3DXPT_INT, 1, 1, 1, 0, 4}},
    {"an array indexed at run time keeps all its elements",
     "float4 Colors[3];\n"
     "float4 main(float4 p : POSITION, int i : BLENDINDICES) : POSITION { return p + Colors[i]; }",
     "vs_2_0",
     0,
     {"Colors", D3DXRS_FLOAT4, 0, 3, D3DXPC_VECTOR, D3DXPT_FLOAT, 1, 4, 3, 0, 48}},
    {"a struct whose members are used in order",
     "struct Light { float4 dir; float4 color; };\nLight light;\n"
     "float4 main(float4 p : POSITION) : POSITION { return p * light.dir + light.color; }",
     "vs_2_0",
     0,
     {"light", D3DXRS_FLOAT4, 0, 2, D3DXPC_STRUCT, D3DXPT_VOID, 0, 0, 1, 2, 32}},
    {"a uniform parameter of the entry point is a constant named $ and its name",
     "float4 main(float4 p : POSITION, uniform float4x4 wvp) : POSITION { return mul(p, wvp); }",
     "vs_2_0",
     0,
     {"$wvp", D3DXRS_FLOAT4, -1, 4, D3DXPC_MATRIX_COLUMNS, D3DXPT_FLOAT, 4, 4, 1, 0, 64}},
    {"a uniform sampler parameter",
     "float4 ps(float2 uv : TEXCOORD0, uniform sampler2D tex) : COLOR { return tex2D(tex, uv); }",
     "ps_2_0",
     0,
     {"$tex", D3DXRS_SAMPLER, 0, 1, D3DXPC_OBJECT, D3DXPT_SAMPLER2D, 1, 1, 1, 0, 4}},
    {"a sampler",
     "sampler2D Tex : register(s2);\n"
     "float4 ps(float2 uv : TEXCOORD0) : COLOR { return tex2D(Tex, uv); }",
     "ps_2_0",
     0,
     {"Tex", D3DXRS_SAMPLER, 2, 1, D3DXPC_OBJECT, D3DXPT_SAMPLER2D, 1, 1, 1, 0, 4}},
};

TEST(CompileShaderTest, TablesDescribeConstantsAsDocumented) {
  for (const DescCase& c : kDescCases) {
    SCOPED_TRACE(c.what);
    Compiled r;
    Compile(c.source, c.profile[0] == 'p' ? "ps" : "main", c.profile, &r, c.flags);
    ASSERT_EQ(r.hr, D3D_OK) << r.errors;
    ASSERT_NE(r.table, nullptr);
    D3DXHANDLE h = r.table->GetConstantByName(nullptr, c.expected.name);
    ASSERT_NE(h, nullptr);
    D3DXCONSTANT_DESC d{};
    UINT n = 1;
    ASSERT_EQ(r.table->GetConstantDesc(h, &d, &n), D3D_OK);
    EXPECT_EQ(n, 1u);
    EXPECT_STREQ(d.Name, c.expected.name);
    EXPECT_EQ(d.RegisterSet, c.expected.set);
    if (c.expected.index >= 0) EXPECT_EQ(d.RegisterIndex, UINT(c.expected.index));
    EXPECT_EQ(d.RegisterCount, c.expected.count);
    EXPECT_EQ(d.Class, c.expected.cls);
    EXPECT_EQ(d.Type, c.expected.type);
    EXPECT_EQ(d.Rows, c.expected.rows);
    EXPECT_EQ(d.Columns, c.expected.columns);
    EXPECT_EQ(d.Elements, c.expected.elements);
    EXPECT_EQ(d.StructMembers, c.expected.members);
    EXPECT_EQ(d.Bytes, c.expected.bytes);
    if (d.RegisterSet == D3DXRS_SAMPLER)
      EXPECT_EQ(r.table->GetSamplerIndex(h), d.RegisterIndex);
    else
      EXPECT_EQ(r.table->GetSamplerIndex(h), UINT(-1));

    // The same table comes back from the bytecode alone.
    ID3DXConstantTable* again = nullptr;
    ASSERT_EQ(D3DXGetShaderConstantTable(static_cast<const DWORD*>(r.shader->GetBufferPointer()), &again), D3D_OK);
    D3DXCONSTANT_DESC d2{};
    ASSERT_EQ(again->GetConstantDesc(c.expected.name, &d2, nullptr), D3D_OK);
    EXPECT_EQ(d2.RegisterIndex, d.RegisterIndex);
    EXPECT_EQ(d2.RegisterCount, d.RegisterCount);
    EXPECT_EQ(again->GetBufferSize(), r.table->GetBufferSize());
    EXPECT_EQ(std::memcmp(again->GetBufferPointer(), r.table->GetBufferPointer(), again->GetBufferSize()), 0);
    again->Release();
  }
}

TEST(CompileShaderTest, MembersElementsNamesAndDefaults) {
  Compiled r;
  Compile(
      "struct Light { float3 dir; float4 color; };\nLight light;\n"
      "float4 Colors[3];\nfloat4 Tint = {0.25, 0.5, 0.75, 1};\nfloat4 Unused;\n"
      "float4 main(float4 p : POSITION, int i : BLENDINDICES) : POSITION {\n"
      "  return p * light.dir.xyzz + light.color + Colors[i] + Tint; }",
      "main", "vs_2_0", &r);
  ASSERT_EQ(r.hr, D3D_OK) << r.errors;
  D3DXCONSTANTTABLE_DESC td{};
  ASSERT_EQ(r.table->GetDesc(&td), D3D_OK);
  EXPECT_EQ(td.Version, D3DVS_VERSION(2, 0));
  EXPECT_EQ(td.Constants, 3u);  // Unused is not in the table
  EXPECT_EQ(r.table->GetConstantByName(nullptr, "Unused"), nullptr);
  EXPECT_EQ(r.table->GetConstant(nullptr, 3), nullptr);

  D3DXHANDLE light = r.table->GetConstantByName(nullptr, "light");
  ASSERT_NE(light, nullptr);
  D3DXCONSTANT_DESC ld{}, md{};
  r.table->GetConstantDesc(light, &ld, nullptr);
  D3DXHANDLE color = r.table->GetConstant(light, 1);
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(r.table->GetConstantByName(light, "color"), color);
  EXPECT_EQ(r.table->GetConstantByName(nullptr, "light.color"), color);
  r.table->GetConstantDesc(color, &md, nullptr);
  EXPECT_STREQ(md.Name, "color");
  EXPECT_EQ(md.RegisterIndex, ld.RegisterIndex + 1);
  EXPECT_EQ(md.RegisterCount, 1u);
  EXPECT_EQ(md.Columns, 4u);

  D3DXHANDLE colors = r.table->GetConstantByName(nullptr, "Colors");
  D3DXCONSTANT_DESC cd{}, ed{};
  r.table->GetConstantDesc(colors, &cd, nullptr);
  D3DXHANDLE second = r.table->GetConstantElement(colors, 2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(r.table->GetConstantByName(nullptr, "Colors[2]"), second);
  EXPECT_EQ(r.table->GetConstantElement(colors, 3), nullptr);
  r.table->GetConstantDesc(second, &ed, nullptr);
  EXPECT_EQ(ed.RegisterIndex, cd.RegisterIndex + 2);
  EXPECT_EQ(ed.Elements, 1u);
  EXPECT_EQ(ed.Bytes, 16u);
  EXPECT_EQ(cd.DefaultValue, nullptr);

  D3DXCONSTANT_DESC tint{};
  ASSERT_EQ(r.table->GetConstantDesc("Tint", &tint, nullptr), D3D_OK);
  ASSERT_NE(tint.DefaultValue, nullptr);
  const float* f = static_cast<const float*>(tint.DefaultValue);
  EXPECT_EQ(f[0], 0.25f);
  EXPECT_EQ(f[3], 1.0f);

  for (const char* bad : {"light.nothing", "Colors[3]", "Colors[", "light.", "Tint[0]x", "", "nothing"})
    EXPECT_EQ(r.table->GetConstantByName(nullptr, bad), nullptr) << bad;
  EXPECT_EQ(r.table->GetConstantDesc("nothing", &tint, nullptr), D3DERR_INVALIDCALL);
}

TEST(CompileShaderTest, StructsWithUnusedMembersListTheUsedOnesByPath) {
  Compiled r;
  Compile(
      "struct S { float4 a; float4 b; float4 c; };\nS s;\n"
      "float4 main(float4 p : POSITION) : POSITION { return p * s.c + s.a; }",
      "main", "vs_2_0", &r);
  ASSERT_EQ(r.hr, D3D_OK) << r.errors;
  EXPECT_EQ(r.table->GetConstantByName(nullptr, "s"), nullptr);
  EXPECT_EQ(r.table->GetConstantByName(nullptr, "s.b"), nullptr);
  D3DXCONSTANT_DESC a{}, c{};
  ASSERT_EQ(r.table->GetConstantDesc("s.a", &a, nullptr), D3D_OK);
  ASSERT_EQ(r.table->GetConstantDesc("s.c", &c, nullptr), D3D_OK);
  EXPECT_STREQ(a.Name, "s.a");
  EXPECT_EQ(a.Class, D3DXPC_VECTOR);
  EXPECT_EQ(a.Columns, 4u);
  EXPECT_NE(a.RegisterIndex, c.RegisterIndex);
  EXPECT_EQ(a.RegisterCount, 1u);
}

TEST(CompileShaderTest, FailuresReportTheDocumentedShape) {
  const std::string good = "float4 main(float4 p : POSITION) : POSITION { return p; }";
  struct Case {
    const char* what;
    std::string source;
    const char* entry;
    const char* profile;
    const char* message;  // in the error buffer
  } cases[] = {
      {"syntax", "float4 main(float4 p : POSITION) : POSITION { return p }", "main", "vs_2_0", "memory(1,"},
      {"undeclared", "float4 main() : POSITION { return q; }", "main", "vs_2_0", "error X3004"},
      {"no entry point", good, "vsmain", "vs_2_0", "error X3501: 'vsmain': entrypoint not found"},
      {"unknown target", good, "main", "vs_9_9", "error X3502"},
      {"pixel target for a vertex function", good, "main", "ps_2_0", "error X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Compiled r;
    Compile(c.source, c.entry, c.profile, &r);
    EXPECT_EQ(r.hr, E_FAIL);
    EXPECT_EQ(r.shader, nullptr);
    EXPECT_EQ(r.table, nullptr);
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
  }
  ID3DXBuffer* shader = reinterpret_cast<ID3DXBuffer*>(1);
  EXPECT_EQ(D3DXCompileShader(nullptr, 0, nullptr, nullptr, "main", "vs_2_0", 0, &shader, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(shader, nullptr);
  EXPECT_EQ(D3DXCompileShader(good.data(), UINT(good.size()), nullptr, nullptr, nullptr, "vs_2_0", 0, &shader, nullptr,
                              nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCompileShader(good.data(), UINT(good.size()), nullptr, nullptr, "main", nullptr, 0, &shader, nullptr,
                              nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCompileShader(good.data(), UINT(good.size()), nullptr, nullptr, "main", "vs_2_0", 0, nullptr, nullptr,
                              nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCompileShaderFromFileA("/nonexistent/x.hlsl", nullptr, nullptr, "main", "vs_2_0", 0, &shader, nullptr,
                                       nullptr),
            D3DXERR_INVALIDDATA);
}

TEST(CompileShaderTest, EveryKnownTargetCompiles) {
  const std::string vs = "float4x4 M;\nfloat4 main(float4 p : POSITION) : POSITION { return mul(p, M); }";
  const std::string ps = "float4 C;\nfloat4 main() : COLOR { return C; }";
  for (const char* target : {"vs_1_1", "vs_2_0", "vs_2_a", "vs_3_0", "ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0"}) {
    SCOPED_TRACE(target);
    Compiled r;
    Compile(target[0] == 'v' ? vs : ps, "main", target, &r);
    ASSERT_EQ(r.hr, D3D_OK) << r.errors;
    D3DXCONSTANTTABLE_DESC d{};
    r.table->GetDesc(&d);
    EXPECT_EQ(d.Version, static_cast<const DWORD*>(r.shader->GetBufferPointer())[0]);
    EXPECT_EQ(d.Constants, 1u);
  }
  // Flags that change how the code is generated, not what it computes, are accepted.
  Compiled flagged;
  Compile(vs, "main", "vs_2_0", &flagged,
          D3DXSHADER_DEBUG | D3DXSHADER_SKIPOPTIMIZATION | D3DXSHADER_PARTIALPRECISION | D3DXSHADER_AVOID_FLOW_CONTROL |
              D3DXSHADER_IEEE_STRICTNESS);
  EXPECT_EQ(flagged.hr, D3D_OK) << flagged.errors;
  Compiled prefer;
  Compile(vs, "main", "vs_3_0", &prefer, D3DXSHADER_PREFER_FLOW_CONTROL);
  EXPECT_EQ(prefer.hr, D3D_OK) << prefer.errors;
  // ps_1_x only under backwards compatibility.
  Compiled legacy, upgraded;
  Compile(ps, "main", "ps_1_4", &legacy);
  EXPECT_EQ(legacy.hr, E_FAIL);
  Compile(ps, "main", "ps_1_4", &upgraded, D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY);
  EXPECT_EQ(upgraded.hr, D3D_OK) << upgraded.errors;
}

// The oldest targets run on the device: a vs_1_1 shader (its version token, and pow, sin,
// normalize and abs built from vs_1_1 instructions) colours a quad that a ps_1_4 shader,
// upgraded under backwards compatibility, passes on.
TEST(CompileShaderTest, Vs11AndPs14ProgramsDrawOnTheDevice) {
  const std::string vs =
      "float4 K;\n"
      "void main(float4 p : POSITION, out float4 o : POSITION, out float4 c : COLOR0) {\n"
      "  o = p;\n"
      "  c = float4(pow(K.x, 2), sin(K.y), normalize(K.zzw).z, abs(K.w - 1));\n"
      "}";
  const std::string ps = "float4 main(float4 c : COLOR0) : COLOR { return c.bgra; }";
  Compiled v, p;
  Compile(vs, "main", "vs_1_1", &v);
  Compile(ps, "main", "ps_1_4", &p, D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY);
  ASSERT_EQ(v.hr, D3D_OK) << v.errors;
  ASSERT_EQ(p.hr, D3D_OK) << p.errors;
  const DWORD* vs_words = static_cast<const DWORD*>(v.shader->GetBufferPointer());
  EXPECT_EQ(vs_words[0], 0xFFFE0101u);
  HeadlessWindowAndDevice headless;
  ASSERT_TRUE(headless.Create(8, 8, false));
  IDirect3DDevice9* d = headless.device;
  IDirect3DVertexShader9* vshader = nullptr;
  IDirect3DPixelShader9* pshader = nullptr;
  ASSERT_EQ(d->CreateVertexShader(vs_words, &vshader), D3D_OK);
  ASSERT_EQ(d->CreatePixelShader(static_cast<const DWORD*>(p.shader->GetBufferPointer()), &pshader), D3D_OK);
  // K = (0.5, asin(0.5), 0.6, 0.8): colour (0.25, 0.5, 0.8 / sqrt(0.36 + 0.36 + 0.64), 0.2).
  const float k[4] = {0.5f, 0.5235988f, 0.6f, 0.8f};
  d->SetVertexShaderConstantF(0, k, 1);
  d->SetVertexShader(vshader);
  d->SetPixelShader(pshader);
  d->SetFVF(D3DFVF_XYZ);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  const float quad[] = {-1, -1, 0.5f, -1, 1, 0.5f, 1, -1, 0.5f, 1, 1, 0.5f};
  d->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1, 0);
  d->BeginScene();
  EXPECT_EQ(d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 12), D3D_OK);
  d->EndScene();
  const std::vector<uint32_t> pixels = headless.BackBufferPixels();
  ASSERT_EQ(pixels.size(), 64u);
  // Written as .bgra: red 0.686 (0.8 / sqrt(1.36)), green 0.5, blue 0.25.
  const uint32_t got = pixels[4 * 8 + 4];
  auto near = [](uint32_t channel, float want) { return std::abs(float(channel) - want * 255) <= 1.5f; };
  EXPECT_TRUE(near((got >> 16) & 0xFF, 0.8f / std::sqrt(1.36f)) && near((got >> 8) & 0xFF, 0.5f) &&
              near(got & 0xFF, 0.25f))
      << std::hex << got;
  vshader->Release();
  pshader->Release();
}

TEST(CompileShaderTest, FilesDefinesAndWideNames) {
  const std::string path = ::testing::TempDir() + "compile_shader_test.hlsl";
  const std::string include = ::testing::TempDir() + "compile_shader_test.inc";
  std::ofstream(include) << "float4 Offset;\n";
  std::ofstream(path) << "#include \"compile_shader_test.inc\"\n"
                         "float4 main(float4 p : POSITION) : POSITION { return p + Offset * SCALE; }\n";
  const D3DXMACRO defines[] = {{"SCALE", "2"}, {nullptr, nullptr}};
  ID3DXBuffer* shader = nullptr;
  ID3DXBuffer* errors = nullptr;
  ID3DXConstantTable* table = nullptr;
  ASSERT_EQ(D3DXCompileShaderFromFileA(path.c_str(), defines, nullptr, "main", "vs_2_0", 0, &shader, &errors, &table),
            D3D_OK)
      << BufferText(errors);
  EXPECT_NE(table->GetConstantByName(nullptr, "Offset"), nullptr);
  table->Release();
  shader->Release();

  // Without SCALE the error names the file and line.
  std::wstring wide(path.begin(), path.end());
  ASSERT_EQ(D3DXCompileShaderFromFileW(wide.c_str(), nullptr, nullptr, "main", "vs_2_0", 0, &shader, &errors, nullptr),
            E_FAIL);
  EXPECT_NE(BufferText(errors).find(path + "(2,"), std::string::npos) << BufferText(errors);
  errors->Release();
  std::remove(path.c_str());
  std::remove(include.c_str());
}

TEST(CompileShaderTest, TablesThatDoNotDecodeAreRefused) {
  Compiled r;
  Compile("float4 C;\nfloat4 main() : COLOR { return C; }", "main", "ps_2_0", &r);
  ASSERT_EQ(r.hr, D3D_OK) << r.errors;
  const DWORD* code = static_cast<const DWORD*>(r.shader->GetBufferPointer());
  const size_t words = r.shader->GetBufferSize() / 4;
  ASSERT_EQ(code[1] & 0xFFFF, 0xFFFEu);
  ASSERT_EQ(code[2], 0x42415443u);  // 'CTAB'
  const DWORD no_table[] = {D3DPS_VERSION(2, 0), 0x0000FFFF};
  ID3DXConstantTable* table = nullptr;
  EXPECT_EQ(D3DXGetShaderConstantTable(no_table, &table), D3DXERR_INVALIDDATA);
  EXPECT_EQ(D3DXGetShaderConstantTable(nullptr, &table), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXGetShaderConstantTable(code, nullptr), D3DERR_INVALIDCALL);
  // Every header word pushed out of range in turn: refused, never read outside the comment.
  const size_t comment_words = (code[1] >> 16) - 1;
  for (size_t w = 0; w < 7 && w < comment_words; ++w) {
    std::vector<DWORD> bad(code, code + words);
    bad[3 + w] = 0x7FFFFFF0;
    ID3DXConstantTable* t = nullptr;
    HRESULT hr = D3DXGetShaderConstantTable(bad.data(), &t);
    if (w == 2 || w == 5)
      EXPECT_EQ(hr, D3D_OK);  // the version and flags words are not offsets
    else
      EXPECT_EQ(hr, D3DXERR_INVALIDDATA) << "word " << w;
    if (t) t->Release();
  }
}

}  // namespace
