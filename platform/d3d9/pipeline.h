// Per-device draw machinery: dirty bits set by the setters, the derived data that validation
// (Validate in draw_phases.cpp) rebuilds from them at the start of a draw, and the scratch
// memory a draw reuses (nothing is allocated per frame once the buffers have grown to the
// scene's size).
//
// A setter, a state-block apply (which goes through the setters) or Reset marks every bit
// whose derived piece its value feeds; validation rebuilds only the pieces whose bits are
// set and clears them. What changes without a state call is not cached: texture contents
// (re-decoded by version), the targets' storage and pending clears, buffer locks, indices.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <memory>

namespace lumaveil::d3d9 {

enum DirtyBit : uint32_t {
  kDirtyTransform = 1u << 0,  // world/view/projection
  kDirtyLighting = 1u << 1,   // lights, material, lighting render states
  kDirtyPixel = 1u << 2,      // pixel render states, stages, samplers, textures
  kDirtyInput = 1u << 3,      // declaration, FVF, streams
  kDirtyShader = 1u << 4,     // shaders and their constants
  kDirtyTarget = 1u << 5,     // render target, depth buffer, viewport, scissor
  kDirtyClip = 1u << 6,       // user clip planes, CLIPPLANEENABLE, view/projection
  kDirtyAll = 0xFFFFFFFFu,
};

struct PipelineData;  // defined in draw_phases.h

struct Pipeline {
  Pipeline();
  ~Pipeline();
  uint32_t dirty = kDirtyAll;
  void MarkAllDirty() { dirty = kDirtyAll; }
  void Mark(uint32_t bits) { dirty |= bits; }
  std::unique_ptr<PipelineData> data;
};

namespace core {
class WorkerPool;
}
// The device's worker threads, or null when it runs on one thread.
core::WorkerPool* WorkerPoolOf(Pipeline& pipeline);

// Which dirty bits a render state touches.
uint32_t RenderStateDirtyBits(D3DRENDERSTATETYPE state);

// False (after the once-per-process "drawn without" line on stderr) when `value` asks for
// drawing the device does not do.
bool CheckRenderState(D3DRENDERSTATETYPE state, DWORD value);
bool CheckSamplerState(D3DSAMPLERSTATETYPE type, DWORD value);
bool CheckStageState(D3DTEXTURESTAGESTATETYPE type, DWORD value);

}  // namespace lumaveil::d3d9
