// The mouse camera controller: left drag tracks, middle drag dollies, right drag orbits
// the cube, and the wheel dollies. Positions are compared in screen coordinates; the
// window holds the capture while any button is down.
#include "app/app.h"
#include "scene/scene.h"

namespace {

enum MouseMode { kModeNone = 0, kModeTrack = 1, kModeDolly = 2, kModeOrbit = 3 };

int g_mouseMode = kModeNone;
int g_mouseButtonsDown = 0;
POINT g_lastMousePos = {};

const float kTrackScale = 0.005f;  // world units per pixel
const float kDollyScale = 0.02f;   // world units per pixel
const float kOrbitScale = 0.3f;    // degrees per pixel
const float kWheelScale = 0.005f;  // world units per wheel unit (120 per notch)
const float kNearestCameraZ = -2.5f;
const float kFarthestCameraZ = -10.0f;

POINT ScreenPoint(HWND hWnd, LPARAM lParam) {
  POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(hWnd, &p);
  return p;
}

void ClampCameraZ() {
  if (g_cameraPos.z > kNearestCameraZ)
    g_cameraPos.z = kNearestCameraZ;
  else if (g_cameraPos.z < kFarthestCameraZ)
    g_cameraPos.z = kFarthestCameraZ;
}

void Press(HWND hWnd, LPARAM lParam, MouseMode mode) {
  ++g_mouseButtonsDown;
  g_mouseMode = mode;
  SetCapture(hWnd);
  g_lastMousePos = ScreenPoint(hWnd, lParam);
}

void Release(WPARAM buttonsStillDown) {
  if (--g_mouseButtonsDown <= 0) {
    g_mouseButtonsDown = 0;
    g_mouseMode = kModeNone;
    ReleaseCapture();
    return;
  }
  if (buttonsStillDown & MK_LBUTTON)
    g_mouseMode = kModeTrack;
  else if (buttonsStillDown & MK_RBUTTON)
    g_mouseMode = kModeOrbit;
  else if (buttonsStillDown & MK_MBUTTON)
    g_mouseMode = kModeDolly;
}

void Move(HWND hWnd, LPARAM lParam) {
  const POINT p = ScreenPoint(hWnd, lParam);
  switch (g_mouseMode) {
    case kModeTrack: {
      const float dx = static_cast<float>(p.x - g_lastMousePos.x) * kTrackScale;
      const float dy = static_cast<float>(p.y - g_lastMousePos.y) * kTrackScale;
      g_cameraPos.x -= dx;
      g_targetPos.x -= dx;
      g_cameraPos.y += dy;
      g_targetPos.y += dy;
      UpdateLight();
      break;
    }
    case kModeDolly: {
      const float dz = static_cast<float>(g_lastMousePos.y - p.y) * kDollyScale;
      g_cameraPos.z += dz;
      ClampCameraZ();
      UpdateLight();
      break;
    }
    case kModeOrbit: {
      g_heading += static_cast<float>(g_lastMousePos.x - p.x) * kOrbitScale;
      g_pitch += static_cast<float>(g_lastMousePos.y - p.y) * kOrbitScale;
      if (g_pitch > 90.0f)
        g_pitch = 90.0f;
      else if (g_pitch < -90.0f)
        g_pitch = -90.0f;
      break;  // the light follows the camera, not the cube
    }
    default:
      break;
  }
  g_lastMousePos = p;
}

void Wheel(WPARAM wParam) {
  const short delta = GET_WHEEL_DELTA_WPARAM(wParam);
  g_cameraPos.z += static_cast<float>(delta) * kWheelScale;
  ClampCameraZ();
  UpdateLight();
}

}  // namespace

void ProcessMouseInput(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_MOUSEMOVE:
      Move(hWnd, lParam);
      break;
    case WM_LBUTTONDOWN:
      Press(hWnd, lParam, kModeTrack);
      break;
    case WM_MBUTTONDOWN:
      Press(hWnd, lParam, kModeDolly);
      break;
    case WM_RBUTTONDOWN:
      Press(hWnd, lParam, kModeOrbit);
      break;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
      Release(wParam);
      break;
    case WM_MOUSEWHEEL:
      Wheel(wParam);
      break;
    default:
      break;
  }
}
