// lumaveil-shader-bench: the cost of a per-pixel effect on our device. A full-screen quad
// shaded by a ps_3_0 of about 100 instructions (a directional, a point and a spot light
// with pow specular, then an anisotropic tex2D) after a vs_3_0 passing world position,
// normal and uv. Prints ns per pixel of the frame in the current LUMAVEIL_JIT mode (run it
// with LUMAVEIL_JIT=0 and LUMAVEIL_JIT=sync, LUMAVEIL_THREADS=1 for one thread) and the
// compile time of each shader, its own and the demo's, on each ISA the host runs. Run by
// hand, never by ctest.
#include <d3d9.h>
#include <d3dx9.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hlsl.h"
#include "interpreter.h"
#include "isa.h"
#include "session.h"
#include "tests/support/headless_window_and_device.h"

namespace {

const char kSource[] = R"(
float4x4 WorldViewProj;
float4x4 World;
struct VsOut {
  float4 pos : POSITION;
  float3 world : TEXCOORD0;
  float3 normal : TEXCOORD1;
  float2 uv : TEXCOORD2;
};
VsOut VS(float4 pos : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0) {
  VsOut o;
  o.pos = mul(pos, WorldViewProj);
  o.world = mul(pos, World).xyz;
  o.normal = mul(normal, (float3x3)World);
  o.uv = uv;
  return o;
}

float3 Eye;
float3 Ambient;
float3 DirDirection;
float3 DirColor;
float3 PointPosition;
float3 PointColor;
float3 PointAttenuation;  // constant, linear, quadratic
float3 SpotPosition;
float3 SpotDirection;
float3 SpotColor;
float3 SpotCone;  // cos(theta / 2), cos(phi / 2), falloff
float4 SpecularColor;  // w: power
sampler2D ColorMap;

float3 Light(float3 n, float3 v, float3 l, float3 color) {
  float ndotl = max(dot(n, l), 0);
  float3 h = normalize(l + v);
  float highlight = ndotl > 0 ? pow(max(dot(n, h), 1e-6f), SpecularColor.w) : 0;
  return color * ndotl + SpecularColor.rgb * color * highlight;
}

float4 PS(float3 world : TEXCOORD0, float3 normal : TEXCOORD1, float2 uv : TEXCOORD2) : COLOR {
  float3 n = normalize(normal);
  float3 v = normalize(Eye - world);
  float3 lit = Ambient + Light(n, v, -DirDirection, DirColor);
  float3 pl = PointPosition - world;
  float pd = length(pl);
  float patt = 1 / (PointAttenuation.x + PointAttenuation.y * pd + PointAttenuation.z * pd * pd);
  lit += Light(n, v, pl / pd, PointColor) * patt;
  float3 sl = SpotPosition - world;
  float sd = length(sl);
  sl /= sd;
  float rho = dot(-sl, normalize(SpotDirection));
  float ratio = saturate((rho - SpotCone.y) / (SpotCone.x - SpotCone.y));
  float cone = rho > SpotCone.y ? pow(max(ratio, 1e-6f), SpotCone.z) : 0;
  lit += Light(n, v, sl, SpotColor) * cone / (1 + 0.1f * sd);
  return float4(lit, 1) * tex2D(ColorMap, uv * 3);
}
)";

struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};

ID3DXBuffer* Compile(const char* entry, const char* profile, ID3DXConstantTable** table) {
  ID3DXBuffer *code = nullptr, *errors = nullptr;
  if (FAILED(D3DXCompileShader(kSource, UINT(std::strlen(kSource)), nullptr, nullptr, entry, profile, 0, &code, &errors,
                               table))) {
    std::fprintf(stderr, "%s: %s\n", entry, errors ? static_cast<const char*>(errors->GetBufferPointer()) : "failed");
    std::exit(1);
  }
  if (errors) errors->Release();
  return code;
}

void SetVector(ID3DXConstantTable* t, IDirect3DDevice9* d, const char* name, float x, float y, float z, float w = 0) {
  D3DXVECTOR4 v(x, y, z, w);
  t->SetVector(d, name, &v);
}

// Compile time of one shader on one ISA, best of three (each compile is a new variant).
double CompileMs(const std::vector<uint32_t>& words, const std::string& isa_name) {
  using namespace lumaveil::shader;
  Program program;
  std::string error;
  if (!Program::Decode(words.data(), words.size(), &program, &error)) return -1;
  jit::Isa isa;
  if (!jit::SelectIsa(isa_name, &isa, &error)) return -1;
  auto session = jit::Session::Create(isa, &error);
  if (!session) return -1;
  double best = 1e9;
  for (int k = 0; k < 3; ++k) {
    auto t0 = std::chrono::steady_clock::now();
    if (!session->Compile(program, &error)) return -1;
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

// The demo's shaders: every shader of content/vertex_lighting.fx.
std::vector<std::vector<uint32_t>> DemoShaders() {
  std::string text, why;
  if (!lumaveil::hlsl::ReadSourceFile(LUMAVEIL_SOURCE_DIR "/content/vertex_lighting.fx", &text, &why)) return {};
  lumaveil::hlsl::CompileOptions options;
  lumaveil::hlsl::CompileResult r = lumaveil::hlsl::CompileEffect(text, options);
  std::vector<std::vector<uint32_t>> shaders;
  for (const auto& s : r.effect.shaders) shaders.push_back(s.bytecode);
  return shaders;
}

std::vector<uint32_t> Words(ID3DXBuffer* b) {
  const uint32_t* w = static_cast<const uint32_t*>(b->GetBufferPointer());
  return std::vector<uint32_t>(w, w + b->GetBufferSize() / 4);
}

}  // namespace

int main(int argc, char** argv) {
  const UINT width = argc > 1 ? UINT(std::atoi(argv[1])) : 1366, height = argc > 2 ? UINT(std::atoi(argv[2])) : 768;
  const int frames = argc > 3 ? std::atoi(argv[3]) : 20;
  HeadlessWindowAndDevice h;
  if (!h.Create(width, height, false)) return 1;
  IDirect3DDevice9* d = h.device;
  ID3DXConstantTable *vsk = nullptr, *psk = nullptr;
  ID3DXBuffer* vs_code = Compile("VS", "vs_3_0", &vsk);
  ID3DXBuffer* ps_code = Compile("PS", "ps_3_0", &psk);
  IDirect3DVertexShader9* vs = nullptr;
  IDirect3DPixelShader9* ps = nullptr;
  d->CreateVertexShader(static_cast<const DWORD*>(vs_code->GetBufferPointer()), &vs);
  d->CreatePixelShader(static_cast<const DWORD*>(ps_code->GetBufferPointer()), &ps);

  // A 256x256 texture of coloured noise with its mipmaps.
  IDirect3DTexture9* tex = nullptr;
  if (FAILED(d->CreateTexture(256, 256, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr))) return 1;
  uint32_t seed = 1;
  for (DWORD level = 0; level < tex->GetLevelCount(); ++level) {
    D3DLOCKED_RECT r;
    tex->LockRect(level, &r, nullptr, 0);
    const int side = 256 >> level;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        seed = seed * 1664525u + 1013904223u;
        static_cast<uint32_t*>(r.pBits)[y * (r.Pitch / 4) + x] = 0xFF000000u | (seed >> 8);
      }
    tex->UnlockRect(level);
  }

  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                        {0, 12, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                                        {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                        D3DDECL_END()};
  IDirect3DVertexDeclaration9* decl = nullptr;
  d->CreateVertexDeclaration(elements, &decl);
  const Vertex quad[4] = {{-1, -1, 0.5f, 0, 0, -1, 0, 1},
                          {-1, 1, 0.5f, 0.3f, 0.2f, -1, 0, 0},
                          {1, -1, 0.5f, -0.2f, 0.1f, -1, 1, 1},
                          {1, 1, 0.5f, 0, -0.3f, -1, 1, 0}};
  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  vsk->SetMatrix(d, "WorldViewProj", &identity);
  vsk->SetMatrix(d, "World", &identity);
  SetVector(psk, d, "Eye", 0, 0, -3);
  SetVector(psk, d, "Ambient", 0.1f, 0.1f, 0.12f);
  SetVector(psk, d, "DirDirection", 0.3f, -0.5f, 0.8f);
  SetVector(psk, d, "DirColor", 0.6f, 0.55f, 0.5f);
  SetVector(psk, d, "PointPosition", 0.4f, 0.3f, -0.8f);
  SetVector(psk, d, "PointColor", 0.2f, 0.5f, 0.9f);
  SetVector(psk, d, "PointAttenuation", 1, 0.3f, 0.2f);
  SetVector(psk, d, "SpotPosition", -0.5f, 0.2f, -1.5f);
  SetVector(psk, d, "SpotDirection", 0.3f, -0.1f, 1);
  SetVector(psk, d, "SpotColor", 0.9f, 0.4f, 0.2f);
  SetVector(psk, d, "SpotCone", 0.95f, 0.8f, 1.5f);
  SetVector(psk, d, "SpecularColor", 0.8f, 0.8f, 0.8f, 24);
  d->SetVertexShader(vs);
  d->SetPixelShader(ps);
  d->SetVertexDeclaration(decl);
  d->SetTexture(0, tex);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 4);
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetRenderState(D3DRS_ZENABLE, FALSE);

  auto frame = [&] {
    d->BeginScene();
    d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    d->EndScene();  // draws are done when they return: the workers join each one
  };
  frame();  // first draw: requests the compiles (LUMAVEIL_JIT=sync waits for them)
  std::vector<double> ns;
  for (int k = 0; k < frames; ++k) {
    auto t0 = std::chrono::steady_clock::now();
    frame();
    ns.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ns.begin(), ns.end());
  const char* mode = std::getenv("LUMAVEIL_JIT");
  std::printf("per-pixel effect %ux%u, LUMAVEIL_JIT=%s: median %.1f ns per pixel (frame %.2f ms)\n", width, height,
              mode ? mode : "(unset)", ns[ns.size() / 2] / (double(width) * height), ns[ns.size() / 2] / 1e6);
  if (!mode || std::strcmp(mode, "0") != 0) {
    for (const char* isa : {"sse2", "avx2", "avx512"}) {
      if (!lumaveil::shader::jit::HostSupports(isa)) continue;
      std::printf("compile %s: vs_3_0 %.1f ms, ps_3_0 %.1f ms; the demo's shaders", isa, CompileMs(Words(vs_code), isa),
                  CompileMs(Words(ps_code), isa));
      for (const auto& words : DemoShaders()) std::printf(" %.1f", CompileMs(words, isa));
      std::printf(" ms\n");
    }
  }
  decl->Release();
  tex->Release();
  ps->Release();
  vs->Release();
  vsk->Release();
  psk->Release();
  vs_code->Release();
  ps_code->Release();
  return 0;
}
