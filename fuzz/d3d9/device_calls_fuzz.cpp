// libFuzzer target: one input is a sequence of calls on the headless software device —
// resources created, locked, bound and released in every pool, states set, draws with
// arbitrary buffers, declarations and shaders, state blocks captured and applied, effect
// passes and font text, Reset with live and released resources, full screen lost and
// regained. Nothing may crash or touch memory it does not own, and the return codes the
// documentation makes certain for the sequence so far are checked (a mismatch traps).
//
// Input: a stream of operations, each one byte (its number modulo the table size) followed
// by the bytes its arguments take; a missing byte reads as zero. Every input starts from
// and returns to the same device state: whatever it created is released and the device is
// Reset to its first presentation parameters, which must then succeed.
#include <d3dx9.h>
#include <sanitizer/lsan_interface.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/support/headless_window_and_device.h"

namespace {

// >>input
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool empty() const { return size_ == 0; }
  uint8_t U8() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  uint16_t U16() { return uint16_t(U8() | U8() << 8); }
  uint32_t U32() { return uint32_t(U16()) | uint32_t(U16()) << 16; }
  bool Bool() { return U8() & 1; }
  template <typename T, size_t N>
  T Pick(const T (&table)[N]) {
    return table[U8() % N];
  }
  // Mostly small steps around zero, sometimes an extreme, sometimes raw bits.
  float Float() {
    static const float kSpecial[] = {0.0f,
                                     1.0f,
                                     -1.0f,
                                     1e-7f,
                                     1e7f,
                                     -1e30f,
                                     1e30f,
                                     3.0e38f,
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN(),
                                     1e-40f};
    uint8_t b = U8();
    if (b < 200) return (float(b) - 100.0f) / 16.0f;
    if (b < 250) return kSpecial[b % (sizeof kSpecial / sizeof kSpecial[0])];
    uint32_t bits = U32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  void Bytes(void* out, size_t n) {
    auto* p = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < n; ++i) p[i] = U8();
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

[[noreturn]] void Mismatch(const char* call, HRESULT got, HRESULT expected, int line) {
  std::fprintf(stderr, "device_calls_fuzz:%d: %s returned 0x%08x, expected 0x%08x\n", line, call, unsigned(got),
               unsigned(expected));
  __builtin_trap();
}
#define EXPECT_HR(call, expected)                                             \
  do {                                                                        \
    const HRESULT got_ = (call);                                              \
    if (got_ != HRESULT(expected)) Mismatch(#call, got_, expected, __LINE__); \
  } while (0)
#define REQUIRE(condition)                                                                    \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      std::fprintf(stderr, "device_calls_fuzz:%d: %s does not hold\n", __LINE__, #condition); \
      __builtin_trap();                                                                       \
    }                                                                                         \
  } while (0)

// Bytes one row (of blocks, for DXT) of `width` texels takes, and the rows of `height`.
bool Layout(D3DFORMAT format, UINT width, UINT height, size_t* row_bytes, UINT* rows) {
  switch (format) {
    case D3DFMT_DXT1:
      *row_bytes = (width + 3) / 4 * 8;
      *rows = (height + 3) / 4;
      return true;
    case D3DFMT_DXT3:
    case D3DFMT_DXT5:
      *row_bytes = (width + 3) / 4 * 16;
      *rows = (height + 3) / 4;
      return true;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      *row_bytes = width * 4;
      *rows = height;
      return true;
    case D3DFMT_G32R32F:
    case D3DFMT_A16B16G16R16F:
      *row_bytes = width * 8;
      *rows = height;
      return true;
    case D3DFMT_A32B32G32R32F:
      *row_bytes = width * 16;
      *rows = height;
      return true;
    case D3DFMT_R5G6B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_R16F:
      *row_bytes = width * 2;
      *rows = height;
      return true;
    case D3DFMT_A8:
    case D3DFMT_L8:
      *row_bytes = width;
      *rows = height;
      return true;
    default:
      return false;
  }
}

// >>the shared device, made once
// Shaders of several models and features, whose bytecode seeds the shader-creation calls.
const char kEffect[] = R"(
float4x4 wvp;
float4 tint = {1, 0.5, 0.25, 1};
float4 lights[4];
int count = 2;
texture tex;
sampler s = sampler_state { Texture = <tex>; MinFilter = Linear; MagFilter = Linear; MipFilter = Point; };
struct VsOut { float4 pos : POSITION; float4 color : COLOR0; float2 uv : TEXCOORD0; };
VsOut vs2(float4 p : POSITION, float3 n : NORMAL, float2 uv : TEXCOORD0) {
  VsOut o;
  o.pos = mul(p, wvp);
  float l = 0;
  for (int i = 0; i < 4; i++) l += saturate(dot(n, lights[i].xyz)) * lights[i].w;
  o.color = tint * l;
  o.uv = uv;
  return o;
}
VsOut vs3(float4 p : POSITION, float2 uv : TEXCOORD0) {
  VsOut o;
  o.pos = mul(p, wvp);
  o.color = tex2Dlod(s, float4(uv, 0, 0));
  for (int i = 0; i < count; i++) o.color.rgb += lights[i].rgb;
  o.uv = uv;
  return o;
}
float4 ps2(float4 c : COLOR0, float2 uv : TEXCOORD0) : COLOR { return tex2D(s, uv) * c + tint.a; }
float4 ps3(float4 c : COLOR0, float2 uv : TEXCOORD0) : COLOR {
  clip(c.a - 0.1);
  float4 r = 0;
  for (int i = 0; i < count; i++) r += tex2D(s, uv + lights[i].xy) * lights[i].w;
  return r * c;
}
technique t2 { pass p { VertexShader = compile vs_2_0 vs2(); PixelShader = compile ps_2_0 ps2();
                        CullMode = None; ZEnable = true; } }
technique t3 { pass p { VertexShader = compile vs_3_0 vs3(); PixelShader = compile ps_3_0 ps3();
                        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; }
               pass q { VertexShader = compile vs_2_0 vs2(); PixelShader = compile ps_2_0 ps2(); } }
)";

struct Shared {
  HeadlessWindowAndDevice headless;
  IDirect3DDevice9* device = nullptr;
  D3DPRESENT_PARAMETERS params{};  // the first presentation parameters
  ID3DXFont* font = nullptr;
  std::vector<std::vector<DWORD>> vertex_code, pixel_code;  // compiled shader bytecode
  ULONG device_refs = 0;                                    // with the font alive and nothing else
};

std::vector<DWORD> CopyCode(const DWORD* code) {
  std::vector<DWORD> words;
  if (!code) return words;
  for (size_t i = 0;; ++i) {
    words.push_back(code[i]);
    if (code[i] == 0x0000FFFF) return words;
  }
}

Shared* g_shared = nullptr;

Shared* Setup() {
  unsetenv("DISPLAY");  // headless: SDL's offscreen driver
  auto* s = new Shared;
  if (!s->headless.Create(16, 16, true)) std::abort();
  s->device = s->headless.device;
  s->params = s->headless.params;
  if (D3DXCreateFontA(s->device, -11, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                      DEFAULT_PITCH, "Arial", &s->font) != D3D_OK)
    std::abort();
  ID3DXEffect* effect = nullptr;
  if (D3DXCreateEffect(s->device, kEffect, sizeof kEffect - 1, nullptr, nullptr, 0, nullptr, &effect, nullptr) !=
      D3D_OK)
    std::abort();
  D3DXEFFECT_DESC desc;
  effect->GetDesc(&desc);
  for (UINT t = 0; t < desc.Techniques; ++t) {
    D3DXHANDLE technique = effect->GetTechnique(t);
    D3DXTECHNIQUE_DESC tdesc;
    effect->GetTechniqueDesc(technique, &tdesc);
    for (UINT p = 0; p < tdesc.Passes; ++p) {
      D3DXPASS_DESC pdesc;
      effect->GetPassDesc(effect->GetPass(technique, p), &pdesc);
      s->vertex_code.push_back(CopyCode(pdesc.pVertexShaderFunction));
      s->pixel_code.push_back(CopyCode(pdesc.pPixelShaderFunction));
    }
  }
  effect->Release();
  s->device->AddRef();
  s->device_refs = s->device->Release();
  return s;
}

// >>one input's session
constexpr int kSlots = 4;

// Objects the session holds, each with whether it refuses Reset while alive.
template <typename T>
struct Held {
  T* item[kSlots] = {};
  bool blocks[kSlots] = {};
  T* Get(Input& in) { return item[in.U8() % kSlots]; }
  void Put(int slot, T* object, bool blocks_reset) {
    Drop(slot);
    item[slot] = object;
    blocks[slot] = blocks_reset;
  }
  void Drop(int slot) {
    if (item[slot]) item[slot]->Release();
    item[slot] = nullptr;
    blocks[slot] = false;
  }
  void DropAll() {
    for (int i = 0; i < kSlots; ++i) Drop(i);
  }
  bool AnyBlocks() const {
    for (int i = 0; i < kSlots; ++i)
      if (item[i] && blocks[i]) return true;
    return false;
  }
};

// Keeps what a creation call made; a call that failed must have made nothing. `object` is
// taken by reference: it is read after the call among the arguments has filled it.
template <typename T>
void Keep(HRESULT hr, T* const& object, Held<T>& held, int slot, bool blocks_reset) {
  if (SUCCEEDED(hr)) {
    REQUIRE(object);
    held.Put(slot, object, blocks_reset);
  } else {
    REQUIRE(!object);
  }
}

class Session {
 public:
  Session(Shared* shared, Input& in) : s_(*shared), dev_(shared->device), in_(in) {}
  void Run();

 private:
  // Operations, in the order of the table in Run().
  void CreateTexture();
  void LockTexture();
  void TextureLevelAsTarget();
  void CreateVertexBuffer();
  void LockVertexBuffer();
  void CreateIndexBuffer();
  void LockIndexBuffer();
  void CreateSurface();
  void LockSurface();
  void Copy();
  void BindTargets();
  void CreateDeclaration();
  void CreateShader();
  void Bind();
  void SetStates();
  void SetFixedFunction();
  void SetConstants();
  void Scene();
  void Clear();
  void Draw();
  void DrawUp();
  void StateBlocks();
  void Reset();
  void LoseAndRegain();
  void EffectCalls();
  void FontCalls();
  void Queries();
  void ReleaseObject();
  void Finish();

  // Whether anything the session holds refuses Reset.
  bool HoldsBlockers() const {
    return textures_.AnyBlocks() || vbs_.AnyBlocks() || ibs_.AnyBlocks() || surfaces_.AnyBlocks() ||
           blocks_.AnyBlocks();
  }
  // Whether Reset's answer follows from what the session holds alone (an effect inside
  // Begin holds the state it saved).
  bool ResetIsCertain() const { return !effect_begun_; }
  void CheckLostCodes();
  void CheckWhole();

  Shared& s_;
  IDirect3DDevice9* dev_;
  Input& in_;
  Held<IDirect3DTexture9> textures_;
  Held<IDirect3DVertexBuffer9> vbs_;
  Held<IDirect3DIndexBuffer9> ibs_;
  Held<IDirect3DSurface9> surfaces_;
  Held<IDirect3DVertexDeclaration9> decls_;
  Held<IDirect3DVertexShader9> vshaders_;
  Held<IDirect3DPixelShader9> pshaders_;
  Held<IDirect3DStateBlock9> blocks_;
  ID3DXEffect* effect_ = nullptr;
  bool effect_begun_ = false, in_pass_ = false;
  UINT passes_ = 0;
  bool in_scene_ = false;
  bool recording_ = false;
  bool needs_reset_ = false;  // a Reset was refused (windowed: TestCooperativeLevel says so)
  bool full_screen_ = false;
};

const D3DFORMAT kFormats[] = {D3DFMT_A8R8G8B8,     D3DFMT_X8R8G8B8,  D3DFMT_DXT1, D3DFMT_DXT3,    D3DFMT_DXT5,
                              D3DFMT_R5G6B5,       D3DFMT_A8,        D3DFMT_L8,   D3DFMT_D24S8,   D3DFMT_D16,
                              D3DFMT_UNKNOWN,      D3DFORMAT(12345), D3DFMT_R16F, D3DFMT_G32R32F, D3DFMT_A16B16G16R16F,
                              D3DFMT_A32B32G32R32F};
const D3DPOOL kPools[] = {D3DPOOL_DEFAULT, D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM, D3DPOOL_SCRATCH, D3DPOOL(7)};
const UINT kSizes[] = {1, 2, 3, 4, 5, 8, 12, 16, 17, 32, 64, 0};

void Session::CreateTexture() {
  const int slot = in_.U8() % kSlots;
  const UINT w = in_.Pick(kSizes), h = in_.Pick(kSizes), levels = in_.U8() % 6;
  const DWORD kUsages[] = {
      0, D3DUSAGE_RENDERTARGET, D3DUSAGE_DYNAMIC, D3DUSAGE_AUTOGENMIPMAP, D3DUSAGE_DEPTHSTENCIL, D3DUSAGE_WRITEONLY};
  const DWORD usage = in_.Pick(kUsages);
  const D3DFORMAT format = in_.Pick(kFormats);
  const D3DPOOL pool = in_.Pick(kPools);
  IDirect3DTexture9* texture = nullptr;
  Keep(dev_->CreateTexture(w, h, levels, usage, format, pool, &texture, nullptr), texture, textures_, slot,
       pool == D3DPOOL_DEFAULT);
}

// Writes what the input gives into a locked rectangle of w x h texels.
void Fill(Input& in, const D3DLOCKED_RECT& locked, D3DFORMAT format, UINT w, UINT h) {
  size_t row_bytes;
  UINT rows;
  if (!Layout(format, w, h, &row_bytes, &rows)) return;
  for (UINT y = 0; y < rows; ++y) {
    uint8_t* row = static_cast<uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch);
    const uint8_t fill = in.U8();
    std::memset(row, fill, row_bytes);
  }
}

// A lock may only succeed for a non-empty rectangle inside the surface.
bool InSurface(const RECT& r, const D3DSURFACE_DESC& desc) {
  return r.left >= 0 && r.top >= 0 && r.right > r.left && r.bottom > r.top && UINT(r.right) <= desc.Width &&
         UINT(r.bottom) <= desc.Height;
}

RECT PickRect(Input& in, bool* whole) {
  *whole = in.U8() % 3 == 0;
  RECT r;
  r.left = LONG(in.U8() % 20) - 2;
  r.top = LONG(in.U8() % 20) - 2;
  r.right = r.left + LONG(in.U8() % 20) - 1;
  r.bottom = r.top + LONG(in.U8() % 20) - 1;
  return r;
}

const DWORD kLockFlags[] = {
    0, D3DLOCK_READONLY, D3DLOCK_DISCARD, D3DLOCK_NOOVERWRITE, D3DLOCK_NO_DIRTY_UPDATE, D3DLOCK_NOSYSLOCK, 0xFFFFFFFF};

void Session::LockTexture() {
  IDirect3DTexture9* texture = textures_.Get(in_);
  if (!texture) return;
  const UINT level = in_.U8() % 4;
  bool whole;
  RECT rect = PickRect(in_, &whole);
  const DWORD flags = in_.Pick(kLockFlags);
  D3DSURFACE_DESC desc{};
  const bool level_exists = SUCCEEDED(texture->GetLevelDesc(level, &desc));
  D3DLOCKED_RECT locked{};
  if (FAILED(texture->LockRect(level, &locked, whole ? nullptr : &rect, flags))) return;
  REQUIRE(level_exists && locked.pBits);
  REQUIRE(whole || InSurface(rect, desc));
  if (!(flags & D3DLOCK_READONLY)) {
    UINT w = whole ? desc.Width : UINT(rect.right - rect.left), h = whole ? desc.Height : UINT(rect.bottom - rect.top);
    Fill(in_, locked, desc.Format, w, h);
  }
  if (in_.U8() % 8 == 0) {
    EXPECT_HR(texture->LockRect(level, &locked, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  }
  EXPECT_HR(texture->UnlockRect(level), D3D_OK);
  EXPECT_HR(texture->UnlockRect(level), D3DERR_INVALIDCALL);
}

void Session::TextureLevelAsTarget() {
  IDirect3DTexture9* texture = textures_.Get(in_);
  if (!texture) return;
  IDirect3DSurface9* level = nullptr;
  if (FAILED(texture->GetSurfaceLevel(in_.U8() % 3, &level))) return;
  REQUIRE(level);
  const DWORD index = in_.U8() % 3;
  if (in_.Bool())
    dev_->SetRenderTarget(index, level);
  else
    dev_->SetDepthStencilSurface(level);
  level->Release();
}

const DWORD kFvfs[] = {D3DFVF_XYZ,
                       D3DFVF_XYZ | D3DFVF_DIFFUSE,
                       D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1,
                       D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1,
                       D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2,
                       D3DFVF_XYZRHW,
                       0,
                       0xFFFFFFFF};

void Session::CreateVertexBuffer() {
  const int slot = in_.U8() % kSlots;
  const UINT length = in_.U16() % 1024;
  const DWORD kUsages[] = {0, D3DUSAGE_WRITEONLY, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DUSAGE_POINTS};
  const DWORD usage = in_.Pick(kUsages), fvf = in_.Pick(kFvfs);
  const D3DPOOL pool = in_.Pick(kPools);
  IDirect3DVertexBuffer9* vb = nullptr;
  Keep(dev_->CreateVertexBuffer(length, usage, fvf, pool, &vb, nullptr), vb, vbs_, slot, pool == D3DPOOL_DEFAULT);
}

// Locks a buffer range and writes the input into exactly what the lock returned.
template <typename Buffer, typename Desc>
void LockBuffer(Input& in, Buffer* buffer) {
  Desc desc{};
  if (FAILED(buffer->GetDesc(&desc))) __builtin_trap();
  const UINT offset = in.U16() % 1100, size = in.U16() % 1100;
  const DWORD flags = in.Pick(kLockFlags);
  void* data = nullptr;
  if (FAILED(buffer->Lock(offset, size, &data, flags))) return;
  REQUIRE(data);
  REQUIRE(offset + size <= desc.Size && (size != 0 || offset <= desc.Size));
  const size_t bytes = size ? size : desc.Size - offset;
  if (!(flags & D3DLOCK_READONLY)) {
    auto* p = static_cast<uint8_t*>(data);
    for (size_t i = 0; i < bytes; i += 4) {
      const float f = in.Float();
      std::memcpy(p + i, &f, bytes - i < 4 ? bytes - i : 4);
    }
  }
  EXPECT_HR(buffer->Unlock(), D3D_OK);
}

void Session::LockVertexBuffer() {
  if (IDirect3DVertexBuffer9* vb = vbs_.Get(in_)) LockBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>(in_, vb);
}

void Session::CreateIndexBuffer() {
  const int slot = in_.U8() % kSlots;
  const UINT length = in_.U16() % 1024;
  const D3DFORMAT kIndexFormats[] = {D3DFMT_INDEX16, D3DFMT_INDEX32, D3DFMT_A8R8G8B8};
  const D3DFORMAT format = in_.Pick(kIndexFormats);
  const D3DPOOL pool = in_.Pick(kPools);
  IDirect3DIndexBuffer9* ib = nullptr;
  Keep(dev_->CreateIndexBuffer(length, D3DUSAGE_WRITEONLY, format, pool, &ib, nullptr), ib, ibs_, slot,
       pool == D3DPOOL_DEFAULT);
}

void Session::LockIndexBuffer() {
  if (IDirect3DIndexBuffer9* ib = ibs_.Get(in_)) LockBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>(in_, ib);
}

void Session::CreateSurface() {
  const int slot = in_.U8() % kSlots;
  const UINT w = in_.Pick(kSizes), h = in_.Pick(kSizes);
  const D3DFORMAT format = in_.Pick(kFormats);
  const D3DMULTISAMPLE_TYPE kSamples[] = {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_4_SAMPLES,
                                          D3DMULTISAMPLE_8_SAMPLES, D3DMULTISAMPLE_NONMASKABLE};
  const D3DMULTISAMPLE_TYPE samples = in_.Pick(kSamples);
  const DWORD quality = in_.U8() % 4 == 0 ? 1 : 0;
  IDirect3DSurface9* surface = nullptr;
  HRESULT hr;
  bool blocks = true;
  switch (in_.U8() % 3) {
    case 0:
      hr = dev_->CreateRenderTarget(w, h, format, samples, quality, in_.Bool(), &surface, nullptr);
      break;
    case 1:
      hr = dev_->CreateDepthStencilSurface(w, h, format, samples, quality, in_.Bool(), &surface, nullptr);
      break;
    default: {
      const D3DPOOL pool = in_.Pick(kPools);
      blocks = pool == D3DPOOL_DEFAULT;
      hr = dev_->CreateOffscreenPlainSurface(w, h, format, pool, &surface, nullptr);
      break;
    }
  }
  Keep(hr, surface, surfaces_, slot, blocks);
}

void Session::LockSurface() {
  IDirect3DSurface9* surface = surfaces_.Get(in_);
  if (!surface) return;
  bool whole;
  RECT rect = PickRect(in_, &whole);
  const DWORD flags = in_.Pick(kLockFlags);
  D3DSURFACE_DESC desc{};
  EXPECT_HR(surface->GetDesc(&desc), D3D_OK);
  D3DLOCKED_RECT locked{};
  if (FAILED(surface->LockRect(&locked, whole ? nullptr : &rect, flags))) return;
  REQUIRE(locked.pBits);
  REQUIRE(whole || InSurface(rect, desc));
  if (!(flags & D3DLOCK_READONLY)) {
    UINT w = whole ? desc.Width : UINT(rect.right - rect.left), h = whole ? desc.Height : UINT(rect.bottom - rect.top);
    Fill(in_, locked, desc.Format, w, h);
  }
  EXPECT_HR(surface->UnlockRect(), D3D_OK);
  EXPECT_HR(surface->UnlockRect(), D3DERR_INVALIDCALL);
}

// A surface the session holds, a level of one of its textures, or the back buffer; the
// caller releases it.
IDirect3DSurface9* AnySurface(Input& in, Held<IDirect3DSurface9>& surfaces, Held<IDirect3DTexture9>& textures,
                              IDirect3DDevice9* dev) {
  IDirect3DSurface9* out = nullptr;
  switch (in.U8() % 3) {
    case 0:
      out = surfaces.Get(in);
      if (out) out->AddRef();
      break;
    case 1:
      if (IDirect3DTexture9* t = textures.Get(in)) t->GetSurfaceLevel(in.U8() % 3, &out);
      break;
    default:
      dev->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &out);
      break;
  }
  return out;
}

void Session::Copy() {
  IDirect3DSurface9* src = AnySurface(in_, surfaces_, textures_, dev_);
  IDirect3DSurface9* dst = AnySurface(in_, surfaces_, textures_, dev_);
  bool whole_src, whole_dst;
  RECT src_rect = PickRect(in_, &whole_src), dst_rect = PickRect(in_, &whole_dst);
  const POINT point = {LONG(in_.U8() % 20) - 2, LONG(in_.U8() % 20) - 2};
  const D3DTEXTUREFILTERTYPE kFilters[] = {D3DTEXF_NONE, D3DTEXF_POINT, D3DTEXF_LINEAR, D3DTEXF_ANISOTROPIC};
  switch (in_.U8() % 5) {
    case 0:
      dev_->StretchRect(src, whole_src ? nullptr : &src_rect, dst, whole_dst ? nullptr : &dst_rect, in_.Pick(kFilters));
      break;
    case 1:
      dev_->UpdateSurface(src, whole_src ? nullptr : &src_rect, dst, in_.Bool() ? nullptr : &point);
      break;
    case 2:
      dev_->ColorFill(dst, whole_dst ? nullptr : &dst_rect, in_.U32());
      break;
    case 3:
      dev_->GetRenderTargetData(src, dst);
      break;
    default:
      dev_->UpdateTexture(textures_.Get(in_), textures_.Get(in_));
      break;
  }
  if (src) src->Release();
  if (dst) dst->Release();
}

void Session::BindTargets() {
  IDirect3DSurface9* surface = AnySurface(in_, surfaces_, textures_, dev_);
  switch (in_.U8() % 3) {
    case 0:
      dev_->SetRenderTarget(in_.U8() % 5, surface);
      break;
    case 1:
      dev_->SetDepthStencilSurface(in_.Bool() ? surface : nullptr);
      break;
    default: {
      IDirect3DSurface9* bound = nullptr;
      if (SUCCEEDED(dev_->GetRenderTarget(0, &bound))) {
        REQUIRE(bound);
        bound->Release();
      }
      if (SUCCEEDED(dev_->GetDepthStencilSurface(&bound)) && bound) bound->Release();
      break;
    }
  }
  if (surface) surface->Release();
}

void Session::CreateDeclaration() {
  const int slot = in_.U8() % kSlots;
  D3DVERTEXELEMENT9 elements[6];
  const int count = in_.U8() % 5;
  const BYTE kUsages[] = {D3DDECLUSAGE_POSITION, D3DDECLUSAGE_POSITIONT, D3DDECLUSAGE_NORMAL,      D3DDECLUSAGE_COLOR,
                          D3DDECLUSAGE_TEXCOORD, D3DDECLUSAGE_PSIZE,     D3DDECLUSAGE_BLENDWEIGHT, 99};
  for (int i = 0; i < count; ++i) {
    elements[i].Stream = WORD(in_.U8() % 3);
    elements[i].Offset = WORD((in_.U8() % 12) * 4);
    elements[i].Type = BYTE(in_.U8() % 19);  // D3DDECLTYPE_* and UNUSED, and one past
    elements[i].Method = in_.U8() % 8 == 0 ? BYTE(1) : BYTE(D3DDECLMETHOD_DEFAULT);
    elements[i].Usage = in_.Pick(kUsages);
    elements[i].UsageIndex = BYTE(in_.U8() % 3);
  }
  elements[count] = D3DDECL_END();
  IDirect3DVertexDeclaration9* decl = nullptr;
  Keep(dev_->CreateVertexDeclaration(elements, &decl), decl, decls_, slot, false);
}

// Compiled bytecode with a few words changed, or the version token and arbitrary words.
void Session::CreateShader() {
  const int slot = in_.U8() % kSlots;
  const bool vertex = in_.Bool();
  const auto& programs = vertex ? s_.vertex_code : s_.pixel_code;
  std::vector<DWORD> words;
  if (in_.U8() % 4 != 0 && !programs.empty()) {
    words = programs[in_.U8() % programs.size()];
    for (int edits = in_.U8() % 4; edits > 0 && words.size() > 1; --edits)
      words[1 + in_.U16() % (words.size() - 1)] ^= in_.U32();
  } else {
    const DWORD kVersions[] = {0x0101, 0x0200, 0x0300, 0x0104, 0x0400};
    words.push_back((vertex ? 0xFFFE0000u : 0xFFFF0000u) | in_.Pick(kVersions));
    for (int n = in_.U8() % 24; n > 0; --n) words.push_back(in_.U32());
  }
  words.push_back(0x0000FFFF);  // the end token the caller owes
  if (vertex) {
    IDirect3DVertexShader9* vs = nullptr;
    Keep(dev_->CreateVertexShader(words.data(), &vs), vs, vshaders_, slot, false);
  } else {
    IDirect3DPixelShader9* ps = nullptr;
    Keep(dev_->CreatePixelShader(words.data(), &ps), ps, pshaders_, slot, false);
  }
}

void Session::Bind() {
  switch (in_.U8() % 7) {
    case 0: {
      IDirect3DTexture9* t = textures_.Get(in_);
      const DWORD kStages[] = {0, 1, 7, 15, 16, D3DVERTEXTEXTURESAMPLER0, D3DVERTEXTEXTURESAMPLER3, 21, 300};
      dev_->SetTexture(in_.Pick(kStages), t);
      break;
    }
    case 1:
      dev_->SetStreamSource(in_.U8() % 17, vbs_.Get(in_), in_.U8() % 80, in_.U8() % 80);
      break;
    case 2:
      dev_->SetIndices(ibs_.Get(in_));
      break;
    case 3:
      dev_->SetVertexDeclaration(decls_.Get(in_));
      break;
    case 4:
      dev_->SetFVF(in_.Pick(kFvfs));
      break;
    case 5:
      dev_->SetVertexShader(vshaders_.Get(in_));
      break;
    default:
      dev_->SetPixelShader(pshaders_.Get(in_));
      break;
  }
}

void Session::SetStates() {
  const DWORD kValues[] = {0, 1, 2, 3, 4, 5, 8, 15, 16, 0xFF, 0xFFFFFFFF, 0x3F800000};
  for (int n = 1 + in_.U8() % 4; n > 0; --n) {
    const DWORD value = in_.U8() % 4 == 0 ? in_.U32() : in_.Pick(kValues);
    switch (in_.U8() % 3) {
      case 0:
        dev_->SetRenderState(D3DRENDERSTATETYPE(in_.U8()), value);
        break;
      case 1:
        dev_->SetSamplerState(in_.U8() % 22, D3DSAMPLERSTATETYPE(in_.U8() % 15), value);
        break;
      default:
        dev_->SetTextureStageState(in_.U8() % 9, D3DTEXTURESTAGESTATETYPE(in_.U8() % 34), value);
        break;
    }
  }
}

void Session::SetFixedFunction() {
  switch (in_.U8() % 6) {
    case 0: {
      D3DMATRIX m;
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = in_.Float();
      const D3DTRANSFORMSTATETYPE kTransforms[] = {D3DTS_VIEW,     D3DTS_PROJECTION, D3DTS_WORLD,
                                                   D3DTS_TEXTURE0, D3DTS_TEXTURE7,   D3DTRANSFORMSTATETYPE(1000)};
      const D3DTRANSFORMSTATETYPE which = in_.Pick(kTransforms);
      if (in_.Bool())
        dev_->SetTransform(which, &m);
      else
        dev_->MultiplyTransform(which, &m);
      break;
    }
    case 1: {
      D3DLIGHT9 light{};
      light.Type = D3DLIGHTTYPE(in_.U8() % 5);
      float* f = &light.Diffuse.r;
      for (int i = 0; i < int((sizeof light - sizeof light.Type) / sizeof(float)); ++i) f[i] = in_.Float();
      dev_->SetLight(in_.U8() % 12, &light);
      break;
    }
    case 2:
      dev_->LightEnable(in_.U8() % 12, in_.Bool());
      break;
    case 3: {
      D3DMATERIAL9 material;
      float* f = &material.Diffuse.r;
      for (int i = 0; i < int(sizeof material / sizeof(float)); ++i) f[i] = in_.Float();
      dev_->SetMaterial(&material);
      break;
    }
    case 4: {
      D3DVIEWPORT9 vp = {in_.U8() % 24u, in_.U8() % 24u, in_.U8() % 24u, in_.U8() % 24u, in_.Float(), in_.Float()};
      dev_->SetViewport(&vp);
      break;
    }
    default: {
      bool whole;
      RECT r = PickRect(in_, &whole);
      dev_->SetScissorRect(&r);
      break;
    }
  }
}

void Session::SetConstants() {
  float f[16 * 4];
  int i[16 * 4];
  BOOL b[16];
  const UINT start = in_.U16() % 300, count = in_.U8() % 17;
  for (UINT k = 0; k < count * 4; ++k) f[k] = in_.Float();
  for (UINT k = 0; k < count * 4; ++k) i[k] = int8_t(in_.U8());
  for (UINT k = 0; k < count; ++k) b[k] = in_.Bool();
  switch (in_.U8() % 6) {
    case 0:
      dev_->SetVertexShaderConstantF(start, f, count);
      break;
    case 1:
      dev_->SetVertexShaderConstantI(start, i, count);
      break;
    case 2:
      dev_->SetVertexShaderConstantB(start, b, count);
      break;
    case 3:
      dev_->SetPixelShaderConstantF(start, f, count);
      break;
    case 4:
      dev_->SetPixelShaderConstantI(start, i, count);
      break;
    default:
      dev_->SetPixelShaderConstantB(start, b, count);
      break;
  }
}

void Session::Scene() {
  if (in_.Bool()) {
    const HRESULT hr = dev_->BeginScene();
    if (in_scene_) EXPECT_HR(hr, D3DERR_INVALIDCALL);
    if (SUCCEEDED(hr)) in_scene_ = true;
  } else {
    EXPECT_HR(dev_->EndScene(), in_scene_ ? D3D_OK : D3DERR_INVALIDCALL);
    in_scene_ = false;
  }
}

void Session::Clear() {
  D3DRECT rects[2];
  const DWORD count = in_.U8() % 3;
  for (DWORD k = 0; k < count; ++k) {
    rects[k].x1 = LONG(in_.U8() % 24) - 4;
    rects[k].y1 = LONG(in_.U8() % 24) - 4;
    rects[k].x2 = LONG(in_.U8() % 24) - 4;
    rects[k].y2 = LONG(in_.U8() % 24) - 4;
  }
  const DWORD flags = in_.U8() & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
  dev_->Clear(count, count ? rects : nullptr, flags, in_.U32(), in_.Float(), in_.U8());
}

const D3DPRIMITIVETYPE kPrimitives[] = {D3DPT_POINTLIST,     D3DPT_LINELIST,      D3DPT_LINESTRIP,
                                        D3DPT_TRIANGLELIST,  D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN,
                                        D3DPRIMITIVETYPE(0), D3DPRIMITIVETYPE(7)};

// Vertices a draw of `count` primitives reads.
UINT VerticesOf(D3DPRIMITIVETYPE type, UINT count) {
  switch (type) {
    case D3DPT_POINTLIST:
      return count;
    case D3DPT_LINELIST:
      return count * 2;
    case D3DPT_LINESTRIP:
      return count + 1;
    case D3DPT_TRIANGLELIST:
      return count * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return count + 2;
    default:
      return count * 3;
  }
}

void Session::Draw() {
  const D3DPRIMITIVETYPE type = in_.Pick(kPrimitives);
  const UINT count = in_.U8() % 24;
  if (in_.Bool()) {
    dev_->DrawPrimitive(type, in_.U8() % 64, count);
  } else {
    const INT base = INT(in_.U8() % 40) - 8;
    const UINT min = in_.U8() % 40, vertices = in_.U8() % 64, start = in_.U8() % 64;
    dev_->DrawIndexedPrimitive(type, base, min, vertices, start, count);
  }
}

// Draws from memory of exactly the size the call's arguments promise.
void Session::DrawUp() {
  const D3DPRIMITIVETYPE type = in_.Pick(kPrimitives);
  const UINT count = in_.U8() % 16, stride = 4 * (1 + in_.U8() % 16);
  if (in_.Bool()) {
    std::vector<float> vertices(size_t(VerticesOf(type, count)) * stride / 4 + 1);
    for (float& f : vertices) f = in_.Float();
    dev_->DrawPrimitiveUP(type, count, vertices.data(), stride);
  } else {
    const UINT min = in_.U8() % 8, used = in_.U8() % 24;
    const bool wide = in_.Bool();
    std::vector<float> vertices(size_t(min + used) * stride / 4 + 1);
    for (float& f : vertices) f = in_.Float();
    std::vector<uint32_t> indices(VerticesOf(type, count) + 1);
    for (uint32_t& index : indices) index = in_.U8() % 40;
    std::vector<uint16_t> narrow(indices.begin(), indices.end());
    dev_->DrawIndexedPrimitiveUP(type, min, used, count,
                                 wide ? static_cast<const void*>(indices.data()) : narrow.data(),
                                 wide ? D3DFMT_INDEX32 : D3DFMT_INDEX16, vertices.data(), stride);
  }
}

void Session::StateBlocks() {
  const int slot = in_.U8() % kSlots;
  switch (in_.U8() % 5) {
    case 0: {
      const D3DSTATEBLOCKTYPE kTypes[] = {D3DSBT_ALL, D3DSBT_PIXELSTATE, D3DSBT_VERTEXSTATE, D3DSTATEBLOCKTYPE(0)};
      IDirect3DStateBlock9* block = nullptr;
      const HRESULT hr = dev_->CreateStateBlock(in_.Pick(kTypes), &block);
      if (recording_) EXPECT_HR(hr, D3DERR_INVALIDCALL);
      Keep(hr, block, blocks_, slot, true);
      break;
    }
    case 1:
      if (IDirect3DStateBlock9* block = blocks_.item[slot]) block->Capture();
      break;
    case 2:
      if (IDirect3DStateBlock9* block = blocks_.item[slot]) block->Apply();
      break;
    case 3:
      EXPECT_HR(dev_->BeginStateBlock(), recording_ ? D3DERR_INVALIDCALL : D3D_OK);
      recording_ = true;
      break;
    default: {
      IDirect3DStateBlock9* block = nullptr;
      EXPECT_HR(dev_->EndStateBlock(&block), recording_ ? D3D_OK : D3DERR_INVALIDCALL);
      if (recording_) blocks_.Put(slot, block, true);
      recording_ = false;
      break;
    }
  }
}

// After a refused Reset, until one succeeds: lost, and every call still answers.
void Session::CheckLostCodes() {
  if (!full_screen_) EXPECT_HR(dev_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  if (!in_scene_) EXPECT_HR(dev_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  CheckWhole();
}

// The device keeps a render target and a back buffer whatever happened.
void Session::CheckWhole() {
  IDirect3DSurface9* surface = nullptr;
  EXPECT_HR(dev_->GetRenderTarget(0, &surface), D3D_OK);
  REQUIRE(surface);
  surface->Release();
  surface = nullptr;
  EXPECT_HR(dev_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
  REQUIRE(surface);
  surface->Release();
  EXPECT_HR(dev_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0), D3D_OK);
}

void Session::Reset() {
  D3DPRESENT_PARAMETERS p = s_.params;
  bool valid = true;
  switch (in_.U8() % 10) {
    case 0:
      p.BackBufferWidth = 8;
      p.BackBufferHeight = 24;
      break;
    case 1:
      p.EnableAutoDepthStencil = FALSE;
      break;
    case 2:
      p.AutoDepthStencilFormat = D3DFMT_D16;
      break;
    case 3:
      p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
      break;
    case 4:
      p.BackBufferFormat = D3DFORMAT(12345);
      valid = false;
      break;
    case 5:
      p.Flags = in_.U32() | 0x100;
      valid = false;
      break;
    case 6:
      p.BackBufferCount = 4;
      valid = false;
      break;
    case 7:
      p.SwapEffect = D3DSWAPEFFECT(0);
      valid = false;
      break;
    case 8:
      p.Windowed = TRUE;
      p.FullScreen_RefreshRateInHz = 60;
      valid = false;
      break;
    default:
      break;
  }
  if (in_.Bool() && effect_) effect_->OnLostDevice();
  if (in_.Bool()) s_.font->OnLostDevice();
  const bool blockers = HoldsBlockers();
  const HRESULT hr = dev_->Reset(&p);
  if (ResetIsCertain() && !full_screen_) EXPECT_HR(hr, !valid || blockers ? D3DERR_INVALIDCALL : D3D_OK);
  if (hr == D3D_OK) {
    needs_reset_ = false;
    in_scene_ = recording_ = false;
    EXPECT_HR(dev_->TestCooperativeLevel(), D3D_OK);
    full_screen_ = false;
  } else {
    REQUIRE(hr == D3DERR_INVALIDCALL);
    needs_reset_ = true;
    CheckLostCodes();
  }
  if (effect_) effect_->OnResetDevice();
  s_.font->OnResetDevice();
}

// Full screen, then the window minimised (lost) and restored (not reset until Reset).
void Session::LoseAndRegain() {
  HWND window = s_.params.hDeviceWindow;
  switch (in_.U8() % 3) {
    case 0: {
      D3DPRESENT_PARAMETERS p = s_.params;
      p.Windowed = FALSE;
      const HRESULT hr = dev_->Reset(&p);
      if (ResetIsCertain() && HoldsBlockers()) EXPECT_HR(hr, D3DERR_INVALIDCALL);
      if (hr == D3D_OK || hr == D3DERR_DEVICELOST) {
        in_scene_ = recording_ = false;
        full_screen_ = true;
        needs_reset_ = hr == D3DERR_DEVICELOST;
      } else {
        needs_reset_ = true;
      }
      break;
    }
    case 1:
      ShowWindow(window, SW_MINIMIZE);
      if (full_screen_) {
        EXPECT_HR(dev_->TestCooperativeLevel(), D3DERR_DEVICELOST);
        if (!in_scene_) EXPECT_HR(dev_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
        needs_reset_ = true;
      }
      break;
    default:
      ShowWindow(window, SW_RESTORE);
      break;
  }
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

void Session::EffectCalls() {
  switch (in_.U8() % 8) {
    case 0:
      if (!effect_) {
        if (D3DXCreateEffect(dev_, kEffect, sizeof kEffect - 1, nullptr, nullptr,
                             in_.Bool() ? D3DXSHADER_PACKMATRIX_ROWMAJOR : 0, nullptr, &effect_, nullptr) != D3D_OK)
          __builtin_trap();  // the source compiled at start-up
      }
      break;
    case 1:
      if (effect_ && !effect_begun_) {
        effect_->SetTechnique(effect_->GetTechnique(in_.U8() % 3));
      }
      break;
    case 2:
      if (effect_ && !effect_begun_) {
        const DWORD kFlags[] = {0, D3DXFX_DONOTSAVESTATE, D3DXFX_DONOTSAVESHADERSTATE, D3DXFX_DONOTSAVESAMPLERSTATE};
        if (SUCCEEDED(effect_->Begin(&passes_, in_.Pick(kFlags)))) effect_begun_ = true;
      }
      break;
    case 3:
      if (effect_begun_ && !in_pass_ && SUCCEEDED(effect_->BeginPass(in_.U8() % (passes_ + 1)))) in_pass_ = true;
      break;
    case 4:
      if (effect_) {
        D3DXHANDLE parameter = effect_->GetParameter(nullptr, in_.U8() % 8);
        float values[16];
        for (float& f : values) f = in_.Float();
        switch (in_.U8() % 4) {
          case 0:
            effect_->SetFloatArray(parameter, values, in_.U8() % 17);
            break;
          case 1:
            effect_->SetInt(parameter, int8_t(in_.U8()));
            break;
          case 2:
            effect_->SetMatrix(parameter, reinterpret_cast<const D3DXMATRIX*>(values));
            break;
          default: {
            // Managed or system-memory textures only: a default-pool texture held by the
            // effect would refuse Reset behind the session's back.
            IDirect3DTexture9* t = nullptr;
            for (int k = 0; k < kSlots && !t; ++k)
              if (textures_.item[k] && !textures_.blocks[k]) t = textures_.item[k];
            effect_->SetTexture(parameter, in_.Bool() ? t : nullptr);
            break;
          }
        }
        if (in_pass_) effect_->CommitChanges();
      }
      break;
    case 5:
      if (in_pass_) {
        effect_->EndPass();
        in_pass_ = false;
      }
      break;
    case 6:
      if (effect_begun_ && !in_pass_) {
        EXPECT_HR(effect_->End(), D3D_OK);
        effect_begun_ = false;
      }
      break;
    default:
      if (effect_ && !effect_begun_) {
        effect_->Release();
        effect_ = nullptr;
      }
      break;
  }
}

void Session::FontCalls() {
  char text[24];
  const size_t length = in_.U8() % sizeof text;
  in_.Bytes(text, length);
  text[length] = '\0';
  bool whole;
  RECT rect = PickRect(in_, &whole);
  const DWORD format = in_.U32() & 0x1FFFF;
  s_.font->DrawTextA(nullptr, text, in_.Bool() ? -1 : INT(length), &rect, format, in_.U32());
}

void Session::Queries() {
  if (!full_screen_) EXPECT_HR(dev_->TestCooperativeLevel(), needs_reset_ ? D3DERR_DEVICENOTRESET : D3D_OK);
  if (!in_scene_ && !full_screen_)
    EXPECT_HR(dev_->Present(nullptr, nullptr, nullptr, nullptr), needs_reset_ ? D3DERR_DEVICELOST : D3D_OK);
  CheckWhole();
  DWORD passes = 0;
  dev_->ValidateDevice(&passes);
  IDirect3DBaseTexture9* texture = nullptr;
  if (SUCCEEDED(dev_->GetTexture(in_.U8() % 8, &texture)) && texture) texture->Release();
  IDirect3DVertexBuffer9* vb = nullptr;
  UINT offset, stride;
  if (SUCCEEDED(dev_->GetStreamSource(0, &vb, &offset, &stride)) && vb) vb->Release();
}

void Session::ReleaseObject() {
  const int slot = in_.U8() % kSlots;
  switch (in_.U8() % 8) {
    case 0:
      textures_.Drop(slot);
      break;
    case 1:
      vbs_.Drop(slot);
      break;
    case 2:
      ibs_.Drop(slot);
      break;
    case 3:
      surfaces_.Drop(slot);
      break;
    case 4:
      decls_.Drop(slot);
      break;
    case 5:
      vshaders_.Drop(slot);
      break;
    case 6:
      pshaders_.Drop(slot);
      break;
    default:
      blocks_.Drop(slot);
      break;
  }
}

// Back to the state every input starts from; Reset must then succeed.
void Session::Finish() {
  if (in_pass_) effect_->EndPass();
  if (effect_begun_) EXPECT_HR(effect_->End(), D3D_OK);
  if (effect_) effect_->Release();
  if (in_scene_) EXPECT_HR(dev_->EndScene(), D3D_OK);
  if (recording_) {
    IDirect3DStateBlock9* block = nullptr;
    EXPECT_HR(dev_->EndStateBlock(&block), D3D_OK);
    block->Release();
  }
  textures_.DropAll();
  vbs_.DropAll();
  ibs_.DropAll();
  surfaces_.DropAll();
  decls_.DropAll();
  vshaders_.DropAll();
  pshaders_.DropAll();
  blocks_.DropAll();
  if (full_screen_) {
    ShowWindow(s_.params.hDeviceWindow, SW_RESTORE);
  }
  D3DPRESENT_PARAMETERS p = s_.params;
  EXPECT_HR(dev_->Reset(&p), D3D_OK);
  EXPECT_HR(dev_->TestCooperativeLevel(), D3D_OK);
  EXPECT_HR(dev_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  dev_->AddRef();
  REQUIRE(dev_->Release() == s_.device_refs);  // nothing kept a reference to the device
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

void Session::Run() {
  using Op = void (Session::*)();
  static constexpr Op kOps[] = {
      &Session::CreateTexture,
      &Session::LockTexture,
      &Session::TextureLevelAsTarget,
      &Session::CreateVertexBuffer,
      &Session::LockVertexBuffer,
      &Session::CreateIndexBuffer,
      &Session::LockIndexBuffer,
      &Session::CreateSurface,
      &Session::LockSurface,
      &Session::Copy,
      &Session::BindTargets,
      &Session::CreateDeclaration,
      &Session::CreateShader,
      &Session::Bind,
      &Session::SetStates,
      &Session::SetFixedFunction,
      &Session::SetConstants,
      &Session::Scene,
      &Session::Clear,
      &Session::Draw,
      &Session::DrawUp,
      &Session::StateBlocks,
      &Session::Reset,
      &Session::LoseAndRegain,
      &Session::EffectCalls,
      &Session::FontCalls,
      &Session::Queries,
      &Session::ReleaseObject,
  };
  constexpr size_t kCount = sizeof kOps / sizeof kOps[0];
  for (int step = 0; step < 256 && !in_.empty(); ++step) {
    const uint8_t op = in_.U8();
    (this->*kOps[op % kCount])();
    // A refused Reset or a release must never leave the device without its targets.
    if (step % 8 == 7) CheckWhole();
  }
  Finish();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // fontconfig keeps parts of its configuration unreachable for the life of the process;
  // what the set-up allocates is no input's leak.
  __lsan_disable();
  g_shared = Setup();
  __lsan_enable();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  Session(g_shared, in).Run();
  return 0;
}
