// The single light follows the selected type: directional along +z (the view direction),
// or a point or spot lamp carried at the eye.
#include "app/app.h"
#include "scene/scene.h"

namespace {

const float kSpotInnerCone = 0.5235988f;   // 30 degrees
const float kSpotOuterCone = 0.87266463f;  // 50 degrees
const D3DVECTOR kViewDirection = {0.0f, 0.0f, 1.0f};

void PlaceAtEye() {
  g_light.Position.x = g_cameraPos.x;
  g_light.Position.y = g_cameraPos.y;
  g_light.Position.z = g_cameraPos.z;
}

}  // namespace

void UpdateLight() {
  switch (g_lightType) {
    case 0:
      g_light.Type = D3DLIGHT_DIRECTIONAL;
      g_light.Direction = kViewDirection;
      break;
    case 1:
      g_light.Type = D3DLIGHT_POINT;
      PlaceAtEye();
      break;
    case 2:
      g_light.Type = D3DLIGHT_SPOT;
      g_light.Direction = kViewDirection;
      PlaceAtEye();
      g_light.Theta = kSpotInnerCone;
      g_light.Phi = kSpotOuterCone;
      break;
    default:
      break;
  }
}
