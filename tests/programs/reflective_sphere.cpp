// A reflective sphere, the classic environment-mapping tutorial: a D3DX sphere whose texture
// coordinates are generated as the camera-space reflection vector
// (D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR), turned back into world space by the texture
// matrix (the inverse of the view's rotation) and looked up in a cube map of the sky and
// ground (environment.h), inside a sky box of the same cube map. The camera looks down at the
// sphere from above the horizon: the sphere mirrors the sky in its upper half, the checkered
// ground in its lower half, and the sun (ahead of the camera) glints near its upper right
// rim. It draws until its window is closed.
#include <d3dx9.h>

#include "environment.h"
#include "program_shell.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  const int width = 320, height = 240;
  HWND hwnd = program::OpenWindow(instance, "ReflectiveSphere", "Reflective sphere", width, height, show);
  if (!hwnd) return 1;
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!d3d) return 1;
  IDirect3DDevice9* device = program::CreateDeviceIf(d3d, hwnd, width, height, true, [](const D3DCAPS9& caps) {
    return (caps.TextureCaps & D3DPTEXTURECAPS_CUBEMAP) && (caps.VertexProcessingCaps & D3DVTXPCAPS_TEXGEN);
  });
  IDirect3DCubeTexture9* environment = device ? program::PaintEnvironment(device, 128) : nullptr;
  ID3DXMesh* sphere = nullptr;
  if (!environment || FAILED(D3DXCreateSphere(device, 1.0f, 48, 32, &sphere, nullptr))) {
    if (environment) environment->Release();
    if (device) device->Release();
    d3d->Release();
    return 1;
  }

  const D3DXVECTOR3 eye(1.2f, 1.0f, -3.2f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX view, proj, identity, sky_world, view_rotation_inverse;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&proj, D3DX_PI / 3, float(width) / height, 0.5f, 50.0f);
  D3DXMatrixIdentity(&identity);
  D3DXMatrixTranslation(&sky_world, eye.x, eye.y, eye.z);  // the sky box moves with the camera
  // Camera-space reflection vectors back to world space: the transpose of the view's
  // rotation, without its translation (the generated coordinates are directions).
  D3DXMatrixTranspose(&view_rotation_inverse, &view);
  view_rotation_inverse._14 = view_rotation_inverse._24 = view_rotation_inverse._34 = 0.0f;
  view_rotation_inverse._41 = view_rotation_inverse._42 = view_rotation_inverse._43 = 0.0f;

  device->SetTransform(D3DTS_VIEW, &view);
  device->SetTransform(D3DTS_PROJECTION, &proj);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetTexture(0, environment);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  program::SkyVertex box[36];
  program::BuildSkyBox(box);

  const int code = program::RunFrames([&] {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    // The sky box: its own direction coordinates, no depth.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTransform(D3DTS_WORLD, &sky_world);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0));
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 12, box, sizeof(program::SkyVertex));
    // The sphere: reflection vectors through the texture matrix.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_TEXTURE0, &view_rotation_inverse);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
    sphere->DrawSubset(0);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
  });
  device->SetTexture(0, nullptr);
  sphere->Release();
  environment->Release();
  device->Release();
  d3d->Release();
  return code;
}
