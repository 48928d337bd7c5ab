// validate(): turns the recorded device state into the plain structs of the core before a
// draw (combined matrices, lights in camera space, texture stages, output state).
#pragma once

#include "core/draw.h"
#include "core/vertex.h"
#include "interpreter.h"
#include "state.h"

namespace lumaveil::d3d9 {

class Surface;

// Texture sampling for shader texld instructions: sampler register -> bound texture.
class DeviceSampler final : public shader::TextureSampler {
 public:
  const core::TextureView* views[16] = {};
  core::SamplerParams params[16];
  void Sample(const shader::SampleRequest& r) override;
};

// Attribute slots of shader semantics: colours and texture coordinates have fixed slots;
// other vs_3_0 -> ps_3_0 semantics get the extra slots in order of first use.
struct AttributeLinks {
  int extra[8][2];  // semantic key (usage * 16 + index), slot
  int count = 0;
  int Slot(shader::Usage usage, uint32_t index);  // -1 when no slot is left
};

void ToFloat4(DWORD argb, float* out);
core::SamplerParams SamplerFrom(const DWORD* sampler_states);
const core::TextureView* ViewOf(IDirect3DBaseTexture9* texture);  // null for none

// World * View, its projection and normal matrices, material, lights in camera space and
// the lighting render states.
void DeriveFixedFunction(const DeviceState& s, core::FixedFunction* ff);

// Viewport mapping (pretransformed positions are screen positions already) and the clip
// rectangle: viewport, scissor rectangle when enabled, target.
void DeriveViewport(const DeviceState& s, const Surface* rt, bool pretransformed, core::RasterState* rs);

// The planes D3DRS_CLIPPLANEENABLE enables, in clip space: the fixed-function pipeline's
// are given in world space (carried through view * projection), a vertex shader's in clip
// space already. Pretransformed vertices are screen positions and are not clipped by them.
void DeriveUserClipPlanes(const DeviceState& s, bool pretransformed, core::RasterState* rs);

// D3DRS_CULLMODE as the core's culling.
core::Cull CullMode(const DeviceState& s);

// Shading mode, depth, stencil, alpha test, blending, write mask and multisampling. Returns
// whether the depth buffer takes part.
bool DeriveOutputState(const DeviceState& s, const Surface* rt, const Surface* ds, core::RasterState* rs);

// The texture stages up to the first COLOROP DISABLE, the texture factor and the specular
// add; adds the coordinate sets they read (to attr_mask, and to rs->attr_uv_mask: the
// stages read their u and v only).
void DeriveStages(const DeviceState& s, core::RasterState* rs, uint32_t* attr_mask);

// Each stage's texture-coordinate generation and transform for the fixed-function vertex stage.
void DeriveTexCoordGen(const DeviceState& s, core::FixedFunction* ff);

// The fixed-function vertex stage's fog (FOGENABLE, no table fog, FOGVERTEXMODE).
void DeriveVertexFog(const DeviceState& s, core::FixedFunction* ff);

// The fog blend of the pixel stage: enable, table mode, parameters, colour, z or w depth.
void DerivePixelFog(const DeviceState& s, core::FogState* fog);

// D3DRS_WRAP0..7 by attribute slot (the sets the vertex stage writes).
void DeriveWrap(const DeviceState& s, uint8_t wrap[core::kMaxAttributes]);

}  // namespace lumaveil::d3d9
