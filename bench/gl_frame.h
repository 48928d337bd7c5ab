// The reference renderer: the same frame drawn by Mesa's llvmpipe through EGL without a
// window (surfaceless platform), fixed-function OpenGL (or, for the per-pixel frame, a GLSL
// program), read back with glReadPixels each frame. Several frames may live at once (one
// thread count at a time); each makes its own context current when it draws.
#pragma once

#include <memory>
#include <string>

#include "bench/scene.h"

namespace bench {

class GlFrame {
 public:
  // Creates the context (llvmpipe forced; LP_NUM_THREADS=0 unless config.all_threads), the
  // texture from `texture`, and the framebuffers. Creating a frame with the other thread count
  // starts llvmpipe again: destroy every frame of the old count first. On failure *error says
  // why and null returns.
  static std::unique_ptr<GlFrame> Create(const FrameConfig& config, const TextureImage& texture, std::string* error);
  ~GlFrame();

  // One frame: clear, the cube, the multisample resolve, the BGRA read-back into the frame buffer
  // held by this object. Allocates nothing; false when OpenGL reported an error.
  bool Draw();
  // The last frame read back, top row first.
  void CopyFrame(Image* out) const;
  // GL_RENDERER, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
  const std::string& renderer() const { return renderer_; }

  struct State;

 private:
  explicit GlFrame(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
  std::string renderer_;
};

// Largest sample count llvmpipe renders (GL_MAX_SAMPLES), 0 when no context can be made.
int GlMaxSamples();

}  // namespace bench
