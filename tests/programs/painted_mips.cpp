// A Direct3D 9 program written the way the mip-mapping tutorials are: a floor receding into the
// distance, textured with a chain whose levels are each painted by hand, a checker of its own
// colour per level loaded with D3DXLoadSurfaceFromMemory, so the picture shows which level the
// sampler picks at each distance. A patch of a second texture is then scaled into the top level
// with D3DXLoadSurfaceFromSurface (a sub-rectangle update, as texture sub-loading samples do).
#include <d3d9.h>
#include <d3dx9.h>
#include <windows.h>

#include <vector>

#include "program_shell.h"

namespace {

const int kWidth = 256, kHeight = 192;
const UINT kLevels = 6;  // 64x64 down to 2x2

struct FloorVertex {  // D3DFVF_XYZ | D3DFVF_TEX1
  float x, y, z, u, v;
};

IDirect3DTexture9* g_floor = nullptr;
IDirect3DTexture9* g_patch = nullptr;
IDirect3DVertexBuffer9* g_quad = nullptr;

// Level i: 8x8-texel checks of colour kTints[i] and its darker half.
bool PaintLevels(IDirect3DDevice9* device) {
  static const D3DCOLOR kTints[kLevels] = {0xFFE0E0E0, 0xFFE04040, 0xFF40C040, 0xFF4060E0, 0xFFE0C040, 0xFFC040C0};
  if (FAILED(device->CreateTexture(64, 64, kLevels, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &g_floor, nullptr)))
    return false;
  for (UINT level = 0; level < kLevels; ++level) {
    const UINT size = 64 >> level;
    std::vector<D3DCOLOR> texels(size * size);
    for (UINT y = 0; y < size; ++y)
      for (UINT x = 0; x < size; ++x)
        texels[y * size + x] = ((x / 8 + y / 8) % 2) ? kTints[level] : (kTints[level] >> 1 & 0x7F7F7F) | 0xFF000000;
    IDirect3DSurface9* surface = nullptr;
    if (FAILED(g_floor->GetSurfaceLevel(level, &surface))) return false;
    const RECT all = {0, 0, LONG(size), LONG(size)};
    const HRESULT hr = D3DXLoadSurfaceFromMemory(surface, nullptr, nullptr, texels.data(), D3DFMT_A8R8G8B8, size * 4,
                                                 nullptr, &all, D3DX_FILTER_NONE, 0);
    surface->Release();
    if (FAILED(hr)) return false;
  }
  return true;
}

// A 4x4 texture of four coloured quarters, scaled with the point filter into a 16x16 square in the middle
// of the top level.
bool LoadPatch(IDirect3DDevice9* device) {
  if (FAILED(device->CreateTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &g_patch, nullptr))) return false;
  D3DLOCKED_RECT locked;
  if (FAILED(g_patch->LockRect(0, &locked, nullptr, 0))) return false;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      static const D3DCOLOR kQuarters[4] = {0xFFFF8000, 0xFF00C0FF, 0xFF202020, 0xFFFFFF00};
      reinterpret_cast<D3DCOLOR*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
          kQuarters[(y / 2) * 2 + x / 2];
    }
  g_patch->UnlockRect(0);
  IDirect3DSurface9 *from = nullptr, *to = nullptr;
  g_patch->GetSurfaceLevel(0, &from);
  g_floor->GetSurfaceLevel(0, &to);
  const RECT corner = {24, 24, 40, 40};
  const HRESULT hr = D3DXLoadSurfaceFromSurface(to, nullptr, &corner, from, nullptr, nullptr, D3DX_FILTER_POINT, 0);
  from->Release();
  to->Release();
  return SUCCEEDED(hr);
}

bool InitScene(IDirect3DDevice9* device) {
  if (!PaintLevels(device) || !LoadPatch(device)) return false;
  // A floor 8 units wide running 30 units away, the texture repeated 4 x 16 times.
  const FloorVertex quad[4] = {{-4, 0, 0, 0, 16}, {-4, 0, 30, 0, 0}, {4, 0, 0, 4, 16}, {4, 0, 30, 4, 0}};
  if (FAILED(device->CreateVertexBuffer(sizeof quad, 0, D3DFVF_XYZ | D3DFVF_TEX1, D3DPOOL_MANAGED, &g_quad, nullptr)))
    return false;
  void* data = nullptr;
  if (FAILED(g_quad->Lock(0, 0, &data, 0))) return false;
  memcpy(data, quad, sizeof quad);
  g_quad->Unlock();
  D3DXMATRIX view, projection;
  D3DXVECTOR3 eye(0, 1.2f, -1), at(0, 0, 6), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3, float(kWidth) / kHeight, 0.1f, 100.0f);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  return true;
}

void Render(IDirect3DDevice9* device) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(30, 40, 70), 1.0f, 0);
  if (SUCCEEDED(device->BeginScene())) {
    device->SetTexture(0, g_floor);
    device->SetStreamSource(0, g_quad, 0, sizeof(FloorVertex));
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    device->EndScene();
  }
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nCmdShow) {
  HWND hwnd = program::OpenWindow(hInstance, "PaintedMips", "Painted mip levels", kWidth, kHeight, nCmdShow);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  IDirect3DDevice9* device = hwnd && d3d ? program::CreateDevice(d3d, hwnd, kWidth, kHeight, false) : nullptr;
  int result = 1;
  if (device && InitScene(device)) result = program::RunFrames([&] { Render(device); });
  if (g_quad) g_quad->Release();
  if (g_patch) g_patch->Release();
  if (g_floor) g_floor->Release();
  if (device) device->Release();
  if (d3d) d3d->Release();
  return result;
}
