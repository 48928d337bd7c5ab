// The program's turn given back to the page (Asyncify unwinds to the browser's event loop and
// resumes on its next turn). The turn ends with a message the page posts to itself: a zero
// timeout (emscripten_sleep(0)) is held back to at least 4 ms once timeouts nest, as they do when
// every frame yields from the previous one's timeout; without it the page draws twice the frames.
#include <emscripten.h>

#include "state.h"

namespace {

EM_ASYNC_JS(void, NextPageTurn, (), {
  var channel = Module['pageTurns'] || (Module['pageTurns'] = new MessageChannel());
  await new Promise(function(resume) {
    channel.port1.onmessage = function() { resume(); };
    channel.port2.postMessage(0);
  });
});

}  // namespace

namespace lumaveil::win32 {

void YieldToPage() { NextPageTurn(); }

}  // namespace lumaveil::win32
