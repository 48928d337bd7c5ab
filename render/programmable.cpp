// The cube lit by the effect compiled from "vertex_lighting.fx": one technique per light
// type, fed every frame with the matrices, light, material, ambient colour and texture.
// Parameters are addressed by name; nothing is looked up once and kept.
#include "app/app.h"
#include "render/render.h"
#include "scene/scene.h"

namespace {

D3DXHANDLE g_hTechnique = nullptr;
UINT g_numPasses = 0;
float g_lightAttenuation[3] = {};

// The frame's matrices live in static storage: no allocation per frame.
SceneMatrices g_sceneMatrices;
D3DXMATRIX g_worldViewProjectionMatrix;
D3DXMATRIX g_worldViewMatrix;
D3DXMATRIX g_worldViewInverseTransposeMatrix;

D3DXHANDLE TechniqueForLightType(int lightType) {
  switch (lightType) {
    case 0:
      return g_pEffect->GetTechniqueByName("PerVertexDirectionalLighting");
    case 1:
      return g_pEffect->GetTechniqueByName("PerVertexPointLighting");
    case 2:
      return g_pEffect->GetTechniqueByName("PerVertexSpotLighting");
    default:
      return nullptr;
  }
}

}  // namespace

void UpdateEffect() {
  ComputeSceneMatrices(&g_sceneMatrices);
  D3DXMatrixMultiply(&g_worldViewMatrix, &g_sceneMatrices.world, &g_sceneMatrices.view);
  D3DXMatrixMultiply(&g_worldViewProjectionMatrix, &g_worldViewMatrix, &g_sceneMatrices.projection);
  D3DXMatrixInverse(&g_worldViewInverseTransposeMatrix, nullptr, &g_worldViewMatrix);
  D3DXMatrixTranspose(&g_worldViewInverseTransposeMatrix, &g_worldViewInverseTransposeMatrix);

  g_pEffect->SetMatrix("worldViewProjectionMatrix", &g_worldViewProjectionMatrix);
  g_pEffect->SetMatrix("worldViewMatrix", &g_worldViewMatrix);
  g_pEffect->SetMatrix("worldViewInverseTransposeMatrix", &g_worldViewInverseTransposeMatrix);
  g_pEffect->SetMatrix("viewMatrix", &g_sceneMatrices.view);
  g_pEffect->SetValue("globalAmbient", g_globalAmbient, sizeof(g_globalAmbient));

  g_lightAttenuation[0] = g_light.Attenuation0;
  g_lightAttenuation[1] = g_light.Attenuation1;
  g_lightAttenuation[2] = g_light.Attenuation2;
  g_pEffect->SetValue("light.dir", &g_light.Direction, sizeof(g_light.Direction));
  g_pEffect->SetValue("light.pos", &g_light.Position, sizeof(g_light.Position));
  g_pEffect->SetValue("light.ambient", &g_light.Ambient, sizeof(g_light.Ambient));
  g_pEffect->SetValue("light.diffuse", &g_light.Diffuse, sizeof(g_light.Diffuse));
  g_pEffect->SetValue("light.specular", &g_light.Specular, sizeof(g_light.Specular));
  g_pEffect->SetValue("light.attenuation", g_lightAttenuation, sizeof(g_lightAttenuation));
  g_pEffect->SetFloat("light.falloff", g_light.Falloff);
  g_pEffect->SetFloat("light.theta", g_light.Theta);
  g_pEffect->SetFloat("light.phi", g_light.Phi);

  g_pEffect->SetValue("material.ambient", &g_material.Ambient, sizeof(g_material.Ambient));
  g_pEffect->SetValue("material.diffuse", &g_material.Diffuse, sizeof(g_material.Diffuse));
  g_pEffect->SetValue("material.emissive", &g_material.Emissive, sizeof(g_material.Emissive));
  g_pEffect->SetValue("material.specular", &g_material.Specular, sizeof(g_material.Specular));
  g_pEffect->SetFloat("material.shininess", g_material.Power);

  g_pEffect->SetTexture("colorMapTexture", g_disableTextures ? g_pNullTexture : g_pColorMapTexture);
}

void RenderUsingProgrammablePipeline() {
  g_hTechnique = TechniqueForLightType(g_lightType);

  g_pDevice->SetVertexDeclaration(g_pVertexDecl);
  g_pDevice->SetStreamSource(0, g_pVertexBuffer, 0, sizeof(Vertex));

  if (SUCCEEDED(g_pEffect->SetTechnique(g_hTechnique)) && SUCCEEDED(g_pEffect->Begin(&g_numPasses, 0))) {
    for (UINT pass = 0; pass < g_numPasses; ++pass) {
      if (FAILED(g_pEffect->BeginPass(pass))) continue;
      g_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 12);
      g_pEffect->EndPass();
    }
    g_pEffect->End();
  }

  g_pDevice->SetStreamSource(0, nullptr, 0, 0);
  g_pDevice->SetTexture(0, nullptr);
}
