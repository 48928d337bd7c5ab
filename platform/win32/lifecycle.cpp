// Resetting and shutting down the layer.
#include "state.h"
#include "win32_testing.h"

namespace lumaveil::win32 {

void ResetForTesting() {
  ResetWindows();
  ResetQueue();
  ResetInput();
  ResetFrames();
  ResetScript();
  ReloadConfig();
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

void ShutdownPlatform() {
  ResetWindows();
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_Quit();
}

}  // namespace lumaveil::win32
