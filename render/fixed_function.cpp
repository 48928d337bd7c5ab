// The cube lit by Direct3D's fixed-function pipeline. Everything the draw depends on is
// set anew each frame, so it needs no preparation after a reset or the other path.
#include "app/app.h"
#include "render/render.h"
#include "scene/scene.h"

namespace {

// Each channel times 255, truncated, low 8 bits; alpha always opaque.
D3DCOLOR AmbientColorWord() {
  const DWORD r = static_cast<DWORD>(static_cast<int>(g_globalAmbient[0] * 255.0f)) & 0xFF;
  const DWORD g = static_cast<DWORD>(static_cast<int>(g_globalAmbient[1] * 255.0f)) & 0xFF;
  const DWORD b = static_cast<DWORD>(static_cast<int>(g_globalAmbient[2] * 255.0f)) & 0xFF;
  return 0xFF000000u | (r << 16) | (g << 8) | b;
}

}  // namespace

void RenderUsingFixedFunctionPipeline() {
  g_pDevice->SetTexture(0, g_disableTextures ? g_pNullTexture : g_pColorMapTexture);
  g_pDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  g_pDevice->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  if (g_maxAnisotropy > 1) {
    g_pDevice->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, g_maxAnisotropy);
    g_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
  } else {
    g_pDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  }
  g_pDevice->SetRenderState(D3DRS_AMBIENT, AmbientColorWord());

  SceneMatrices matrices;
  ComputeSceneMatrices(&matrices);
  g_pDevice->SetTransform(D3DTS_PROJECTION, &matrices.projection);
  g_pDevice->SetTransform(D3DTS_VIEW, &matrices.view);
  g_pDevice->SetTransform(D3DTS_WORLD, &matrices.world);

  g_pDevice->SetMaterial(&g_material);
  g_pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
  g_pDevice->SetLight(0, &g_light);
  g_pDevice->LightEnable(0, TRUE);

  g_pDevice->SetVertexDeclaration(g_pVertexDecl);
  g_pDevice->SetStreamSource(0, g_pVertexBuffer, 0, sizeof(Vertex));
  g_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 12);
  g_pDevice->SetStreamSource(0, nullptr, 0, 0);
  g_pDevice->SetTexture(0, nullptr);
}
