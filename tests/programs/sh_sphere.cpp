// A Direct3D 9 program written the way the spherical-harmonic lighting samples are: the light
// is projected into order-3 SH coefficients (a warm directional key light plus a blue-sky over
// brown-ground hemisphere), and each vertex of a D3DX sphere gets the diffuse exit radiance for
// its normal, computed on the CPU from the coefficients and the clamped-cosine transfer
// (pi, 2pi/3, pi/4 per band) and written as its colour. A second sphere shows the same light
// turned a quarter about the vertical with D3DXSHRotate.
#include <d3d9.h>
#include <d3dx9.h>
#include <windows.h>

#include "program_shell.h"

namespace {

const int kWidth = 256, kHeight = 160;
const UINT kOrder = 3;

struct LitVertex {  // D3DFVF_XYZ | D3DFVF_DIFFUSE
  float x, y, z;
  D3DCOLOR color;
};

ID3DXMesh* g_spheres[2] = {};

// The light's coefficients per colour channel.
struct ShLight {
  float channel[3][kOrder * kOrder];
};

ShLight MakeLight() {
  ShLight light = {};
  D3DXVECTOR3 key(-0.6f, 0.5f, -0.6f);
  D3DXVec3Normalize(&key, &key);
  D3DXSHEvalDirectionalLight(kOrder, &key, 0.9f, 0.7f, 0.4f, light.channel[0], light.channel[1], light.channel[2]);
  ShLight sky = {};
  const D3DXVECTOR3 up(0, 1, 0);
  D3DXSHEvalHemisphereLight(kOrder, &up, D3DXCOLOR(0.2f, 0.3f, 0.6f, 1), D3DXCOLOR(0.25f, 0.15f, 0.05f, 1),
                            sky.channel[0], sky.channel[1], sky.channel[2]);
  for (int c = 0; c < 3; ++c) D3DXSHAdd(light.channel[c], kOrder, light.channel[c], sky.channel[c]);
  return light;
}

D3DCOLOR ExitRadiance(const ShLight& light, const D3DXVECTOR3& normal) {
  static const float kTransfer[kOrder] = {D3DX_PI, 2 * D3DX_PI / 3, D3DX_PI / 4};
  float basis[kOrder * kOrder];
  D3DXSHEvalDirection(basis, kOrder, &normal);
  for (UINT l = 0; l < kOrder; ++l)
    for (UINT i = l * l; i < (l + 1) * (l + 1); ++i) basis[i] *= kTransfer[l] / D3DX_PI;
  D3DXCOLOR color(D3DXSHDot(kOrder, light.channel[0], basis), D3DXSHDot(kOrder, light.channel[1], basis),
                  D3DXSHDot(kOrder, light.channel[2], basis), 1.0f);
  color.r = color.r < 0 ? 0 : color.r > 1 ? 1 : color.r;
  color.g = color.g < 0 ? 0 : color.g > 1 ? 1 : color.g;
  color.b = color.b < 0 ? 0 : color.b > 1 ? 1 : color.b;
  return color;
}

// A sphere of position + colour vertices lit by `light`.
bool MakeSphere(IDirect3DDevice9* device, const ShLight& light, ID3DXMesh** out) {
  ID3DXMesh* shape = nullptr;
  if (FAILED(D3DXCreateSphere(device, 1.0f, 32, 16, &shape, nullptr))) return false;
  const HRESULT hr = shape->CloneMeshFVF(D3DXMESH_MANAGED, D3DFVF_XYZ | D3DFVF_DIFFUSE, device, out);
  shape->Release();
  if (FAILED(hr)) return false;
  LitVertex* vertices = nullptr;
  if (FAILED((*out)->LockVertexBuffer(0, reinterpret_cast<void**>(&vertices)))) return false;
  for (DWORD i = 0; i < (*out)->GetNumVertices(); ++i) {
    D3DXVECTOR3 normal(vertices[i].x, vertices[i].y, vertices[i].z);  // a unit sphere's normal is its position
    D3DXVec3Normalize(&normal, &normal);
    vertices[i].color = ExitRadiance(light, normal);
  }
  (*out)->UnlockVertexBuffer();
  return true;
}

bool InitScene(IDirect3DDevice9* device) {
  ShLight light = MakeLight(), turned = light;
  D3DXMATRIX quarter;
  D3DXMatrixRotationY(&quarter, D3DX_PI / 2);
  for (int c = 0; c < 3; ++c) D3DXSHRotate(turned.channel[c], kOrder, &quarter, light.channel[c]);
  if (!MakeSphere(device, light, &g_spheres[0]) || !MakeSphere(device, turned, &g_spheres[1])) return false;
  D3DXMATRIX view, projection;
  D3DXVECTOR3 eye(0, 0, -4.5f), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 4, float(kWidth) / kHeight, 0.1f, 100.0f);
  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  return true;
}

void Render(IDirect3DDevice9* device) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(16, 16, 24), 1.0f, 0);
  if (SUCCEEDED(device->BeginScene())) {
    for (int i = 0; i < 2; ++i) {
      D3DXMATRIX world;
      D3DXMatrixTranslation(&world, i == 0 ? -1.15f : 1.15f, 0, 0);
      device->SetTransform(D3DTS_WORLD, &world);
      g_spheres[i]->DrawSubset(0);
    }
    device->EndScene();
  }
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nCmdShow) {
  HWND hwnd = program::OpenWindow(hInstance, "ShSphere", "SH lighting", kWidth, kHeight, nCmdShow);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  IDirect3DDevice9* device = hwnd && d3d ? program::CreateDevice(d3d, hwnd, kWidth, kHeight, true) : nullptr;
  int result = 1;
  if (device && InitScene(device)) result = program::RunFrames([&] { Render(device); });
  for (ID3DXMesh* sphere : g_spheres)
    if (sphere) sphere->Release();
  if (device) device->Release();
  if (d3d) d3d->Release();
  return result;
}
