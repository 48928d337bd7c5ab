// The demo's own scene code (scene/, app/shared_state.cpp) computes the matrices, the light
// and the material, so the benchmark draws exactly what the demo draws.
#include "bench/scene.h"

#include <cstdio>

#include "app/app.h"
#include "scene/scene.h"

namespace bench {

std::string ConfigName(const FrameConfig& c) {
  char name[64];
  std::snprintf(name, sizeof name, "%dx%d/%dx", c.width, c.height, c.samples);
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

}  // namespace bench
