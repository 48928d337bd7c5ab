// Derivation of the core's per-draw structs from the device state.
#include "validate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/clip.h"
#include "core/cube.h"
#include "core/volume_sample.h"
#include "cube_texture.h"
#include "surface.h"
#include "texture.h"
#include "volume_texture.h"

namespace lumaveil::d3d9 {

void DeviceSampler::Sample(const shader::SampleRequest& r) {
  float* out[4] = {r.out[0], r.out[1], r.out[2], r.out[3]};
  uint32_t s = r.sampler < 16 ? r.sampler : 0;
  static const core::TextureView kEmpty;
  const core::TextureView& view = views[s] ? *views[s] : kEmpty;
  bool explicit_lod = r.op == shader::Opcode::Texldl;
  bool bias = r.op == shader::Opcode::Texldb;
  // Without derivatives (vertex shaders) the most detailed level is sampled.
  // Cube and volume textures read three coordinates and their derivatives.
  const bool derivatives = r.ddy[0] != nullptr;
  const float* const coord[3] = {r.coord[0], r.coord[1], r.coord[2]};
  const float* const ddx[3] = {r.ddx[0], r.ddx[1], r.ddx[2]};
  const float* const ddy[3] = {r.ddy[0], r.ddy[1], r.ddy[2]};
  if (view.faces) {
    return SampleCube(view, params[s], shader::kLanes, coord, derivatives ? ddx : nullptr, ddy,
                      explicit_lod ? r.lod : nullptr, bias ? r.lod : nullptr, out);
  }
  if (view.volume) {
    return SampleVolume(*view.volume, params[s], shader::kLanes, coord, derivatives ? ddx : nullptr, ddy,
                        explicit_lod ? r.lod : nullptr, bias ? r.lod : nullptr, out);
  }
  if (derivatives && !explicit_lod && !bias) {
    return SampleLanes(view, params[s], shader::kLanes, r.coord[0], r.coord[1], r.ddx[0], r.ddx[1], r.ddy[0], r.ddy[1],
                       out);
  }
  SampleTexture(view, params[s], shader::kLanes, r.coord[0], r.coord[1], r.ddy[0] ? r.ddx[0] : nullptr, r.ddx[1],
                r.ddy[0], r.ddy[1], explicit_lod ? r.lod : nullptr, bias ? r.lod : nullptr, out);
}

namespace {

void Mul(const D3DMATRIX& a, const D3DMATRIX& b, float out[4][4]) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      out[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
}

// Inverse-transpose of the upper 3x3 (for normals).
void NormalMatrix(const float m[4][4], float out[3][3]) {
  float a = m[0][0], b = m[0][1], c = m[0][2], d = m[1][0], e = m[1][1], f = m[1][2], g = m[2][0], h = m[2][1],
        i = m[2][2];
  float co[3][3] = {{e * i - f * h, -(d * i - f * g), d * h - e * g},
                    {-(b * i - c * h), a * i - c * g, -(a * h - b * g)},
                    {b * f - c * e, -(a * f - c * d), a * e - b * d}};
  float det = a * co[0][0] + b * co[0][1] + c * co[0][2];
  float inv = det != 0.0f ? 1.0f / det : 0.0f;
  // inverse = adjugate / det = transpose(cofactors) / det; its transpose is cofactors / det.
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) out[r][k] = co[r][k] * inv;
}

}  // namespace

void ToFloat4(DWORD argb, float* out) {
  out[0] = float((argb >> 16) & 0xFF) / 255.0f;
  out[1] = float((argb >> 8) & 0xFF) / 255.0f;
  out[2] = float(argb & 0xFF) / 255.0f;
  out[3] = float(argb >> 24) / 255.0f;
}

float AsFloat(DWORD bits) {
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

core::SamplerParams SamplerFrom(const DWORD* ss) {
  core::SamplerParams p;
  p.address_u = core::Address(ss[D3DSAMP_ADDRESSU]);
  p.address_v = core::Address(ss[D3DSAMP_ADDRESSV]);
  p.address_w = core::Address(ss[D3DSAMP_ADDRESSW]);
  p.mag = core::Filter(std::min<DWORD>(ss[D3DSAMP_MAGFILTER], 3));
  p.min = core::Filter(std::min<DWORD>(ss[D3DSAMP_MINFILTER], 3));
  p.mip = core::Filter(std::min<DWORD>(ss[D3DSAMP_MIPFILTER], 2));
  if (p.mag == core::Filter::Anisotropic) p.mag = core::Filter::Linear;  // magnified footprints need one probe
  ToFloat4(ss[D3DSAMP_BORDERCOLOR], p.border);
  p.lod_bias = AsFloat(ss[D3DSAMP_MIPMAPLODBIAS]);
  p.max_level = ss[D3DSAMP_MAXMIPLEVEL];
  p.max_anisotropy = std::clamp<DWORD>(ss[D3DSAMP_MAXANISOTROPY], 1, 16);
  p.srgb = ss[D3DSAMP_SRGBTEXTURE] != 0;
  if (uint32_t(p.address_u) < 1 || uint32_t(p.address_u) > 5) p.address_u = core::Address::Wrap;
  if (uint32_t(p.address_v) < 1 || uint32_t(p.address_v) > 5) p.address_v = core::Address::Wrap;
  if (uint32_t(p.address_w) < 1 || uint32_t(p.address_w) > 5) p.address_w = core::Address::Wrap;
  return p;
}

const core::TextureView* ViewOf(IDirect3DBaseTexture9* t) {
  if (!t) return nullptr;
  switch (t->GetType()) {
    case D3DRTYPE_TEXTURE:
      return &static_cast<Texture*>(t)->View();
    case D3DRTYPE_CUBETEXTURE:
      return &static_cast<CubeTexture*>(t)->View();
    case D3DRTYPE_VOLUMETEXTURE:
      return &static_cast<VolumeTexture*>(t)->View();
    default:
      return nullptr;
  }
}

int AttributeLinks::Slot(shader::Usage usage, uint32_t index) {
  if (usage == shader::Usage::Color && index < 2) return core::kAttrDiffuse + int(index);
  if (usage == shader::Usage::TexCoord && index < 8) return core::kAttrTex0 + int(index);
  if (usage == shader::Usage::Fog && index == 0) return core::kAttrFog;
  int key = int(usage) * 16 + int(index);
  for (int i = 0; i < count; ++i)
    if (extra[i][0] == key) return extra[i][1];
  int slot = core::kAttrExtra0 + count;
  if (slot >= core::kMaxAttributes) return -1;
  extra[count][0] = key;
  extra[count][1] = slot;
  ++count;
  return slot;
}

// VERTEXBLEND and INDEXEDVERTEXBLENDENABLE: how many matrices a vertex blends, and each
// world matrix it may name times the view.
void DeriveVertexBlend(const DeviceState& s, core::VertexBlend* blend) {
  const DWORD mode = s.render[D3DRS_VERTEXBLEND];
  blend->matrices = mode >= D3DVBF_1WEIGHTS && mode <= D3DVBF_3WEIGHTS ? int(mode) + 1
                    : mode == D3DVBF_0WEIGHTS                          ? 1
                                                                       : 0;
  blend->indexed = s.render[D3DRS_INDEXEDVERTEXBLENDENABLE] != FALSE;
  if (!blend->matrices) return;
  std::memcpy(blend->projection, s.transform[D3DTS_PROJECTION].m, sizeof(blend->projection));
  const int slots = blend->indexed ? core::kBlendMatrixSlots : blend->matrices;
  for (int i = 0; i < slots; ++i) {
    core::BlendMatrix& m = blend->slot[i];
    Mul(s.transform[D3DTS_WORLDMATRIX(i)], s.transform[D3DTS_VIEW], m.world_view);
    NormalMatrix(m.world_view, m.normal);
  }
}

void DeriveFixedFunction(const DeviceState& s, core::FixedFunction* ff_out) {
  core::FixedFunction& ff = *ff_out;
  const DWORD* r = s.render;
  float wv[4][4];
  Mul(s.transform[D3DTS_WORLD], s.transform[D3DTS_VIEW], wv);
  std::memcpy(ff.world_view, wv, sizeof(wv));
  D3DMATRIX wvm;
  std::memcpy(wvm.m, wv, sizeof(wv));
  Mul(wvm, s.transform[D3DTS_PROJECTION], ff.world_view_proj);
  NormalMatrix(wv, ff.normal_matrix);
  DeriveVertexBlend(s, &ff.blend);
  ff.lighting = r[D3DRS_LIGHTING] != FALSE;
  ff.specular = r[D3DRS_SPECULARENABLE] != FALSE;
  ff.local_viewer = r[D3DRS_LOCALVIEWER] != FALSE;
  ff.normalize = r[D3DRS_NORMALIZENORMALS] != FALSE;
  ff.color_vertex = r[D3DRS_COLORVERTEX] != FALSE;
  ff.diffuse_source = int(r[D3DRS_DIFFUSEMATERIALSOURCE]);
  ff.specular_source = int(r[D3DRS_SPECULARMATERIALSOURCE]);
  ff.ambient_source = int(r[D3DRS_AMBIENTMATERIALSOURCE]);
  ff.emissive_source = int(r[D3DRS_EMISSIVEMATERIALSOURCE]);
  ToFloat4(r[D3DRS_AMBIENT], ff.global_ambient);
  const D3DMATERIAL9& m = s.material;
  std::memcpy(ff.mat_diffuse, &m.Diffuse, 16);
  std::memcpy(ff.mat_ambient, &m.Ambient, 16);
  std::memcpy(ff.mat_specular, &m.Specular, 16);
  std::memcpy(ff.mat_emissive, &m.Emissive, 16);
  ff.mat_power = m.Power;
  ff.light_count = 0;
  const D3DMATRIX& view = s.transform[D3DTS_VIEW];
  for (const LightSlot& slot : s.lights) {
    if (!slot.enabled || ff.light_count >= 8) continue;
    const D3DLIGHT9& l = slot.light;
    core::FixedLight& fl = ff.lights[ff.light_count++];
    fl.type = int(l.Type);
    std::memcpy(fl.diffuse, &l.Diffuse, 16);
    std::memcpy(fl.specular, &l.Specular, 16);
    std::memcpy(fl.ambient, &l.Ambient, 16);
    const float* p = &l.Position.x;
    const float* dir = &l.Direction.x;
    for (int j = 0; j < 3; ++j) {
      fl.position[j] = p[0] * view.m[0][j] + p[1] * view.m[1][j] + p[2] * view.m[2][j] + view.m[3][j];
      fl.direction[j] = dir[0] * view.m[0][j] + dir[1] * view.m[1][j] + dir[2] * view.m[2][j];
    }
    float len = std::sqrt(fl.direction[0] * fl.direction[0] + fl.direction[1] * fl.direction[1] +
                          fl.direction[2] * fl.direction[2]);
    if (len > 0)
      for (float& c : fl.direction) c /= len;
    fl.range = l.Range;
    fl.falloff = l.Falloff;
    fl.att0 = l.Attenuation0;
    fl.att1 = l.Attenuation1;
    fl.att2 = l.Attenuation2;
    fl.cos_half_theta = std::cos(l.Theta * 0.5f);
    fl.cos_half_phi = std::cos(l.Phi * 0.5f);
  }
}

static_assert(core::kMaxUserClipPlanes == int(kMaxUserClipPlanes), "the core clips by every plane the device takes");

void DeriveUserClipPlanes(const DeviceState& s, bool pretransformed, core::RasterState* rs) {
  rs->user_plane_count = 0;
  const DWORD enabled = s.render[D3DRS_CLIPPLANEENABLE];
  if (pretransformed || !(enabled & ((1u << core::kMaxUserClipPlanes) - 1))) return;
  float view_proj[4][4];
  Mul(s.transform[D3DTS_VIEW], s.transform[D3DTS_PROJECTION], view_proj);
  for (int i = 0; i < core::kMaxUserClipPlanes; ++i) {
    if (!((enabled >> i) & 1)) continue;
    float* out = rs->user_planes[rs->user_plane_count++];
    if (s.vertex_shader)
      std::memcpy(out, s.clip_plane[i], sizeof(float) * 4);
    else
      core::TransformPlane(view_proj, s.clip_plane[i], out);
  }
}

void DeriveViewport(const DeviceState& s, const Surface* rt, bool pretransformed, core::RasterState* rs) {
  const DWORD* r = s.render;
  const D3DVIEWPORT9& vp = s.viewport;
  if (pretransformed) {
    rs->scale[0] = rs->scale[1] = rs->scale[2] = 1.0f;
    rs->offset[0] = rs->offset[1] = rs->offset[2] = 0.0f;
  } else {
    rs->scale[0] = float(vp.Width) * 0.5f;
    rs->scale[1] = -float(vp.Height) * 0.5f;
    rs->scale[2] = vp.MaxZ - vp.MinZ;
    rs->offset[0] = float(vp.X) + float(vp.Width) * 0.5f;
    rs->offset[1] = float(vp.Y) + float(vp.Height) * 0.5f;
    rs->offset[2] = vp.MinZ;
  }
  int32_t clip[4] = {int32_t(vp.X), int32_t(vp.Y), int32_t(vp.X + vp.Width), int32_t(vp.Y + vp.Height)};
  if (r[D3DRS_SCISSORTESTENABLE]) {
    clip[0] = std::max<int32_t>(clip[0], s.scissor.left);
    clip[1] = std::max<int32_t>(clip[1], s.scissor.top);
    clip[2] = std::min<int32_t>(clip[2], s.scissor.right);
    clip[3] = std::min<int32_t>(clip[3], s.scissor.bottom);
  }
  clip[2] = std::min<int32_t>(clip[2], int32_t(rt->width()));
  clip[3] = std::min<int32_t>(clip[3], int32_t(rt->height()));
  std::memcpy(rs->clip_rect, clip, sizeof(clip));
}

core::Cull CullMode(const DeviceState& s) {
  DWORD mode = s.render[D3DRS_CULLMODE];
  return mode == D3DCULL_NONE ? core::Cull::None
         : mode == D3DCULL_CW ? core::Cull::Clockwise
                              : core::Cull::CounterClockwise;
}

bool DeriveOutputState(const DeviceState& s, const Surface* rt, const Surface* ds, core::RasterState* rs) {
  const DWORD* r = s.render;
  rs->flat = r[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  // The depth buffer takes part when it matches the target and depth or stencil is on.
  bool usable = ds && ds->samples() == rt->samples() && ds->width() >= rt->width() && ds->height() >= rt->height();
  bool has_stencil = usable && ds->format() == D3DFMT_D24S8;
  bool depth_on = usable && r[D3DRS_ZENABLE] == D3DZB_TRUE;
  bool stencil_on = has_stencil && r[D3DRS_STENCILENABLE] != FALSE;
  bool depth_ok = depth_on || stencil_on;
  rs->depth_test = depth_on;
  rs->depth_write = depth_on && r[D3DRS_ZWRITEENABLE];
  core::StencilState& sten = rs->stencil;
  sten.enable = stencil_on;
  sten.ref = uint8_t(r[D3DRS_STENCILREF]);
  sten.mask = uint8_t(r[D3DRS_STENCILMASK]);
  sten.write_mask = uint8_t(r[D3DRS_STENCILWRITEMASK]);
  auto face = [&](D3DRENDERSTATETYPE func, D3DRENDERSTATETYPE fail, D3DRENDERSTATETYPE zfail, D3DRENDERSTATETYPE pass) {
    core::StencilFace f;
    f.func = core::CompareFunc(std::clamp<DWORD>(r[func], 1, 8));
    f.fail = uint8_t(std::clamp<DWORD>(r[fail], 1, 8));
    f.depth_fail = uint8_t(std::clamp<DWORD>(r[zfail], 1, 8));
    f.pass = uint8_t(std::clamp<DWORD>(r[pass], 1, 8));
    return f;
  };
  sten.front = face(D3DRS_STENCILFUNC, D3DRS_STENCILFAIL, D3DRS_STENCILZFAIL, D3DRS_STENCILPASS);
  sten.back = r[D3DRS_TWOSIDEDSTENCILMODE]
                  ? face(D3DRS_CCW_STENCILFUNC, D3DRS_CCW_STENCILFAIL, D3DRS_CCW_STENCILZFAIL, D3DRS_CCW_STENCILPASS)
                  : sten.front;
  rs->depth_func = core::CompareFunc(std::clamp<DWORD>(r[D3DRS_ZFUNC], 1, 8));
  std::memcpy(&rs->depth_bias, &r[D3DRS_DEPTHBIAS], sizeof(float));
  std::memcpy(&rs->slope_scale_depth_bias, &r[D3DRS_SLOPESCALEDEPTHBIAS], sizeof(float));
  rs->alpha_test = r[D3DRS_ALPHATESTENABLE] != FALSE;
  rs->alpha_func = core::CompareFunc(std::clamp<DWORD>(r[D3DRS_ALPHAFUNC], 1, 8));
  rs->alpha_ref = r[D3DRS_ALPHAREF] & 0xFF;
  rs->blend.enable = r[D3DRS_ALPHABLENDENABLE] != FALSE;
  rs->blend.src = uint8_t(r[D3DRS_SRCBLEND]);
  rs->blend.dst = uint8_t(r[D3DRS_DESTBLEND]);
  rs->blend.op = uint8_t(r[D3DRS_BLENDOP]);
  bool separate = r[D3DRS_SEPARATEALPHABLENDENABLE] != FALSE;
  rs->blend.src_a = separate ? uint8_t(r[D3DRS_SRCBLENDALPHA]) : rs->blend.src;
  rs->blend.dst_a = separate ? uint8_t(r[D3DRS_DESTBLENDALPHA]) : rs->blend.dst;
  rs->blend.op_a = separate ? uint8_t(r[D3DRS_BLENDOPALPHA]) : rs->blend.op;
  ToFloat4(r[D3DRS_BLENDFACTOR], rs->blend.factor);
  auto write_mask = [](DWORD cw) {
    return ((cw & 1) ? 0x00FF0000u : 0) | ((cw & 2) ? 0x0000FF00u : 0) | ((cw & 4) ? 0x000000FFu : 0) |
           ((cw & 8) ? 0xFF000000u : 0);
  };
  rs->write_mask = write_mask(r[D3DRS_COLORWRITEENABLE]);
  const D3DRENDERSTATETYPE more_masks[] = {D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2, D3DRS_COLORWRITEENABLE3};
  for (int t = 0; t < core::kMaxColorTargets - 1; ++t) rs->more_write_mask[t] = write_mask(r[more_masks[t]]);
  rs->per_sample_coverage = r[D3DRS_MULTISAMPLEANTIALIAS] != FALSE;
  rs->sample_mask = rt->samples() > 1 ? r[D3DRS_MULTISAMPLEMASK] : 0xFFFFFFFFu;
  return depth_ok;
}

void DeriveStages(const DeviceState& s, core::RasterState* rs, uint32_t* attr_mask) {
  ToFloat4(s.render[D3DRS_TEXTUREFACTOR], rs->tfactor);
  rs->add_specular = s.render[D3DRS_SPECULARENABLE] != FALSE;
  *attr_mask |= 1u << core::kAttrDiffuse;  // CURRENT of stage 0, and the output without stages
  if (rs->add_specular) *attr_mask |= 1u << core::kAttrSpecular;
  for (uint32_t i = 0; i < kStages; ++i) {
    const DWORD* ts = s.stage[i];
    if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
    core::Stage& st = rs->stages[i];
    st.color_op = uint8_t(ts[D3DTSS_COLOROP]);
    st.alpha_op = uint8_t(ts[D3DTSS_ALPHAOP]);
    st.color_arg[0] = uint8_t(ts[D3DTSS_COLORARG0]);
    st.color_arg[1] = uint8_t(ts[D3DTSS_COLORARG1]);
    st.color_arg[2] = uint8_t(ts[D3DTSS_COLORARG2]);
    st.alpha_arg[0] = uint8_t(ts[D3DTSS_ALPHAARG0]);
    st.alpha_arg[1] = uint8_t(ts[D3DTSS_ALPHAARG1]);
    st.alpha_arg[2] = uint8_t(ts[D3DTSS_ALPHAARG2]);
    st.result_temp = ts[D3DTSS_RESULTARG] == D3DTA_TEMP;
    // The fixed-function vertex stage writes stage i's coordinates to set i; a vertex
    // shader's oTn is set n.
    st.coord = s.vertex_shader ? uint8_t(ts[D3DTSS_TEXCOORDINDEX] & 7) : uint8_t(i);
    st.projected = -1;
    DWORD flags = ts[D3DTSS_TEXTURETRANSFORMFLAGS];
    if ((flags & D3DTTFF_PROJECTED) && (flags & 0xFF) >= 2 && (flags & 0xFF) <= 4)
      st.projected = int8_t((flags & 0xFF) - 1);
    st.texture = ViewOf(s.texture[i]);
    st.sampler = SamplerFrom(s.sampler[i]);
    ToFloat4(ts[D3DTSS_CONSTANT], st.constant);
    for (int k = 0; k < 4; ++k) st.bump_matrix[k] = AsFloat(ts[D3DTSS_BUMPENVMAT00 + k]);
    st.luminance_scale = AsFloat(ts[D3DTSS_BUMPENVLSCALE]);
    st.luminance_offset = AsFloat(ts[D3DTSS_BUMPENVLOFFSET]);
    *attr_mask |= 1u << (core::kAttrTex0 + st.coord);
    // Sampled at (u, v); cube and volume textures read (u, v, w).
    if (st.projected < 0 && !(st.texture && st.texture->three_coordinates()))
      rs->attr_uv_mask |= 1u << (core::kAttrTex0 + st.coord);
    for (const uint8_t arg :
         {st.color_arg[0], st.color_arg[1], st.color_arg[2], st.alpha_arg[0], st.alpha_arg[1], st.alpha_arg[2]})
      if ((arg & D3DTA_SELECTMASK) == D3DTA_SPECULAR) *attr_mask |= 1u << core::kAttrSpecular;
    rs->stage_count = int(i + 1);
  }
  // A set both sampled projected (or as a cube direction) and plainly by different stages
  // needs all its components.
  for (int i = 0; i < rs->stage_count; ++i)
    if (rs->stages[i].projected >= 0 || (rs->stages[i].texture && rs->stages[i].texture->three_coordinates()))
      rs->attr_uv_mask &= ~(1u << (core::kAttrTex0 + rs->stages[i].coord));
}

void DeriveTexCoordGen(const DeviceState& s, core::FixedFunction* ff) {
  for (uint32_t i = 0; i < kStages; ++i) {
    const DWORD* ts = s.stage[i];
    core::TexCoordGen& gen = ff->texgen[i];
    DWORD index = ts[D3DTSS_TEXCOORDINDEX];
    gen.source = uint8_t(std::min<DWORD>(index & 0xFFFF, 7));
    DWORD mode = index >> 16;
    gen.mode = mode <= 4 ? core::TexGen(mode) : core::TexGen::PassThru;
    DWORD count = ts[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF;
    gen.count = uint8_t(count <= 4 ? count : 0);
    std::memcpy(gen.matrix, s.transform[D3DTS_TEXTURE0 + i].m, sizeof(gen.matrix));
  }
}

void DeriveVertexFog(const DeviceState& s, core::FixedFunction* ff) {
  const DWORD* r = s.render;
  DWORD mode = r[D3DRS_FOGVERTEXMODE];
  bool vertex_fog = r[D3DRS_FOGENABLE] && r[D3DRS_FOGTABLEMODE] == D3DFOG_NONE && mode <= D3DFOG_LINEAR;
  ff->fog_mode = vertex_fog ? core::FogMode(mode) : core::FogMode::None;
  ff->range_fog = r[D3DRS_RANGEFOGENABLE] != FALSE;
  ff->fog_start = AsFloat(r[D3DRS_FOGSTART]);
  ff->fog_end = AsFloat(r[D3DRS_FOGEND]);
  ff->fog_density = AsFloat(r[D3DRS_FOGDENSITY]);
}

void DerivePixelFog(const DeviceState& s, core::FogState* fog) {
  const DWORD* r = s.render;
  fog->enable = r[D3DRS_FOGENABLE] != FALSE;
  DWORD table = r[D3DRS_FOGTABLEMODE];
  fog->table = table <= D3DFOG_LINEAR ? core::FogMode(table) : core::FogMode::None;
  fog->start = AsFloat(r[D3DRS_FOGSTART]);
  fog->end = AsFloat(r[D3DRS_FOGEND]);
  fog->density = AsFloat(r[D3DRS_FOGDENSITY]);
  float color[4];
  ToFloat4(r[D3DRS_FOGCOLOR], color);
  std::memcpy(fog->color, color, sizeof(fog->color));
  // Eye-relative depth unless the projection is affine (its fourth column 0, 0, 0, 1).
  const D3DMATRIX& p = s.transform[D3DTS_PROJECTION];
  fog->use_w = !(p._14 == 0.0f && p._24 == 0.0f && p._34 == 0.0f && p._44 == 1.0f);
}

void DeriveWrap(const DeviceState& s, uint8_t wrap[core::kMaxAttributes]) {
  std::memset(wrap, 0, core::kMaxAttributes);
  for (uint32_t i = 0; i < kStages; ++i) {
    // Fixed function: set i holds stage i's coordinates, made from TEXCOORDINDEX's set.
    DWORD set = s.vertex_shader ? i : std::min<DWORD>(s.stage[i][D3DTSS_TEXCOORDINDEX] & 0xFFFF, 7);
    wrap[core::kAttrTex0 + i] = uint8_t(s.render[D3DRS_WRAP0 + set] & 0xF);
  }
}

}  // namespace lumaveil::d3d9
