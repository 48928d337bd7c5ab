// The program's turn given back to the page (Asyncify unwinds to the browser's event loop and
// resumes on its next turn). The turn ends with a message to the page itself: a zero timeout
// (emscripten_sleep(0)) is held back to 4 ms once timeouts nest, as they do when every frame
// yields from the previous one's timeout, and that was a quarter of a frame.
#include <emscripten.h>

#include "state.h"

namespace {

EM_ASYNC_JS(void, NextPageTurn, (), {
  await new Promise(function(resume) {
    var channel = new MessageChannel();
    channel.port1.onmessage = function() { resume(); };
    channel.port2.postMessage(0);
  });
});

}  // namespace

namespace lumaveil::win32 {

void YieldToPage() { NextPageTurn(); }

}  // namespace lumaveil::win32
