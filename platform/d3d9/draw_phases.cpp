// The phases of a draw (see draw_phases.h for their order).
#include "draw_phases.h"

#include <algorithm>
#include <cstring>

#include "core/format.h"
#include "core/workers.h"
#include "core/wrap.h"
#include "debug_report.h"
#include "index_buffer.h"
#include "shader_object.h"
#include "surface.h"
#include "vertex_buffer.h"
#include "vertex_declaration.h"
#include "win32_device.h"

namespace lumaveil::d3d9 {

PipelineData::PipelineData() {
  int threads = core::WorkerPool::ConfiguredThreads(win32::DeviceThreads());
  if (threads > 1) {
    pool = std::make_unique<core::WorkerPool>(threads);
    for (int i = 0; i < threads; ++i) {
      worker_scratch.push_back(core::CreateRasterScratch());
      worker_ps.push_back(std::make_unique<shader::Executor>());
      worker_ps_ptr.push_back(worker_ps.back().get());
    }
  }
}

PipelineData::~PipelineData() {
  pool.reset();
  core::DestroyRasterScratch(scratch);
  for (core::RasterScratch* s : worker_scratch) core::DestroyRasterScratch(s);
}

// >>validation

// Where each declared element is read: the bound streams, or the caller's array as stream 0.
HRESULT BuildFetchLayout(const DeviceState& s, const DrawCall& draw, PipelineData* d) {
  const VertexDeclaration* decl = static_cast<const VertexDeclaration*>(s.declaration);
  core::FetchLayout& layout = d->layout;
  layout.count = 0;
  for (const D3DVERTEXELEMENT9& e : decl->elements()) {
    if (layout.count >= core::kMaxFetch) break;
    const uint8_t* data = nullptr;
    size_t size = 0;
    UINT stride = 0, offset = 0;
    if (draw.up_vertices) {
      if (e.Stream != 0) continue;
      data = static_cast<const uint8_t*>(draw.up_vertices);
      stride = draw.up_stride;
      size = size_t(draw.up_stride) * (draw.indexed ? draw.up_vertex_end : draw.vertex_count());
    } else {
      const StreamBinding& b = s.stream[e.Stream];
      if (!b.buffer) return Fail(D3DERR_INVALIDCALL, draw.call, "a declared stream has no vertex buffer");
      const VertexBuffer* vb = static_cast<const VertexBuffer*>(b.buffer);
      data = vb->data();
      size = vb->size();
      stride = b.stride;
      offset = b.offset;
    }
    core::FetchElement& f = layout.element[layout.count++];
    size_t first = size_t(offset) + e.Offset;
    size_t bytes = DeclTypeSize(e.Type);
    f.base = data + first;
    f.stride = stride;
    f.limit =
        first + bytes > size
            ? 0
            : (stride ? uint32_t(std::min<size_t>((size - first - bytes) / stride + 1, 0xFFFFFFFFu)) : 0xFFFFFFFFu);
    f.type = e.Type;
    f.usage = e.Usage;
    f.usage_index = e.UsageIndex;
  }
  return D3D_OK;
}

namespace {

// Vertex shader inputs by declaration usage, outputs to attribute slots by semantic.
HRESULT LinkVertexShader(const DeviceState& s, const DrawCall& draw, VertexShader& vs, PipelineData* d) {
  const shader::Program& prog = vs.program();
  core::ShaderVertexLinks& vlinks = d->vlinks;
  vlinks = core::ShaderVertexLinks{};
  const auto& ins = prog.inputs();
  vlinks.input_count = int(std::min<size_t>(ins.size(), 16));
  for (int k = 0; k < vlinks.input_count; ++k) {
    vlinks.input_element[k] = -1;
    for (int e = 0; e < d->layout.count; ++e)
      if (d->layout.element[e].usage == uint8_t(ins[k].usage) && d->layout.element[e].usage_index == ins[k].usage_index)
        vlinks.input_element[k] = e;
  }
  const auto& outs = prog.outputs();
  vlinks.output_count = int(std::min<size_t>(outs.size(), 16));
  for (int k = 0; k < vlinks.output_count; ++k) {
    int& slot = vlinks.output_attr[k];
    slot = -1;
    if (outs[k].usage == shader::Usage::Position && outs[k].usage_index == 0)
      vlinks.position_output = k;
    else if (outs[k].usage == shader::Usage::PointSize && outs[k].usage_index == 0)
      slot = d->point_size_attr = d->links.Slot(outs[k].usage, 0);  // oPts: read when points are expanded
    else
      slot = d->links.Slot(outs[k].usage, outs[k].usage_index);
  }
  if (vlinks.position_output < 0) return Fail(D3DERR_INVALIDCALL, draw.call, "the vertex shader writes no position");
  // Vertex textures: s0..s3 of the program are D3DVERTEXTEXTURESAMPLER0..3 (slots 17..20).
  for (int i = 0; i < 4; ++i) {
    d->vs_sampler.views[i] = ViewOf(s.texture[17 + i]);
    d->vs_sampler.params[i] = SamplerFrom(s.sampler[17 + i]);
    if (s.texture[17 + i]) d->sampled_slots |= 1u << (17 + i);
  }
  shader::ConstantSet constants{
      &s.vs_f[0][0], kVsConstF, &s.vs_i[0][0], kConstI, reinterpret_cast<const uint32_t*>(s.vs_b), kConstB};
  d->vs_exec.Bind(&prog, constants, &d->vs_sampler, vs.compiled());
  return D3D_OK;
}

// Fixed-function elements by usage.
void LinkFixedFunction(const DeviceState& s, PipelineData* d) {
  core::FixedFunction& ff = d->ff;
  d->pretransformed = static_cast<const VertexDeclaration*>(s.declaration)->pretransformed();
  ff.pretransformed = d->pretransformed;
  ff.position = ff.normal = ff.color[0] = ff.color[1] = ff.blend.weight_element = ff.blend.index_element = -1;
  for (int& t : ff.texcoord) t = -1;
  d->point_size_element = -1;
  for (int e = 0; e < d->layout.count; ++e) {
    const core::FetchElement& f = d->layout.element[e];
    if ((f.usage == D3DDECLUSAGE_POSITION || f.usage == D3DDECLUSAGE_POSITIONT) && f.usage_index == 0)
      ff.position = e;
    else if (f.usage == D3DDECLUSAGE_PSIZE && f.usage_index == 0)
      d->point_size_element = e;
    else if (f.usage == D3DDECLUSAGE_NORMAL && f.usage_index == 0)
      ff.normal = e;
    else if (f.usage == D3DDECLUSAGE_BLENDWEIGHT && f.usage_index == 0)
      ff.blend.weight_element = e;
    else if (f.usage == D3DDECLUSAGE_BLENDINDICES && f.usage_index == 0)
      ff.blend.index_element = e;
    else if (f.usage == D3DDECLUSAGE_COLOR && f.usage_index < 2)
      ff.color[f.usage_index] = e;
    else if (f.usage == D3DDECLUSAGE_TEXCOORD && f.usage_index < 8)
      ff.texcoord[f.usage_index] = e;
  }
  DeriveTexCoordGen(s, &ff);
  DeriveVertexFog(s, &ff);
}

// The pixel shader's inputs from attribute slots (linked by semantic with the vertex
// shader's outputs), its colour and depth outputs, constants and samplers.
void LinkPixelShader(const DeviceState& s, PixelShader& ps, PipelineData* d, uint32_t* attr_mask) {
  const shader::Program& prog = ps.program();
  core::RasterState& rs = d->raster;
  for (int i = 0; i < 16; ++i) {
    d->ps_sampler.views[i] = ViewOf(s.texture[i]);
    d->ps_sampler.params[i] = SamplerFrom(s.sampler[i]);
    if (s.texture[i]) d->sampled_slots |= 1u << i;
  }
  shader::ConstantSet constants{
      &s.ps_f[0][0], kPsConstF, &s.ps_i[0][0], kConstI, reinterpret_cast<const uint32_t*>(s.ps_b), kConstB};
  const shader::CompiledSlot* compiled = ps.compiled();
  d->ps_exec.Bind(&prog, constants, &d->ps_sampler, compiled);
  for (shader::Executor* e : d->worker_ps_ptr) e->Bind(&prog, constants, &d->ps_sampler, compiled);
  rs.shader.program = &prog;
  rs.shader.executor = &d->ps_exec;
  const auto& ins = prog.inputs();
  for (size_t k = 0; k < ins.size() && k < 16; ++k) {
    int a;
    if (ins[k].file == shader::RegFile::MiscType)
      a = ins[k].reg == shader::kMiscFace ? -2 : -1;
    else
      a = d->links.Slot(ins[k].usage, ins[k].usage_index);
    if (a < 0 && ins[k].file != shader::RegFile::MiscType) a = -3;
    rs.shader.input_attr[k] = a;
    if (a >= 0) *attr_mask |= 1u << a;
  }
  const auto& outs = prog.outputs();
  for (size_t k = 0; k < outs.size(); ++k) {
    if (outs[k].usage == shader::Usage::Color && outs[k].usage_index == 0) rs.shader.color_output = int(k);
    if (outs[k].usage == shader::Usage::Color && outs[k].usage_index >= 1 &&
        outs[k].usage_index < core::kMaxColorTargets)
      rs.shader.more_color_output[outs[k].usage_index - 1] = int(k);
    if (outs[k].usage == shader::Usage::Depth) rs.shader.depth_output = int(k);
  }
}

}  // namespace

HRESULT LinkVertexStage(const DeviceState& s, const DrawCall& draw, PipelineData* d) {
  d->links = AttributeLinks{};
  d->point_size_attr = d->point_size_element = -1;
  d->sampled_slots &= 0xFFFFu;  // the vertex samplers' bits are rebuilt here
  if (VertexShader* vs = static_cast<VertexShader*>(s.vertex_shader)) {
    d->pretransformed = false;
    return LinkVertexShader(s, draw, *vs, d);
  }
  LinkFixedFunction(s, d);
  return D3D_OK;
}

void MapViewport(const DeviceState& s, const Surface* rt, PipelineData* d) {
  DeriveViewport(s, rt, d->pretransformed, &d->raster);
}

void BuildOutputState(const DeviceState& s, const Surface* rt, const Surface* ds, PipelineData* d) {
  d->depth_ok = DeriveOutputState(s, rt, ds, &d->raster);
}

void LinkPixelStage(const DeviceState& s, PipelineData* d) {
  core::RasterState& rs = d->raster;
  rs.stage_count = 0;
  rs.attr_uv_mask = 0;
  rs.add_specular = false;
  rs.shader = core::PixelShaderBinding{};
  d->sampled_slots &= ~0xFFFFu;  // the pixel samplers' bits are rebuilt here
  uint32_t attr_mask = 0;        // the attributes the pixel stage reads: only those are interpolated
  DerivePixelFog(s, &rs.fog);
  if (PixelShader* ps = static_cast<PixelShader*>(s.pixel_shader)) {
    LinkPixelShader(s, *ps, d, &attr_mask);
    // ps_3_0 shaders do their own fog; earlier versions get the fixed fog blend.
    if (shader::MajorVersion(ps->program().version()) >= 3) rs.fog.enable = false;
  } else {
    DeriveStages(s, &rs, &attr_mask);
    for (int i = 0; i < rs.stage_count; ++i)
      if (rs.stages[i].texture) d->sampled_slots |= 1u << i;
  }
  if (rs.fog.enable) attr_mask |= 1u << core::kAttrFog;
  rs.attr_mask = attr_mask;
  DeriveWrap(s, d->wrap);
  d->wraps = false;
  for (uint8_t w : d->wrap) d->wraps |= w != 0;
}

namespace {

// The dirty bits each validated piece reads.
constexpr uint32_t kFetchLayoutBits = kDirtyInput;
constexpr uint32_t kVertexLinkBits = kDirtyInput | kDirtyShader | kDirtyPixel;  // layout, program, vertex textures
constexpr uint32_t kViewportBits = kDirtyTarget | kDirtyInput | kDirtyShader;   // pretransformed or not
constexpr uint32_t kOutputBits = kDirtyPixel | kDirtyTarget;
constexpr uint32_t kPixelLinkBits = kDirtyPixel | kDirtyShader;          // the vertex shader's outputs too
constexpr uint32_t kClipBits = kDirtyClip | kDirtyInput | kDirtyShader;  // pretransformed, shader or not

}  // namespace

HRESULT Validate(const DeviceState& s, const DrawCall& draw, const Surface* rt, const Surface* ds, Pipeline* pipeline) {
  PipelineData* d = pipeline->data.get();
  // A user-pointer draw's layout reads the caller's array for this draw only.
  uint32_t this_draw_only = draw.up_vertices ? uint32_t(kDirtyInput) : 0;
  uint32_t dirty = pipeline->dirty | this_draw_only;
  if (dirty & kFetchLayoutBits)
    if (HRESULT hr = BuildFetchLayout(s, draw, d); FAILED(hr)) return hr;
  if (dirty & kVertexLinkBits)
    if (HRESULT hr = LinkVertexStage(s, draw, d); FAILED(hr)) return hr;
  if (dirty & kViewportBits) MapViewport(s, rt, d);
  if (dirty & kOutputBits) BuildOutputState(s, rt, ds, d);
  if (dirty & kPixelLinkBits) LinkPixelStage(s, d);
  if (dirty & kClipBits) DeriveUserClipPlanes(s, d->pretransformed, &d->raster);
  pipeline->dirty = (dirty & (kDirtyTransform | kDirtyLighting)) | this_draw_only;
  return D3D_OK;
}

// >>every draw

// Vertex indices of the draw, relative to the first processed vertex.
HRESULT DecodeIndices(const DeviceState& s, const DrawCall& draw, PipelineData* d) {
  uint32_t vertex_count = draw.vertex_count();
  d->first_vertex = draw.start_vertex;
  d->processed = vertex_count;
  d->vertex_indices.resize(vertex_count);
  if (!draw.indexed) {
    for (uint32_t i = 0; i < vertex_count; ++i) d->vertex_indices[i] = i;
    return D3D_OK;
  }
  const uint8_t* idx = nullptr;
  bool wide = false;
  if (draw.up_indices) {
    idx = static_cast<const uint8_t*>(draw.up_indices);
    wide = draw.up_index_format == D3DFMT_INDEX32;
  } else {
    const IndexBuffer* ib = static_cast<const IndexBuffer*>(s.indices);
    if (!ib) return Fail(D3DERR_INVALIDCALL, draw.call, "no index buffer set");
    wide = ib->format() == D3DFMT_INDEX32;
    size_t end = (size_t(draw.start_index) + vertex_count) * (wide ? 4 : 2);
    if (end > ib->size()) return Fail(D3DERR_INVALIDCALL, draw.call, "indices beyond the index buffer");
    idx = ib->data() + size_t(draw.start_index) * (wide ? 4 : 2);
  }
  int64_t lo = INT64_MAX, hi = INT64_MIN;
  for (uint32_t i = 0; i < vertex_count; ++i) {
    uint32_t raw;
    if (wide)
      std::memcpy(&raw, idx + 4 * size_t(i), 4);
    else {
      uint16_t r16;
      std::memcpy(&r16, idx + 2 * size_t(i), 2);
      raw = r16;
    }
    int64_t v = int64_t(raw) + draw.base_vertex;
    if (v < 0) return Fail(D3DERR_INVALIDCALL, draw.call, "negative vertex index");
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    d->vertex_indices[i] = uint32_t(v);
  }
  if (hi - lo >= (1 << 24)) return Fail(D3DERR_INVALIDCALL, draw.call, "index range too large");
  if (draw.up_vertices && hi >= int64_t(draw.up_vertex_end))
    return Fail(D3DERR_INVALIDCALL, draw.call, "an index beyond MinVertexIndex + NumVertices");
  d->first_vertex = uint32_t(lo);
  d->processed = uint32_t(hi - lo + 1);
  for (uint32_t& v : d->vertex_indices) v -= d->first_vertex;
  return D3D_OK;
}

// Every declared element must have the draw's vertices in its buffer.
HRESULT CheckVertexBounds(const DrawCall& draw, const PipelineData& d) {
  if (draw.up_vertices) return D3D_OK;
  for (int e = 0; e < d.layout.count; ++e)
    if (uint64_t(d.first_vertex) + d.processed > d.layout.element[e].limit)
      return Fail(D3DERR_INVALIDCALL, draw.call, "vertices past the end of a vertex buffer");
  return D3D_OK;
}

void RunVertexStage(const DeviceState& s, bool derive_fixed_function, PipelineData* d) {
  d->vertices.resize(d->processed);
  if (s.vertex_shader) {
    core::ProcessVertexShader(&d->vs_exec, d->layout, d->vlinks, d->first_vertex, d->processed, d->vertices.data());
    return;
  }
  if (derive_fixed_function) DeriveFixedFunction(s, &d->ff);
  core::ProcessFixedFunction(d->ff, d->layout, d->first_vertex, d->processed, d->vertices.data());
}

void StoreFogDepth(PipelineData* d) {
  if (d->raster.fog.enable && d->raster.fog.table != core::FogMode::None)
    core::StoreFogDepth(d->vertices.data(), d->processed);
}

void WrapTexCoords(PipelineData* d) {
  if (!d->wraps) return;
  core::WrapTriangles(d->wrap, d->vertices, d->triangles.data(), uint32_t(d->triangles.size() / 3));
  core::WrapLines(d->wrap, d->vertices, d->lines.data(), uint32_t(d->lines.size()));
}

// Texture contents and target storage change without a state call (locks, clears, copies,
// draws into a texture), so they are read as they are now on every draw.
static_assert(kRenderTargets == core::kMaxColorTargets);

void BindTargets(const DeviceState& s, Surface* rt, Surface* const* more, Surface* ds, PipelineData* d) {
  for (uint32_t mask = d->sampled_slots; mask; mask &= mask - 1)
    ViewOf(s.texture[__builtin_ctz(mask)]);  // re-decodes the levels that changed
  const bool srgb_write = s.render[D3DRS_SRGBWRITEENABLE] != FALSE;
  bool float_blend_dropped = false;
  // What target t's format asks of the output merger.
  auto describe = [&](const Surface* surface, int t, core::ColorTarget* target) {
    target->force_alpha = surface->format() == D3DFMT_X8R8G8B8;
    target->float_layout = GetFormatInfo(surface->format()).float_layout;
    target->srgb = srgb_write && IsSrgbWriteFormat(surface->format());
    if (target->float_layout.valid()) d->raster.unclamped_targets |= uint8_t(1u << t);
    float_blend_dropped |= target->float_layout.channel_bytes == 4 && d->raster.blend.enable;
  };
  d->raster.unclamped_targets = 0;
  core::ColorTarget& color = d->color;
  color.words = rt->raw_words();
  color.pending = rt->pending();
  color.width = rt->width();
  color.height = rt->height();
  color.samples = rt->samples();
  describe(rt, 0, &color);
  color.more = d->more_color;
  color.more_count = 0;
  for (int t = 0; t < core::kMaxColorTargets - 1; ++t) {
    core::ColorTarget& target = d->more_color[t];
    target = core::ColorTarget{};
    if (!more[t]) continue;
    target.words = more[t]->words();  // its pending clear written out: only target 0 is drawn tile by tile
    target.width = more[t]->width();
    target.height = more[t]->height();
    describe(more[t], t + 1, &target);
    color.more_count = t + 1;
  }
  // CheckDeviceFormat refuses D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING for these formats.
  if (float_blend_dropped) debug::ReportDrawnWithout("d3d9", "alpha blending into a 32-bit float render target");
  core::DepthTarget& depth = d->depth;
  depth = core::DepthTarget{};
  if (d->depth_ok) {
    depth.words = ds->raw_words();
    depth.pending = ds->pending();
    depth.width = ds->width();
    depth.height = ds->height();
    depth.samples = ds->samples();
    depth.bits = GetFormatInfo(ds->format()).depth_bits;
    depth.has_stencil = ds->format() == D3DFMT_D24S8;
    if (d->raster.stencil.enable) ds->set_uniform_stencil(-1);  // the draw may write stencil values
  }
}

// Large draws are split into bands across the worker threads.
void Dispatch(Surface* rt, Surface* const* more, Surface* ds, PipelineData* d) {
  const core::RasterState& rs = d->raster;
  uint32_t triangle_count = uint32_t(d->triangles.size() / 3), line_count = uint32_t(d->lines.size());
  bool banded = d->pool && rs.clip_rect[3] - rs.clip_rect[1] >= 32;
  if (triangle_count && banded) {
    core::DrawTrianglesBanded(rs, d->color, d->depth, d->vertices.data(), d->triangles.data(), triangle_count,
                              d->pool.get(), d->worker_scratch.data(), d->worker_ps_ptr.data());
  } else if (triangle_count) {
    core::DrawTriangles(rs, d->color, d->depth, d->vertices.data(), d->triangles.data(), triangle_count, d->scratch);
  }
  if (line_count && banded) {
    core::DrawLinesBanded(rs, d->color, d->depth, d->vertices.data(), d->lines.data(), line_count, d->pool.get(),
                          d->worker_scratch.data(), d->worker_ps_ptr.data());
  } else if (line_count) {
    core::DrawLines(rs, d->color, d->depth, d->vertices.data(), d->lines.data(), line_count, d->scratch);
  }
  rt->Touch();
  for (int t = 0; t < d->color.more_count; ++t)
    if (more[t]) more[t]->Touch();
  if (d->depth_ok) ds->Touch();
}

}  // namespace lumaveil::d3d9
