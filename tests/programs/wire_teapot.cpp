// A wireframe teapot, the classic first look at a mesh: D3DXCreateTeapot drawn with
// D3DRS_FILLMODE = D3DFILL_WIREFRAME under one directional light, turning a little each frame.
// Back faces stay culled, so only the edges of the triangles facing the camera are drawn, lit
// per vertex (Gouraud shading along each edge), above a floor grid of unlit lines. It draws
// until its window is closed.
#include <d3dx9.h>

#include "program_shell.h"

namespace {

// A square grid of `lines` + 1 lines each way on the plane y = `y`, as a line list.
void BuildGrid(program::ColorVertex* out, int lines, float half, float y) {
  int n = 0;
  for (int i = 0; i <= lines; ++i) {
    const float t = -half + 2 * half * float(i) / float(lines);
    out[n++] = {t, y, -half, 0xFF406080};
    out[n++] = {t, y, half, 0xFF406080};
    out[n++] = {-half, y, t, 0xFF406080};
    out[n++] = {half, y, t, 0xFF406080};
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  const int width = 320, height = 240;
  HWND hwnd = program::OpenWindow(instance, "WireTeapot", "Wireframe teapot", width, height, show);
  if (!hwnd) return 1;
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) return 1;
  IDirect3DDevice9* device = program::CreateDevice(d3d, hwnd, width, height, true);
  ID3DXMesh* teapot = nullptr;
  if (!device || FAILED(D3DXCreateTeapot(device, &teapot, nullptr))) {
    if (device) device->Release();
    d3d->Release();
    return 1;
  }

  const D3DXVECTOR3 eye(0.0f, 2.0f, -4.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX view, proj, identity;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 4, float(width) / height, 0.5f, 50.0f);
  D3DXMatrixIdentity(&identity);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &proj);

  D3DLIGHT9 light = {};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse.r = light.Diffuse.g = light.Diffuse.b = 1.0f;
  D3DXVECTOR3 direction(-0.5f, -1.0f, 0.7f);
  D3DXVec3Normalize(reinterpret_cast<D3DXVECTOR3*>(&light.Direction), &direction);
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  device->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(40, 40, 40));
  D3DMATERIAL9 material = {};
  material.Diffuse.r = 1.0f, material.Diffuse.g = 0.85f, material.Diffuse.b = 0.4f, material.Diffuse.a = 1.0f;
  material.Ambient = material.Diffuse;
  device->SetMaterial(&material);

  program::ColorVertex grid[4 * 11];
  BuildGrid(grid, 10, 2.5f, -0.8f);

  int frame = 0;
  const int code = program::RunFrames([&] {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(16, 16, 24), 1.0f, 0);
    device->BeginScene();
    // The floor: unlit coloured lines.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_LINELIST, 2 * 11, grid, sizeof(program::ColorVertex));
    // The teapot: lit wireframe.
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    D3DXMATRIX world;
    D3DXMatrixRotationY(&world, 0.6f + 0.05f * float(frame++));
    device->SetTransform(D3DTS_WORLD, &world);
    teapot->DrawSubset(0);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  });
  teapot->Release();
  device->Release();
  d3d->Release();
  return code;
}
