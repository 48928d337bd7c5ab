// High dynamic range the classic way: the scene is drawn into an A16B16G16R16F texture with
// colours far above 1 (a cube lit six times over, and a glowing disc added on top with float
// blending), then a ps_2_0 pass samples that texture over the whole back buffer, scales it by
// an exposure and maps it into range with Reinhard's c / (1 + c), written through the sRGB
// curve (D3DRS_SRGBWRITEENABLE). Before it draws, the program asks CheckDeviceFormat for what
// it needs, as such programs do, and stops with a message when something is missing.
#include <d3d9.h>
#include <d3dx9.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "program_shell.h"

namespace {

constexpr int kWidth = 256, kHeight = 192;

// The scene: the vertex colour times c0 (the light's intensity).
const char kScenePixelShader[] =
    "ps_2_0\n"
    "dcl v0\n"
    "mul r0, v0, c0\n"
    "mov oC0, r0\n";

// The tone map: exposure c0, then c / (1 + c) per channel, alpha 1.
const char kToneMapPixelShader[] =
    "ps_2_0\n"
    "def c1, 1, 1, 1, 1\n"
    "dcl t0.xy\n"
    "dcl_2d s0\n"
    "texld r0, t0, s0\n"
    "mul r0, r0, c0\n"
    "add r1, r0, c1\n"
    "rcp r2.x, r1.x\n"
    "rcp r2.y, r1.y\n"
    "rcp r2.z, r1.z\n"
    "mul r0.xyz, r0, r2\n"
    "mov r0.w, c1.w\n"
    "mov oC0, r0\n";

struct ScreenVertex {  // D3DFVF_XYZRHW | D3DFVF_TEX1
  float x, y, z, rhw, u, v;
};

struct DiscVertex {  // D3DFVF_XYZRHW | D3DFVF_DIFFUSE
  float x, y, z, rhw;
  D3DCOLOR color;
};

IDirect3DPixelShader9* Assemble(IDirect3DDevice9* device, const char* text) {
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  HRESULT hr = D3DXAssembleShader(text, UINT(std::strlen(text)), nullptr, nullptr, 0, &code, &errors);
  if (errors) {
    std::fprintf(stderr, "%s\n", static_cast<const char*>(errors->GetBufferPointer()));
    errors->Release();
  }
  IDirect3DPixelShader9* shader = nullptr;
  if (SUCCEEDED(hr)) device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader);
  if (code) code->Release();
  return shader;
}

// What the program needs of the device: a filtered, blended half-float render texture and
// sRGB writes into the back buffer.
bool DeviceCanDoHdr(IDirect3D9* d3d) {
  auto has = [&](DWORD usage, D3DFORMAT format) {
    return SUCCEEDED(
        d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage, D3DRTYPE_TEXTURE, format));
  };
  return has(D3DUSAGE_RENDERTARGET, D3DFMT_A16B16G16R16F) &&
         has(D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, D3DFMT_A16B16G16R16F) &&
         has(D3DUSAGE_QUERY_FILTER, D3DFMT_A16B16G16R16F) &&
         has(D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_SRGBWRITE, D3DFMT_X8R8G8B8);
}

struct Hdr {
  IDirect3DDevice9* device = nullptr;
  IDirect3DTexture9* scene = nullptr;
  IDirect3DSurface9* scene_surface = nullptr;
  IDirect3DSurface9* back_buffer = nullptr;
  IDirect3DPixelShader9* scene_ps = nullptr;
  IDirect3DPixelShader9* tone_map_ps = nullptr;
  program::ColorVertex cube[36];
  float angle = 0.6f;

  bool Init() {
    if (FAILED(device->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A16B16G16R16F, D3DPOOL_DEFAULT,
                                     &scene, nullptr)) ||
        FAILED(scene->GetSurfaceLevel(0, &scene_surface)) || FAILED(device->GetRenderTarget(0, &back_buffer)))
      return false;
    scene_ps = Assemble(device, kScenePixelShader);
    tone_map_ps = Assemble(device, kToneMapPixelShader);
    program::BuildCube(cube);
    return scene_ps && tone_map_ps;
  }

  void Release() {
    IUnknown* objects[] = {tone_map_ps, scene_ps, back_buffer, scene_surface, scene};
    for (IUnknown* o : objects)
      if (o) o->Release();
  }

  void DrawScene() {
    device->SetRenderTarget(0, scene_surface);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(10, 16, 40), 1.0f, 0);
    D3DMATRIX world = program::Placed(angle, 0.5f, 0, 0, 5);
    D3DMATRIX view = program::Identity();
    D3DMATRIX projection = program::Perspective(0.8f, float(kWidth) / kHeight, 0.5f, 50.0f);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetPixelShader(scene_ps);
    const float intensity[4] = {6, 6, 6, 1};
    device->SetPixelShaderConstantF(0, intensity, 1);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 12, cube, sizeof(program::ColorVertex));
    // A glowing disc added over the cube's corner: float blending keeps the sum above 1.
    DiscVertex disc[34];
    const float cx = kWidth * 0.68f, cy = kHeight * 0.32f, radius = 30;
    disc[0] = {cx, cy, 0, 1, 0xFFFFE0A0};
    for (int i = 0; i <= 32; ++i) {
      const float t = float(i) * 6.2831853f / 32;
      disc[i + 1] = {cx + radius * std::cos(t), cy + radius * std::sin(t), 0, 1, 0xFF301008};
    }
    const float glow[4] = {12, 12, 12, 1};
    device->SetPixelShaderConstantF(0, glow, 1);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 32, disc, sizeof(DiscVertex));
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  }

  void ToneMap() {
    device->SetRenderTarget(0, back_buffer);
    device->SetRenderState(D3DRS_SRGBWRITEENABLE, TRUE);
    device->SetTexture(0, scene);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetPixelShader(tone_map_ps);
    const float exposure[4] = {0.8f, 0.8f, 0.8f, 1};
    device->SetPixelShaderConstantF(0, exposure, 1);
    const float w = float(kWidth) - 0.5f, h = float(kHeight) - 0.5f;
    const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0, 0},
                                  {w, -0.5f, 0, 1, 1, 0},
                                  {-0.5f, h, 0, 1, 0, 1},
                                  {w, h, 0, 1, 1, 1}};
    device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_SRGBWRITEENABLE, FALSE);
  }

  void Frame() {
    if (SUCCEEDED(device->BeginScene())) {
      DrawScene();
      ToneMap();
      device->EndScene();
    }
    device->Present(nullptr, nullptr, nullptr, nullptr);
    angle += 0.02f;
  }
};

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  HWND hwnd = program::OpenWindow(instance, "HdrToneMap", "HDR tone mapping", kWidth, kHeight, show);
  if (!hwnd) return 1;
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) return 1;
  if (!DeviceCanDoHdr(d3d)) {
    MessageBoxA(hwnd, "This device cannot render to blended half-float textures.", "HDR tone mapping", MB_OK);
    d3d->Release();
    return 1;
  }
  Hdr hdr;
  hdr.device = program::CreateDevice(d3d, hwnd, kWidth, kHeight, true);
  if (!hdr.device || !hdr.Init()) {
    hdr.Release();
    if (hdr.device) hdr.device->Release();
    d3d->Release();
    return 1;
  }
  int code = program::RunFrames([&] { hdr.Frame(); });
  hdr.Release();
  hdr.device->Release();
  d3d->Release();
  return code;
}
