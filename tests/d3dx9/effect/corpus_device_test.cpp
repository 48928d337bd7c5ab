// The compiler's good corpus (tests/hlsl/corpus/good) on the device. Every effect is created
// with D3DXCreateEffectFromFileA and every pass of every technique is drawn over a quad
// whose vertices carry what its vertex shader reads. Then each `// run:` expectation of the
// file is checked through the device:
//
// - a pixel shader run: the pass is applied (its states, constants, preshaders and sampler
//   bindings), a pass-through vertex shader of ours carries the run's inputs, constant over
//   a quad covering the target, and the pixel the device writes must be the expected colour
//   saturated, blended over black and alpha-tested by the pass's own output states. Only
//   coverage is forced (no culling, solid fill), so the quad always covers the pixel. Every
//   texture the shader samples is a coordinate texture: texel (x, y) holds
//   (x / 255, y / 255, 0.5, 1), so a read at (u, v) gives about (u, v, 0.5, 1) like the
//   corpus's stand-in texture.
// - a vertex shader run: the shader and the constants the device holds after BeginPass run
//   through the interpreter and must give the expected outputs exactly (this is what the
//   effect uploaded, preshader results included); then the vertex is drawn by the device as
//   a point, which must land where its POSITION says, and a probe pixel shader of ours
//   reports at that pixel how far each expected TEXCOORD/COLOR output is from its value.
#include <d3dx9.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "corpus_directives.h"
#include "effect_fixture.h"
#include "interpreter.h"
#include "run_helpers.h"

namespace effect_test {
namespace {

using lumaveil::hlsl::test::Float4;
using lumaveil::hlsl::test::SemanticKey;
namespace corpus = lumaveil::hlsl::test;
namespace shader = lumaveil::shader;

struct Expectation {
  SemanticKey semantic;
  std::vector<float> values;  // as many components as the file gives
};

// One `// run:` block with its `// set:` lines (those before the first run belong to it;
// values persist across runs, as in the compiler's corpus test).
struct CorpusRun {
  std::string text;  // the run line, for messages
  std::string technique;
  UINT pass = 0;
  bool vertex = false;
  std::vector<std::pair<std::string, std::vector<float>>> sets;
  std::map<SemanticKey, Float4> inputs;
  std::vector<Expectation> outputs;
  bool killed = false;
};

struct CorpusEffect {
  std::vector<std::pair<std::string, std::string>> macros;
  DWORD flags = 0;
  std::vector<CorpusRun> runs;
};

CorpusEffect ReadCorpusEffect(const std::string& source) {
  CorpusEffect fx;
  std::vector<std::pair<std::string, std::vector<float>>> pending_sets;
  for (const auto& [name, value] : corpus::Directives(source)) {
    if (name == "define") {
      size_t eq = value.find('=');
      fx.macros.push_back({value.substr(0, eq), eq == std::string::npos ? "1" : value.substr(eq + 1)});
    } else if (name == "flags") {
      if (value == "rowmajor") fx.flags |= D3DXSHADER_PACKMATRIX_ROWMAJOR;
      if (value == "compat") fx.flags |= D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY;
    } else if (name == "set") {
      size_t eq = value.find('=');
      (fx.runs.empty() ? pending_sets : fx.runs.back().sets)
          .push_back({corpus::Trim(value.substr(0, eq)), corpus::Numbers(value.substr(eq + 1))});
    } else if (name == "run") {
      CorpusRun run;
      std::istringstream in(value);
      std::string stage;
      in >> run.technique >> run.pass >> stage;
      run.text = value;
      run.vertex = stage == "vs";
      run.sets = std::move(pending_sets);
      pending_sets.clear();
      fx.runs.push_back(std::move(run));
    } else if (fx.runs.empty()) {
      continue;
    } else if (name == "in" || name == "out") {
      size_t eq = value.find('=');
      SemanticKey key;
      if (!corpus::ParseSemantic(corpus::Trim(value.substr(0, eq)), &key)) continue;
      std::vector<float> n = corpus::Numbers(value.substr(eq + 1));
      if (name == "out") {
        fx.runs.back().outputs.push_back({key, n});
      } else {
        Float4 f = {0, 0, 0, 1};
        for (size_t i = 0; i < n.size() && i < 4; ++i) f[i] = n[i];
        fx.runs.back().inputs[key] = f;
      }
    } else if (name == "killed") {
      fx.runs.back().killed = true;
    }
  }
  return fx;
}

template <typename ShaderObject>
std::vector<uint32_t> FunctionOf(ShaderObject* object) {
  UINT size = 0;
  if (!object || FAILED(object->GetFunction(nullptr, &size))) return {};
  std::vector<uint32_t> words(size / 4);
  if (FAILED(object->GetFunction(words.data(), &size))) return {};
  return words;
}

// The interpolated inputs (or the outputs) of a program, in declaration order: not VPOS
// or VFACE.
std::vector<SemanticKey> Semantics(const std::vector<shader::IoSlot>& slots) {
  std::vector<SemanticKey> out;
  for (const shader::IoSlot& s : slots)
    if (s.file != shader::RegFile::MiscType) out.push_back({s.usage, s.usage_index});
  return out;
}

// Vertices of float4 elements, one per semantic, POSITION0 first.
struct VertexLayout {
  std::vector<SemanticKey> elements;
  IDirect3DVertexDeclaration9* declaration = nullptr;

  UINT Stride() const { return UINT(elements.size() * 16); }
  bool Create(IDirect3DDevice9* device, const std::vector<SemanticKey>& semantics) {
    elements = {{shader::Usage::Position, 0}};
    for (const SemanticKey& k : semantics)
      if (k != elements[0]) elements.push_back(k);
    std::vector<D3DVERTEXELEMENT9> decl;
    for (size_t i = 0; i < elements.size(); ++i)
      decl.push_back({0, WORD(i * 16), D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, BYTE(elements[i].first),
                      BYTE(elements[i].second)});
    decl.push_back(D3DDECL_END());
    return SUCCEEDED(device->CreateVertexDeclaration(decl.data(), &declaration));
  }
  ~VertexLayout() {
    if (declaration) declaration->Release();
  }
  // Appends one vertex at `position`; other elements take `values` or, for the semantics
  // it lacks, `fallback`.
  void Append(std::vector<float>* out, Float4 position, const std::map<SemanticKey, Float4>& values,
              const std::map<SemanticKey, Float4>& fallback = {}) const {
    for (const SemanticKey& k : elements) {
      Float4 v = {0, 0, 0, 1};
      if (auto f = fallback.find(k); f != fallback.end()) v = f->second;
      if (auto it = values.find(k); it != values.end()) v = it->second;
      if (k == SemanticKey{shader::Usage::Position, 0}) v = position;
      out->insert(out->end(), v.begin(), v.end());
    }
  }
};

// Clip-space corners of a quad covering the target, as a clockwise (front-facing) strip.
constexpr Float4 kQuad[4] = {{-1, 1, 0.5f, 1}, {1, 1, 0.5f, 1}, {-1, -1, 0.5f, 1}, {1, -1, 0.5f, 1}};

class CorpusOnDevice : public EffectTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    EffectTest::SetUp();
    ASSERT_EQ(device_->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &coordinates_, nullptr), D3D_OK);
    D3DLOCKED_RECT r;
    ASSERT_EQ(coordinates_->LockRect(0, &r, nullptr, 0), D3D_OK);
    for (uint32_t y = 0; y < 256; ++y)
      for (uint32_t x = 0; x < 256; ++x)
        static_cast<uint32_t*>(r.pBits)[y * uint32_t(r.Pitch) / 4 + x] = 0xFF000080u | x << 16 | y << 8;
    coordinates_->UnlockRect(0);
    ASSERT_EQ(device_->CreateRenderTarget(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target_,
                                          nullptr),
              D3D_OK);
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &readback_,
                                                   nullptr),
              D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, target_), D3D_OK);
  }

  void TearDown() override {
    for (IUnknown* u : std::initializer_list<IUnknown*>{coordinates_, target_, readback_})
      if (u) u->Release();
    EffectTest::TearDown();
  }

  // The effect of corpus file `name`, created from its file with the file's defines and flags.
  ID3DXEffect* CreateFromCorpus(const std::string& name, const CorpusEffect& fx) {
    std::vector<D3DXMACRO> macros;
    for (const auto& [n, v] : fx.macros) macros.push_back({n.c_str(), v.c_str()});
    macros.push_back({nullptr, nullptr});
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXCreateEffectFromFileA(device_, corpus::CorpusPath("good", name).c_str(), macros.data(), nullptr,
                                           fx.flags, nullptr, &effect, &errors);
    EXPECT_EQ(hr, D3D_OK) << BufferText(errors);
    if (errors) errors->Release();
    if (effect) effects_.push_back(effect);
    return effect;
  }

  // Every texture parameter samples the coordinate texture; matrices left all zero become
  // the identity, so geometry lands on the target.
  void PrepareParameters(ID3DXEffect* effect) {
    D3DXEFFECT_DESC desc;
    ASSERT_EQ(effect->GetDesc(&desc), D3D_OK);
    for (UINT i = 0; i < desc.Parameters; ++i) {
      D3DXHANDLE h = effect->GetParameter(nullptr, i);
      D3DXPARAMETER_DESC p;
      ASSERT_EQ(effect->GetParameterDesc(h, &p), D3D_OK);
      if (p.Type >= D3DXPT_TEXTURE && p.Type <= D3DXPT_TEXTURECUBE && p.Elements == 0) {
        EXPECT_EQ(effect->SetTexture(h, coordinates_), D3D_OK) << p.Name;
      }
      if (p.Class != D3DXPC_MATRIX_ROWS && p.Class != D3DXPC_MATRIX_COLUMNS) continue;
      for (UINT e = 0; e < std::max(p.Elements, 1u); ++e) {
        D3DXHANDLE m = p.Elements ? effect->GetParameterElement(h, e) : h;
        D3DXMATRIX value;
        if (p.Rows != 4 || p.Columns != 4 || FAILED(effect->GetMatrix(m, &value))) continue;
        bool zero = std::all_of(&value._11, &value._11 + 16, [](float f) { return f == 0; });
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        if (zero) {
          EXPECT_EQ(effect->SetMatrix(m, &identity), D3D_OK) << p.Name;
        }
      }
    }
  }

  // Draws every pass of every technique over a quad with what its vertex shader reads.
  void DrawEveryPass(ID3DXEffect* effect) {
    D3DXEFFECT_DESC desc;
    ASSERT_EQ(effect->GetDesc(&desc), D3D_OK);
    for (UINT t = 0; t < desc.Techniques; ++t) {
      D3DXHANDLE tech = effect->GetTechnique(t);
      D3DXTECHNIQUE_DESC td;
      ASSERT_EQ(effect->GetTechniqueDesc(tech, &td), D3D_OK);
      ASSERT_EQ(effect->SetTechnique(tech), D3D_OK) << td.Name;
      UINT passes = 0;
      ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK) << td.Name;
      ASSERT_EQ(passes, td.Passes);
      for (UINT p = 0; p < passes; ++p) {
        ASSERT_EQ(effect->BeginPass(p), D3D_OK) << td.Name << " pass " << p;
        std::vector<uint32_t> code = BoundFunction(true);
        shader::Program program;
        std::string error;
        std::vector<SemanticKey> reads = {{shader::Usage::TexCoord, 0}, {shader::Usage::Normal, 0}};
        if (!code.empty()) {
          ASSERT_TRUE(shader::Program::Decode(code.data(), code.size(), &program, &error)) << error;
          reads = Semantics(program.inputs());
        }
        VertexLayout layout;
        ASSERT_TRUE(layout.Create(device_, reads));
        const std::map<SemanticKey, Float4> plausible = {{{shader::Usage::Normal, 0}, {0, 0, -1, 0}},
                                                         {{shader::Usage::Tangent, 0}, {1, 0, 0, 0}},
                                                         {{shader::Usage::Binormal, 0}, {0, 1, 0, 0}},
                                                         {{shader::Usage::BlendWeight, 0}, {1, 0, 0, 0}},
                                                         {{shader::Usage::BlendIndices, 0}, {0, 0, 0, 0}},
                                                         {{shader::Usage::Color, 0}, {1, 1, 1, 1}}};
        std::vector<float> vertices;
        for (int i = 0; i < 4; ++i) {
          std::map<SemanticKey, Float4> uv = {{{shader::Usage::TexCoord, 0}, {float(i & 1), float(i >> 1), 0, 1}}};
          Float4 at = kQuad[i];
          at[0] *= 0.75f;
          at[1] *= 0.75f;
          layout.Append(&vertices, at, uv, plausible);
        }
        EXPECT_EQ(device_->SetVertexDeclaration(layout.declaration), D3D_OK);
        EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices.data(), layout.Stride()), D3D_OK)
            << td.Name << " pass " << p;
        ASSERT_EQ(effect->EndPass(), D3D_OK);
      }
      ASSERT_EQ(effect->End(), D3D_OK);
    }
  }

  IDirect3DVertexShader9* CompileVertexShader(const std::string& source, const char* profile) {
    return Create<IDirect3DVertexShader9>(source, profile);
  }
  IDirect3DPixelShader9* CompilePixelShader(const std::string& source, const char* profile) {
    return Create<IDirect3DPixelShader9>(source, profile);
  }

  // Target pixels (0xAARRGGBB, row-major).
  std::vector<uint32_t> ReadTarget() {
    std::vector<uint32_t> pixels;
    if (FAILED(device_->GetRenderTargetData(target_, readback_))) return pixels;
    D3DLOCKED_RECT r;
    if (FAILED(readback_->LockRect(&r, nullptr, D3DLOCK_READONLY))) return pixels;
    for (UINT y = 0; y < kHeight; ++y)
      for (UINT x = 0; x < kWidth; ++x) pixels.push_back(static_cast<const uint32_t*>(r.pBits)[y * r.Pitch / 4 + x]);
    readback_->UnlockRect();
    return pixels;
  }

  // The function of the vertex or pixel shader bound on the device (empty: none).
  std::vector<uint32_t> BoundFunction(bool vertex) {
    auto take = [](auto* object) {
      std::vector<uint32_t> code = FunctionOf(object);
      if (object) object->Release();
      return code;
    };
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    return vertex ? (device_->GetVertexShader(&vs), take(vs)) : (device_->GetPixelShader(&ps), take(ps));
  }

  // Clears the target, begins the run's pass and decodes the shader of the run's stage.
  void BeginRun(ID3DXEffect* effect, const CorpusRun& run, std::vector<uint32_t>* code, shader::Program* program);
  void CheckPixelRun(ID3DXEffect* effect, const CorpusRun& run);
  void CheckVertexRun(ID3DXEffect* effect, const CorpusRun& run);

  IDirect3DTexture9* coordinates_ = nullptr;
  IDirect3DSurface9* target_ = nullptr;
  IDirect3DSurface9* readback_ = nullptr;
  int skipped_ = 0;  // runs whose inputs the device cannot be given (reported, not hidden)

 private:
  template <typename T>
  T* Create(const std::string& source, const char* profile) {
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXCompileShader(source.data(), UINT(source.size()), nullptr, nullptr, "main", profile, 0, &code,
                                   &errors, nullptr);
    EXPECT_EQ(hr, D3D_OK) << BufferText(errors) << source;
    if (errors) errors->Release();
    if (!code) return nullptr;
    T* object = nullptr;
    const DWORD* words = static_cast<const DWORD*>(code->GetBufferPointer());
    if constexpr (std::is_same_v<T, IDirect3DVertexShader9>)
      EXPECT_EQ(device_->CreateVertexShader(words, &object), D3D_OK);
    else
      EXPECT_EQ(device_->CreatePixelShader(words, &object), D3D_OK);
    code->Release();
    return object;
  }
};

// The colour the target holds after `colour` went through the pass's output states over a
// target cleared to black; false when those states need more than this models.
bool ReferencePixel(IDirect3DDevice9* device, Float4 colour, bool killed, Float4* out) {
  auto state = [&](D3DRENDERSTATETYPE s) {
    DWORD v = 0;
    device->GetRenderState(s, &v);
    return v;
  };
  *out = {0, 0, 0, 0};
  if (state(D3DRS_FOGENABLE) || state(D3DRS_SRGBWRITEENABLE) || state(D3DRS_STENCILENABLE)) return false;
  if (killed) return true;
  for (float& c : colour) c = std::clamp(c, 0.0f, 1.0f);
  if (state(D3DRS_ALPHATESTENABLE)) {
    const float alpha = colour[3] * 255.0f, ref = float(state(D3DRS_ALPHAREF) & 0xFF);
    if (std::fabs(alpha - ref) < 1.5f) return false;  // too close to call at 8 bits
    bool pass = true;
    switch (state(D3DRS_ALPHAFUNC)) {
      case D3DCMP_NEVER:
        pass = false;
        break;
      case D3DCMP_LESS:
      case D3DCMP_LESSEQUAL:
        pass = alpha < ref;
        break;
      case D3DCMP_EQUAL:
        pass = false;
        break;
      case D3DCMP_GREATER:
      case D3DCMP_GREATEREQUAL:
        pass = alpha > ref;
        break;
      case D3DCMP_NOTEQUAL:
      case D3DCMP_ALWAYS:
        pass = true;
        break;
      default:
        return false;
    }
    if (!pass) return true;
  }
  Float4 blended = colour;
  if (state(D3DRS_ALPHABLENDENABLE)) {
    if (state(D3DRS_SEPARATEALPHABLENDENABLE)) return false;
    D3DCOLOR bf = state(D3DRS_BLENDFACTOR);
    const Float4 factor_colour = {float((bf >> 16) & 0xFF) / 255, float((bf >> 8) & 0xFF) / 255, float(bf & 0xFF) / 255,
                                  float(bf >> 24) / 255};
    // The destination is black with alpha 0, so only the source term remains.
    for (int c = 0; c < 4; ++c) {
      float f;
      switch (state(D3DRS_SRCBLEND)) {
        case D3DBLEND_ZERO:
        case D3DBLEND_DESTALPHA:
        case D3DBLEND_DESTCOLOR:
          f = 0;
          break;
        case D3DBLEND_ONE:
        case D3DBLEND_INVDESTALPHA:
        case D3DBLEND_INVDESTCOLOR:
          f = 1;
          break;
        case D3DBLEND_SRCCOLOR:
          f = colour[c];
          break;
        case D3DBLEND_INVSRCCOLOR:
          f = 1 - colour[c];
          break;
        case D3DBLEND_SRCALPHA:
        case D3DBLEND_SRCALPHASAT:
          f = colour[3];
          break;
        case D3DBLEND_INVSRCALPHA:
          f = 1 - colour[3];
          break;
        case D3DBLEND_BLENDFACTOR:
          f = factor_colour[c];
          break;
        case D3DBLEND_INVBLENDFACTOR:
          f = 1 - factor_colour[c];
          break;
        default:
          return false;
      }
      switch (state(D3DRS_BLENDOP)) {
        case D3DBLENDOP_ADD:
        case D3DBLENDOP_SUBTRACT:
          blended[c] = colour[c] * f;
          break;
        case D3DBLENDOP_REVSUBTRACT:
        case D3DBLENDOP_MIN:
          blended[c] = 0;
          break;
        case D3DBLENDOP_MAX:
          blended[c] = colour[c];
          break;
        default:
          return false;
      }
    }
  }
  const DWORD mask = state(D3DRS_COLORWRITEENABLE);
  const DWORD bits[4] = {D3DCOLORWRITEENABLE_RED, D3DCOLORWRITEENABLE_GREEN, D3DCOLORWRITEENABLE_BLUE,
                         D3DCOLORWRITEENABLE_ALPHA};
  for (int c = 0; c < 4; ++c) (*out)[c] = (mask & bits[c]) ? blended[c] : 0;
  return true;
}

Float4 Unpack(uint32_t argb) {
  return {float((argb >> 16) & 0xFF) / 255, float((argb >> 8) & 0xFF) / 255, float(argb & 0xFF) / 255,
          float(argb >> 24) / 255};
}

// Pixels of 8 bits that went through texture reads of 8 bits: three steps of tolerance.
constexpr float kPixelTolerance = 3.0f / 255;

void CorpusOnDevice::BeginRun(ID3DXEffect* effect, const CorpusRun& run, std::vector<uint32_t>* code,
                              shader::Program* program) {
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(run.pass), D3D_OK);
  *code = BoundFunction(run.vertex);
  ASSERT_FALSE(code->empty()) << "the pass sets no " << (run.vertex ? "vertex" : "pixel") << " shader";
  std::string error;
  ASSERT_TRUE(shader::Program::Decode(code->data(), code->size(), program, &error)) << error;
}

void CorpusOnDevice::CheckPixelRun(ID3DXEffect* effect, const CorpusRun& run) {
  std::vector<uint32_t> code;
  shader::Program program;
  ASSERT_NO_FATAL_FAILURE(BeginRun(effect, run, &code, &program));

  // Our vertex shader hands the run's inputs to the pixel shader, the same on every vertex.
  const bool model3 = program.version() >= shader::kVersionPS30;
  // Shader model 2 colour inputs arrive saturated: a run giving one outside 0..1 cannot be
  // fed through a vertex shader.
  bool feedable = true;
  for (const auto& [key, v] : run.inputs)
    if (key.first == shader::Usage::Color && !model3)
      for (float c : v) feedable &= c >= 0 && c <= 1;
  if (!feedable) {
    ++skipped_;
    ASSERT_EQ(effect->EndPass(), D3D_OK);
    ASSERT_EQ(effect->End(), D3D_OK);
    return;
  }
  std::vector<SemanticKey> reads = Semantics(program.inputs());
  std::string out_struct = "struct O { float4 p : POSITION;", params = "float4 p : POSITION", body = "o.p = p;";
  for (size_t i = 0; i < reads.size(); ++i) {
    const std::string n = "a" + std::to_string(i), sem = corpus::SemanticName(reads[i]);
    out_struct += " float4 " + n + " : " + sem + ";";
    params += ", float4 " + n + " : " + sem;
    body += " o." + n + " = " + n + ";";
  }
  IDirect3DVertexShader9* passthrough =
      CompileVertexShader(out_struct + " };\nO main(" + params + ") { O o; " + body + " return o; }\n",
                          model3 ? "vs_3_0" : "vs_2_0");
  ASSERT_TRUE(passthrough);
  VertexLayout layout;
  ASSERT_TRUE(layout.Create(device_, reads));
  const auto face = run.inputs.find({shader::Usage::Sample, 0});
  const bool back_facing = face != run.inputs.end() && face->second[0] < 0;
  std::vector<float> vertices;
  const int front[4] = {0, 1, 2, 3}, back[4] = {0, 2, 1, 3};
  for (int i : back_facing ? back : front) layout.Append(&vertices, kQuad[i], run.inputs);
  for (const shader::SamplerSlot& s : program.samplers()) {
    IDirect3DBaseTexture9* bound = nullptr;
    device_->GetTexture(s.reg, &bound);
    if (bound)
      bound->Release();
    else
      device_->SetTexture(s.reg, coordinates_);
  }
  device_->SetVertexShader(passthrough);
  device_->SetVertexDeclaration(layout.declaration);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, vertices.data(), layout.Stride()), D3D_OK);

  Float4 expected_colour = {0, 0, 0, 1};
  size_t given = 0;
  for (const Expectation& e : run.outputs)
    if (e.semantic == SemanticKey{shader::Usage::Color, 0}) {
      given = std::min<size_t>(e.values.size(), 4);
      std::copy_n(e.values.begin(), given, expected_colour.begin());
    }
  Float4 reference;
  const bool modelled = ReferencePixel(device_, expected_colour, run.killed, &reference);
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  ASSERT_EQ(effect->End(), D3D_OK);
  passthrough->Release();
  if (!modelled || (given == 0 && !run.killed)) {
    ++skipped_;
    return;
  }
  std::vector<uint32_t> pixels = ReadTarget();
  ASSERT_EQ(pixels.size(), size_t(kWidth) * kHeight);
  const Float4 got = Unpack(pixels[(kHeight / 2) * kWidth + kWidth / 2]);
  for (size_t c = 0; c < (run.killed ? 4 : given); ++c)
    EXPECT_NEAR(got[c], reference[c], kPixelTolerance) << "component " << c;
}

void CorpusOnDevice::CheckVertexRun(ID3DXEffect* effect, const CorpusRun& run) {
  std::vector<uint32_t> code;
  shader::Program program;
  ASSERT_NO_FATAL_FAILURE(BeginRun(effect, run, &code, &program));
  std::string error;

  // What the device was given, run through the interpreter.
  std::vector<float> f(256 * 4);
  std::vector<int32_t> i(16 * 4);
  std::vector<BOOL> b(16);
  ASSERT_EQ(device_->GetVertexShaderConstantF(0, f.data(), 256), D3D_OK);
  ASSERT_EQ(device_->GetVertexShaderConstantI(0, i.data(), 16), D3D_OK);
  ASSERT_EQ(device_->GetVertexShaderConstantB(0, b.data(), 16), D3D_OK);
  std::vector<uint32_t> bools(b.begin(), b.end());
  shader::ConstantSet constants{f.data(), 256, i.data(), 16, bools.data(), 16};
  auto outputs = corpus::RunProgram(code.data(), code.size(), constants, run.inputs, &error);
  ASSERT_TRUE(error.empty()) << error;
  for (const Expectation& e : run.outputs) {
    auto it = outputs.find(e.semantic);
    ASSERT_TRUE(it != outputs.end()) << "no output " << corpus::SemanticName(e.semantic);
    for (size_t c = 0; c < e.values.size() && c < 4; ++c)
      EXPECT_NEAR(it->second[c], e.values[c], 1e-4f + 1e-4f * std::fabs(e.values[c]))
          << corpus::SemanticName(e.semantic) << " component " << c << " from the device's constants";
  }

  // The device draws the vertex as a point where its position projects to.
  const Float4 pos = outputs[{shader::Usage::Position, 0}];
  const float w = pos[3], sx = (pos[0] / w + 1) * 0.5f * kWidth, sy = (1 - pos[1] / w) * 0.5f * kHeight;
  const bool visible = w > 0 && pos[2] >= 0 && pos[2] <= w && sx >= 2 && sx <= kWidth - 2 && sy >= 2 &&
                       sy <= kHeight - 2;
  if (!visible) {
    ++skipped_;
  } else {
    VertexLayout layout;
    ASSERT_TRUE(layout.Create(device_, Semantics(program.inputs())));
    std::vector<float> vertex;
    const auto at = run.inputs.find({shader::Usage::Position, 0});
    layout.Append(&vertex, at == run.inputs.end() ? Float4{0, 0, 0, 1} : at->second, run.inputs);
    for (D3DRENDERSTATETYPE s : {D3DRS_ALPHABLENDENABLE, D3DRS_ALPHATESTENABLE, D3DRS_FOGENABLE, D3DRS_ZENABLE,
                                 D3DRS_STENCILENABLE, D3DRS_POINTSPRITEENABLE})
      device_->SetRenderState(s, FALSE);
    device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    device_->SetRenderState(D3DRS_POINTSIZE, 0x3F800000u);  // 1.0f
    device_->SetVertexDeclaration(layout.declaration);
    const char* ps_profile = program.version() >= shader::kVersionVS30 ? "ps_3_0" : "ps_2_0";
    // First a white point: exactly one pixel, at the projected position.
    IDirect3DPixelShader9* white = CompilePixelShader("float4 main() : COLOR { return 1; }\n", ps_profile);
    ASSERT_TRUE(white);
    device_->SetPixelShader(white);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, vertex.data(), layout.Stride()), D3D_OK);
    white->Release();
    std::vector<uint32_t> pixels = ReadTarget();
    std::vector<size_t> lit;
    for (size_t p = 0; p < pixels.size(); ++p)
      if (pixels[p] != 0) lit.push_back(p);
    ASSERT_EQ(lit.size(), 1u) << "the point at (" << sx << ", " << sy << ") covers " << lit.size() << " pixels";
    const int px = int(lit[0] % kWidth), py = int(lit[0] / kWidth);
    EXPECT_LE(std::fabs(float(px) - sx), 1.0f) << "point drawn at x " << px << ", projected " << sx;
    EXPECT_LE(std::fabs(float(py) - sy), 1.0f) << "point drawn at y " << py << ", projected " << sy;
    // Then one probe per expected output the pixel stage can read: 0.5 + (v - e) * k per
    // component, so an exact output reads 128 and a step of 8 bits is a small error in v.
    for (const Expectation& e : run.outputs) {
      if (e.semantic.first != shader::Usage::TexCoord && e.semantic.first != shader::Usage::Color) continue;
      std::ostringstream src;
      src << "float4 main(float4 v : " << corpus::SemanticName(e.semantic) << ") : COLOR { return 0.5 + (v - float4(";
      std::ostringstream scale;
      for (size_t c = 0; c < 4; ++c) {
        float value = c < e.values.size() ? e.values[c] : 0;
        // Shader model 2 colour outputs reach the pixel stage saturated.
        if (e.semantic.first == shader::Usage::Color && program.version() < shader::kVersionVS30)
          value = std::clamp(value, 0.0f, 1.0f);
        src << (c ? ", " : "") << value;
        scale << (c ? ", " : "") << (c < e.values.size() ? 16.0f / (1.0f + std::fabs(value)) : 0.0f);
      }
      src << ")) * float4(" << scale.str() << "); }\n";
      IDirect3DPixelShader9* probe = CompilePixelShader(src.str(), ps_profile);
      ASSERT_TRUE(probe);
      device_->SetPixelShader(probe);
      device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
      EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_POINTLIST, 1, vertex.data(), layout.Stride()), D3D_OK);
      probe->Release();
      const Float4 got = Unpack(ReadTarget()[lit[0]]);
      for (size_t c = 0; c < e.values.size() && c < 4; ++c)
        EXPECT_NEAR(got[c], 128.0f / 255, kPixelTolerance)
            << corpus::SemanticName(e.semantic) << " component " << c << " as the device computed it (expected "
            << e.values[c] << ")";
    }
  }
  ASSERT_EQ(effect->EndPass(), D3D_OK);
  ASSERT_EQ(effect->End(), D3D_OK);
}

TEST_P(CorpusOnDevice, DrawsEveryPassAndMatchesItsRuns) {
  const CorpusEffect fx = ReadCorpusEffect(corpus::ReadFile(corpus::CorpusPath("good", GetParam())));
  ID3DXEffect* effect = CreateFromCorpus(GetParam(), fx);
  ASSERT_TRUE(effect);
  PrepareParameters(effect);
  DrawEveryPass(effect);
  for (const CorpusRun& run : fx.runs) {
    SCOPED_TRACE(GetParam() + " run: " + run.text);
    for (const auto& [path, values] : run.sets) {
      D3DXHANDLE h = effect->GetParameterByName(nullptr, path.c_str());
      ASSERT_TRUE(h) << "no parameter " << path;
      ASSERT_EQ(effect->SetFloatArray(h, values.data(), UINT(values.size())), D3D_OK) << path;
    }
    D3DXHANDLE tech = effect->GetTechniqueByName(run.technique.c_str());
    ASSERT_TRUE(tech);
    ASSERT_EQ(effect->SetTechnique(tech), D3D_OK);
    if (run.vertex)
      CheckVertexRun(effect, run);
    else
      CheckPixelRun(effect, run);
  }
  RecordProperty("runs_not_drawable", skipped_);
  if (skipped_)
    std::printf("%s: %d of %zu runs not drawn (inputs or states the device path cannot show)\n", GetParam().c_str(),
                skipped_, fx.runs.size());
}

std::string NameOf(const ::testing::TestParamInfo<std::string>& info) {
  std::string n = info.param.substr(0, info.param.size() - 3);
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Files, CorpusOnDevice, ::testing::ValuesIn(corpus::CorpusFiles("good")), NameOf);

}  // namespace
}  // namespace effect_test
