// The browser's full screen for the demo's full-screen window: a popup that covers the screen
// (what a program makes for full screen) shows the canvas in the browser's full screen, which
// scales it to the screen keeping its shape; any other window leaves it.
//
// The browser grants full screen for a short while after a key press or a click (its transient
// user activation), which Alt+Enter handled on the demo's next turn is well within. Without one
// (e.g. a scripted Alt+Enter) the request is refused with a console warning, and the window stays
// screen-sized within the page. When the browser leaves full screen by itself (Esc), the window is
// not told; the next switch back to a window finds nothing to leave.
#include <emscripten.h>

#include "state.h"

namespace lumaveil::win32 {

void ShowPageFullscreen(bool on) {
  static bool asked = false;  // the last switch asked for full screen
  if (on == asked || IsHeadless()) return;
  asked = on;
  if (on) {
    MAIN_THREAD_EM_ASM({
      var canvas = Module['canvas'];
      if (document.fullscreenElement == canvas) return;
      canvas.requestFullscreen().catch(function(error) { console.warn('full screen refused: ' + error.message); });
    });
  } else {
    MAIN_THREAD_EM_ASM({
      if (document.fullscreenElement) document.exitFullscreen();
    });
  }
}

}  // namespace lumaveil::win32
