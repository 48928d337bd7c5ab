// Pushing SDL events the way SDL's own drivers deliver them, for input tests.
#pragma once

#include <windows.h>

#include <SDL.h>

#include "state.h"

inline Uint32 SdlId(HWND hwnd) {
  auto w = lumaveil::win32::LookupWindow(hwnd);
  return w ? w->sdl_id : 0;
}

inline void PushWindowEvent(HWND hwnd, Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = SdlId(hwnd);
  e.window.event = what;
  SDL_PushEvent(&e);
}

inline void PushKey(HWND hwnd, SDL_Scancode sc, bool down, Uint16 mod = KMOD_NUM, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = SdlId(hwnd);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

inline void PushMotion(HWND hwnd, int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SdlId(hwnd);
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

inline void PushButton(HWND hwnd, Uint8 button, bool down, int x, int y, Uint8 clicks = 1) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = SdlId(hwnd);
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = clicks;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

inline void PushWheel(HWND hwnd, int notches) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = SdlId(hwnd);
  e.wheel.y = notches;
  e.wheel.preciseY = float(notches);
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  SDL_PushEvent(&e);
}
