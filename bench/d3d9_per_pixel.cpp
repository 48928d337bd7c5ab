// Parameters are set by name, as the demo sets its own effect's.
#include "bench/d3d9_per_pixel.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace bench {

std::unique_ptr<PerPixelEffect> PerPixelEffect::Create(IDirect3DDevice9* device, const char* path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    *error = std::string("cannot read ") + path;
    return nullptr;
  }
  if (source.empty()) {
    *error = std::string("cannot read ") + path + " (missing or empty)";
    return nullptr;
  }
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* messages = nullptr;
  const HRESULT hr =
      D3DXCreateEffect(device, source.data(), UINT(source.size()), nullptr, nullptr, 0, nullptr, &effect, &messages);
  if (FAILED(hr)) {
    *error = std::string("D3DXCreateEffect(") + path + ") failed";
    if (messages)
      *error += ": " + std::string(static_cast<const char*>(messages->GetBufferPointer()), messages->GetBufferSize());
  }
  if (messages) messages->Release();
  if (FAILED(hr)) return nullptr;
  return std::unique_ptr<PerPixelEffect>(new PerPixelEffect(effect));
}

PerPixelEffect::~PerPixelEffect() { effect_->Release(); }

void PerPixelEffect::SetLight(const char* name, const D3DLIGHT9& light) {
  // Member names built on the stack: the frame allocates nothing.
  char member[64];
  auto path = [&](const char* field) {
    std::snprintf(member, sizeof member, "%s.%s", name, field);
    return member;
  };
  const float attenuation[3] = {light.Attenuation0, light.Attenuation1, light.Attenuation2};
  effect_->SetValue(path("dir"), &light.Direction, sizeof light.Direction);
  effect_->SetValue(path("pos"), &light.Position, sizeof light.Position);
  effect_->SetValue(path("ambient"), &light.Ambient, sizeof light.Ambient);
  effect_->SetValue(path("diffuse"), &light.Diffuse, sizeof light.Diffuse);
  effect_->SetValue(path("specular"), &light.Specular, sizeof light.Specular);
  effect_->SetValue(path("attenuation"), attenuation, sizeof attenuation);
  effect_->SetFloat(path("range"), light.Range);
  effect_->SetFloat(path("falloff"), light.Falloff);
  effect_->SetFloat(path("theta"), light.Theta);
  effect_->SetFloat(path("phi"), light.Phi);
}

void PerPixelEffect::SetParameters(const Scene& scene, const PerPixelScene& lights, IDirect3DTexture9* color_map) {
  D3DXMATRIX world_view, world_view_projection, world_inverse_transpose;
  D3DXMatrixMultiply(&world_view, &scene.world, &scene.view);
  D3DXMatrixMultiply(&world_view_projection, &world_view, &scene.projection);
  D3DXMatrixInverse(&world_inverse_transpose, nullptr, &scene.world);
  D3DXMatrixTranspose(&world_inverse_transpose, &world_inverse_transpose);
  effect_->SetMatrix("worldViewProjectionMatrix", &world_view_projection);
  effect_->SetMatrix("worldMatrix", &scene.world);
  effect_->SetMatrix("worldInverseTransposeMatrix", &world_inverse_transpose);
  effect_->SetValue("eyePosition", &lights.eye, sizeof lights.eye);
  const D3DXCOLOR ambient(scene.ambient);
  effect_->SetValue("globalAmbient", &ambient, sizeof ambient);
  SetLight("directionalLight", lights.directional);
  SetLight("pointLight", lights.point);
  SetLight("spotLight", lights.spot);
  const D3DMATERIAL9& m = lights.material;
  effect_->SetValue("material.ambient", &m.Ambient, sizeof m.Ambient);
  effect_->SetValue("material.diffuse", &m.Diffuse, sizeof m.Diffuse);
  effect_->SetValue("material.emissive", &m.Emissive, sizeof m.Emissive);
  effect_->SetValue("material.specular", &m.Specular, sizeof m.Specular);
  effect_->SetFloat("material.shininess", m.Power);
  effect_->SetTexture("colorMapTexture", color_map);
}

HRESULT PerPixelEffect::Draw(IDirect3DDevice9* device, UINT triangles) {
  UINT passes = 0;
  HRESULT hr = effect_->Begin(&passes, 0);
  if (FAILED(hr)) return hr;
  for (UINT pass = 0; pass < passes && SUCCEEDED(hr); ++pass) {
    hr = effect_->BeginPass(pass);
    if (FAILED(hr)) break;
    hr = device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, triangles);
    const HRESULT end = effect_->EndPass();
    if (SUCCEEDED(hr)) hr = end;
  }
  const HRESULT end = effect_->End();
  return FAILED(hr) ? hr : end;
}

}  // namespace bench
