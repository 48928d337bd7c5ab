// Setters and getters of the device state. Setters record (into the device, or into the
// state block being recorded between BeginStateBlock and EndStateBlock) and set dirty
// bits; they derive nothing. Getters always read the device's own state, also on a pure
// device.
#include <cstring>

#include "device.h"
#include "pipeline.h"
#include "state_block.h"
#include "support_table.h"
#include "surface.h"

namespace lumaveil::d3d9 {

namespace {

// The new reference is taken before the old one is dropped, so rebinding the object already in the
// slot cannot free it when the slot holds its last reference. Either pointer may be null; a null
// value just empties the slot.
template <class T>
void Rebind(T*& slot, T* value) {
  if (value) value->AddRef();
  if (slot) slot->Release();
  slot = value;
}

// D3DRENDERSTATETYPE numbers run from D3DRS_ZENABLE (7) to D3DRS_BLENDOPALPHA (209).
bool ValidRenderState(D3DRENDERSTATETYPE t) {
  // The test covers the range ends only: an unassigned number between them, such as 10, passes and
  // simply gets a slot in the render array.
  return uint32_t(t) >= D3DRS_ZENABLE && uint32_t(t) <= D3DRS_BLENDOPALPHA;
}

// Accepted are view (2), projection (3), texture matrices 16 to 23, and world matrices from 256 up
// to but not including kTransformCount. The callers index the transform array with the number
// directly, so this check is also their bounds check.
bool ValidTransform(D3DTRANSFORMSTATETYPE t) {
  uint32_t n = uint32_t(t);
  return n == D3DTS_VIEW || n == D3DTS_PROJECTION || (n >= D3DTS_TEXTURE0 && n <= D3DTS_TEXTURE7) ||
         (n >= 256 && n < kTransformCount);
}

// Computes a times b for row vectors, so a is applied first. The local result lets `out` point at
// either input without spoiling entries still to be read.
void Multiply(const D3DMATRIX& a, const D3DMATRIX& b, D3DMATRIX* out) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
  *out = r;
}

// Makes light slot `index` exist (with the default light) in `s`.
void EnsureLight(DeviceState* s, DWORD index) {
  // Growing to index 5 from an empty list makes six slots, but light_set stays false for all of
  // them, so the getters still report slots 0 to 4 as missing. Both vectors grow together;
  // GetLight checks only the size of one before it reads the other. Callers cap the index first,
  // so index + 1 cannot wrap.
  if (s->lights.size() <= index) {
    LightSlot slot;
    slot.light = DefaultLight();
    s->lights.resize(index + 1, slot);
    s->light_set.resize(index + 1, false);
  }
}

}  // namespace

// Null means no recording is under way. Setters use this one test to choose between a mask bit in
// the block and a dirty bit in the pipeline; during recording the device's own state has not
// changed, so the pipeline has nothing to refresh.
StateMask* Device::record() { return recording_ ? &recording_->mask() : nullptr; }

// Expands to an lvalue that is chosen anew at each use from recording_. Setters write through it;
// getters name state_ directly and so do not see values that are only being recorded.
#define TARGET_STATE (recording_ ? recording_->values() : state_)

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE t, const D3DMATRIX* m) {
  if (!m || !ValidTransform(t)) return Fail(D3DERR_INVALIDCALL, "SetTransform", "bad transform or null matrix");
  TARGET_STATE.transform[t] = *m;
  // Outside recording the dirty bits depend on the matrix: a texture matrix touches only pixel
  // work, and projection touches transform, lighting, pixel and clip. Of the rest, view sets
  // transform, lighting and clip, while a world matrix such as 256 sets only transform and
  // lighting.
  if (StateMask* r = record())
    r->transform.set(t);
  else if (uint32_t(t) >= D3DTS_TEXTURE0 && uint32_t(t) <= D3DTS_TEXTURE7)
    pipeline_->Mark(kDirtyPixel);
  else if (t == D3DTS_PROJECTION)
    pipeline_->Mark(kDirtyTransform | kDirtyLighting | kDirtyPixel | kDirtyClip);  // table fog reads it for z or w
  else
    pipeline_->Mark(kDirtyTransform | kDirtyLighting | (t == D3DTS_VIEW ? kDirtyClip : 0));
  return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE t, D3DMATRIX* m) {
  if (!m || !ValidTransform(t)) return Fail(D3DERR_INVALIDCALL, "GetTransform", "bad transform or null matrix");
  *m = state_.transform[t];
  return D3D_OK;
}

HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE t, const D3DMATRIX* m) {
  if (!m || !ValidTransform(t)) return Fail(D3DERR_INVALIDCALL, "MultiplyTransform", "bad transform or null matrix");
  D3DMATRIX product;
  // The given matrix goes on the left, so it acts on a vertex before the matrix already set.
  // Passing the product to SetTransform leaves the mask and dirty-bit handling in one place.
  Multiply(*m, state_.transform[t], &product);
  return SetTransform(t, &product);
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* vp) {
  if (!vp) return Fail(D3DERR_INVALIDCALL, "SetViewport", "null pointer");
  Surface* rt = render_target_;
  // The sums are made in 64 bits because X = 0xFFFFFFFF with Width = 2 would wrap to 1 in 32 bits
  // and pass. With a target 640 wide, X = 600 and Width = 64 give 664 and are refused. Without a
  // render target only the zero-size test applies.
  uint64_t right = uint64_t(vp->X) + vp->Width, bottom = uint64_t(vp->Y) + vp->Height;
  if (vp->Width == 0 || vp->Height == 0 || (rt && (right > rt->width() || bottom > rt->height())))
    return Fail(D3DERR_INVALIDCALL, "SetViewport", "viewport outside the render target");
  // The condition is written as the negation of a valid range so that a NaN, for which every
  // comparison is false, is refused too. MinZ may be greater than MaxZ.
  if (!(vp->MinZ >= 0.0f && vp->MinZ <= 1.0f && vp->MaxZ >= 0.0f && vp->MaxZ <= 1.0f))
    return Fail(D3DERR_INVALIDCALL, "SetViewport", "depth range outside 0..1");
  TARGET_STATE.viewport = *vp;
  if (StateMask* r = record())
    r->viewport = true;
  else
    pipeline_->Mark(kDirtyTarget | kDirtyTransform);
  return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* vp) {
  if (!vp) return Fail(D3DERR_INVALIDCALL, "GetViewport", "null pointer");
  *vp = state_.viewport;
  return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* m) {
  if (!m) return Fail(D3DERR_INVALIDCALL, "SetMaterial", "null pointer");
  TARGET_STATE.material = *m;
  if (StateMask* r = record())
    r->material = true;
  else
    pipeline_->Mark(kDirtyLighting);
  return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* m) {
  if (!m) return Fail(D3DERR_INVALIDCALL, "GetMaterial", "null pointer");
  *m = state_.material;
  return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT9* light) {
  if (!light) return Fail(D3DERR_INVALIDCALL, "SetLight", "null pointer");
  // Light types run from 1 (point) through 2 (spot) to 3 (directional), so the two comparisons
  // cover the whole enumeration.
  if (light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL)
    return Fail(D3DERR_INVALIDCALL, "SetLight", "bad light type");
  // The light list is a plain vector indexed by the caller's number, so this limit also bounds its
  // growth to 65536 slots.
  if (index > 0xFFFF) return Fail(D3DERR_INVALIDCALL, "SetLight", "light index too large");
  DeviceState& s = TARGET_STATE;
  EnsureLight(&s, index);
  // Only the light's properties are replaced. The enabled flag of the slot keeps its value, so
  // changing a lit light does not switch it off.
  s.lights[index].light = *light;
  s.light_set[index] = true;
  // The second argument of MarkLight tells the two light setters apart: false here for the
  // properties, true in LightEnable for the on/off switch.
  if (StateMask* r = record())
    r->MarkLight(index, false);
  else
    pipeline_->Mark(kDirtyLighting);
  return D3D_OK;
}

HRESULT Device::GetLight(DWORD index, D3DLIGHT9* light) {
  // The size test must come before the light_set lookup, which is unchecked. A slot that exists
  // only because a higher index was set counts as missing.
  if (!light || index >= state_.lights.size() || !state_.light_set[index])
    return Fail(D3DERR_INVALIDCALL, "GetLight", "no such light or null pointer");
  *light = state_.lights[index].light;
  return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
  if (index > 0xFFFF) return Fail(D3DERR_INVALIDCALL, "LightEnable", "light index too large");
  DeviceState& s = TARGET_STATE;
  EnsureLight(&s, index);
  // Enabling or disabling an index that was never given a light defines it with the default light,
  // so GetLight succeeds on it afterwards.
  s.light_set[index] = true;
  // The limit is tested only when a light goes from off to on. Enabling a light that is already on
  // therefore succeeds even with kMaxLights active, and disabling is never refused for the count.
  if (enable && !s.lights[index].enabled) {
    size_t active = 0;
    for (const LightSlot& l : s.lights) active += l.enabled;
    if (active >= kMaxLights) return Fail(D3DERR_INVALIDCALL, "LightEnable", "too many active lights");
  }
  s.lights[index].enabled = enable != FALSE;
  if (StateMask* r = record())
    r->MarkLight(index, true);
  else
    pipeline_->Mark(kDirtyLighting);
  return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD index, BOOL* enable) {
  if (!enable || index >= state_.lights.size() || !state_.light_set[index])
    return Fail(D3DERR_INVALIDCALL, "GetLightEnable", "no such light or null pointer");
  *enable = state_.lights[index].enabled ? TRUE : FALSE;
  return D3D_OK;
}

HRESULT Device::SetClipPlane(DWORD index, const float* plane) {
  // A plane is four floats, all read from the caller's pointer. The index is checked before the
  // copy because it selects the destination row.
  if (!plane || index >= kMaxUserClipPlanes)
    return Fail(D3DERR_INVALIDCALL, "SetClipPlane", "bad index or null pointer");
  std::memcpy(TARGET_STATE.clip_plane[index], plane, sizeof(float) * 4);
  if (StateMask* r = record())
    r->clip_plane.set(index);
  else
    pipeline_->Mark(kDirtyClip);
  return D3D_OK;
}

HRESULT Device::GetClipPlane(DWORD index, float* plane) {
  if (!plane || index >= kMaxUserClipPlanes)
    return Fail(D3DERR_INVALIDCALL, "GetClipPlane", "bad index or null pointer");
  std::memcpy(plane, state_.clip_plane[index], sizeof(float) * 4);
  return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE type, DWORD value) {
  if (!ValidRenderState(type)) return Fail(D3DERR_INVALIDCALL, "SetRenderState", "bad render state");
  // Nothing is returned to this method, so the check cannot refuse the value: whatever was passed
  // for a valid type is stored and read back unchanged.
  CheckRenderState(type, value);
  TARGET_STATE.render[type] = value;
  // Which parts of the pipeline go stale depends on the render state, so the bits come from a
  // lookup by type rather than a fixed set as in most other setters.
  if (StateMask* r = record())
    r->render.set(type);
  else
    pipeline_->Mark(RenderStateDirtyBits(type));
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE type, DWORD* value) {
  if (!value || !ValidRenderState(type)) return Fail(D3DERR_INVALIDCALL, "GetRenderState", "bad arguments");
  *value = state_.render[type];
  return D3D_OK;
}

HRESULT Device::SetClipStatus(const D3DCLIPSTATUS9* status) {
  if (!status) return Fail(D3DERR_INVALIDCALL, "SetClipStatus", "null pointer");
  return NotBuilt("SetClipStatus");
}
HRESULT Device::GetClipStatus(D3DCLIPSTATUS9* status) {
  if (!status) return Fail(D3DERR_INVALIDCALL, "GetClipStatus", "null pointer");
  return NotBuilt("GetClipStatus");
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture9** out) {
  // SamplerSlot turns the caller's stage number into an array index, negative when there is none.
  // Texture and sampler arrays share this index, and ValidateDevice relies on that when it pairs
  // texture[slot] with sampler[slot].
  int slot = SamplerSlot(stage);
  if (!out || slot < 0) return Fail(D3DERR_INVALIDCALL, "GetTexture", "bad stage or null pointer");
  *out = state_.texture[slot];
  // The caller receives a reference of its own and must release it. An empty slot gives null with
  // D3D_OK; the other object getters below follow the same rule.
  if (*out) (*out)->AddRef();
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
  int slot = SamplerSlot(stage);
  if (slot < 0) return Fail(D3DERR_INVALIDCALL, "SetTexture", "bad stage");
  // The target state holds its own reference to the texture, so the caller may release its one
  // after the call. A null texture unbinds the slot.
  Rebind(TARGET_STATE.texture[slot], texture);
  if (StateMask* r = record())
    r->texture.set(slot);
  else
    pipeline_->Mark(kDirtyPixel);
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  // Stage state types are numbered from 1 (D3DTSS_COLOROP), so 0 is refused and entry 0 of each
  // row goes unused. Sampler states follow the same rule.
  if (!value || stage >= kStages || uint32_t(type) >= kStageStateCount || type == 0)
    return Fail(D3DERR_INVALIDCALL, "GetTextureStageState", "bad arguments");
  *value = state_.stage[stage][type];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  if (stage >= kStages || uint32_t(type) >= kStageStateCount || type == 0)
    return Fail(D3DERR_INVALIDCALL, "SetTextureStageState", "bad arguments");
  // As with render states, the check cannot stop the store. ValidateDevice is where a value that
  // is not drawn turns into an error code.
  CheckStageState(type, value);
  TARGET_STATE.stage[stage][type] = value;
  if (StateMask* r = record())
    r->stage[stage].set(type);
  else
    pipeline_->Mark(kDirtyPixel | kDirtyInput);
  return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
  int slot = SamplerSlot(sampler);
  if (!value || slot < 0 || uint32_t(type) >= kSamplerStateCount || type == 0)
    return Fail(D3DERR_INVALIDCALL, "GetSamplerState", "bad arguments");
  *value = state_.sampler[slot][type];
  return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  int slot = SamplerSlot(sampler);
  if (slot < 0 || uint32_t(type) >= kSamplerStateCount || type == 0)
    return Fail(D3DERR_INVALIDCALL, "SetSamplerState", "bad arguments");
  CheckSamplerState(type, value);
  TARGET_STATE.sampler[slot][type] = value;
  if (StateMask* r = record())
    r->sampler[slot].set(type);
  else
    pipeline_->Mark(kDirtyPixel);
  return D3D_OK;
}

// The error ValidateDevice gives for a texture-stage or sampler value the device does not draw.
static HRESULT UndrawnStateError(StateKind kind, DWORD state) {
  // `state` is the number of the state, not its value. The magnification, minification and mip
  // filters are the consecutive numbers 5, 6 and 7, so a range test finds them; other sampler
  // states, such as address modes, get the general conflict code.
  if (kind != StateKind::Stage)
    return state >= D3DSAMP_MAGFILTER && state <= D3DSAMP_MIPFILTER ? HRESULT(D3DERR_UNSUPPORTEDTEXTUREFILTER)
                                                                    : HRESULT(D3DERR_CONFLICTINGRENDERSTATE);
  switch (state) {
    case D3DTSS_COLOROP:
      return D3DERR_UNSUPPORTEDCOLOROPERATION;
    case D3DTSS_ALPHAOP:
      return D3DERR_UNSUPPORTEDALPHAOPERATION;
    case D3DTSS_COLORARG0:
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
      return D3DERR_UNSUPPORTEDCOLORARG;
    case D3DTSS_ALPHAARG0:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
      return D3DERR_UNSUPPORTEDALPHAARG;
    default:
      return D3DERR_CONFLICTINGRENDERSTATE;
  }
}

// The texture stages up to the first disabled one (none under a pixel shader) and the samplers
// of bound textures, each value against the table of what is drawn.
HRESULT Device::ValidateDevice(DWORD* passes) {
  // The pass count is set to 0 before the checks and to 1 only after all of them, so a failed
  // validation leaves 0. The first undrawn value ends the search. With stage 0 active and stage 1
  // disabled, only the values of stage 0 are tested, since the loop stops at the first disabled
  // stage.
  if (!passes) return Fail(D3DERR_INVALIDCALL, "ValidateDevice", "null pointer");
  *passes = 0;
  // A pixel shader replaces the stages.
  for (uint32_t i = 0; !state_.pixel_shader && i < kStages && state_.stage[i][D3DTSS_COLOROP] != D3DTOP_DISABLE; ++i)
    for (DWORD t = 1; t < kStageStateCount; ++t)
      if (!Drawn(StateKind::Stage, t, state_.stage[i][t]))
        return Fail(UndrawnStateError(StateKind::Stage, t), "ValidateDevice", "a texture-stage value is not drawn");
  for (uint32_t slot = 0; slot < kSamplerSlots; ++slot) {
    // Sampler values of a slot with no texture are skipped, so a leftover setting there cannot
    // fail the validation. This loop runs with or without a pixel shader.
    if (!state_.texture[slot]) continue;
    for (DWORD t = 1; t < kSamplerStateCount; ++t)
      if (!Drawn(StateKind::Sampler, t, state_.sampler[slot][t]))
        return Fail(UndrawnStateError(StateKind::Sampler, t), "ValidateDevice", "a sampler value is not drawn");
  }
  *passes = 1;
  return D3D_OK;
}

HRESULT Device::SetPaletteEntries(UINT, const PALETTEENTRY*) { return NotBuilt("SetPaletteEntries"); }
HRESULT Device::GetPaletteEntries(UINT, PALETTEENTRY*) { return NotBuilt("GetPaletteEntries"); }
HRESULT Device::SetCurrentTexturePalette(UINT) { return NotBuilt("SetCurrentTexturePalette"); }
HRESULT Device::GetCurrentTexturePalette(UINT*) { return NotBuilt("GetCurrentTexturePalette"); }

HRESULT Device::SetScissorRect(const RECT* rect) {
  // Only an inverted rectangle is refused. An empty one, with left equal to right, is accepted,
  // and nothing is compared with the render target size, unlike in SetViewport.
  if (!rect || rect->left > rect->right || rect->top > rect->bottom)
    return Fail(D3DERR_INVALIDCALL, "SetScissorRect", "bad rectangle");
  TARGET_STATE.scissor = *rect;
  if (StateMask* r = record())
    r->scissor = true;
  else
    pipeline_->Mark(kDirtyTarget);
  return D3D_OK;
}

HRESULT Device::GetScissorRect(RECT* rect) {
  if (!rect) return Fail(D3DERR_INVALIDCALL, "GetScissorRect", "null pointer");
  *rect = state_.scissor;
  return D3D_OK;
}

HRESULT Device::SetSoftwareVertexProcessing(BOOL software) {
  // Only a mixed device can switch at run time; on the others the creation flags settle the mode
  // and software_vp_ is left alone here.
  if (!(behavior_ & D3DCREATE_MIXED_VERTEXPROCESSING))
    return Fail(D3DERR_INVALIDCALL, "SetSoftwareVertexProcessing", "only on mixed-processing devices");
  software_vp_ = software != FALSE;
  return D3D_OK;
}

BOOL Device::GetSoftwareVertexProcessing() {
  // A device created for software processing answers TRUE whatever software_vp_ holds, because the
  // setter refuses to work on it.
  if (behavior_ & D3DCREATE_SOFTWARE_VERTEXPROCESSING) return TRUE;
  return software_vp_ ? TRUE : FALSE;
}

HRESULT Device::SetNPatchMode(float segments) {
  // Zero, meaning N-patches off, is the one value accepted. It needs no storage because the getter
  // returns the constant 0.
  if (segments != 0.0f) return NotBuilt("SetNPatchMode");
  return D3D_OK;
}
float Device::GetNPatchMode() { return 0.0f; }

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* decl) {
  DeviceState& s = TARGET_STATE;
  Rebind(s.declaration, decl);
  // A declaration set directly has no vertex format code, so the old code is cleared and GetFVF
  // then returns 0. SetFVF depends on this and writes its code after calling this method.
  s.fvf = 0;
  if (StateMask* r = record())
    r->declaration = true;
  else
    pipeline_->Mark(kDirtyInput | kDirtyShader);
  return D3D_OK;
}

HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** out) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "GetVertexDeclaration", "null pointer");
  *out = state_.declaration;
  if (*out) (*out)->AddRef();
  return D3D_OK;
}

HRESULT Device::SetFVF(DWORD fvf) {
  // Code 0 clears just the stored code and leaves the bound declaration in place.
  if (fvf == 0) {
    TARGET_STATE.fvf = 0;
    return D3D_OK;
  }
  IDirect3DVertexDeclaration9* decl = nullptr;
  if (HRESULT hr = DeclarationForFvf(fvf, &decl); FAILED(hr)) return hr;
  // The order matters: SetVertexDeclaration takes its own reference, then the one from
  // DeclarationForFvf is released, and only then is the code stored, since the call has just
  // zeroed it. For D3DFVF_XYZ with D3DFVF_DIFFUSE the code is 0x002 | 0x040 = 0x42, which GetFVF
  // returns while that declaration stays bound.
  HRESULT hr = SetVertexDeclaration(decl);
  decl->Release();
  TARGET_STATE.fvf = fvf;
  return hr;
}

HRESULT Device::GetFVF(DWORD* fvf) {
  if (!fvf) return Fail(D3DERR_INVALIDCALL, "GetFVF", "null pointer");
  *fvf = state_.declaration ? state_.fvf : 0;
  return D3D_OK;
}

HRESULT Device::SetVertexShader(IDirect3DVertexShader9* shader) {
  Rebind(TARGET_STATE.vertex_shader, shader);
  if (StateMask* r = record())
    r->vertex_shader = true;
  else
    pipeline_->Mark(kDirtyShader | kDirtyInput);
  return D3D_OK;
}

HRESULT Device::GetVertexShader(IDirect3DVertexShader9** out) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "GetVertexShader", "null pointer");
  *out = state_.vertex_shader;
  if (*out) (*out)->AddRef();
  return D3D_OK;
}

// A null shader returns to the texture stages, so the pixel work is marked stale along with the
// shader itself. Setting a vertex shader marks the input layout instead.
HRESULT Device::SetPixelShader(IDirect3DPixelShader9* shader) {
  Rebind(TARGET_STATE.pixel_shader, shader);
  if (StateMask* r = record())
    r->pixel_shader = true;
  else
    pipeline_->Mark(kDirtyShader | kDirtyPixel);
  return D3D_OK;
}

HRESULT Device::GetPixelShader(IDirect3DPixelShader9** out) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "GetPixelShader", "null pointer");
  *out = state_.pixel_shader;
  if (*out) (*out)->AddRef();
  return D3D_OK;
}

// >>shader constants
namespace {

// The register count and width are deduced from the array, so the range check always fits the
// destination. The sum is made in 64 bits: start = 0xFFFFFFFF with count = 2 would otherwise wrap
// to 1. The check precedes all writes, so a refused call changes nothing. With N = 4, start = 10
// and count = 2, data[0..3] goes to register 10 and data[4..7] to register 11.
template <class T, size_t N, size_t Count>
bool SetConstants(T (&dst)[Count][N], std::bitset<Count>* mask, UINT start, const T* data, UINT count) {
  if (!data || uint64_t(start) + count > Count) return false;
  for (UINT i = 0; i < count; ++i) {
    std::memcpy(dst[start + i], data + size_t(i) * N, sizeof(T) * N);
    if (mask) mask->set(start + i);
  }
  return true;
}

template <class T, size_t N, size_t Count>
bool GetConstants(const T (&src)[Count][N], UINT start, T* data, UINT count) {
  if (!data || uint64_t(start) + count > Count) return false;
  // Rows of a two-dimensional array lie next to each other, so one copy covers the whole range. A
  // count of 0 copies nothing and succeeds if the pointer is not null.
  std::memcpy(data, src[start], sizeof(T) * N * count);
  return true;
}

// Boolean registers are single values in a one-dimensional array, which the N-wide template above
// cannot match. Values are stored as given and not reduced to 0 or 1.
template <size_t Count>
bool SetBools(BOOL (&dst)[Count], std::bitset<Count>* mask, UINT start, const BOOL* data, UINT count) {
  if (!data || uint64_t(start) + count > Count) return false;
  for (UINT i = 0; i < count; ++i) {
    dst[start + i] = data[i];
    if (mask) mask->set(start + i);
  }
  return true;
}

template <size_t Count>
bool GetBools(const BOOL (&src)[Count], UINT start, BOOL* data, UINT count) {
  if (!data || uint64_t(start) + count > Count) return false;
  std::memcpy(data, src + start, sizeof(BOOL) * count);
  return true;
}

}  // namespace

// `field` must name both a value array in DeviceState and a bitset in StateMask with the same
// register count; a mismatch fails to compile, because Count is deduced from both. A refused range
// returns before any dirty bit is set, and a recorded one sets only mask bits.
#define CONSTANT_SETTER(Name, field, Type, Setter)                                            \
  HRESULT Device::Name(UINT start, const Type* data, UINT count) {                            \
    StateMask* r = record();                                                                  \
    if (!Setter(TARGET_STATE.field, r ? &r->field : nullptr, start, data, count))             \
      return Fail(D3DERR_INVALIDCALL, #Name, "register range outside the file or null data"); \
    if (!r) pipeline_->Mark(kDirtyShader);                                                    \
    return D3D_OK;                                                                            \
  }
#define CONSTANT_GETTER(Name, field, Type, Getter)                                            \
  HRESULT Device::Name(UINT start, Type* data, UINT count) {                                  \
    if (!Getter(state_.field, start, data, count))                                            \
      return Fail(D3DERR_INVALIDCALL, #Name, "register range outside the file or null data"); \
    return D3D_OK;                                                                            \
  }

// Float and integer registers go through the row templates, boolean ones through the single-value
// templates. A new register file needs its setter and getter here plus the two matching members.
CONSTANT_SETTER(SetVertexShaderConstantF, vs_f, float, SetConstants)
CONSTANT_GETTER(GetVertexShaderConstantF, vs_f, float, GetConstants)
CONSTANT_SETTER(SetVertexShaderConstantI, vs_i, int, SetConstants)
CONSTANT_GETTER(GetVertexShaderConstantI, vs_i, int, GetConstants)
CONSTANT_SETTER(SetVertexShaderConstantB, vs_b, BOOL, SetBools)
CONSTANT_GETTER(GetVertexShaderConstantB, vs_b, BOOL, GetBools)
CONSTANT_SETTER(SetPixelShaderConstantF, ps_f, float, SetConstants)
CONSTANT_GETTER(GetPixelShaderConstantF, ps_f, float, GetConstants)
CONSTANT_SETTER(SetPixelShaderConstantI, ps_i, int, SetConstants)
CONSTANT_GETTER(GetPixelShaderConstantI, ps_i, int, GetConstants)
CONSTANT_SETTER(SetPixelShaderConstantB, ps_b, BOOL, SetBools)
CONSTANT_GETTER(GetPixelShaderConstantB, ps_b, BOOL, GetBools)

// >>streams
HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
  if (stream >= kStreams) return Fail(D3DERR_INVALIDCALL, "SetStreamSource", "bad stream");
  // The low two bits must be clear: an offset of 6 leaves 2 and is refused, 8 leaves 0 and passes.
  if (offset & 3) return Fail(D3DERR_INVALIDCALL, "SetStreamSource", "offset not a multiple of 4");
  if (buffer) {
    D3DVERTEXBUFFER_DESC desc;
    // An offset equal to the buffer size is accepted, although no bytes are left after it. Without
    // a buffer there is no size to compare, and the stride is stored unchecked in both cases.
    if (FAILED(buffer->GetDesc(&desc)) || offset > desc.Size)
      return Fail(D3DERR_INVALIDCALL, "SetStreamSource", "offset past the end of the buffer");
  }
  StreamBinding& b = TARGET_STATE.stream[stream];
  Rebind(b.buffer, buffer);
  b.offset = offset;
  b.stride = stride;
  // One mask bit stands for buffer, offset and stride together. The frequency sits in the same
  // binding but has a bit of its own, so a block can record either without the other.
  if (StateMask* r = record())
    r->stream.set(stream);
  else
    pipeline_->Mark(kDirtyInput);
  return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer9** out, UINT* offset, UINT* stride) {
  if (stream >= kStreams || !out || !offset || !stride)
    return Fail(D3DERR_INVALIDCALL, "GetStreamSource", "bad arguments");
  const StreamBinding& b = state_.stream[stream];
  *out = b.buffer;
  if (*out) (*out)->AddRef();
  *offset = b.offset;
  *stride = b.stride;
  return D3D_OK;
}

HRESULT Device::SetStreamSourceFreq(UINT stream, UINT setting) {
  if (stream >= kStreams) return Fail(D3DERR_INVALIDCALL, "SetStreamSourceFreq", "bad stream");
  // Settings other than 1 draw a warning but are still stored, so GetStreamSourceFreq returns what
  // was set.
  if (setting != 1) WarnUnsupported("stream frequency of stream", stream, setting);
  TARGET_STATE.stream[stream].frequency = setting;
  if (StateMask* r = record()) r->stream_frequency.set(stream);
  return D3D_OK;
}

HRESULT Device::GetStreamSourceFreq(UINT stream, UINT* setting) {
  if (stream >= kStreams || !setting) return Fail(D3DERR_INVALIDCALL, "GetStreamSourceFreq", "bad arguments");
  *setting = state_.stream[stream].frequency;
  return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer9* indices) {
  Rebind(TARGET_STATE.indices, indices);
  // Outside recording no dirty bit is set for the index buffer, so anything that caches data
  // derived from it gets no signal from here.
  if (StateMask* r = record()) r->indices = true;
  return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer9** out) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "GetIndices", "null pointer");
  *out = state_.indices;
  if (*out) (*out)->AddRef();
  return D3D_OK;
}

// >>state blocks
HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** out) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "CreateStateBlock", "null pointer");
  *out = nullptr;
  if (type != D3DSBT_ALL && type != D3DSBT_PIXELSTATE && type != D3DSBT_VERTEXSTATE)
    return Fail(D3DERR_INVALIDCALL, "CreateStateBlock", "bad type");
  if (recording_) return Fail(D3DERR_INVALIDCALL, "CreateStateBlock", "a state block is being recorded");
  // The light list varies in length, so the mask is built for the number of slots that exist now.
  // Capture then fills the block at once, whereas a recorded block gets its values from the
  // setters.
  StateBlock* block = new StateBlock(this, StateMask::ForType(type, state_.lights.size()));
  block->Capture();
  *out = block;
  return D3D_OK;
}

HRESULT Device::BeginStateBlock() {
  if (recording_) return Fail(D3DERR_INVALIDCALL, "BeginStateBlock", "already recording");
  // The mask starts empty and each setter adds the bits of what it writes. From this assignment
  // on, TARGET_STATE and record() send the setters to the block.
  recording_ = new StateBlock(this, StateMask{});
  return D3D_OK;
}

HRESULT Device::EndStateBlock(IDirect3DStateBlock9** out) {
  // Both refusals leave recording_ untouched, so a call with a null pointer does not end the
  // recording.
  if (!out) return Fail(D3DERR_INVALIDCALL, "EndStateBlock", "null pointer");
  if (!recording_) return Fail(D3DERR_INVALIDCALL, "EndStateBlock", "no BeginStateBlock");
  *out = recording_;
  // The block was handed out without AddRef, so the reference held since BeginStateBlock passes to
  // the caller. Clearing the pointer sends the setters back to the device's own state.
  recording_ = nullptr;
  return D3D_OK;
}

}  // namespace lumaveil::d3d9
