// Presenting a back buffer into a window (see presenter.h).
#include "presenter.h"

#include <algorithm>

#include "core/tiles.h"
#include "core/workers.h"
#include "surface.h"
#include "win32_device.h"

namespace lumaveil::d3d9 {

void Presenter::Resize(uint32_t width, uint32_t height) {
  width_ = width;
  height_ = height;
  pixels_.assign(size_t(width) * height, 0);
  held_.tile.assign(size_t((width + core::kTileSize - 1) / core::kTileSize) *
                        ((height + core::kTileSize - 1) / core::kTileSize),
                    0);
  held_.valid = false;
  held_window_ = nullptr;
  copied_window_ = shown_window_ = nullptr;
}

bool Presenter::Present(HWND window, Surface* bb, core::WorkerPool* pool) {
  uint32_t width = bb->width(), height = bb->height();
  win32::FrameTarget target;
  bool presented;
  if (win32::AcquireFrameTarget(window, this, int(width), int(height), &target)) {
    held_.valid &= target.holds_last_frame && held_window_ == window;
    Resolve(bb, target.pixels, uint32_t(target.stride), pool);
    held_window_ = window;
    presented = win32::PresentAcquiredFrame(window, this);
    copied_window_ = nullptr;
  } else {
    held_.valid &= held_window_ == nullptr;
    Resolve(bb, pixels_.data(), width, pool);
    held_window_ = nullptr;
    presented = win32::PresentFrame(window, pixels_.data(), int(width), int(height), int(width));
    copied_window_ = presented ? window : nullptr;
  }
  if (!presented) held_.valid = false;
  if (shown_window_ == window) shown_window_ = nullptr;
  return presented;
}

bool Presenter::PresentRects(HWND window, Surface* bb, const RECT* src, const RECT* dst, core::WorkerPool* pool) {
  if (!src && !dst) return Present(window, bb, pool);
  win32::ClientState client;
  if (!win32::GetClientState(window, &client)) return false;
  const int cw = client.width, ch = client.height;
  const RECT whole_src{0, 0, LONG(bb->width()), LONG(bb->height())}, whole_dst{0, 0, cw, ch};
  RECT s = src ? *src : whole_src, d = dst ? *dst : whole_dst;
  if (s.right < s.left || s.bottom < s.top || d.right < d.left || d.bottom < d.top) return false;
  s = RECT{std::max<LONG>(s.left, 0), std::max<LONG>(s.top, 0), std::min(s.right, whole_src.right),
           std::min(s.bottom, whole_src.bottom)};
  // The whole back buffer, resolved into our copy, is the stretch's source.
  RecallShown(window, cw, ch);
  held_.valid &= held_window_ == nullptr;
  Resolve(bb, pixels_.data(), bb->width(), pool);
  held_window_ = copied_window_ = nullptr;
  win32::FrameTarget target;
  bool presented;
  if (cw > 0 && ch > 0 && win32::AcquireFrameTarget(window, this, cw, ch, &target)) {
    // The window's memory holds what it shows; only the destination changes.
    Stretch(s, d, cw, ch, target.pixels, uint32_t(target.stride));
    presented = win32::PresentAcquiredFrame(window, this);
    shown_window_ = nullptr;
  } else {
    Stretch(s, d, cw, ch, shown_.data(), uint32_t(cw));
    presented = cw > 0 && ch > 0 ? win32::PresentFrame(window, shown_.data(), cw, ch, cw) : true;
    shown_window_ = presented ? window : nullptr;
  }
  return presented;
}

void Presenter::RecallShown(HWND window, int cw, int ch) {
  if (shown_window_ == window && shown_width_ == cw && shown_height_ == ch) return;
  shown_.assign(size_t(cw) * ch, 0xFF000000u);
  shown_width_ = cw;
  shown_height_ = ch;
  shown_window_ = nullptr;
  if (copied_window_ != window || pixels_.empty()) return;
  // The window shows pixels_ scaled as the window layer scales it: nearest at pixel centres.
  const RECT all{0, 0, LONG(width_), LONG(height_)};
  Stretch(all, {0, 0, cw, ch}, cw, ch, shown_.data(), uint32_t(cw));
}

void Presenter::Stretch(const RECT& s, const RECT& d, int cw, int ch, uint32_t* out, uint32_t stride) const {
  const int64_t sw = int64_t(s.right) - s.left, sh = int64_t(s.bottom) - s.top;
  const int64_t dw = int64_t(d.right) - d.left, dh = int64_t(d.bottom) - d.top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  const int left = std::max<LONG>(d.left, 0), right = std::min<LONG>(d.right, cw);
  const int top = std::max<LONG>(d.top, 0), bottom = std::min<LONG>(d.bottom, ch);
  for (int y = top; y < bottom; ++y) {
    const int64_t sy = s.top + ((2 * (int64_t(y) - d.top) + 1) * sh) / (2 * dh);
    const uint32_t* row = pixels_.data() + size_t(sy) * width_;
    uint32_t* o = out + size_t(y) * stride;
    for (int x = left; x < right; ++x) o[x] = row[s.left + ((2 * (int64_t(x) - d.left) + 1) * sw) / (2 * dw)];
  }
}

void Presenter::Resolve(Surface* bb, uint32_t* out, uint32_t stride, core::WorkerPool* pool) {
  struct Job {
    Surface* bb;
    uint32_t* out;
    uint32_t stride;
    uint32_t rows;
    core::HeldTiles* held;
  };
  static_assert(32 % core::kTileSize == 0, "bands of whole tile rows");
  Job job{bb, out, stride, 32, &held_};
  auto run = [](void* context, int index, int) {
    const Job& j = *static_cast<const Job*>(context);
    core::Resolve(j.bb->raw_words(), j.bb->width(), j.bb->height(), j.bb->samples(), j.out, j.stride, true,
                  j.bb->pending(), uint32_t(index) * j.rows, uint32_t(index + 1) * j.rows, j.held);
  };
  int jobs = int((bb->height() + job.rows - 1) / job.rows);
  if (pool)
    pool->Run(jobs, run, &job);
  else
    for (int i = 0; i < jobs; ++i) run(&job, i, 0);
  core::MarkHeld(&held_, bb->pending(), true);
}

}  // namespace lumaveil::d3d9
