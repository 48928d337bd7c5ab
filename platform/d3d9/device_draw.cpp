// Clear and the Draw* calls: checks the arguments, runs validate() on the dirty state and
// hands the draw to the API-neutral core (core/).
#include <algorithm>
#include <cmath>

#include <cstring>
#include <vector>

#include "core/draw.h"
#include "core/format.h"
#include "core/vertex.h"
#include "device.h"
#include "index_buffer.h"
#include "interpreter.h"
#include "pipeline.h"
#include "shader_object.h"
#include "surface.h"
#include "texture.h"
#include "vertex_buffer.h"
#include "vertex_declaration.h"

namespace lumaveil::d3d9 {

// Texture sampling for shader texld instructions: sampler register -> bound texture.
class DeviceSampler final : public shader::TextureSampler {
 public:
  const core::TextureView* views[16] = {};
  core::SamplerParams params[16];
  void Sample(const shader::SampleRequest& r) override {
    float* out[4] = {r.out[0], r.out[1], r.out[2], r.out[3]};
    uint32_t s = r.sampler < 16 ? r.sampler : 0;
    static const core::TextureView kEmpty;
    const core::TextureView& view = views[s] ? *views[s] : kEmpty;
    bool explicit_lod = r.op == shader::Opcode::Texldl;
    bool bias = r.op == shader::Opcode::Texldb;
    SampleTexture(view, params[s], shader::kLanes, r.coord[0], r.coord[1], r.ddy[0] ? r.ddx[0] : nullptr, r.ddx[1],
                  r.ddy[0], r.ddy[1], explicit_lod ? r.lod : nullptr, bias ? r.lod : nullptr, out);
  }
};

}  // namespace lumaveil::d3d9

namespace lumaveil::d3d9 {

// What validate() derives and the memory draws reuse.
struct PipelineData {
  core::RasterState raster;
  core::FixedFunction ff;
  core::FetchLayout layout;
  std::vector<core::Vertex> vertices;
  std::vector<uint32_t> triangles;
  std::vector<uint32_t> vertex_indices;
  core::RasterScratch* scratch = core::CreateRasterScratch();
  shader::Executor vs_exec, ps_exec;
  DeviceSampler vs_sampler, ps_sampler;
  ~PipelineData() { core::DestroyRasterScratch(scratch); }
};

Pipeline::Pipeline() : data(std::make_unique<PipelineData>()) {}
Pipeline::~Pipeline() = default;

namespace {

uint32_t QuantiseDepth(float z, uint32_t bits) {
  z = std::clamp(z, 0.0f, 1.0f);
  double scale = double((uint64_t(1) << bits) - 1);
  return uint32_t(double(z) * scale + 0.5);
}

void FillRect(Surface* s, const RECT& r, uint32_t value) {
  uint32_t samples = s->samples();
  for (LONG y = r.top; y < r.bottom; ++y) {
    uint32_t* row = s->words() + (size_t(y) * s->width() + size_t(r.left)) * samples;
    std::fill(row, row + size_t(r.right - r.left) * samples, value);
  }
  s->Touch();
}

}  // namespace

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD) {
  if (count && !rects) return Fail(D3DERR_INVALIDCALL, "Clear", "rectangle count without rectangles");
  if (flags & ~DWORD(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL) || !flags)
    return Fail(D3DERR_INVALIDCALL, "Clear", "bad flags");
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth_stencil_)
    return Fail(D3DERR_INVALIDCALL, "Clear", "no depth-stencil surface bound");
  if ((flags & D3DCLEAR_STENCIL) && depth_stencil_->format() != D3DFMT_D24S8)
    return Fail(D3DERR_INVALIDCALL, "Clear", "the depth surface has no stencil");
  if (!(z >= 0.0f && z <= 1.0f) && (flags & D3DCLEAR_ZBUFFER)) return Fail(D3DERR_INVALIDCALL, "Clear", "z outside 0..1");
  // The cleared area: viewport, scissor rectangle when enabled, each given rectangle.
  const D3DVIEWPORT9& vp = state_.viewport;
  RECT area = {LONG(vp.X), LONG(vp.Y), LONG(vp.X + vp.Width), LONG(vp.Y + vp.Height)};
  area.right = std::min(area.right, LONG(render_target_->width()));
  area.bottom = std::min(area.bottom, LONG(render_target_->height()));
  if (state_.render[D3DRS_SCISSORTESTENABLE]) {
    area.left = std::max(area.left, state_.scissor.left);
    area.top = std::max(area.top, state_.scissor.top);
    area.right = std::min(area.right, state_.scissor.right);
    area.bottom = std::min(area.bottom, state_.scissor.bottom);
  }
  uint32_t color_value = render_target_->format() == D3DFMT_X8R8G8B8 ? (color | 0xFF000000u) : color;
  uint32_t depth_value = depth_stencil_ ? QuantiseDepth(z, GetFormatInfo(depth_stencil_->format()).depth_bits) : 0;
  DWORD n = count ? count : 1;
  for (DWORD i = 0; i < n; ++i) {
    RECT r = area;
    if (count) {
      r.left = std::max<LONG>(r.left, rects[i].x1);
      r.top = std::max<LONG>(r.top, rects[i].y1);
      r.right = std::min<LONG>(r.right, rects[i].x2);
      r.bottom = std::min<LONG>(r.bottom, rects[i].y2);
    }
    if (r.left >= r.right || r.top >= r.bottom) continue;
    if (flags & D3DCLEAR_TARGET) FillRect(render_target_, r, color_value);
    if ((flags & D3DCLEAR_ZBUFFER) && r.right <= LONG(depth_stencil_->width()) &&
        r.bottom <= LONG(depth_stencil_->height()))
      FillRect(depth_stencil_, r, depth_value);
  }
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT count) {
  return Draw(type, start_vertex, count, 0, 0, nullptr, 0, nullptr, D3DFMT_UNKNOWN, "DrawPrimitive");
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT, UINT, UINT start_index,
                                     UINT count) {
  return Draw(type, 0, count, base_vertex, start_index, nullptr, 0, nullptr, D3DFMT_UNKNOWN, "DrawIndexedPrimitive");
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride) {
  if (!vertices || stride == 0) return Fail(D3DERR_INVALIDCALL, "DrawPrimitiveUP", "null vertices or zero stride");
  return Draw(type, 0, count, 0, 0, vertices, stride, nullptr, D3DFMT_UNKNOWN, "DrawPrimitiveUP");
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT, UINT, UINT count, const void* indices,
                                       D3DFORMAT format, const void* vertices, UINT stride) {
  if (!vertices || !indices || stride == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return Fail(D3DERR_INVALIDCALL, "DrawIndexedPrimitiveUP", "bad vertices, indices, stride or format");
  return Draw(type, 0, count, 0, 0, vertices, stride, indices, format, "DrawIndexedPrimitiveUP");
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
  p.mag = core::Filter(std::min<DWORD>(ss[D3DSAMP_MAGFILTER], 3));
  p.min = core::Filter(std::min<DWORD>(ss[D3DSAMP_MINFILTER], 3));
  p.mip = core::Filter(std::min<DWORD>(ss[D3DSAMP_MIPFILTER], 2));
  if (p.mag == core::Filter::Anisotropic) p.mag = core::Filter::Linear;  // magnified footprints need one probe
  ToFloat4(ss[D3DSAMP_BORDERCOLOR], p.border);
  p.lod_bias = AsFloat(ss[D3DSAMP_MIPMAPLODBIAS]);
  p.max_level = ss[D3DSAMP_MAXMIPLEVEL];
  p.max_anisotropy = std::clamp<DWORD>(ss[D3DSAMP_MAXANISOTROPY], 1, 16);
  if (uint32_t(p.address_u) < 1 || uint32_t(p.address_u) > 5) p.address_u = core::Address::Wrap;
  if (uint32_t(p.address_v) < 1 || uint32_t(p.address_v) > 5) p.address_v = core::Address::Wrap;
  return p;
}

const core::TextureView* ViewOf(IDirect3DBaseTexture9* t) {
  if (!t || t->GetType() != D3DRTYPE_TEXTURE) return nullptr;
  return &static_cast<Texture*>(t)->View();
}

// Attribute slot for a vertex-shader output / pixel-shader input semantic; -1 if none.
int AttributeFor(shader::Usage usage, uint32_t index, int (*extra)[2], int* extra_count) {
  if (usage == shader::Usage::Color && index < 2) return core::kAttrDiffuse + int(index);
  if (usage == shader::Usage::TexCoord && index < 8) return core::kAttrTex0 + int(index);
  int key = int(usage) * 16 + int(index);
  for (int i = 0; i < *extra_count; ++i)
    if (extra[i][0] == key) return extra[i][1];
  int slot = core::kAttrTex0 + 8 + *extra_count;
  if (slot >= core::kMaxAttributes) return -1;
  extra[*extra_count][0] = key;
  extra[*extra_count][1] = slot;
  ++*extra_count;
  return slot;
}

}  // namespace

HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitives, INT base_vertex, UINT start_index,
                     const void* up_vertices, UINT up_stride, const void* up_indices, D3DFORMAT up_index_format,
                     const char* call) {
  if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return Fail(D3DERR_INVALIDCALL, call, "bad primitive type");
  if (type != D3DPT_TRIANGLELIST && type != D3DPT_TRIANGLESTRIP && type != D3DPT_TRIANGLEFAN)
    return NotBuilt("point and line primitives");
  if (!state_.declaration) return Fail(D3DERR_INVALIDCALL, call, "no vertex declaration or FVF set");
  if (primitives == 0) return D3D_OK;
  if (primitives > 0xFFFFFF) return Fail(D3DERR_INVALIDCALL, call, "too many primitives");
  if (IsLost() || needs_reset_) return D3D_OK;  // a lost device draws nothing
  PipelineData& d = *pipeline_->data;
  const VertexDeclaration* decl = static_cast<const VertexDeclaration*>(state_.declaration);
  VertexShader* vs = static_cast<VertexShader*>(state_.vertex_shader);
  PixelShader* ps = static_cast<PixelShader*>(state_.pixel_shader);
  bool indexed = up_indices || (!up_vertices && (call[4] == 'I'));  // DrawIndexedPrimitive*
  uint32_t vertex_count = type == D3DPT_TRIANGLELIST ? primitives * 3 : primitives + 2;

  // Fetch layout over the bound streams (or the user pointer as stream 0).
  d.layout.count = 0;
  for (const D3DVERTEXELEMENT9& e : decl->elements()) {
    if (d.layout.count >= core::kMaxFetch) break;
    const uint8_t* data = nullptr;
    size_t size = 0;
    UINT stride = 0, offset = 0;
    if (up_vertices) {
      if (e.Stream != 0) continue;
      data = static_cast<const uint8_t*>(up_vertices);
      stride = up_stride;
      size = size_t(up_stride) * (indexed ? 0xFFFFFFu : vertex_count);
    } else {
      const StreamBinding& b = state_.stream[e.Stream];
      if (!b.buffer) return Fail(D3DERR_INVALIDCALL, call, "a declared stream has no vertex buffer");
      VertexBuffer* vb = static_cast<VertexBuffer*>(b.buffer);
      data = vb->data();
      size = vb->size();
      stride = b.stride;
      offset = b.offset;
    }
    core::FetchElement& f = d.layout.element[d.layout.count++];
    size_t first = size_t(offset) + e.Offset;
    size_t bytes = DeclTypeSize(e.Type);
    f.base = data + first;
    f.stride = stride;
    f.limit = first + bytes > size ? 0 : (stride ? uint32_t(std::min<size_t>((size - first - bytes) / stride + 1, 0xFFFFFFFFu)) : 0xFFFFFFFFu);
    if (up_vertices && indexed) f.limit = 0xFFFFFFFFu;  // the caller vouches for its vertex array
    f.type = e.Type;
    f.usage = e.Usage;
    f.usage_index = e.UsageIndex;
  }

  // Vertex indices of the draw, relative to the first processed vertex.
  uint32_t first_vertex = start_vertex, processed = vertex_count;
  d.vertex_indices.resize(vertex_count);
  if (indexed) {
    const uint8_t* idx = nullptr;
    bool wide = false;
    if (up_indices) {
      idx = static_cast<const uint8_t*>(up_indices);
      wide = up_index_format == D3DFMT_INDEX32;
    } else {
      IndexBuffer* ib = static_cast<IndexBuffer*>(state_.indices);
      if (!ib) return Fail(D3DERR_INVALIDCALL, call, "no index buffer set");
      wide = ib->format() == D3DFMT_INDEX32;
      size_t end = (size_t(start_index) + vertex_count) * (wide ? 4 : 2);
      if (end > ib->size()) return Fail(D3DERR_INVALIDCALL, call, "indices beyond the index buffer");
      idx = ib->data() + size_t(start_index) * (wide ? 4 : 2);
    }
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (uint32_t i = 0; i < vertex_count; ++i) {
      uint32_t raw;
      if (wide) std::memcpy(&raw, idx + 4 * size_t(i), 4);
      else { uint16_t r16; std::memcpy(&r16, idx + 2 * size_t(i), 2); raw = r16; }
      int64_t v = int64_t(raw) + base_vertex;
      if (v < 0) return Fail(D3DERR_INVALIDCALL, call, "negative vertex index");
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      d.vertex_indices[i] = uint32_t(v);
    }
    if (hi - lo >= (1 << 24)) return Fail(D3DERR_INVALIDCALL, call, "index range too large");
    first_vertex = uint32_t(lo);
    processed = uint32_t(hi - lo + 1);
    for (uint32_t& v : d.vertex_indices) v -= first_vertex;
  } else {
    for (uint32_t i = 0; i < vertex_count; ++i) d.vertex_indices[i] = i;
  }

  // Triangles from the primitive topology.
  d.triangles.resize(size_t(primitives) * 3);
  for (uint32_t p = 0; p < primitives; ++p) {
    uint32_t* t = &d.triangles[size_t(p) * 3];
    const uint32_t* vi = d.vertex_indices.data();
    if (type == D3DPT_TRIANGLELIST) { t[0] = vi[3 * p]; t[1] = vi[3 * p + 1]; t[2] = vi[3 * p + 2]; }
    else if (type == D3DPT_TRIANGLESTRIP) {
      // Odd triangles swap their first two vertices to keep the winding.
      if (p & 1) { t[0] = vi[p + 1]; t[1] = vi[p]; t[2] = vi[p + 2]; }
      else { t[0] = vi[p]; t[1] = vi[p + 1]; t[2] = vi[p + 2]; }
    } else { t[0] = vi[p + 1]; t[1] = vi[p + 2]; t[2] = vi[0]; }  // fan: provoking vertex v[p+1]
  }

  // Vertex stage.
  d.vertices.resize(processed);
  core::RasterState& rs = d.raster;
  int extra[8][2];
  int extra_count = 0;
  uint32_t attr_mask = (1u << core::kAttrDiffuse) | (1u << core::kAttrSpecular);
  bool pretransformed = false;
  if (vs) {
    const shader::Program& prog = vs->program();
    shader::ConstantSet constants{&state_.vs_f[0][0], kVsConstF, &state_.vs_i[0][0], kConstI,
                                  reinterpret_cast<const uint32_t*>(state_.vs_b), kConstB};
    d.vs_exec.Bind(&prog, constants, nullptr);
    int input_element[16];
    const auto& ins = prog.inputs();
    for (size_t k = 0; k < ins.size() && k < 16; ++k) {
      input_element[k] = -1;
      for (int e = 0; e < d.layout.count; ++e)
        if (d.layout.element[e].usage == uint8_t(ins[k].usage) && d.layout.element[e].usage_index == ins[k].usage_index)
          input_element[k] = e;
    }
    const auto& outs = prog.outputs();
    int out_attr[16];
    int position_out = -1;
    for (size_t k = 0; k < outs.size() && k < 16; ++k) {
      out_attr[k] = -1;
      if (outs[k].usage == shader::Usage::Position && outs[k].usage_index == 0) position_out = int(k);
      else if (outs[k].usage != shader::Usage::Fog && outs[k].usage != shader::Usage::PointSize)
        out_attr[k] = AttributeFor(outs[k].usage, outs[k].usage_index, extra, &extra_count);
      if (out_attr[k] >= 0) attr_mask |= 1u << out_attr[k];
    }
    if (position_out < 0) return Fail(D3DERR_INVALIDCALL, call, "the vertex shader writes no position");
    shader::LaneVec in[16], out[16];
    for (uint32_t base = 0; base < processed; base += shader::kLanes) {
      uint32_t n = std::min<uint32_t>(shader::kLanes, processed - base);
      for (size_t k = 0; k < ins.size() && k < 16; ++k) {
        for (uint32_t l = 0; l < uint32_t(shader::kLanes); ++l) {
          float v[4] = {0, 0, 0, 1};
          if (input_element[k] >= 0 && l < n) core::FetchElementValue(d.layout.element[input_element[k]], first_vertex + base + l, v);
          for (int c = 0; c < 4; ++c) in[k].v[c][l] = v[c];
        }
      }
      d.vs_exec.Run(in, out, n == 16 ? shader::kAllLanes : ((1u << n) - 1));
      for (uint32_t l = 0; l < n; ++l) {
        core::Vertex& vx = d.vertices[base + l];
        for (int a = 0; a < core::kMaxAttributes; ++a) {
          vx.attr[a][0] = vx.attr[a][1] = vx.attr[a][2] = 0.0f;
          vx.attr[a][3] = a == core::kAttrDiffuse ? 1.0f : (a == core::kAttrSpecular ? 0.0f : 1.0f);
        }
        for (int c = 0; c < 4; ++c) vx.pos[c] = out[position_out].v[c][l];
        for (size_t k = 0; k < outs.size() && k < 16; ++k)
          if (out_attr[k] >= 0)
            for (int c = 0; c < 4; ++c) vx.attr[out_attr[k]][c] = out[k].v[c][l];
      }
    }
  } else {
    core::FixedFunction& ff = d.ff;
    pretransformed = decl->pretransformed();
    ff.pretransformed = pretransformed;
    ff.position = ff.normal = ff.color[0] = ff.color[1] = -1;
    for (int& t : ff.texcoord) t = -1;
    for (int e = 0; e < d.layout.count; ++e) {
      const core::FetchElement& f = d.layout.element[e];
      if ((f.usage == D3DDECLUSAGE_POSITION || f.usage == D3DDECLUSAGE_POSITIONT) && f.usage_index == 0) ff.position = e;
      else if (f.usage == D3DDECLUSAGE_NORMAL && f.usage_index == 0) ff.normal = e;
      else if (f.usage == D3DDECLUSAGE_COLOR && f.usage_index < 2) ff.color[f.usage_index] = e;
      else if (f.usage == D3DDECLUSAGE_TEXCOORD && f.usage_index < 8) ff.texcoord[f.usage_index] = e;
    }
    if (pipeline_->dirty & (kDirtyTransform | kDirtyLighting)) {
      const DWORD* r = state_.render;
      float wv[4][4];
      Mul(state_.transform[D3DTS_WORLD], state_.transform[D3DTS_VIEW], wv);
      std::memcpy(ff.world_view, wv, sizeof(wv));
      D3DMATRIX wvm;
      std::memcpy(wvm.m, wv, sizeof(wv));
      Mul(wvm, state_.transform[D3DTS_PROJECTION], ff.world_view_proj);
      NormalMatrix(wv, ff.normal_matrix);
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
      const D3DMATERIAL9& m = state_.material;
      std::memcpy(ff.mat_diffuse, &m.Diffuse, 16);
      std::memcpy(ff.mat_ambient, &m.Ambient, 16);
      std::memcpy(ff.mat_specular, &m.Specular, 16);
      std::memcpy(ff.mat_emissive, &m.Emissive, 16);
      ff.mat_power = m.Power;
      ff.light_count = 0;
      const D3DMATRIX& view = state_.transform[D3DTS_VIEW];
      for (const LightSlot& slot : state_.lights) {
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
        float len = std::sqrt(fl.direction[0] * fl.direction[0] + fl.direction[1] * fl.direction[1] + fl.direction[2] * fl.direction[2]);
        if (len > 0) for (float& c : fl.direction) c /= len;
        fl.range = l.Range;
        fl.falloff = l.Falloff;
        fl.att0 = l.Attenuation0;
        fl.att1 = l.Attenuation1;
        fl.att2 = l.Attenuation2;
        fl.cos_half_theta = std::cos(l.Theta * 0.5f);
        fl.cos_half_phi = std::cos(l.Phi * 0.5f);
      }
    }
    core::ProcessFixedFunction(ff, d.layout, first_vertex, processed, d.vertices.data());
  }

  // Pixel stage and output state.
  const DWORD* r = state_.render;
  Surface* rt = render_target_;
  const D3DVIEWPORT9& vp = state_.viewport;
  if (pretransformed) {
    rs.scale[0] = rs.scale[1] = rs.scale[2] = 1.0f;
    rs.offset[0] = rs.offset[1] = rs.offset[2] = 0.0f;
  } else {
    rs.scale[0] = float(vp.Width) * 0.5f;
    rs.scale[1] = -float(vp.Height) * 0.5f;
    rs.scale[2] = vp.MaxZ - vp.MinZ;
    rs.offset[0] = float(vp.X) + float(vp.Width) * 0.5f;
    rs.offset[1] = float(vp.Y) + float(vp.Height) * 0.5f;
    rs.offset[2] = vp.MinZ;
  }
  int32_t clip[4] = {int32_t(vp.X), int32_t(vp.Y), int32_t(vp.X + vp.Width), int32_t(vp.Y + vp.Height)};
  if (r[D3DRS_SCISSORTESTENABLE]) {
    clip[0] = std::max<int32_t>(clip[0], state_.scissor.left);
    clip[1] = std::max<int32_t>(clip[1], state_.scissor.top);
    clip[2] = std::min<int32_t>(clip[2], state_.scissor.right);
    clip[3] = std::min<int32_t>(clip[3], state_.scissor.bottom);
  }
  clip[2] = std::min<int32_t>(clip[2], int32_t(rt->width()));
  clip[3] = std::min<int32_t>(clip[3], int32_t(rt->height()));
  std::memcpy(rs.clip_rect, clip, sizeof(clip));
  rs.cull = r[D3DRS_CULLMODE] == D3DCULL_NONE ? core::Cull::None
            : r[D3DRS_CULLMODE] == D3DCULL_CW ? core::Cull::Clockwise : core::Cull::CounterClockwise;
  rs.flat = r[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  Surface* ds = depth_stencil_;
  bool depth_ok = ds && r[D3DRS_ZENABLE] == D3DZB_TRUE && ds->samples() == rt->samples() && ds->width() >= rt->width() &&
                  ds->height() >= rt->height();
  rs.depth_test = depth_ok;
  rs.depth_write = depth_ok && r[D3DRS_ZWRITEENABLE];
  rs.depth_func = core::CompareFunc(std::clamp<DWORD>(r[D3DRS_ZFUNC], 1, 8));
  rs.alpha_test = r[D3DRS_ALPHATESTENABLE] != FALSE;
  rs.alpha_func = core::CompareFunc(std::clamp<DWORD>(r[D3DRS_ALPHAFUNC], 1, 8));
  rs.alpha_ref = r[D3DRS_ALPHAREF] & 0xFF;
  rs.blend.enable = r[D3DRS_ALPHABLENDENABLE] != FALSE;
  rs.blend.src = uint8_t(r[D3DRS_SRCBLEND]);
  rs.blend.dst = uint8_t(r[D3DRS_DESTBLEND]);
  rs.blend.op = uint8_t(r[D3DRS_BLENDOP]);
  bool separate = r[D3DRS_SEPARATEALPHABLENDENABLE] != FALSE;
  rs.blend.src_a = separate ? uint8_t(r[D3DRS_SRCBLENDALPHA]) : rs.blend.src;
  rs.blend.dst_a = separate ? uint8_t(r[D3DRS_DESTBLENDALPHA]) : rs.blend.dst;
  rs.blend.op_a = separate ? uint8_t(r[D3DRS_BLENDOPALPHA]) : rs.blend.op;
  ToFloat4(r[D3DRS_BLENDFACTOR], rs.blend.factor);
  DWORD cw = r[D3DRS_COLORWRITEENABLE];
  rs.write_mask = ((cw & 1) ? 0x00FF0000u : 0) | ((cw & 2) ? 0x0000FF00u : 0) | ((cw & 4) ? 0x000000FFu : 0) |
                  ((cw & 8) ? 0xFF000000u : 0);
  rs.per_sample_coverage = r[D3DRS_MULTISAMPLEANTIALIAS] != FALSE;
  rs.sample_mask = rt->samples() > 1 ? r[D3DRS_MULTISAMPLEMASK] : 0xFFFFFFFFu;
  ToFloat4(r[D3DRS_TEXTUREFACTOR], rs.tfactor);
  rs.add_specular = r[D3DRS_SPECULARENABLE] != FALSE && !ps;
  rs.stage_count = 0;
  rs.shader = core::PixelShaderBinding{};
  if (ps) {
    const shader::Program& prog = ps->program();
    for (int s = 0; s < 16; ++s) {
      d.ps_sampler.views[s] = ViewOf(state_.texture[s]);
      d.ps_sampler.params[s] = SamplerFrom(state_.sampler[s]);
    }
    shader::ConstantSet constants{&state_.ps_f[0][0], kPsConstF, &state_.ps_i[0][0], kConstI,
                                  reinterpret_cast<const uint32_t*>(state_.ps_b), kConstB};
    d.ps_exec.Bind(&prog, constants, &d.ps_sampler);
    rs.shader.program = &prog;
    rs.shader.executor = &d.ps_exec;
    const auto& ins = prog.inputs();
    for (size_t k = 0; k < ins.size() && k < 16; ++k) {
      int a;
      if (ins[k].file == shader::RegFile::MiscType) a = ins[k].reg == shader::kMiscFace ? -2 : -1;
      else a = AttributeFor(ins[k].usage, ins[k].usage_index, extra, &extra_count);
      if (a < 0 && ins[k].file != shader::RegFile::MiscType) a = -3;
      rs.shader.input_attr[k] = a;
      if (a >= 0) attr_mask |= 1u << a;
    }
    const auto& outs = prog.outputs();
    for (size_t k = 0; k < outs.size(); ++k) {
      if (outs[k].usage == shader::Usage::Color && outs[k].usage_index == 0) rs.shader.color_output = int(k);
      if (outs[k].usage == shader::Usage::Depth) rs.shader.depth_output = int(k);
    }
  } else {
    for (uint32_t s = 0; s < kStages; ++s) {
      const DWORD* ts = state_.stage[s];
      if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
      core::Stage& st = rs.stages[s];
      st.color_op = uint8_t(ts[D3DTSS_COLOROP]);
      st.alpha_op = uint8_t(ts[D3DTSS_ALPHAOP]);
      st.color_arg[0] = uint8_t(ts[D3DTSS_COLORARG0]);
      st.color_arg[1] = uint8_t(ts[D3DTSS_COLORARG1]);
      st.color_arg[2] = uint8_t(ts[D3DTSS_COLORARG2]);
      st.alpha_arg[0] = uint8_t(ts[D3DTSS_ALPHAARG0]);
      st.alpha_arg[1] = uint8_t(ts[D3DTSS_ALPHAARG1]);
      st.alpha_arg[2] = uint8_t(ts[D3DTSS_ALPHAARG2]);
      st.result_temp = ts[D3DTSS_RESULTARG] == D3DTA_TEMP;
      st.coord = uint8_t(ts[D3DTSS_TEXCOORDINDEX] & 7);
      st.texture = ViewOf(state_.texture[s]);
      st.sampler = SamplerFrom(state_.sampler[s]);
      ToFloat4(ts[D3DTSS_CONSTANT], st.constant);
      attr_mask |= 1u << (core::kAttrTex0 + st.coord);
      rs.stage_count = int(s + 1);
    }
  }
  rs.attr_mask = attr_mask;
  pipeline_->dirty = 0;

  core::ColorTarget color;
  color.words = rt->words();
  color.width = rt->width();
  color.height = rt->height();
  color.samples = rt->samples();
  color.force_alpha = rt->format() == D3DFMT_X8R8G8B8;
  core::DepthTarget depth;
  if (depth_ok) {
    depth.words = ds->words();
    depth.width = ds->width();
    depth.height = ds->height();
    depth.samples = ds->samples();
    depth.bits = GetFormatInfo(ds->format()).depth_bits;
  }
  core::DrawTriangles(rs, color, depth, d.vertices.data(), d.triangles.data(), primitives, d.scratch);
  rt->Touch();
  if (depth_ok) ds->Touch();
  return D3D_OK;
}

}  // namespace lumaveil::d3d9
