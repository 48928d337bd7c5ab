// A swap chain's back buffers (see back_buffers.h).
#include "back_buffers.h"

#include "surface.h"
#include "swap_chain.h"

namespace lumaveil::d3d9 {

void BackBuffers::Build(Device* device, const D3DPRESENT_PARAMETERS& p, IUnknown* container) {
  Clear();
  const SurfaceDesc color = BackBufferDesc(p);
  buffers_.resize(p.BackBufferCount);
  for (Surface*& buffer : buffers_) buffer = new Surface(device, color, container, true);
  if (p.SwapEffect == D3DSWAPEFFECT_FLIP) front_ = new Surface(device, color, container, true);
}

void BackBuffers::Clear() {
  auto drop = [](Surface* s) {
    if (!s) return;
    if (s->container())
      delete s;  // counted through its container, which is going away
    else
      s->Release();  // the owner's reference; the application may hold more
  };
  for (Surface* buffer : buffers_) drop(buffer);
  drop(front_);
  buffers_.clear();
  front_ = nullptr;
}

void BackBuffers::Rotate() {
  if (!front_) return;
  // Back buffer 0 takes the front buffer's contents, which then bubble to the end while
  // every other buffer moves one place down.
  front_->SwapContents(buffers_[0]);
  for (size_t i = 0; i + 1 < buffers_.size(); ++i) buffers_[i]->SwapContents(buffers_[i + 1]);
}

}  // namespace lumaveil::d3d9
