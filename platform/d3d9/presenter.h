// Shows a swap chain's back buffer in a window: resolved straight into the window's memory
// when the window lends it, else into our own copy handed to the window layer. Either
// destination may still hold this presenter's last frame, so tiles of a pending clear it
// already shows are not written again.
//
// A present with rectangles (COPY swap chains) shows part of the back buffer in part of the
// client area, stretched with nearest sampling at pixel centres (as the window layer scales
// whole frames), and leaves the rest of the client area as it was: the window's own memory
// when it lends it at the client size, else our copy of what this presenter last showed there.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "core/resolve.h"

namespace lumaveil::d3d9 {

class Surface;
namespace core {
class WorkerPool;
}

class Presenter {
 public:
  // For back buffers of width x height (forgets what any window holds).
  void Resize(uint32_t width, uint32_t height);
  // False when the window is gone.
  bool Present(HWND window, Surface* back_buffer, core::WorkerPool* pool);
  // Shows the back buffer's `src` (null: all of it) in the client area's `dst` (null: all of
  // it), each clipped to its surface; the whole frame when both are null. False when the
  // window is gone or a rectangle is inverted (right < left or bottom < top).
  bool PresentRects(HWND window, Surface* back_buffer, const RECT* src, const RECT* dst, core::WorkerPool* pool);

 private:
  // Resolves the back buffer into `out` (rows of `stride` pixels, alpha forced opaque), in
  // bands of whole tile rows on the pool's workers.
  void Resolve(Surface* back_buffer, uint32_t* out, uint32_t stride, core::WorkerPool* pool);

  // Writes the clipped stretch of pixels_ (the resolved back buffer) into `out`, the client
  // area of client_width x client_height in rows of `stride` pixels.
  void Stretch(const RECT& src, const RECT& dst, int client_width, int client_height, uint32_t* out,
               uint32_t stride) const;
  // Makes shown_ what `window` shows (client_width x client_height) as far as this presenter knows.
  void RecallShown(HWND window, int client_width, int client_height);

  uint32_t width_ = 0, height_ = 0;  // the back buffers'
  std::vector<uint32_t> pixels_;     // the frame for windows that cannot take it directly
  HWND copied_window_ = nullptr;     // the window pixels_ was last shown in whole, if it still is
  std::vector<uint32_t> shown_;      // client-sized: what a rectangle present last showed
  HWND shown_window_ = nullptr;      // where shown_ is still showing, at shown_width_ x shown_height_
  int shown_width_ = 0, shown_height_ = 0;
  core::HeldTiles held_;        // what the last present's destination holds, per tile
  HWND held_window_ = nullptr;  // that destination: a window lent directly, or null (ours)
};

}  // namespace lumaveil::d3d9
