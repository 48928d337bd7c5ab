// A sky box from a cube map, the classic environment demonstration, written as any
// Direct3D 9 program would be: the six faces are painted from their directions
// (environment.h), so a wrongly oriented face shows as a broken seam.
// The camera looks a little down and to the side, across several faces. It draws until its
// window is closed.
#include <cmath>

#include "environment.h"
#include "program_shell.h"

namespace {

// A camera at the origin turned by yaw (about y), then pitch (about x): the view matrix is
// the inverse (transpose) of that rotation.
D3DMATRIX Look(float yaw, float pitch) {
  float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
  // Camera axes in world space: right, up, forward.
  const float right[3] = {cy, 0, -sy};
  const float up[3] = {sy * sp, cp, cy * sp};
  const float forward[3] = {sy * cp, -sp, cy * cp};
  D3DMATRIX m = program::Identity();
  for (int i = 0; i < 3; ++i) {
    m.m[i][0] = right[i];
    m.m[i][1] = up[i];
    m.m[i][2] = forward[i];
  }
  return m;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  const int width = 320, height = 200;
  HWND hwnd = program::OpenWindow(instance, "SkyBox", "Sky box", width, height, show);
  if (!hwnd) return 1;
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) return 1;
  IDirect3DDevice9* device = program::CreateDeviceIf(d3d, hwnd, width, height, false, [](const D3DCAPS9& caps) {
    return caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP;
  });
  IDirect3DCubeTexture9* sky = device ? program::PaintEnvironment(device, 128) : nullptr;
  if (!sky) {
    if (device) device->Release();
    d3d->Release();
    return 1;
  }

  D3DMATRIX world = program::Identity(), view = Look(0.55f, 0.12f),
            proj = program::Perspective(1.4f, float(width) / height, 0.5f, 50.0f);
  device->SetTransform(D3DTS_WORLD, &world);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &proj);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  device->SetTexture(0, sky);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
  device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0));
  program::SkyVertex box[36];
  program::BuildSkyBox(box);

  const int code = program::RunFrames([&] {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 12, box, sizeof(program::SkyVertex));
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  });
  device->SetTexture(0, nullptr);
  sky->Release();
  device->Release();
  d3d->Release();
  return code;
}
