// Device reset with the effect and font notified, and the release of every object in
// reverse dependency order.
#include "app/app.h"
#include "gfx/gfx.h"

namespace {

template <typename T>
void ReleaseAndNull(T*& object) {
  if (object) {
    object->Release();
    object = nullptr;
  }
}

}  // namespace

bool ResetDevice() {
  if (FAILED(g_pEffect->OnLostDevice())) return false;
  if (FAILED(g_pFont->OnLostDevice())) return false;
  if (FAILED(g_pDevice->Reset(&g_params))) return false;
  if (FAILED(g_pFont->OnResetDevice())) return false;
  return SUCCEEDED(g_pEffect->OnResetDevice());
}

void Cleanup() {
  ReleaseAndNull(g_pEffect);
  ReleaseAndNull(g_pColorMapTexture);
  ReleaseAndNull(g_pVertexBuffer);
  ReleaseAndNull(g_pVertexDecl);
  ReleaseAndNull(g_pNullTexture);
  ReleaseAndNull(g_pFont);
  ReleaseAndNull(g_pDevice);
  ReleaseAndNull(g_pDirect3D);
}
