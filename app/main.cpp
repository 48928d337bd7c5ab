// Process entry and the main loop: register the class, create and centre the hidden
// window, pin the thread, create the device and resources, show the window, then drain
// messages and render one frame per turn while the window is active.
#include "app/app.h"
#include "gfx/gfx.h"
#include "render/render.h"
#include "timing/timing.h"

namespace {

const char kWindowClassName[] = "D3D9WindowClass";

void RunFrameTurn() {
  UpdateFrameRate(GetElapsedTimeInSeconds());
  if (!g_useFixedFunctionPipeline) UpdateEffect();
  if (g_pDevice->TestCooperativeLevel() == D3DERR_DEVICENOTRESET && !ResetDevice()) return;
  RenderFrame();
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE /*hPrevInstance*/, LPSTR /*lpCmdLine*/, int nCmdShow) {
  MSG msg = {};

  WNDCLASSEXA windowClass = {};
  windowClass.cbSize = sizeof(WNDCLASSEXA);
  windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = hInstance;
  windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kWindowClassName;
  if (!RegisterClassExA(&windowClass)) return 0;

  g_hWnd = CreateAppWindow(windowClass);
  if (!g_hWnd) return 0;

  BindToSingleProcessor();

  if (InitApp()) {
    ShowWindow(g_hWnd, nCmdShow);
    UpdateWindow(g_hWnd);

    for (;;) {
      bool quit = false;
      while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
          quit = true;
          break;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
      if (quit) break;
      if (!g_isActive) {
        WaitMessage();
        continue;
      }
      RunFrameTurn();
    }
  }

  Cleanup();
  UnregisterClassA(windowClass.lpszClassName, hInstance);
  return static_cast<int>(msg.wParam);
}
