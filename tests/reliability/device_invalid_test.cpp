// Invalid arguments and wrong-state calls on the software device, one table per interface:
// each row must return its documented code (D3DERR_INVALIDCALL unless the row says
// otherwise) and change nothing; the sanitizer build runs the same rows to show that no
// refused call writes outside a buffer.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "real_device_test.h"
#include "state.h"

namespace reliability {
namespace {

constexpr HRESULT kInvalid = D3DERR_INVALIDCALL;

struct ColorVertex {  // D3DFVF_XYZ | D3DFVF_DIFFUSE
  float x, y, z;
  D3DCOLOR color;
};
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
const ColorVertex kTriangle[3] = {{-1, -1, 0.5f, 0xFFFFFFFF}, {0, 1, 0.5f, 0xFFFFFFFF}, {1, -1, 0.5f, 0xFFFFFFFF}};

// Releases whatever a refused creation call should not have made, so a wrong success shows
// as the row's failure and not as a leak in TearDown.
template <typename T>
HRESULT Created(HRESULT hr, T*& object) {
  if (object) object->Release();
  object = nullptr;
  return hr;
}

// >>IDirect3D9
TEST_F(RealDeviceTest, Direct3D9RefusesBadAdaptersTypesFlagsAndPointers) {
  D3DPRESENT_PARAMETERS p = Params();
  auto create = [&](UINT adapter, D3DDEVTYPE type, HWND focus, DWORD flags, D3DPRESENT_PARAMETERS* pp,
                    bool out = true) {
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS copy = pp ? *pp : D3DPRESENT_PARAMETERS{};
    return Created(d3d_->CreateDevice(adapter, type, focus, flags, pp ? &copy : nullptr, out ? &device : nullptr),
                   device);
  };
  D3DCAPS9 caps;
  D3DADAPTER_IDENTIFIER9 id;
  D3DDISPLAYMODE mode;
  DWORD quality = 0;
  const UINT modes = d3d_->GetAdapterModeCount(0, D3DFMT_X8R8G8B8);
  D3DPRESENT_PARAMETERS no_window = p;
  no_window.hDeviceWindow = nullptr;
  D3DPRESENT_PARAMETERS bad_format = p;
  bad_format.BackBufferFormat = D3DFORMAT(12345);
  D3DPRESENT_PARAMETERS bad_swap = p;
  bad_swap.SwapEffect = D3DSWAPEFFECT(0);
  constexpr DWORD sw = D3DCREATE_SOFTWARE_VERTEXPROCESSING, hw = D3DCREATE_HARDWARE_VERTEXPROCESSING;

  ExpectRows({
      {"CreateDevice on adapter 1 (only one exists)", kInvalid,
       [&] { return create(1, D3DDEVTYPE_HAL, hwnd_, sw, &p); }},
      // Device types other than HAL are not offered: the documented "not available".
      {"CreateDevice with device type 0", D3DERR_NOTAVAILABLE, [&] { return create(0, D3DDEVTYPE(0), hwnd_, sw, &p); }},
      {"CreateDevice with device type 99", D3DERR_NOTAVAILABLE,
       [&] { return create(0, D3DDEVTYPE(99), hwnd_, sw, &p); }},
      {"CreateDevice with the reference rasterizer", D3DERR_NOTAVAILABLE,
       [&] { return create(0, D3DDEVTYPE_REF, hwnd_, sw, &p); }},
      {"CreateDevice without a vertex-processing flag", kInvalid,
       [&] { return create(0, D3DDEVTYPE_HAL, hwnd_, 0, &p); }},
      {"CreateDevice with software and hardware vertex processing", kInvalid,
       [&] { return create(0, D3DDEVTYPE_HAL, hwnd_, sw | hw, &p); }},
      {"CreateDevice with all three vertex-processing flags", kInvalid,
       [&] { return create(0, D3DDEVTYPE_HAL, hwnd_, sw | hw | D3DCREATE_MIXED_VERTEXPROCESSING, &p); }},
      {"CreateDevice with null presentation parameters", kInvalid,
       [&] { return create(0, D3DDEVTYPE_HAL, hwnd_, sw, nullptr); }},
      {"CreateDevice with a null out-pointer", kInvalid,
       [&] { return create(0, D3DDEVTYPE_HAL, hwnd_, sw, &p, false); }},
      {"CreateDevice with neither focus nor device window", kInvalid,
       [&] { return create(0, D3DDEVTYPE_HAL, nullptr, sw, &no_window); }},
      {"CreateDevice with an unknown back-buffer format", kInvalid,
       [&] { return create(0, D3DDEVTYPE_HAL, hwnd_, sw, &bad_format); }},
      {"CreateDevice with swap effect 0", kInvalid, [&] { return create(0, D3DDEVTYPE_HAL, hwnd_, sw, &bad_swap); }},
      {"GetDeviceCaps with null caps", kInvalid, [&] { return d3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, nullptr); }},
      {"GetDeviceCaps on adapter 1", kInvalid, [&] { return d3d_->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps); }},
      {"GetAdapterIdentifier with null out", kInvalid, [&] { return d3d_->GetAdapterIdentifier(0, 0, nullptr); }},
      {"GetAdapterIdentifier on adapter 1", kInvalid, [&] { return d3d_->GetAdapterIdentifier(1, 0, &id); }},
      {"GetAdapterDisplayMode with null out", kInvalid, [&] { return d3d_->GetAdapterDisplayMode(0, nullptr); }},
      {"GetAdapterDisplayMode on adapter 1", kInvalid, [&] { return d3d_->GetAdapterDisplayMode(1, &mode); }},
      {"EnumAdapterModes past the last mode", kInvalid,
       [&] { return d3d_->EnumAdapterModes(0, D3DFMT_X8R8G8B8, modes, &mode); }},
      {"EnumAdapterModes with null out", kInvalid,
       [&] { return d3d_->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 0, nullptr); }},
      {"CheckDeviceType on adapter 1", kInvalid,
       [&] { return d3d_->CheckDeviceType(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE); }},
      {"CheckDeviceFormat on adapter 1", kInvalid,
       [&] {
         return d3d_->CheckDeviceFormat(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8);
       }},
      {"CheckDeviceMultiSampleType on adapter 1", kInvalid,
       [&] {
         return d3d_->CheckDeviceMultiSampleType(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_NONE,
                                                 &quality);
       }},
      {"CheckDeviceMultiSampleType with type 17", kInvalid,
       [&] {
         return d3d_->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE, D3DMULTISAMPLE_TYPE(17),
                                                 &quality);
       }},
  });
  EXPECT_EQ(d3d_->GetAdapterMonitor(1), nullptr) << "GetAdapterMonitor on adapter 1";
}

// >>IDirect3DDevice9: queries, swap chains, reset
TEST_F(RealDeviceTest, DeviceQueriesRefuseNullOutPointersAndBadIndices) {
  IDirect3DSurface9* surface = nullptr;
  D3DDISPLAYMODE mode;
  ExpectRows({
      {"GetDirect3D with null out", kInvalid, [&] { return device_->GetDirect3D(nullptr); }},
      {"GetDeviceCaps with null out", kInvalid, [&] { return device_->GetDeviceCaps(nullptr); }},
      {"GetDisplayMode with null out", kInvalid, [&] { return device_->GetDisplayMode(0, nullptr); }},
      {"GetDisplayMode of swap chain 1", kInvalid, [&] { return device_->GetDisplayMode(1, &mode); }},
      {"GetCreationParameters with null out", kInvalid, [&] { return device_->GetCreationParameters(nullptr); }},
      {"GetBackBuffer of swap chain 1", kInvalid,
       [&] { return Created(device_->GetBackBuffer(1, 0, D3DBACKBUFFER_TYPE_MONO, &surface), surface); }},
      {"GetBackBuffer 1 of a one-buffer chain", kInvalid,
       [&] { return Created(device_->GetBackBuffer(0, 1, D3DBACKBUFFER_TYPE_MONO, &surface), surface); }},
      {"GetBackBuffer with null out", kInvalid,
       [&] { return device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, nullptr); }},
      {"GetRasterStatus with null out", kInvalid, [&] { return device_->GetRasterStatus(0, nullptr); }},
      {"GetRenderTarget with null out", kInvalid, [&] { return device_->GetRenderTarget(0, nullptr); }},
      {"GetRenderTarget 4 (one simultaneous target)", kInvalid,
       [&] { return Created(device_->GetRenderTarget(4, &surface), surface); }},
      {"GetDepthStencilSurface with null out", kInvalid, [&] { return device_->GetDepthStencilSurface(nullptr); }},
      {"Reset with null parameters", kInvalid, [&] { return device_->Reset(nullptr); }},
  });
}

TEST_F(RealDeviceTest, ResetRefusedWhileDefaultPoolResourcesLiveThenSucceedsOnceReleased) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
  IDirect3DVertexBuffer9* managed = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(sizeof(kTriangle), 0, kFvf, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &surface, nullptr), D3D_OK);

  D3DPRESENT_PARAMETERS p = Params();
  EXPECT_EQ(device_->Reset(&p), kInvalid) << "Reset with a default-pool texture and surface alive";
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET) << "a failed Reset leaves the device lost";
  texture->Release();
  EXPECT_EQ(device_->Reset(&p), kInvalid) << "Reset with a default-pool surface alive";
  surface->Release();
  EXPECT_EQ(device_->Reset(&p), D3D_OK) << "Reset once only managed resources are left";
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  void* data = nullptr;
  EXPECT_EQ(managed->Lock(0, 0, &data, 0), D3D_OK) << "the managed buffer survives Reset";
  EXPECT_EQ(managed->Unlock(), D3D_OK);
  managed->Release();
}

// A Reset refused for any reason leaves the device lost but whole: every call still answers
// with its code, the bindings and states are as they were, and once the cause is gone a
// Reset brings back the defaults.
TEST_F(RealDeviceTest, RefusedResetLeavesTheDeviceWholeUntilAResetSucceeds) {
  struct Cause {
    const char* name;
    std::function<IUnknown*()> make;  // the live object that refuses Reset, or null
    std::function<void(D3DPRESENT_PARAMETERS*)> spoil;
  };
  const Cause causes[] = {
      {"a D3DSBT_ALL state block alive",
       [&]() -> IUnknown* {
         IDirect3DStateBlock9* block = nullptr;
         EXPECT_EQ(device_->CreateStateBlock(D3DSBT_ALL, &block), D3D_OK);
         return block;
       },
       [](D3DPRESENT_PARAMETERS*) {}},
      {"a default-pool texture alive",
       [&]() -> IUnknown* {
         IDirect3DTexture9* texture = nullptr;
         EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
         return texture;
       },
       [](D3DPRESENT_PARAMETERS*) {}},
      {"another reference to the back buffer",
       [&]() -> IUnknown* {
         IDirect3DSurface9* back = nullptr;
         EXPECT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
         return back;
       },
       [](D3DPRESENT_PARAMETERS*) {}},
      {"an unknown back-buffer format", [] { return nullptr; },
       [](D3DPRESENT_PARAMETERS* p) { p->BackBufferFormat = D3DFORMAT(12345); }},
      {"unknown presentation flags", [] { return nullptr; }, [](D3DPRESENT_PARAMETERS* p) { p->Flags = 0xFFFFFFFF; }},
      {"a discarded lockable depth buffer", [] { return nullptr; },
       [](D3DPRESENT_PARAMETERS* p) {
         p->EnableAutoDepthStencil = TRUE;
         p->AutoDepthStencilFormat = D3DFMT_D16_LOCKABLE;
         p->Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
       }},
  };
  for (const Cause& cause : causes) {
    SCOPED_TRACE(cause.name);
    IDirect3DTexture9* bound = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &bound, nullptr), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, bound), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    IUnknown* blocker = cause.make();
    D3DPRESENT_PARAMETERS p = Params();
    cause.spoil(&p);
    EXPECT_EQ(device_->Reset(&p), kInvalid);

    // Lost until a Reset succeeds, with every call answering and nothing unbound.
    EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1, 0), D3D_OK);
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* back = nullptr;
    EXPECT_EQ(device_->GetRenderTarget(0, &target), D3D_OK);
    EXPECT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target, back) << "the back buffer is still the render target";
    EXPECT_EQ(device_->SetRenderTarget(0, target), D3D_OK);
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(target->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, kWidth);
    target->Release();
    back->Release();
    IDirect3DBaseTexture9* got = nullptr;
    EXPECT_EQ(device_->GetTexture(0, &got), D3D_OK);
    EXPECT_EQ(got, bound) << "the bound texture survives the refusal";
    if (got) got->Release();
    DWORD lighting = TRUE;
    EXPECT_EQ(device_->GetRenderState(D3DRS_LIGHTING, &lighting), D3D_OK);
    EXPECT_EQ(lighting, DWORD(FALSE)) << "render states survive the refusal";
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTriangle, sizeof(ColorVertex)), kInvalid)
        << "no FVF or declaration is set";
    EXPECT_EQ(device_->SetFVF(kFvf), D3D_OK);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTriangle, sizeof(ColorVertex)), D3D_OK);
    EXPECT_EQ(device_->Reset(&p), kInvalid) << "the cause still holds";

    if (blocker) blocker->Release();
    p = Params();
    EXPECT_EQ(device_->Reset(&p), D3D_OK);
    EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device_->GetTexture(0, &got), D3D_OK);
    EXPECT_EQ(got, nullptr) << "Reset unbinds";
    EXPECT_EQ(device_->GetRenderState(D3DRS_LIGHTING, &lighting), D3D_OK);
    EXPECT_EQ(lighting, DWORD(TRUE)) << "Reset restores the defaults";
    EXPECT_EQ(device_->GetRenderTarget(0, &target), D3D_OK);
    ASSERT_NE(target, nullptr);
    target->Release();
    EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    bound->Release();
  }
}

// References that only the device's bindings hold vanish with Reset and do not refuse it.
TEST_F(RealDeviceTest, ResetDropsDefaultPoolObjectsOnlyTheBindingsStillHold) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
            D3D_OK);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(sizeof(kTriangle), 0, kFvf, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
  ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
  ASSERT_EQ(device_->SetRenderTarget(0, level), D3D_OK);
  ASSERT_EQ(device_->SetStreamSource(0, vb, 0, sizeof(ColorVertex)), D3D_OK);
  ASSERT_EQ(device_->BeginStateBlock(), D3D_OK);
  ASSERT_EQ(device_->SetTexture(1, texture), D3D_OK);  // recorded: the block being recorded holds it
  D3DPRESENT_PARAMETERS p = Params();
  EXPECT_EQ(device_->Reset(&p), kInvalid) << "the caller still holds the texture";
  level->Release();
  texture->Release();
  vb->Release();
  EXPECT_EQ(device_->Reset(&p), D3D_OK) << "only the bindings and the recording hold them";
  IDirect3DStateBlock9* block = nullptr;
  EXPECT_EQ(device_->EndStateBlock(&block), kInvalid) << "Reset ends the recording";
}

// >>IDirect3DDevice9: resource creation
TEST_F(RealDeviceTest, ResourceCreationRefusesBadSizesFormatsPoolsAndPointers) {
  IDirect3DTexture9* texture = nullptr;
  IDirect3DVertexBuffer9* vb = nullptr;
  IDirect3DIndexBuffer9* ib = nullptr;
  IDirect3DSurface9* surface = nullptr;
  IDirect3DVertexDeclaration9* decl = nullptr;
  IDirect3DVertexShader9* vs = nullptr;
  IDirect3DPixelShader9* ps = nullptr;
  auto tex = [&](UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
    return Created(device_->CreateTexture(w, h, levels, usage, format, pool, &texture, nullptr), texture);
  };
  const DWORD garbage_shader[] = {0xDEADBEEF, 0x12345678, 0x0000FFFF};
  // An instruction claiming 15 more words, of which only the end token exists (on the heap,
  // so the sanitizer build sees any read past it).
  const std::vector<DWORD> overlong = {0xFFFE0200, 0x0F000001, 0x0000FFFF};
  const D3DVERTEXELEMENT9 bad_type[] = {{0, 0, 99, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
  const D3DVERTEXELEMENT9 bad_stream[] = {{16, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                          D3DDECL_END()};
  const D3DVERTEXELEMENT9 duplicate[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                         {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                         D3DDECL_END()};
  const D3DVERTEXELEMENT9 good[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                    D3DDECL_END()};
  ExpectRows({
      {"CreateTexture 0 wide", kInvalid, [&] { return tex(0, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED); }},
      {"CreateTexture 0 high", kInvalid, [&] { return tex(8, 0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED); }},
      {"CreateTexture 8x8 with 5 levels (4 exist)", kInvalid,
       [&] { return tex(8, 8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED); }},
      {"CreateTexture with an unknown format", kInvalid,
       [&] { return tex(8, 8, 1, 0, D3DFORMAT(12345), D3DPOOL_MANAGED); }},
      {"CreateTexture with D3DFMT_UNKNOWN", kInvalid, [&] { return tex(8, 8, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED); }},
      {"CreateTexture in pool 7", kInvalid, [&] { return tex(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL(7)); }},
      {"CreateTexture render target in the managed pool", kInvalid,
       [&] { return tex(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED); }},
      {"CreateTexture DXT1 of 6x6 (not a multiple of 4)", kInvalid,
       [&] { return tex(6, 6, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED); }},
      {"CreateTexture with a null out-pointer", kInvalid,
       [&] { return device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr, nullptr); }},
      {"CreateTexture 65536 wide (past the caps)", kInvalid,
       [&] { return tex(65536, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED); }},
      {"CreateVertexBuffer of 0 bytes", kInvalid,
       [&] { return Created(device_->CreateVertexBuffer(0, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), vb); }},
      {"CreateVertexBuffer in pool 7", kInvalid,
       [&] { return Created(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL(7), &vb, nullptr), vb); }},
      {"CreateVertexBuffer with a null out-pointer", kInvalid,
       [&] { return device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, nullptr, nullptr); }},
      {"CreateIndexBuffer with a colour format", kInvalid,
       [&] { return Created(device_->CreateIndexBuffer(64, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &ib, nullptr), ib); }},
      {"CreateIndexBuffer of 0 bytes", kInvalid,
       [&] { return Created(device_->CreateIndexBuffer(0, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), ib); }},
      {"CreateIndexBuffer with a null out-pointer", kInvalid,
       [&] { return device_->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, nullptr, nullptr); }},
      {"CreateRenderTarget 0x0", kInvalid,
       [&] {
         return Created(device_->CreateRenderTarget(0, 0, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &surface,
                                                    nullptr),
                        surface);
       }},
      {"CreateRenderTarget with a depth format", kInvalid,
       [&] {
         return Created(device_->CreateRenderTarget(8, 8, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &surface,
                                                    nullptr),
                        surface);
       }},
      {"CreateRenderTarget with a null out-pointer", kInvalid,
       [&] {
         return device_->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, nullptr, nullptr);
       }},
      {"CreateDepthStencilSurface with a colour format", kInvalid,
       [&] {
         return Created(device_->CreateDepthStencilSurface(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE,
                                                           &surface, nullptr),
                        surface);
       }},
      {"CreateDepthStencilSurface 0x0", kInvalid,
       [&] {
         return Created(device_->CreateDepthStencilSurface(0, 0, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, FALSE, &surface,
                                                           nullptr),
                        surface);
       }},
      {"CreateOffscreenPlainSurface in the managed pool", kInvalid,
       [&] {
         return Created(device_->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &surface, nullptr),
                        surface);
       }},
      {"CreateOffscreenPlainSurface 0x0", kInvalid,
       [&] {
         return Created(device_->CreateOffscreenPlainSurface(0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface,
                                                             nullptr),
                        surface);
       }},
      {"CreateOffscreenPlainSurface with a null out-pointer", kInvalid,
       [&] {
         return device_->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, nullptr, nullptr);
       }},
      {"CreateVertexDeclaration with null elements", kInvalid,
       [&] { return Created(device_->CreateVertexDeclaration(nullptr, &decl), decl); }},
      {"CreateVertexDeclaration with a null out-pointer", kInvalid,
       [&] { return device_->CreateVertexDeclaration(good, nullptr); }},
      {"CreateVertexDeclaration with element type 99", kInvalid,
       [&] { return Created(device_->CreateVertexDeclaration(bad_type, &decl), decl); }},
      {"CreateVertexDeclaration on stream 16", kInvalid,
       [&] { return Created(device_->CreateVertexDeclaration(bad_stream, &decl), decl); }},
      {"CreateVertexDeclaration with POSITION0 twice", kInvalid,
       [&] { return Created(device_->CreateVertexDeclaration(duplicate, &decl), decl); }},
      {"CreateVertexShader with null code", kInvalid,
       [&] { return Created(device_->CreateVertexShader(nullptr, &vs), vs); }},
      {"CreateVertexShader with garbage code", kInvalid,
       [&] { return Created(device_->CreateVertexShader(garbage_shader, &vs), vs); }},
      {"CreateVertexShader with an instruction running past the end token", kInvalid,
       [&] { return Created(device_->CreateVertexShader(overlong.data(), &vs), vs); }},
      {"CreatePixelShader with null code", kInvalid,
       [&] { return Created(device_->CreatePixelShader(nullptr, &ps), ps); }},
      {"CreatePixelShader with garbage code", kInvalid,
       [&] { return Created(device_->CreatePixelShader(garbage_shader, &ps), ps); }},
      {"CreateStateBlock of type 0", kInvalid,
       [&] {
         IDirect3DStateBlock9* block = nullptr;
         return Created(device_->CreateStateBlock(D3DSTATEBLOCKTYPE(0), &block), block);
       }},
      {"CreateStateBlock with a null out-pointer", kInvalid,
       [&] { return device_->CreateStateBlock(D3DSBT_ALL, nullptr); }},
  });
}

TEST_F(RealDeviceTest, UpdatesCopyOnlyFromSystemMemoryIntoTheDefaultPool) {
  IDirect3DTexture9* textures[3] = {};
  const D3DPOOL pools[3] = {D3DPOOL_SYSTEMMEM, D3DPOOL_MANAGED, D3DPOOL_DEFAULT};
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, pools[i], &textures[i], nullptr), D3D_OK);
  IDirect3DTexture9* other_system = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &other_system, nullptr), D3D_OK);
  IDirect3DTexture9 *system = textures[0], *managed = textures[1], *pool_default = textures[2];
  // A texture's top level; the reference is dropped at once, the texture keeps the surface.
  auto level = [](IDirect3DTexture9* texture) {
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    surface->Release();
    return surface;
  };
  ExpectRows({
      {"UpdateTexture system memory to system memory", kInvalid,
       [&] { return device_->UpdateTexture(system, other_system); }},
      {"UpdateTexture system memory to managed", kInvalid, [&] { return device_->UpdateTexture(system, managed); }},
      {"UpdateTexture managed to default", kInvalid, [&] { return device_->UpdateTexture(managed, pool_default); }},
      {"UpdateTexture default to default", kInvalid,
       [&] { return device_->UpdateTexture(pool_default, pool_default); }},
      {"UpdateTexture system memory to default", D3D_OK, [&] { return device_->UpdateTexture(system, pool_default); }},
      {"UpdateSurface of a surface onto itself", kInvalid,
       [&] { return device_->UpdateSurface(level(system), nullptr, level(system), nullptr); }},
      {"UpdateSurface system memory to system memory", kInvalid,
       [&] { return device_->UpdateSurface(level(system), nullptr, level(other_system), nullptr); }},
      {"UpdateSurface managed to default", kInvalid,
       [&] { return device_->UpdateSurface(level(managed), nullptr, level(pool_default), nullptr); }},
      {"UpdateSurface system memory to default", D3D_OK,
       [&] { return device_->UpdateSurface(level(system), nullptr, level(pool_default), nullptr); }},
  });
  for (IDirect3DTexture9* t : textures) t->Release();
  other_system->Release();
}

// >>IDirect3DDevice9: fixed-function, render, sampler and stage state
TEST_F(RealDeviceTest, StateSettersRefuseOutOfRangeNumbersAndNullPointers) {
  D3DMATRIX m{};
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Direction = {0, 0, 1};
  D3DLIGHT9 bad_type = light;
  bad_type.Type = D3DLIGHTTYPE(0);
  BOOL enabled = FALSE;
  DWORD value = 0;
  float plane[4] = {};
  D3DCAPS9 caps;
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  D3DVIEWPORT9 too_wide = {0, 0, kWidth + 1, kHeight, 0, 1};
  D3DVIEWPORT9 off_right = {kWidth - 4, 0, 8, kHeight, 0, 1};
  IDirect3DBaseTexture9* texture = nullptr;
  ExpectRows({
      {"SetTransform with a null matrix", kInvalid, [&] { return device_->SetTransform(D3DTS_WORLD, nullptr); }},
      {"GetTransform with a null out", kInvalid, [&] { return device_->GetTransform(D3DTS_VIEW, nullptr); }},
      {"MultiplyTransform with a null matrix", kInvalid,
       [&] { return device_->MultiplyTransform(D3DTS_WORLD, nullptr); }},
      {"SetViewport with a null viewport", kInvalid, [&] { return device_->SetViewport(nullptr); }},
      {"SetViewport wider than the render target", kInvalid, [&] { return device_->SetViewport(&too_wide); }},
      {"SetViewport past the right edge", kInvalid, [&] { return device_->SetViewport(&off_right); }},
      {"GetViewport with a null out", kInvalid, [&] { return device_->GetViewport(nullptr); }},
      {"SetMaterial with a null material", kInvalid, [&] { return device_->SetMaterial(nullptr); }},
      {"GetMaterial with a null out", kInvalid, [&] { return device_->GetMaterial(nullptr); }},
      {"SetLight with a null light", kInvalid, [&] { return device_->SetLight(0, nullptr); }},
      {"SetLight of type 0", kInvalid, [&] { return device_->SetLight(0, &bad_type); }},
      {"GetLight of a light never set", kInvalid, [&] { return device_->GetLight(7, &light); }},
      {"GetLight with a null out", kInvalid,
       [&] {
         device_->SetLight(1, &light);
         return device_->GetLight(1, nullptr);
       }},
      {"GetLightEnable of a light never set", kInvalid, [&] { return device_->GetLightEnable(9, &enabled); }},
      {"GetLightEnable with a null out", kInvalid, [&] { return device_->GetLightEnable(1, nullptr); }},
      {"SetClipPlane past MaxUserClipPlanes", kInvalid,
       [&] { return device_->SetClipPlane(caps.MaxUserClipPlanes, plane); }},
      {"SetClipPlane with a null plane", kInvalid, [&] { return device_->SetClipPlane(0, nullptr); }},
      {"GetClipPlane past MaxUserClipPlanes", kInvalid,
       [&] { return device_->GetClipPlane(caps.MaxUserClipPlanes, plane); }},
      {"SetRenderState 0", kInvalid, [&] { return device_->SetRenderState(D3DRENDERSTATETYPE(0), 0); }},
      {"SetRenderState 210 (past the last)", kInvalid,
       [&] { return device_->SetRenderState(D3DRENDERSTATETYPE(210), 0); }},
      {"SetRenderState 0x7fffffff", kInvalid,
       [&] { return device_->SetRenderState(D3DRENDERSTATETYPE(0x7fffffff), 0); }},
      {"GetRenderState 210", kInvalid, [&] { return device_->GetRenderState(D3DRENDERSTATETYPE(210), &value); }},
      {"GetRenderState with a null out", kInvalid, [&] { return device_->GetRenderState(D3DRS_ZENABLE, nullptr); }},
      {"SetTexture on stage 16", kInvalid, [&] { return device_->SetTexture(16, nullptr); }},
      {"SetTexture on stage 261 (past the vertex samplers)", kInvalid,
       [&] { return device_->SetTexture(D3DVERTEXTEXTURESAMPLER3 + 1, nullptr); }},
      {"GetTexture on stage 16", kInvalid, [&] { return Created(device_->GetTexture(16, &texture), texture); }},
      {"GetTexture with a null out", kInvalid, [&] { return device_->GetTexture(0, nullptr); }},
      {"SetTextureStageState on stage 8", kInvalid,
       [&] { return device_->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE); }},
      {"SetTextureStageState type 0", kInvalid,
       [&] { return device_->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(0), 0); }},
      {"SetTextureStageState type 33 (past D3DTSS_CONSTANT)", kInvalid,
       [&] { return device_->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(33), 0); }},
      {"GetTextureStageState on stage 8", kInvalid,
       [&] { return device_->GetTextureStageState(8, D3DTSS_COLOROP, &value); }},
      {"GetTextureStageState with a null out", kInvalid,
       [&] { return device_->GetTextureStageState(0, D3DTSS_COLOROP, nullptr); }},
      {"SetSamplerState on sampler 16", kInvalid,
       [&] { return device_->SetSamplerState(16, D3DSAMP_MINFILTER, D3DTEXF_POINT); }},
      {"SetSamplerState on sampler 255", kInvalid,
       [&] { return device_->SetSamplerState(255, D3DSAMP_MINFILTER, D3DTEXF_POINT); }},
      {"SetSamplerState type 0", kInvalid, [&] { return device_->SetSamplerState(0, D3DSAMPLERSTATETYPE(0), 0); }},
      {"SetSamplerState type 14 (past D3DSAMP_DMAPOFFSET)", kInvalid,
       [&] { return device_->SetSamplerState(0, D3DSAMPLERSTATETYPE(14), 0); }},
      {"GetSamplerState on sampler 16", kInvalid,
       [&] { return device_->GetSamplerState(16, D3DSAMP_MINFILTER, &value); }},
      {"GetSamplerState with a null out", kInvalid,
       [&] { return device_->GetSamplerState(0, D3DSAMP_MINFILTER, nullptr); }},
      {"SetScissorRect with a null rectangle", kInvalid, [&] { return device_->SetScissorRect(nullptr); }},
      {"GetScissorRect with a null out", kInvalid, [&] { return device_->GetScissorRect(nullptr); }},
      {"GetFVF with a null out", kInvalid, [&] { return device_->GetFVF(nullptr); }},
      {"GetVertexDeclaration with a null out", kInvalid, [&] { return device_->GetVertexDeclaration(nullptr); }},
      {"GetVertexShader with a null out", kInvalid, [&] { return device_->GetVertexShader(nullptr); }},
      {"GetPixelShader with a null out", kInvalid, [&] { return device_->GetPixelShader(nullptr); }},
      {"GetIndices with a null out", kInvalid, [&] { return device_->GetIndices(nullptr); }},
      {"ValidateDevice with a null out", kInvalid, [&] { return device_->ValidateDevice(nullptr); }},
      {"GetClipStatus with a null out", kInvalid, [&] { return device_->GetClipStatus(nullptr); }},
      {"SetClipStatus with a null status", kInvalid, [&] { return device_->SetClipStatus(nullptr); }},
  });
  // Nothing refused above may have changed the state the rows touched.
  EXPECT_EQ(device_->GetLightEnable(0, &enabled), kInvalid) << "a refused SetLight created light 0";
  EXPECT_EQ(device_->GetTransform(D3DTS_WORLD, &m), D3D_OK);
}

TEST_F(RealDeviceTest, ShaderConstantsAndStreamsRefuseRangesPastTheRegisterFiles) {
  float f[4 * 260] = {};
  int i[4 * 20] = {};
  BOOL b[20] = {};
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(sizeof(kTriangle), 0, kFvf, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  IDirect3DVertexBuffer9* stream = nullptr;
  UINT offset = 0, stride = 0, setting = 0;
  D3DCAPS9 caps;
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  const UINT vs_constants = caps.MaxVertexShaderConst;
  // ps_3_0 has 224 float constants, 16 integer and 16 boolean ones; vs has 16 and 16.
  ExpectRows({
      {"SetVertexShaderConstantF ending past MaxVertexShaderConst", kInvalid,
       [&] { return device_->SetVertexShaderConstantF(vs_constants - 1, f, 2); }},
      {"SetVertexShaderConstantF starting at 0x7fffffff (overflowing sum)", kInvalid,
       [&] { return device_->SetVertexShaderConstantF(0xFFFFFFFFu, f, 2); }},
      {"SetVertexShaderConstantF with null data", kInvalid,
       [&] { return device_->SetVertexShaderConstantF(0, nullptr, 1); }},
      {"GetVertexShaderConstantF ending past MaxVertexShaderConst", kInvalid,
       [&] { return device_->GetVertexShaderConstantF(vs_constants, f, 1); }},
      {"GetVertexShaderConstantF with a null out", kInvalid,
       [&] { return device_->GetVertexShaderConstantF(0, nullptr, 1); }},
      {"SetVertexShaderConstantI ending past 16", kInvalid,
       [&] { return device_->SetVertexShaderConstantI(15, i, 2); }},
      {"SetVertexShaderConstantB ending past 16", kInvalid,
       [&] { return device_->SetVertexShaderConstantB(10, b, 7); }},
      {"SetPixelShaderConstantF ending past 224", kInvalid,
       [&] { return device_->SetPixelShaderConstantF(223, f, 2); }},
      {"SetPixelShaderConstantF with null data", kInvalid,
       [&] { return device_->SetPixelShaderConstantF(0, nullptr, 1); }},
      {"GetPixelShaderConstantF ending past 224", kInvalid,
       [&] { return device_->GetPixelShaderConstantF(224, f, 1); }},
      {"SetPixelShaderConstantI ending past 16", kInvalid, [&] { return device_->SetPixelShaderConstantI(16, i, 1); }},
      {"SetPixelShaderConstantB ending past 16", kInvalid, [&] { return device_->SetPixelShaderConstantB(0, b, 17); }},
      {"SetStreamSource on stream 16", kInvalid, [&] { return device_->SetStreamSource(16, vb, 0, 16); }},
      {"GetStreamSource on stream 16", kInvalid,
       [&] { return Created(device_->GetStreamSource(16, &stream, &offset, &stride), stream); }},
      {"GetStreamSource with null outs", kInvalid,
       [&] { return device_->GetStreamSource(0, nullptr, nullptr, nullptr); }},
      {"SetStreamSourceFreq on stream 16", kInvalid, [&] { return device_->SetStreamSourceFreq(16, 1); }},
      {"GetStreamSourceFreq with a null out", kInvalid, [&] { return device_->GetStreamSourceFreq(0, nullptr); }},
      {"GetStreamSourceFreq on stream 16", kInvalid, [&] { return device_->GetStreamSourceFreq(16, &setting); }},
  });
  vb->Release();
}

// >>IDirect3DDevice9: scenes, clears, state blocks, render targets
TEST_F(RealDeviceTest, SceneClearAndStateBlockCallsRefuseTheWrongOrder) {
  IDirect3DStateBlock9* block = nullptr;
  const D3DRECT rect = {0, 0, 4, 4};
  ExpectRows({
      {"EndScene without BeginScene", kInvalid, [&] { return device_->EndScene(); }},
      {"BeginScene twice", kInvalid,
       [&] {
         device_->BeginScene();
         const HRESULT hr = device_->BeginScene();
         device_->EndScene();
         return hr;
       }},
      {"Clear with no flags", kInvalid, [&] { return device_->Clear(0, nullptr, 0, 0, 1.0f, 0); }},
      {"Clear with unknown flag bits", kInvalid, [&] { return device_->Clear(1, &rect, 0x100, 0, 1.0f, 0); }},
      {"EndStateBlock without BeginStateBlock", kInvalid,
       [&] { return Created(device_->EndStateBlock(&block), block); }},
      {"BeginStateBlock twice", kInvalid,
       [&] {
         device_->BeginStateBlock();
         const HRESULT hr = device_->BeginStateBlock();
         device_->EndStateBlock(&block);
         Created(D3D_OK, block);
         return hr;
       }},
      {"EndStateBlock with a null out-pointer", kInvalid,
       [&] {
         device_->BeginStateBlock();
         const HRESULT hr = device_->EndStateBlock(nullptr);
         if (FAILED(hr)) {
           device_->EndStateBlock(&block);
           Created(D3D_OK, block);
           block = nullptr;
         }
         return hr;
       }},
      {"SetRenderTarget 0 to null", kInvalid, [&] { return device_->SetRenderTarget(0, nullptr); }},
      {"SetRenderTarget 4 (one simultaneous target)", kInvalid,
       [&] {
         IDirect3DSurface9* back = nullptr;
         device_->GetRenderTarget(0, &back);
         const HRESULT hr = device_->SetRenderTarget(4, back);
         if (back) back->Release();
         return hr;
       }},
      {"SetRenderTarget to a depth surface", kInvalid,
       [&] {
         IDirect3DSurface9* depth = nullptr;
         device_->GetDepthStencilSurface(&depth);
         const HRESULT hr = device_->SetRenderTarget(0, depth);
         if (depth) depth->Release();
         return hr;
       }},
  });
}

TEST_F(RealDeviceTest, ClearOfDepthOrStencilWithoutThemIsRefused) {
  device_->Release();
  device_ = nullptr;
  D3DPRESENT_PARAMETERS p = Params();
  p.EnableAutoDepthStencil = FALSE;
  ASSERT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, hwnd_, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_), D3D_OK);
  IDirect3DSurface9* depth = nullptr;
  ExpectRows({
      {"Clear of the depth buffer with none bound", kInvalid,
       [&] { return device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0); }},
      {"Clear of the stencil with no depth-stencil bound", kInvalid,
       [&] { return device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0); }},
      {"Clear of the stencil of a D24X8 surface", kInvalid,
       [&] {
         device_->CreateDepthStencilSurface(kWidth, kHeight, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, 0, FALSE, &depth,
                                            nullptr);
         device_->SetDepthStencilSurface(depth);
         const HRESULT hr = device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
         device_->SetDepthStencilSurface(nullptr);
         return Created(hr, depth);
       }},
      {"GetDepthStencilSurface with none bound", D3DERR_NOTFOUND,
       [&] { return Created(device_->GetDepthStencilSurface(&depth), depth); }},
  });
}

// >>IDirect3DDevice9: drawing
class DrawInvalid : public RealDeviceTest {
 protected:
  void SetUp() override {
    RealDeviceTest::SetUp();
    ASSERT_EQ(device_->CreateVertexBuffer(sizeof(kTriangle), 0, kFvf, D3DPOOL_MANAGED, &vb_, nullptr), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(vb_->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, kTriangle, sizeof(kTriangle));
    ASSERT_EQ(vb_->Unlock(), D3D_OK);
    ASSERT_EQ(device_->CreateIndexBuffer(6 * sizeof(WORD), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib_, nullptr), D3D_OK);
    ASSERT_EQ(ib_->Lock(0, 0, &data, 0), D3D_OK);
    const WORD indices[6] = {0, 1, 2, 2, 1, 0};
    std::memcpy(data, indices, sizeof(indices));
    ASSERT_EQ(ib_->Unlock(), D3D_OK);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
  }
  void TearDown() override {
    device_->EndScene();
    device_->SetStreamSource(0, nullptr, 0, 0);
    device_->SetIndices(nullptr);
    if (vb_) vb_->Release();
    if (ib_) ib_->Release();
    RealDeviceTest::TearDown();
  }
  void Bind() {
    device_->SetFVF(kFvf);
    device_->SetStreamSource(0, vb_, 0, sizeof(ColorVertex));
    device_->SetIndices(ib_);
  }
  IDirect3DVertexBuffer9* vb_ = nullptr;
  IDirect3DIndexBuffer9* ib_ = nullptr;
};

TEST_F(DrawInvalid, DrawsWithoutInputsOrPastTheBuffersAreRefused) {
  const WORD indices[3] = {0, 1, 2};
  const WORD far_index[3] = {0, 1, 900};
  ExpectRows({
      {"DrawPrimitive without a declaration or FVF", kInvalid,
       [&] {
         device_->SetStreamSource(0, vb_, 0, sizeof(ColorVertex));
         return device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
       }},
      {"DrawPrimitive without a stream", kInvalid,
       [&] {
         device_->SetFVF(kFvf);
         device_->SetStreamSource(0, nullptr, 0, 0);
         return device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
       }},
      {"DrawPrimitive of 2 triangles from a 3-vertex buffer", kInvalid,
       [&] {
         Bind();
         return device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
       }},
      {"DrawPrimitive starting past the buffer", kInvalid,
       [&] {
         Bind();
         return device_->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1);
       }},
      {"DrawPrimitive with a vertex count that overflows 32 bits", kInvalid,
       [&] {
         Bind();
         return device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0xFFFFFFF0u, 0x55555555u);
       }},
      {"DrawPrimitive of primitive type 0", kInvalid,
       [&] {
         Bind();
         return device_->DrawPrimitive(D3DPRIMITIVETYPE(0), 0, 1);
       }},
      {"DrawPrimitive of primitive type 7", kInvalid,
       [&] {
         Bind();
         return device_->DrawPrimitive(D3DPRIMITIVETYPE(7), 0, 1);
       }},
      {"DrawPrimitive past the end of a locked vertex buffer", kInvalid,
       [&] {
         Bind();
         void* data = nullptr;
         vb_->Lock(0, 0, &data, 0);
         const HRESULT hr = device_->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1);
         vb_->Unlock();
         return hr;
       }},
      {"DrawIndexedPrimitive without an index buffer", kInvalid,
       [&] {
         Bind();
         device_->SetIndices(nullptr);
         return device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1);
       }},
      {"DrawIndexedPrimitive of 3 triangles from 6 indices", kInvalid,
       [&] {
         Bind();
         return device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 3);
       }},
      {"DrawIndexedPrimitive starting at index 4 for 6 indices", kInvalid,
       [&] {
         Bind();
         return device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 4, 1);
       }},
      {"DrawIndexedPrimitive with a base vertex past the vertex buffer", kInvalid,
       [&] {
         Bind();
         return device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 2, 0, 3, 0, 1);
       }},
      {"DrawPrimitiveUP with null data", kInvalid,
       [&] {
         device_->SetFVF(kFvf);
         return device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, sizeof(ColorVertex));
       }},
      {"DrawPrimitiveUP with stride 0", kInvalid,
       [&] {
         device_->SetFVF(kFvf);
         return device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTriangle, 0);
       }},
      {"DrawPrimitiveUP without a declaration or FVF", kInvalid,
       [&] {
         device_->SetVertexDeclaration(nullptr);
         return device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, kTriangle, sizeof(ColorVertex));
       }},
      {"DrawIndexedPrimitiveUP with null indices", kInvalid,
       [&] {
         device_->SetFVF(kFvf);
         return device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, nullptr, D3DFMT_INDEX16, kTriangle,
                                                sizeof(ColorVertex));
       }},
      {"DrawIndexedPrimitiveUP with null vertices", kInvalid,
       [&] {
         device_->SetFVF(kFvf);
         return device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, nullptr,
                                                sizeof(ColorVertex));
       }},
      {"DrawIndexedPrimitiveUP with a colour index format", kInvalid,
       [&] {
         device_->SetFVF(kFvf);
         return device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_X8R8G8B8, kTriangle,
                                                sizeof(ColorVertex));
       }},
      {"DrawIndexedPrimitiveUP with an index past NumVertices", kInvalid,
       [&] {
         device_->SetFVF(kFvf);
         return device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, far_index, D3DFMT_INDEX16, kTriangle,
                                                sizeof(ColorVertex));
       }},
  });
}

// >>IDirect3DTexture9, IDirect3DSurface9
// A draw reading past a buffer's end says why on standard error under LUMAVEIL_DEBUG=1.
TEST_F(DrawInvalid, DrawsPastTheBuffersAreReportedUnderDebug) {
  setenv("LUMAVEIL_DEBUG", "1", 1);
  lumaveil::win32::ReloadConfig();
  Bind();
  testing::internal::CaptureStderr();
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), kInvalid);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 4, 1), kInvalid);
  const std::string printed = testing::internal::GetCapturedStderr();
  unsetenv("LUMAVEIL_DEBUG");
  lumaveil::win32::ReloadConfig();
  EXPECT_NE(printed.find("d3d9: DrawPrimitive: D3DERR_INVALIDCALL"), std::string::npos) << printed;
  EXPECT_NE(printed.find("vertices past the end of a vertex buffer"), std::string::npos) << printed;
  EXPECT_NE(printed.find("d3d9: DrawIndexedPrimitive: D3DERR_INVALIDCALL"), std::string::npos) << printed;
  EXPECT_NE(printed.find("indices beyond the index buffer"), std::string::npos) << printed;
}

TEST_F(RealDeviceTest, TextureAndSurfaceLocksRefuseBadLevelsRectanglesAndTheWrongOrder) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(16, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  ASSERT_EQ(texture->GetLevelCount(), 5u);
  IDirect3DSurface9* level1 = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(1, &level1), D3D_OK);
  IDirect3DSurface9* surface = nullptr;
  D3DLOCKED_RECT locked;
  D3DSURFACE_DESC desc;
  const RECT outside = {0, 0, 17, 8};
  const RECT inverted = {8, 4, 2, 2};
  const RECT negative = {-1, 0, 4, 4};
  const RECT level1_outside = {0, 0, 8, 5};
  ExpectRows({
      {"Texture GetLevelDesc of level 5", kInvalid, [&] { return texture->GetLevelDesc(5, &desc); }},
      {"Texture GetLevelDesc with a null out", kInvalid, [&] { return texture->GetLevelDesc(0, nullptr); }},
      {"Texture GetSurfaceLevel 5", kInvalid, [&] { return Created(texture->GetSurfaceLevel(5, &surface), surface); }},
      {"Texture GetSurfaceLevel with a null out", kInvalid, [&] { return texture->GetSurfaceLevel(0, nullptr); }},
      {"Texture LockRect of level 5", kInvalid, [&] { return texture->LockRect(5, &locked, nullptr, 0); }},
      {"Texture LockRect of level 0xFFFFFFFF", kInvalid,
       [&] { return texture->LockRect(0xFFFFFFFFu, &locked, nullptr, 0); }},
      {"Texture LockRect with a null out", kInvalid, [&] { return texture->LockRect(0, nullptr, nullptr, 0); }},
      {"Texture LockRect of a rectangle past the level", kInvalid,
       [&] { return texture->LockRect(0, &locked, &outside, 0); }},
      {"Texture LockRect of an inverted rectangle", kInvalid,
       [&] { return texture->LockRect(0, &locked, &inverted, 0); }},
      {"Texture LockRect of a rectangle with a negative edge", kInvalid,
       [&] { return texture->LockRect(0, &locked, &negative, 0); }},
      {"Texture LockRect of level 1 past its 8x4 size", kInvalid,
       [&] { return texture->LockRect(1, &locked, &level1_outside, 0); }},
      {"Texture LockRect of a locked level", kInvalid,
       [&] {
         texture->LockRect(2, &locked, nullptr, 0);
         const HRESULT hr = texture->LockRect(2, &locked, nullptr, 0);
         texture->UnlockRect(2);
         return hr;
       }},
      {"Texture LockRect of a level locked through its surface", kInvalid,
       [&] {
         level1->LockRect(&locked, nullptr, 0);
         const HRESULT hr = texture->LockRect(1, &locked, nullptr, 0);
         level1->UnlockRect();
         return hr;
       }},
      {"Texture UnlockRect of an unlocked level", kInvalid, [&] { return texture->UnlockRect(0); }},
      {"Texture UnlockRect of level 5", kInvalid, [&] { return texture->UnlockRect(5); }},
      {"Texture UnlockRect twice", kInvalid,
       [&] {
         texture->LockRect(3, &locked, nullptr, 0);
         texture->UnlockRect(3);
         return texture->UnlockRect(3);
       }},
      {"Surface LockRect of a locked surface", kInvalid,
       [&] {
         level1->LockRect(&locked, nullptr, 0);
         const HRESULT hr = level1->LockRect(&locked, nullptr, 0);
         level1->UnlockRect();
         return hr;
       }},
      {"Surface UnlockRect of an unlocked surface", kInvalid, [&] { return level1->UnlockRect(); }},
      {"Surface LockRect with a null out", kInvalid, [&] { return level1->LockRect(nullptr, nullptr, 0); }},
      {"Surface LockRect of a rectangle past the surface", kInvalid,
       [&] { return level1->LockRect(&locked, &level1_outside, 0); }},
      {"Surface GetDesc with a null out", kInvalid, [&] { return level1->GetDesc(nullptr); }},
      {"Surface GetContainer with a null out", kInvalid, [&] { return level1->GetContainer(GUID{}, nullptr); }},
  });
  // After every refused call each level still locks and unlocks normally.
  for (UINT level = 0; level < 5; ++level) {
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK) << "level " << level << " left locked";
    EXPECT_EQ(texture->UnlockRect(level), D3D_OK);
  }
  level1->Release();
  texture->Release();
}

// >>IDirect3DVertexBuffer9, IDirect3DIndexBuffer9, declarations, shaders, state blocks
TEST_F(RealDeviceTest, BufferLocksRefuseRangesPastTheEndAndUnbalancedUnlocks) {
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  IDirect3DIndexBuffer9* ib = nullptr;
  ASSERT_EQ(device_->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr), D3D_OK);
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                        D3DDECL_END()};
  IDirect3DVertexDeclaration9* decl = nullptr;
  ASSERT_EQ(device_->CreateVertexDeclaration(elements, &decl), D3D_OK);
  void* data = nullptr;
  ExpectRows({
      {"VertexBuffer Lock with a null out", kInvalid, [&] { return vb->Lock(0, 0, nullptr, 0); }},
      {"VertexBuffer Lock of 8 bytes at 60 in 64", kInvalid, [&] { return vb->Lock(60, 8, &data, 0); }},
      {"VertexBuffer Lock at offset 65 to the end", kInvalid, [&] { return vb->Lock(65, 0, &data, 0); }},
      {"VertexBuffer Lock whose range overflows 32 bits", kInvalid,
       [&] { return vb->Lock(16, 0xFFFFFFF8u, &data, 0); }},
      {"VertexBuffer Unlock of an unlocked buffer", kInvalid, [&] { return vb->Unlock(); }},
      {"VertexBuffer GetDesc with a null out", kInvalid, [&] { return vb->GetDesc(nullptr); }},
      {"IndexBuffer Lock with a null out", kInvalid, [&] { return ib->Lock(0, 0, nullptr, 0); }},
      {"IndexBuffer Lock of 8 bytes at 60 in 64", kInvalid, [&] { return ib->Lock(60, 8, &data, 0); }},
      {"IndexBuffer Unlock of an unlocked buffer", kInvalid, [&] { return ib->Unlock(); }},
      {"IndexBuffer GetDesc with a null out", kInvalid, [&] { return ib->GetDesc(nullptr); }},
      {"VertexDeclaration GetDeclaration with a null count", kInvalid,
       [&] { return decl->GetDeclaration(nullptr, nullptr); }},
      {"VertexDeclaration GetDevice with a null out", kInvalid, [&] { return decl->GetDevice(nullptr); }},
      {"VertexBuffer GetDevice with a null out", kInvalid, [&] { return vb->GetDevice(nullptr); }},
  });
  decl->Release();
  ib->Release();
  vb->Release();
}

// The documented nesting: a vertex buffer may be locked again while locked, needs as many
// unlocks as locks, and cannot be drawn from while any lock is outstanding.
TEST_F(RealDeviceTest, VertexBufferLocksNestAndBalance) {
  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vb, nullptr), D3D_OK);
  void* first = nullptr;
  void* second = nullptr;
  EXPECT_EQ(vb->Lock(0, 0, &first, 0), D3D_OK);
  EXPECT_EQ(vb->Lock(16, 16, &second, 0), D3D_OK) << "a vertex buffer lock nests";
  EXPECT_EQ(static_cast<uint8_t*>(first) + 16, second);
  EXPECT_EQ(vb->Unlock(), D3D_OK);
  EXPECT_EQ(vb->Unlock(), D3D_OK) << "the second unlock balances the second lock";
  EXPECT_EQ(vb->Unlock(), kInvalid) << "a third unlock has no lock to balance";
  vb->Release();
}

}  // namespace
}  // namespace reliability
