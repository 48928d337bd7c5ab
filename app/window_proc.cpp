// The window procedure: client size, activation, the keyboard commands (from WM_CHAR),
// Alt+Enter, and everything else handed to the mouse controller.
#include "app/app.h"
#include "scene/scene.h"

namespace {

void HandleActivate(HWND hWnd, WPARAM wParam) {
  // The whole wParam is compared: a set minimised flag in the high word matches neither row.
  if (wParam == WA_INACTIVE) {
    if (g_isFullScreen) ShowWindow(hWnd, SW_MINIMIZE);
    g_isActive = false;
  } else if (wParam == WA_ACTIVE || wParam == WA_CLICKACTIVE) {
    g_isActive = true;
  }
}

void HandleCharacter(HWND hWnd, WPARAM character) {
  switch (character) {
    case 8:  // Backspace: previous light type
      if (--g_lightType < 0) g_lightType = 2;
      UpdateLight();
      break;
    case 13:  // Enter
      g_useFixedFunctionPipeline = !g_useFixedFunctionPipeline;
      break;
    case 27:  // Esc
      PostMessageA(hWnd, WM_CLOSE, 0, 0);
      break;
    case 32:  // Space: next light type
      if (++g_lightType > 2) g_lightType = 0;
      UpdateLight();
      break;
    case 'H':
    case 'h':
      g_displayHelp = !g_displayHelp;
      break;
    case 'T':
    case 't':
      g_disableTextures = !g_disableTextures;
      break;
    default:
      break;
  }
}

}  // namespace

LRESULT CALLBACK WindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      g_windowWidth = static_cast<int>(LOWORD(lParam));
      g_windowHeight = static_cast<int>(HIWORD(lParam));
      break;
    case WM_ACTIVATE:
      HandleActivate(hWnd, wParam);
      break;
    case WM_CHAR:
      HandleCharacter(hWnd, wParam);
      break;
    case WM_SYSKEYDOWN:
      if (wParam == VK_RETURN) ToggleFullScreen();
      break;
    default:
      ProcessMouseInput(hWnd, msg, wParam, lParam);
      break;
  }
  return DefWindowProcA(hWnd, msg, wParam, lParam);
}
