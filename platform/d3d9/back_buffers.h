// A swap chain's back buffers, numbered as GetBackBuffer numbers them, and how presenting
// rotates them. FLIP makes a circular queue of the back buffers and the front buffer: once
// back buffer 0 is shown it becomes the front buffer, the front buffer becomes back buffer
// n-1 and every other buffer moves one place down, so back buffer 0 is always the least
// recently presented. The surfaces keep their identity and trade contents, so a surface the
// application holds or has bound as a render target keeps its place in the queue. DISCARD
// leaves the contents undefined and COPY keeps them: neither rotates.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <vector>

namespace lumaveil::d3d9 {

class Device;
class Surface;

class BackBuffers {
 public:
  BackBuffers() = default;
  BackBuffers(const BackBuffers&) = delete;
  BackBuffers& operator=(const BackBuffers&) = delete;
  ~BackBuffers() { Clear(); }

  // The buffers of a chain with (resolved) parameters `p`. With `container` null each
  // surface counts its own references, the owner holding one (the device's chain); else
  // the container receives their counting and owns them (an additional chain).
  void Build(Device* device, const D3DPRESENT_PARAMETERS& p, IUnknown* container);
  void Clear();

  uint32_t count() const { return uint32_t(buffers_.size()); }
  Surface* at(uint32_t index) const { return buffers_[index]; }
  // After back buffer 0 was presented: the queue turns one place (FLIP only).
  void Rotate();

 private:
  std::vector<Surface*> buffers_;
  Surface* front_ = nullptr;  // FLIP's front buffer, never handed out
};

}  // namespace lumaveil::d3d9
