// State blocks: which parts each type records, capture and apply.
#include "state_block.h"

#include <cstring>

#include "device.h"

namespace lumaveil::d3d9 {

namespace {

// Render states of D3DSBT_PIXELSTATE and D3DSBT_VERTEXSTATE.
constexpr D3DRENDERSTATETYPE kPixelStates[] = {D3DRS_ZENABLE,
                                               D3DRS_FILLMODE,
                                               D3DRS_SHADEMODE,
                                               D3DRS_ZWRITEENABLE,
                                               D3DRS_ALPHATESTENABLE,
                                               D3DRS_LASTPIXEL,
                                               D3DRS_SRCBLEND,
                                               D3DRS_DESTBLEND,
                                               D3DRS_ZFUNC,
                                               D3DRS_ALPHAREF,
                                               D3DRS_ALPHAFUNC,
                                               D3DRS_DITHERENABLE,
                                               D3DRS_FOGSTART,
                                               D3DRS_FOGEND,
                                               D3DRS_FOGDENSITY,
                                               D3DRS_ALPHABLENDENABLE,
                                               D3DRS_DEPTHBIAS,
                                               D3DRS_STENCILENABLE,
                                               D3DRS_STENCILFAIL,
                                               D3DRS_STENCILZFAIL,
                                               D3DRS_STENCILPASS,
                                               D3DRS_STENCILFUNC,
                                               D3DRS_STENCILREF,
                                               D3DRS_STENCILMASK,
                                               D3DRS_STENCILWRITEMASK,
                                               D3DRS_TEXTUREFACTOR,
                                               D3DRS_WRAP0,
                                               D3DRS_WRAP1,
                                               D3DRS_WRAP2,
                                               D3DRS_WRAP3,
                                               D3DRS_WRAP4,
                                               D3DRS_WRAP5,
                                               D3DRS_WRAP6,
                                               D3DRS_WRAP7,
                                               D3DRS_WRAP8,
                                               D3DRS_WRAP9,
                                               D3DRS_WRAP10,
                                               D3DRS_WRAP11,
                                               D3DRS_WRAP12,
                                               D3DRS_WRAP13,
                                               D3DRS_WRAP14,
                                               D3DRS_WRAP15,
                                               D3DRS_COLORWRITEENABLE,
                                               D3DRS_COLORWRITEENABLE1,
                                               D3DRS_COLORWRITEENABLE2,
                                               D3DRS_COLORWRITEENABLE3,
                                               D3DRS_BLENDOP,
                                               D3DRS_SCISSORTESTENABLE,
                                               D3DRS_SLOPESCALEDEPTHBIAS,
                                               D3DRS_ANTIALIASEDLINEENABLE,
                                               D3DRS_TWOSIDEDSTENCILMODE,
                                               D3DRS_CCW_STENCILFAIL,
                                               D3DRS_CCW_STENCILZFAIL,
                                               D3DRS_CCW_STENCILPASS,
                                               D3DRS_CCW_STENCILFUNC,
                                               D3DRS_BLENDFACTOR,
                                               D3DRS_SRGBWRITEENABLE,
                                               D3DRS_SEPARATEALPHABLENDENABLE,
                                               D3DRS_SRCBLENDALPHA,
                                               D3DRS_DESTBLENDALPHA,
                                               D3DRS_BLENDOPALPHA};
// The fog start, end and density states and D3DRS_SHADEMODE stand in the pixel list too, so blocks
// of either type record them. Marking a state twice only sets the same bit again.
constexpr D3DRENDERSTATETYPE kVertexStates[] = {D3DRS_CULLMODE,
                                                D3DRS_FOGENABLE,
                                                D3DRS_FOGCOLOR,
                                                D3DRS_FOGTABLEMODE,
                                                D3DRS_FOGSTART,
                                                D3DRS_FOGEND,
                                                D3DRS_FOGDENSITY,
                                                D3DRS_RANGEFOGENABLE,
                                                D3DRS_AMBIENT,
                                                D3DRS_COLORVERTEX,
                                                D3DRS_FOGVERTEXMODE,
                                                D3DRS_CLIPPING,
                                                D3DRS_LIGHTING,
                                                D3DRS_LOCALVIEWER,
                                                D3DRS_EMISSIVEMATERIALSOURCE,
                                                D3DRS_AMBIENTMATERIALSOURCE,
                                                D3DRS_DIFFUSEMATERIALSOURCE,
                                                D3DRS_SPECULARMATERIALSOURCE,
                                                D3DRS_VERTEXBLEND,
                                                D3DRS_CLIPPLANEENABLE,
                                                D3DRS_POINTSIZE,
                                                D3DRS_POINTSIZE_MIN,
                                                D3DRS_POINTSPRITEENABLE,
                                                D3DRS_POINTSCALEENABLE,
                                                D3DRS_POINTSCALE_A,
                                                D3DRS_POINTSCALE_B,
                                                D3DRS_POINTSCALE_C,
                                                D3DRS_MULTISAMPLEANTIALIAS,
                                                D3DRS_MULTISAMPLEMASK,
                                                D3DRS_PATCHEDGESTYLE,
                                                D3DRS_POINTSIZE_MAX,
                                                D3DRS_INDEXEDVERTEXBLENDENABLE,
                                                D3DRS_TWEENFACTOR,
                                                D3DRS_POSITIONDEGREE,
                                                D3DRS_NORMALDEGREE,
                                                D3DRS_MINTESSELLATIONLEVEL,
                                                D3DRS_MAXTESSELLATIONLEVEL,
                                                D3DRS_ADAPTIVETESS_X,
                                                D3DRS_ADAPTIVETESS_Y,
                                                D3DRS_ADAPTIVETESS_Z,
                                                D3DRS_ADAPTIVETESS_W,
                                                D3DRS_ENABLEADAPTIVETESSELLATION,
                                                D3DRS_NORMALIZENORMALS,
                                                D3DRS_SPECULARENABLE,
                                                D3DRS_SHADEMODE};

// D3DSBT_ALL also runs the pixel and vertex branches of ForType, so its mask is the union of the
// three lists. D3DRS_DEBUGMONITORTOKEN is the one entry here found in neither of the other two. A
// state added to a shorter list therefore reaches D3DSBT_ALL as well, but one added only here
// stays out of the two partial types.
constexpr D3DRENDERSTATETYPE kAllStates[] = {D3DRS_ZENABLE,
                                             D3DRS_FILLMODE,
                                             D3DRS_SHADEMODE,
                                             D3DRS_ZWRITEENABLE,
                                             D3DRS_ALPHATESTENABLE,
                                             D3DRS_LASTPIXEL,
                                             D3DRS_SRCBLEND,
                                             D3DRS_DESTBLEND,
                                             D3DRS_CULLMODE,
                                             D3DRS_ZFUNC,
                                             D3DRS_ALPHAREF,
                                             D3DRS_ALPHAFUNC,
                                             D3DRS_DITHERENABLE,
                                             D3DRS_ALPHABLENDENABLE,
                                             D3DRS_FOGENABLE,
                                             D3DRS_SPECULARENABLE,
                                             D3DRS_FOGCOLOR,
                                             D3DRS_FOGTABLEMODE,
                                             D3DRS_FOGSTART,
                                             D3DRS_FOGEND,
                                             D3DRS_FOGDENSITY,
                                             D3DRS_RANGEFOGENABLE,
                                             D3DRS_STENCILENABLE,
                                             D3DRS_STENCILFAIL,
                                             D3DRS_STENCILZFAIL,
                                             D3DRS_STENCILPASS,
                                             D3DRS_STENCILFUNC,
                                             D3DRS_STENCILREF,
                                             D3DRS_STENCILMASK,
                                             D3DRS_STENCILWRITEMASK,
                                             D3DRS_TEXTUREFACTOR,
                                             D3DRS_WRAP0,
                                             D3DRS_WRAP1,
                                             D3DRS_WRAP2,
                                             D3DRS_WRAP3,
                                             D3DRS_WRAP4,
                                             D3DRS_WRAP5,
                                             D3DRS_WRAP6,
                                             D3DRS_WRAP7,
                                             D3DRS_CLIPPING,
                                             D3DRS_LIGHTING,
                                             D3DRS_AMBIENT,
                                             D3DRS_FOGVERTEXMODE,
                                             D3DRS_COLORVERTEX,
                                             D3DRS_LOCALVIEWER,
                                             D3DRS_NORMALIZENORMALS,
                                             D3DRS_DIFFUSEMATERIALSOURCE,
                                             D3DRS_SPECULARMATERIALSOURCE,
                                             D3DRS_AMBIENTMATERIALSOURCE,
                                             D3DRS_EMISSIVEMATERIALSOURCE,
                                             D3DRS_VERTEXBLEND,
                                             D3DRS_CLIPPLANEENABLE,
                                             D3DRS_POINTSIZE,
                                             D3DRS_POINTSIZE_MIN,
                                             D3DRS_POINTSPRITEENABLE,
                                             D3DRS_POINTSCALEENABLE,
                                             D3DRS_POINTSCALE_A,
                                             D3DRS_POINTSCALE_B,
                                             D3DRS_POINTSCALE_C,
                                             D3DRS_MULTISAMPLEANTIALIAS,
                                             D3DRS_MULTISAMPLEMASK,
                                             D3DRS_PATCHEDGESTYLE,
                                             D3DRS_DEBUGMONITORTOKEN,
                                             D3DRS_POINTSIZE_MAX,
                                             D3DRS_INDEXEDVERTEXBLENDENABLE,
                                             D3DRS_COLORWRITEENABLE,
                                             D3DRS_TWEENFACTOR,
                                             D3DRS_BLENDOP,
                                             D3DRS_POSITIONDEGREE,
                                             D3DRS_NORMALDEGREE,
                                             D3DRS_SCISSORTESTENABLE,
                                             D3DRS_SLOPESCALEDEPTHBIAS,
                                             D3DRS_ANTIALIASEDLINEENABLE,
                                             D3DRS_MINTESSELLATIONLEVEL,
                                             D3DRS_MAXTESSELLATIONLEVEL,
                                             D3DRS_ADAPTIVETESS_X,
                                             D3DRS_ADAPTIVETESS_Y,
                                             D3DRS_ADAPTIVETESS_Z,
                                             D3DRS_ADAPTIVETESS_W,
                                             D3DRS_ENABLEADAPTIVETESSELLATION,
                                             D3DRS_TWOSIDEDSTENCILMODE,
                                             D3DRS_CCW_STENCILFAIL,
                                             D3DRS_CCW_STENCILZFAIL,
                                             D3DRS_CCW_STENCILPASS,
                                             D3DRS_CCW_STENCILFUNC,
                                             D3DRS_COLORWRITEENABLE1,
                                             D3DRS_COLORWRITEENABLE2,
                                             D3DRS_COLORWRITEENABLE3,
                                             D3DRS_BLENDFACTOR,
                                             D3DRS_SRGBWRITEENABLE,
                                             D3DRS_DEPTHBIAS,
                                             D3DRS_WRAP8,
                                             D3DRS_WRAP9,
                                             D3DRS_WRAP10,
                                             D3DRS_WRAP11,
                                             D3DRS_WRAP12,
                                             D3DRS_WRAP13,
                                             D3DRS_WRAP14,
                                             D3DRS_WRAP15,
                                             D3DRS_SEPARATEALPHABLENDENABLE,
                                             D3DRS_SRCBLENDALPHA,
                                             D3DRS_DESTBLENDALPHA,
                                             D3DRS_BLENDOPALPHA};

// Replaces a counted reference in a slot. Either side may be null: a null value just drops the old
// object, and an empty slot just takes the new one. Slot and value must have the same interface
// type for T to be deduced.
template <class T>
void Hold(T*& slot, T* value) {
  // The new reference is taken before the old one is dropped. If both are the same object and the
  // slot holds its last reference, releasing first would destroy it before it could be kept.
  if (value) value->AddRef();
  if (slot) slot->Release();
  slot = value;
}

}  // namespace

// Records that a light number belongs to the block, with separate marks for its properties
// (enable_flag false) and its on/off switch (true). Marks are only added, never cleared.
void StateMask::MarkLight(DWORD index, bool enable_flag) {
  // Both vectors grow together and so keep equal length, which lets Capture and Apply bound their
  // loops by light alone and still index light_enable. Marking light 5 in an empty mask makes both
  // 6 long, with one element true in one of them.
  if (light.size() <= index) {
    light.resize(index + 1, false);
    light_enable.resize(index + 1, false);
  }
  (enable_flag ? light_enable : light)[index] = true;
}

// Builds the mask for a predefined block type. light_count is the number of lights to cover, from
// 0 up; it matters only to the types that include vertex state. Nothing is read from a device
// here: the mask says which values count, and Capture fetches them.
StateMask StateMask::ForType(D3DSTATEBLOCKTYPE type, size_t light_count) {
  StateMask m;
  // D3DSBT_ALL turns on all three flags, so it collects the pixel and vertex parts before adding
  // its own. A type that matches none of the three values leaves the mask as constructed.
  bool all = type == D3DSBT_ALL, pixel = all || type == D3DSBT_PIXELSTATE, vertex = all || type == D3DSBT_VERTEXSTATE;
  if (all)
    for (D3DRENDERSTATETYPE s : kAllStates) m.render.set(s);
  if (pixel) {
    for (D3DRENDERSTATETYPE s : kPixelStates) m.render.set(s);
    // Sampler state numbers start at 1, so element 0 is unused and its bit is cleared. This covers
    // all 21 slots, the displacement-map and vertex samplers included, even for a pixel-only
    // block.
    for (auto& s : m.sampler) s.set().reset(0);
    for (auto& s : m.stage) {
      s.set().reset(0);
      // These two stage states govern texture coordinates and are recorded by the vertex branch. A
      // pixel-only block leaves them out, so applying it does not disturb the coordinate setup;
      // for D3DSBT_ALL they stay set.
      if (!all) s.reset(D3DTSS_TEXCOORDINDEX).reset(D3DTSS_TEXTURETRANSFORMFLAGS);
    }
    m.pixel_shader = true;
    m.ps_f.set();
    m.ps_i.set();
    m.ps_b.set();
  }
  if (vertex) {
    for (D3DRENDERSTATETYPE s : kVertexStates) m.render.set(s);
    // Adds just these two bits to every stage. In a vertex-only block they are the only stage
    // states recorded.
    for (auto& s : m.stage) s.set(D3DTSS_TEXCOORDINDEX).set(D3DTSS_TEXTURETRANSFORMFLAGS);
    // Each light is marked twice, once for its properties and once for its switch. With a
    // light_count of 0 the mask gets no lights, and both light loops in Capture and Apply then do
    // nothing.
    for (size_t i = 0; i < light_count; ++i) {
      m.MarkLight(DWORD(i), false);
      m.MarkLight(DWORD(i), true);
    }
    m.vertex_shader = true;
    // This flag covers the FVF code as well: Capture copies the declaration and fvf together.
    m.declaration = true;
    m.vs_f.set();
    m.vs_i.set();
    m.vs_b.set();
    // Only the frequencies are vertex state. The buffers, offsets and strides have their own mask
    // and are recorded by D3DSBT_ALL alone.
    m.stream_frequency.set();
  }
  if (all) {
    // Sets all 512 numbers, including those that name no transform; Apply filters them before
    // calling the device.
    m.transform.set();
    m.material = m.viewport = m.scissor = true;
    m.clip_plane.set();
    // Bound textures, streams and indices are held by reference, so a block of this type keeps
    // those resources alive until it captures others or is destroyed.
    m.texture.set();
    m.stream.set();
    m.indices = true;
  }
  return m;
}

// Takes its own copy of the mask, which Capture and Apply only read.
StateBlock::StateBlock(Device* device, const StateMask& mask) : DeviceChild(device, true), mask_(mask) {
  // Gives the record defined contents, such as identity matrices, before anything is captured. The
  // 1 by 1 size only fills the viewport and scissor rectangle. The record is new and its object
  // pointers are null, so overwriting them loses no reference.
  SetDefaultState(&values_, false, 1, 1);
}

StateBlock::~StateBlock() { ReleaseObjects(); }

// Putting null through Hold drops each reference and empties the slot, so a second call finds
// nothing left to release. Every object pointer in DeviceState needs a line here, or its reference
// would outlive the block.
void StateBlock::ReleaseObjects() {
  // The cast gives the null a pointer type; from a bare nullptr the template could not deduce T.
  for (auto& t : values_.texture) Hold(t, static_cast<IDirect3DBaseTexture9*>(nullptr));
  for (auto& s : values_.stream) Hold(s.buffer, static_cast<IDirect3DVertexBuffer9*>(nullptr));
  Hold(values_.indices, static_cast<IDirect3DIndexBuffer9*>(nullptr));
  Hold(values_.declaration, static_cast<IDirect3DVertexDeclaration9*>(nullptr));
  Hold(values_.vertex_shader, static_cast<IDirect3DVertexShader9*>(nullptr));
  Hold(values_.pixel_shader, static_cast<IDirect3DPixelShader9*>(nullptr));
}

// Refreshes the stored values from the device's present state, but only where the mask has a bit.
// The set of recorded states never changes here, so a block can be captured again and again. Both
// failure checks come before the first write, so a refused call leaves the old values intact.
HRESULT StateBlock::Capture() {
  Device* dev = device();
  if (!dev) return Fail(D3DERR_INVALIDCALL, "IDirect3DStateBlock9::Capture", "the device was released");
  // Refused between the start and end of recording, as Apply is.
  if (dev->recording())
    return Fail(D3DERR_INVALIDCALL, "IDirect3DStateBlock9::Capture", "a state block is being recorded");
  // Read straight from the device's record, unlike Apply, which goes through the setters.
  const DeviceState& s = dev->state();
  DeviceState& v = values_;
  for (uint32_t i = 0; i < kRenderStateCount; ++i)
    if (mask_.render[i]) v.render[i] = s.render[i];
  for (uint32_t k = 0; k < kSamplerSlots; ++k)
    for (uint32_t i = 0; i < kSamplerStateCount; ++i)
      if (mask_.sampler[k][i]) v.sampler[k][i] = s.sampler[k][i];
  for (uint32_t k = 0; k < kStages; ++k)
    for (uint32_t i = 0; i < kStageStateCount; ++i)
      if (mask_.stage[k][i]) v.stage[k][i] = s.stage[k][i];
  for (uint32_t i = 0; i < kTransformCount; ++i)
    if (mask_.transform[i]) v.transform[i] = s.transform[i];
  // Makes room for each light number in the mask. New slots start with the default light, switched
  // off and marked as not set, so Apply passes over them unless real data is copied in below. The
  // vectors only grow.
  if (v.lights.size() < mask_.light.size()) {
    LightSlot def;
    def.light = DefaultLight();
    v.lights.resize(mask_.light.size(), def);
    v.light_set.resize(mask_.light.size(), false);
  }
  for (size_t i = 0; i < mask_.light.size(); ++i) {
    // The device may know fewer lights than the mask names. With 8 marked and 3 on the device,
    // numbers 3 to 7 are skipped and keep what the block already holds.
    if (i >= s.lights.size()) continue;
    if (mask_.light[i]) {
      v.lights[i].light = s.lights[i].light;
      // The flag travels with the data, so Apply can tell a light the application has touched from
      // a slot that exists only because a higher number was used. The switch branch below copies
      // it too, since a block may record only one of the two.
      v.light_set[i] = s.light_set[i];
    }
    if (mask_.light_enable[i]) {
      v.lights[i].enabled = s.lights[i].enabled;
      v.light_set[i] = s.light_set[i];
    }
  }
  if (mask_.material) v.material = s.material;
  if (mask_.viewport) v.viewport = s.viewport;
  if (mask_.scissor) v.scissor = s.scissor;
  // 16 bytes are the four floats of one plane equation.
  for (uint32_t i = 0; i < 6; ++i)
    if (mask_.clip_plane[i]) std::memcpy(v.clip_plane[i], s.clip_plane[i], 16);
  // Hold releases the texture of an earlier capture as it takes the new one, so repeated captures
  // don't pile up references. A null binding is recorded like any other and unbinds on Apply.
  for (uint32_t i = 0; i < kSamplerSlots; ++i)
    if (mask_.texture[i]) Hold(v.texture[i], s.texture[i]);
  for (uint32_t i = 0; i < kStreams; ++i) {
    // Buffer, offset and stride form one unit under a single bit, matching the arguments of
    // SetStreamSource; the frequency has its own bit because it is set by a separate call.
    if (mask_.stream[i]) {
      Hold(v.stream[i].buffer, s.stream[i].buffer);
      v.stream[i].offset = s.stream[i].offset;
      v.stream[i].stride = s.stream[i].stride;
    }
    if (mask_.stream_frequency[i]) v.stream[i].frequency = s.stream[i].frequency;
  }
  if (mask_.indices) Hold(v.indices, s.indices);
  // Declaration and FVF code are two ways to describe the vertex layout. They are copied as a pair
  // so that Apply sees which was in force at capture time.
  if (mask_.declaration) {
    Hold(v.declaration, s.declaration);
    v.fvf = s.fvf;
  }
  if (mask_.vertex_shader) Hold(v.vertex_shader, s.vertex_shader);
  if (mask_.pixel_shader) Hold(v.pixel_shader, s.pixel_shader);
  // Each mask bit stands for a whole four-component register, 16 bytes, so single components can't
  // be recorded. The integer registers below have the same size, while a boolean register is one
  // BOOL.
  for (uint32_t i = 0; i < kVsConstF; ++i)
    if (mask_.vs_f[i]) std::memcpy(v.vs_f[i], s.vs_f[i], 16);
  for (uint32_t i = 0; i < kPsConstF; ++i)
    if (mask_.ps_f[i]) std::memcpy(v.ps_f[i], s.ps_f[i], 16);
  for (uint32_t i = 0; i < kConstI; ++i) {
    if (mask_.vs_i[i]) std::memcpy(v.vs_i[i], s.vs_i[i], 16);
    if (mask_.ps_i[i]) std::memcpy(v.ps_i[i], s.ps_i[i], 16);
  }
  for (uint32_t i = 0; i < kConstB; ++i) {
    if (mask_.vs_b[i]) v.vs_b[i] = s.vs_b[i];
    if (mask_.ps_b[i]) v.ps_b[i] = s.ps_b[i];
  }
  return D3D_OK;
}

// Writes the recorded values back through the device's public setters instead of into its record,
// so whatever else a setter does happens here too. The stored values stay unchanged and can be
// applied again. Results of the setters are not looked at: once the two checks pass, the method
// returns D3D_OK.
HRESULT StateBlock::Apply() {
  Device* dev = device();
  if (!dev) return Fail(D3DERR_INVALIDCALL, "IDirect3DStateBlock9::Apply", "the device was released");
  if (dev->recording())
    return Fail(D3DERR_INVALIDCALL, "IDirect3DStateBlock9::Apply", "a state block is being recorded");
  const DeviceState& v = values_;
  for (uint32_t i = 0; i < kRenderStateCount; ++i)
    if (mask_.render[i]) dev->SetRenderState(D3DRENDERSTATETYPE(i), v.render[i]);
  for (uint32_t k = 0; k < kSamplerSlots; ++k) {
    // Turns a slot back into the API's sampler number, the inverse of SamplerSlot. Slots 0 to 15
    // pass through, 16 becomes D3DDMAPSAMPLER, and 17 to 20 become the four vertex samplers: slot
    // 18 gives D3DDMAPSAMPLER + 2, which is D3DVERTEXTEXTURESAMPLER1.
    DWORD sampler = k < 16 ? k : D3DDMAPSAMPLER + (k - 16);
    // Starts at 1 because state number 0 does not exist; the stage loop below does the same.
    for (uint32_t i = 1; i < kSamplerStateCount; ++i)
      if (mask_.sampler[k][i]) dev->SetSamplerState(sampler, D3DSAMPLERSTATETYPE(i), v.sampler[k][i]);
  }
  for (uint32_t k = 0; k < kStages; ++k)
    for (uint32_t i = 1; i < kStageStateCount; ++i)
      if (mask_.stage[k][i]) dev->SetTextureStageState(k, D3DTEXTURESTAGESTATETYPE(i), v.stage[k][i]);
  // D3DSBT_ALL marks every number, but only view, projection, the eight texture matrices and the
  // world matrices from 256 up name real transforms. The condition keeps the gaps between them,
  // such as 4 to 15, away from SetTransform.
  for (uint32_t i = 0; i < kTransformCount; ++i)
    if (mask_.transform[i] &&
        (i == D3DTS_VIEW || i == D3DTS_PROJECTION || (i >= D3DTS_TEXTURE0 && i <= D3DTS_TEXTURE7) || i >= 256))
      dev->SetTransform(D3DTRANSFORMSTATETYPE(i), &v.transform[i]);
  // Bounded by both sizes, so a mask longer than the stored light list cannot lead to a read past
  // its end.
  for (size_t i = 0; i < mask_.light.size() && i < v.lights.size(); ++i) {
    // A light that was never set is left alone. Calling the setters for it would define it on the
    // device, although the application had not done so at capture time.
    if (!v.light_set[i]) continue;
    // Properties go first, then the switch. LightEnable on a light without properties creates a
    // default one, so this order lets it act on the recorded light instead.
    if (mask_.light[i]) dev->SetLight(DWORD(i), &v.lights[i].light);
    if (mask_.light_enable[i]) dev->LightEnable(DWORD(i), v.lights[i].enabled);
  }
  if (mask_.material) dev->SetMaterial(&v.material);
  if (mask_.viewport) dev->SetViewport(&v.viewport);
  if (mask_.scissor) dev->SetScissorRect(&v.scissor);
  for (uint32_t i = 0; i < 6; ++i)
    if (mask_.clip_plane[i]) dev->SetClipPlane(i, v.clip_plane[i]);
  // Same slot mapping as for the sampler states above, since textures are stored by the same 21
  // slots.
  for (uint32_t i = 0; i < kSamplerSlots; ++i)
    if (mask_.texture[i]) dev->SetTexture(i < 16 ? i : D3DDMAPSAMPLER + (i - 16), v.texture[i]);
  for (uint32_t i = 0; i < kStreams; ++i) {
    if (mask_.stream[i]) dev->SetStreamSource(i, v.stream[i].buffer, v.stream[i].offset, v.stream[i].stride);
    if (mask_.stream_frequency[i]) dev->SetStreamSourceFreq(i, v.stream[i].frequency);
  }
  if (mask_.indices) dev->SetIndices(v.indices);
  // Only one of the two calls is made, because in D3D9 each replaces the layout set by the other.
  // A non-zero fvf means the layout came from SetFVF and takes precedence; with fvf 0 the stored
  // declaration is bound, which may be null.
  if (mask_.declaration) {
    if (v.fvf)
      dev->SetFVF(v.fvf);
    else
      dev->SetVertexDeclaration(v.declaration);
  }
  if (mask_.vertex_shader) dev->SetVertexShader(v.vertex_shader);
  if (mask_.pixel_shader) dev->SetPixelShader(v.pixel_shader);
  // Constants are sent one register per call because the mask may have gaps. The last argument
  // counts registers, so 1 means four floats here, four ints in the integer loop and a single BOOL
  // in the boolean loop.
  for (uint32_t i = 0; i < kVsConstF; ++i)
    if (mask_.vs_f[i]) dev->SetVertexShaderConstantF(i, v.vs_f[i], 1);
  for (uint32_t i = 0; i < kPsConstF; ++i)
    if (mask_.ps_f[i]) dev->SetPixelShaderConstantF(i, v.ps_f[i], 1);
  for (uint32_t i = 0; i < kConstI; ++i) {
    if (mask_.vs_i[i]) dev->SetVertexShaderConstantI(i, v.vs_i[i], 1);
    if (mask_.ps_i[i]) dev->SetPixelShaderConstantI(i, v.ps_i[i], 1);
  }
  for (uint32_t i = 0; i < kConstB; ++i) {
    if (mask_.vs_b[i]) dev->SetVertexShaderConstantB(i, &v.vs_b[i], 1);
    if (mask_.ps_b[i]) dev->SetPixelShaderConstantB(i, &v.ps_b[i], 1);
  }
  return D3D_OK;
}

}  // namespace lumaveil::d3d9
