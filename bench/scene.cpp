// The demo's own scene code (scene/, app/shared_state.cpp) computes the matrices, the light
// and the material, so the benchmark draws exactly what the demo draws. The per-pixel frame's
// lights are the benchmark's own: placed so that each shows on the cube (the spot cone's edge
// and the point light's fall-off cross the faces, each light leaves a highlight).
#include "bench/scene.h"

#include <cstdio>

#include "app/app.h"
#include "scene/scene.h"

namespace bench {

std::string ConfigName(const FrameConfig& c) {
  char name[64];
  std::snprintf(name, sizeof name, "%dx%d/%dx%s", c.width, c.height, c.samples,
                c.shading == Shading::kPerPixel ? "/per-pixel" : "");
  return name;
}

Scene MakeScene(int width, int height) {
  g_windowWidth = width;
  g_windowHeight = height;
  g_heading = 30.0f;
  g_pitch = 20.0f;
  g_lightType = 0;  // directional along +z
  UpdateLight();
  SceneMatrices matrices;
  ComputeSceneMatrices(&matrices);

  Scene scene;
  scene.projection = matrices.projection;
  scene.view = matrices.view;
  scene.world = matrices.world;
  scene.light = g_light;
  scene.material = g_material;
  scene.ambient = 0xFF333333;  // g_globalAmbient (0.2) as a colour word
  scene.clear_color = 0xFF6495ED;
  return scene;
}

namespace {

D3DLIGHT9 Light(D3DLIGHTTYPE type, D3DCOLORVALUE diffuse, D3DCOLORVALUE specular, D3DCOLORVALUE ambient) {
  D3DLIGHT9 light = {};
  light.Type = type;
  light.Diffuse = diffuse;
  light.Specular = specular;
  light.Ambient = ambient;
  light.Range = 50.0f;
  light.Attenuation0 = 1.0f;
  return light;
}

}  // namespace

PerPixelScene MakePerPixelScene() {
  PerPixelScene s;
  s.eye = g_cameraPos;
  // From the upper right, behind the camera, slightly warm.
  s.directional = Light(D3DLIGHT_DIRECTIONAL, {0.35f, 0.33f, 0.3f, 0}, {0.5f, 0.5f, 0.5f, 0}, {0.1f, 0.1f, 0.1f, 0});
  s.directional.Direction = {-0.4f, -0.5f, 0.75f};
  // A bluish lamp near the upper left corner, fading with distance.
  s.point = Light(D3DLIGHT_POINT, {0.3f, 0.4f, 0.7f, 0}, {0.7f, 0.7f, 0.8f, 0}, {0.05f, 0.05f, 0.05f, 0});
  s.point.Position = {-1.8f, 1.8f, -2.2f};
  s.point.Attenuation0 = 0.3f;
  s.point.Attenuation1 = 0.2f;
  s.point.Attenuation2 = 0.1f;
  // A warm spot from the lower right aimed at the cube's centre; its cones are narrower than
  // the cube, so both edges and the fall-off between them show.
  s.spot = Light(D3DLIGHT_SPOT, {0.9f, 0.7f, 0.4f, 0}, {1.0f, 0.9f, 0.7f, 0}, {0, 0, 0, 0});
  s.spot.Position = {1.5f, -1.0f, -4.0f};
  s.spot.Direction = {-1.5f, 1.0f, 4.0f};
  s.spot.Attenuation2 = 0.01f;
  s.spot.Falloff = 1.5f;
  s.spot.Theta = 0.3f;  // 17 degrees
  s.spot.Phi = 0.6f;    // 34 degrees
  s.material = g_material;
  s.material.Specular = {0.6f, 0.6f, 0.6f, 1.0f};
  s.material.Power = 16.0f;
  return s;
}

}  // namespace bench
