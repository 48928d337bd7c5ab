// Clear and the Draw* calls. A draw checks its arguments, builds the fetch layout and the
// triangle list, runs the vertex stage (fixed function or shader), derives the pixel and
// output state (validate.cpp) and hands plain structs to the API-neutral core (core/),
// split into bands over the worker threads when the device has them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/draw.h"
#include "core/format.h"
#include "core/vertex.h"
#include "core/workers.h"
#include "device.h"
#include "index_buffer.h"
#include "interpreter.h"
#include "pipeline.h"
#include "shader_object.h"
#include "surface.h"
#include "texture.h"
#include "validate.h"
#include "vertex_buffer.h"
#include "vertex_declaration.h"

namespace lumaveil::d3d9 {

// What validate() derives and the memory draws reuse.
struct PipelineData {
  // Filled by DeriveOutputState and the pixel stage code in each draw that gets that far, then
  // read by the rasteriser.
  core::RasterState raster;
  // Must outlive a single draw: the transform and lighting parts are derived only when their dirty
  // flags are set, and otherwise the values of an earlier draw are used again.
  core::FixedFunction ff;
  core::FetchLayout layout;
  // Output of the vertex stage, one entry per processed vertex. For point lists the four corners
  // of each square are appended behind them.
  std::vector<core::Vertex> vertices;
  // Three entries per triangle, indexing into vertices.
  std::vector<uint32_t> triangles;
  // One entry per vertex of the primitive list, counted from the first processed vertex and not
  // from the start of the buffer.
  std::vector<uint32_t> vertex_indices;
  // For draws that are not split into bands. It is a raw pointer owned by this struct and freed in
  // the destructor.
  core::RasterScratch* scratch = core::CreateRasterScratch();
  shader::Executor vs_exec, ps_exec;
  // The executors are bound to the addresses of these samplers, so they live here and not on the
  // stack of Draw.
  DeviceSampler vs_sampler, ps_sampler;
  // Worker threads (created with the device; one thread means none).
  std::unique_ptr<core::WorkerPool> pool;
  // One scratch area per thread, at the same position as that thread's executor in worker_ps. Both
  // lists are empty when there is no pool.
  std::vector<core::RasterScratch*> worker_scratch;
  std::vector<std::unique_ptr<shader::Executor>> worker_ps;
  // The executors of worker_ps once more as plain pointers, because DrawTrianglesBanded takes an
  // array of them. They stay valid when worker_ps grows, since only the unique_ptrs move.
  std::vector<shader::Executor*> worker_ps_ptr;

  // ConfiguredThreads returns the thread count and fills cpus for the pool. A count of 4 gives a
  // pool, four scratch areas and four executors, while 1 or less leaves the pool null, and draws
  // then run on the calling thread.
  PipelineData() {
    std::vector<int> cpus;
    int threads = core::WorkerPool::ConfiguredThreads(&cpus);
    if (threads > 1) {
      pool = std::make_unique<core::WorkerPool>(threads, cpus);
      for (int i = 0; i < threads; ++i) {
        worker_scratch.push_back(core::CreateRasterScratch());
        worker_ps.push_back(std::make_unique<shader::Executor>());
        worker_ps_ptr.push_back(worker_ps.back().get());
      }
    }
  }
  ~PipelineData() {
    // The pool has to go before the scratch memory, because its threads work in it. Left to the
    // member destructors, it would go only after the memory had been freed.
    pool.reset();
    core::DestroyRasterScratch(scratch);
    for (core::RasterScratch* s : worker_scratch) core::DestroyRasterScratch(s);
  }
};

// Defined here with the destructor because PipelineData is complete only in this source file, and
// the unique_ptr needs the full type to create and delete it.
Pipeline::Pipeline() : data(std::make_unique<PipelineData>()) {}
// Returns null when the device draws on one thread, so callers must test the result.
core::WorkerPool* WorkerPoolOf(Pipeline& pipeline) { return pipeline.data->pool.get(); }
Pipeline::~Pipeline() = default;

namespace {

// Maps 0..1 to the integers of a depth format and rounds to the nearest. With 24 bits the scale is
// 16777215, so 0.5 gives 8388607.5 + 0.5 = 8388608. The shift is done in 64 bits because 32 bits
// of depth would overflow a 32-bit one, and the product is a double because a float cannot hold
// 4294967295 exactly.
uint32_t QuantiseDepth(float z, uint32_t bits) {
  z = std::clamp(z, 0.0f, 1.0f);
  double scale = double((uint64_t(1) << bits) - 1);
  return uint32_t(double(z) * scale + 0.5);
}

// Writes one value to every sample inside r. The rectangle must not be empty and must lie within
// the surface, which Clear ensures, as the loop does no clipping.
void FillRect(Surface* s, const RECT& r, uint32_t value) {
  if (r.left == 0 && r.top == 0 && r.right == LONG(s->width()) && r.bottom == LONG(s->height())) {
    s->FastClear(value);  // the whole surface: recorded per tile, written when touched
    return;
  }
  uint32_t samples = s->samples();
  for (LONG y = r.top; y < r.bottom; ++y) {
    // The samples of a pixel lie next to each other, so a row has width times samples words. On a
    // surface 640 wide with 4 samples, x 10 and y 2 start at word (2 * 640 + 10) * 4 = 5160.
    uint32_t* row = s->words() + (size_t(y) * s->width() + size_t(r.left)) * samples;
    std::fill(row, row + size_t(r.right - r.left) * samples, value);
  }
  s->Touch();
}

// Clears the `replace` bits of a depth surface's words inside r. Stencil bits known to be
// uniform let a depth-only clear of the whole surface stay a fast clear.
void ClearDepthStencil(Surface* s, const RECT& r, uint32_t value, uint32_t replace) {
  bool whole = r.left == 0 && r.top == 0 && r.right == LONG(s->width()) && r.bottom == LONG(s->height());
  // The known stencil value is added to the clear value so that whole words can be replaced. With
  // a uniform stencil of 5, a depth clear to 1.0 turns 0x00FFFFFF into 0x05FFFFFF and goes down
  // the fast path. A negative uniform value means the stencil contents are not known to be equal.
  if (replace != 0xFFFFFFFFu && whole && s->uniform_stencil() >= 0 && !(replace & 0xFF000000u)) {
    value |= uint32_t(s->uniform_stencil()) << 24;
    replace = 0xFFFFFFFFu;
  }
  // Writing the stencil of the whole surface makes it uniform again, while writing only a part
  // ends that knowledge. A clear of depth bits alone on an unknown stencil changes nothing here.
  if (replace & 0xFF000000u) s->set_uniform_stencil(whole ? int32_t(value >> 24) : -1);
  if (replace == 0xFFFFFFFFu) {
    FillRect(s, r, value);
    return;
  }
  uint32_t samples = s->samples();
  for (LONG y = r.top; y < r.bottom; ++y) {
    uint32_t* row = s->words() + (size_t(y) * s->width() + size_t(r.left)) * samples;
    // Bits outside replace keep their old value, so clearing only depth preserves the stencil and
    // the other way round.
    for (size_t i = 0; i < size_t(r.right - r.left) * samples; ++i) row[i] = (row[i] & ~replace) | (value & replace);
  }
  s->Touch();
}

}  // namespace

// The arguments are checked before the first write, so a rejected clear leaves the surfaces
// unchanged. The area and the clear words are worked out once, and the loop then handles each
// rectangle. Overlapping rectangles are harmless because they write the same values.
HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  if (count && !rects) return Fail(D3DERR_INVALIDCALL, "Clear", "rectangle count without rectangles");
  if (flags & ~DWORD(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL) || !flags)
    return Fail(D3DERR_INVALIDCALL, "Clear", "bad flags");
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth_stencil_)
    return Fail(D3DERR_INVALIDCALL, "Clear", "no depth-stencil surface bound");
  if ((flags & D3DCLEAR_STENCIL) && depth_stencil_->format() != D3DFMT_D24S8)
    return Fail(D3DERR_INVALIDCALL, "Clear", "the depth surface has no stencil");
  // Written as a negated range test so that NaN, for which both comparisons are false, is rejected
  // too. A bad z is ignored when depth is not being cleared.
  if (!(z >= 0.0f && z <= 1.0f) && (flags & D3DCLEAR_ZBUFFER))
    return Fail(D3DERR_INVALIDCALL, "Clear", "z outside 0..1");
  // The cleared area: viewport, scissor rectangle when enabled, each given rectangle.
  const D3DVIEWPORT9& vp = state_.viewport;
  RECT area = {LONG(vp.X), LONG(vp.Y), LONG(vp.X + vp.Width), LONG(vp.Y + vp.Height)};
  // A viewport may be larger than the target. One of 800 by 600 at the origin on a 640 by 480
  // target is cut to right 640 and bottom 480, which keeps the fills inside the surface.
  area.right = std::min(area.right, LONG(render_target_->width()));
  area.bottom = std::min(area.bottom, LONG(render_target_->height()));
  if (state_.render[D3DRS_SCISSORTESTENABLE]) {
    area.left = std::max(area.left, state_.scissor.left);
    area.top = std::max(area.top, state_.scissor.top);
    area.right = std::min(area.right, state_.scissor.right);
    area.bottom = std::min(area.bottom, state_.scissor.bottom);
  }
  // The X byte is stored as opaque, so 0x00102030 is written as 0xFF102030. Draw asks the core for
  // the same through force_alpha.
  uint32_t color_value = render_target_->format() == D3DFMT_X8R8G8B8 ? (color | 0xFF000000u) : color;
  // Depth words: depth in the low bits, D24S8 stencil in bits 24..31; `replace` are the
  // bits this clear writes.
  uint32_t depth_value = 0, replace = 0;
  // replace stays 0 if neither depth nor stencil is asked for. As those flags were refused above
  // without a surface, a non-zero replace also proves that depth_stencil_ is not null.
  if (depth_stencil_) {
    bool has_stencil = depth_stencil_->format() == D3DFMT_D24S8;
    // Formats without stencil replace the whole word. That lets their full clears take the fast
    // path without asking about stencil.
    uint32_t depth_bits = has_stencil ? 0x00FFFFFFu : 0xFFFFFFFFu;
    if (flags & D3DCLEAR_ZBUFFER) {
      depth_value |= QuantiseDepth(z, GetFormatInfo(depth_stencil_->format()).depth_bits);
      replace |= depth_bits;
    }
    if (flags & D3DCLEAR_STENCIL) {
      // Only the low eight bits of the stencil argument count. Depth 1.0 with stencil 3 on D24S8
      // gives the word 0x03FFFFFF.
      depth_value |= (stencil & 0xFF) << 24;
      replace |= 0xFF000000u;
    }
  }
  // A count of 0 still runs the loop once, with the whole area and without reading rects.
  DWORD n = count ? count : 1;
  for (DWORD i = 0; i < n; ++i) {
    RECT r = area;
    if (count) {
      r.left = std::max<LONG>(r.left, rects[i].x1);
      r.top = std::max<LONG>(r.top, rects[i].y1);
      r.right = std::min<LONG>(r.right, rects[i].x2);
      r.bottom = std::min<LONG>(r.bottom, rects[i].y2);
    }
    // Rectangles that miss the area, or are given inside out, end up with left >= right or top >=
    // bottom and are skipped.
    if (r.left >= r.right || r.top >= r.bottom) continue;
    if (flags & D3DCLEAR_TARGET) FillRect(render_target_, r, color_value);
    // The area was cut to the size of the render target, not of the depth surface. The fill loops
    // do no bounds checks, so the depth part runs only when the rectangle fits in the depth
    // surface as well.
    if (replace && r.right <= LONG(depth_stencil_->width()) && r.bottom <= LONG(depth_stencil_->height()))
      ClearDepthStencil(depth_stencil_, r, depth_value, replace);
  }
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT count) {
  // up_vertex_end can be 0 here and in DrawPrimitiveUP, because it is read only for indexed draws
  // from a user pointer.
  return Draw(type, start_vertex, count, false, 0, 0, nullptr, 0, 0, nullptr, D3DFMT_UNKNOWN, "DrawPrimitive");
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT, UINT, UINT start_index, UINT count) {
  // start_vertex is 0 because the first vertex comes from the indices plus base_vertex.
  return Draw(type, 0, count, true, base_vertex, start_index, nullptr, 0, 0, nullptr, D3DFMT_UNKNOWN,
              "DrawIndexedPrimitive");
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride) {
  if (!vertices || stride == 0) return Fail(D3DERR_INVALIDCALL, "DrawPrimitiveUP", "null vertices or zero stride");
  HRESULT hr = Draw(type, 0, count, false, 0, 0, vertices, stride, 0, nullptr, D3DFMT_UNKNOWN, "DrawPrimitiveUP");
  // A call with no primitives or on a lost device also counts as a success and unbinds the stream.
  // It must come after Draw.
  if (SUCCEEDED(hr)) SetStreamSource(0, nullptr, 0, 0);  // the UP calls leave stream 0 unset
  return hr;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT min_index, UINT vertex_count, UINT count,
                                       const void* indices, D3DFORMAT format, const void* vertices, UINT stride) {
  if (!vertices || !indices || stride == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return Fail(D3DERR_INVALIDCALL, "DrawIndexedPrimitiveUP", "bad vertices, indices, stride or format");
  // The vertex array holds vertices [0, MinVertexIndex + NumVertices).
  HRESULT hr = Draw(type, 0, count, true, 0, 0, vertices, stride, min_index + vertex_count, indices, format,
                    "DrawIndexedPrimitiveUP");
  if (SUCCEEDED(hr)) {
    SetStreamSource(0, nullptr, 0, 0);  // the UP calls leave stream 0 and the indices unset
    SetIndices(nullptr);
  }
  return hr;
}

namespace {

// Points are screen-aligned squares one pixel wide (MaxPointSize is 1) around the projected
// vertex, drawn as two clockwise triangles with the vertex's attributes; never culled.
void ExpandPoints(PipelineData* d, uint32_t processed, uint32_t count) {
  core::RasterState& rs = d->raster;
  rs.cull = core::Cull::None;
  d->vertices.resize(size_t(processed) + size_t(count) * 4);
  static const float kCorner[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  for (uint32_t p = 0; p < count; ++p) {
    // The vertex is reached through vertex_indices, as an indexed point list may repeat or skip
    // vertices. Corners are written behind the processed vertices, so no centre is overwritten.
    const core::Vertex center = d->vertices[d->vertex_indices[p]];
    uint32_t first = processed + 4 * p;
    for (int c = 0; c < 4; ++c) {
      core::Vertex& v = d->vertices[first + c];
      v = center;
      // A screen offset of s pixels is s * w / scale in clip space.
      v.pos[0] += kCorner[c][0] * center.pos[3] / rs.scale[0];
      v.pos[1] += kCorner[c][1] * center.pos[3] / rs.scale[1];
    }
    // With 3 processed vertices, point 1 owns vertices 7 to 10 and gets the triangles 7, 8, 9 and
    // 7, 9, 10.
    const uint32_t tri[6] = {first, first + 1, first + 2, first, first + 2, first + 3};
    std::memcpy(&d->triangles[size_t(p) * 6], tri, sizeof(tri));
  }
}

}  // namespace

// Works in order through the fetch layout, the vertex indices, the triangle list, the vertex
// stage, the pixel and output state and the rasteriser. The error returns all come before the
// rasteriser, so a failed draw changes no pixels, though the scratch data in the pipeline may be
// half rebuilt. That does no harm, because the next draw fills it again from the start.
HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT start_vertex, UINT primitives, bool indexed, INT base_vertex,
                     UINT start_index, const void* up_vertices, UINT up_stride, UINT up_vertex_end,
                     const void* up_indices, D3DFORMAT up_index_format, const char* call) {
  if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN) return Fail(D3DERR_INVALIDCALL, call, "bad primitive type");
  if (type == D3DPT_LINELIST || type == D3DPT_LINESTRIP) return NotBuilt("line primitives");
  bool points = type == D3DPT_POINTLIST;
  if (!state_.declaration) return Fail(D3DERR_INVALIDCALL, call, "no vertex declaration or FVF set");
  if (primitives == 0) return D3D_OK;
  // The cap keeps the 32-bit counts below from overflowing. At 16777215 primitives a list needs
  // 50331645 vertices, and points need 67108860 corners.
  if (primitives > 0xFFFFFF) return Fail(D3DERR_INVALIDCALL, call, "too many primitives");
  // Tested after the basic argument checks, so bad arguments of that kind are still reported on a
  // lost device.
  if (IsLost() || needs_reset_) return D3D_OK;  // a lost device draws nothing
  PipelineData& d = *pipeline_->data;
  // The casts are unchecked, so only objects of this implementation may ever be stored in the
  // state.
  const VertexDeclaration* decl = static_cast<const VertexDeclaration*>(state_.declaration);
  VertexShader* vs = static_cast<VertexShader*>(state_.vertex_shader);
  PixelShader* ps = static_cast<PixelShader*>(state_.pixel_shader);
  // Ten triangles take 30 vertices as a list and 12 as a strip or fan. Ten points take 10.
  uint32_t vertex_count = points ? primitives : type == D3DPT_TRIANGLELIST ? primitives * 3 : primitives + 2;

  // Fetch layout over the bound streams (or the user pointer as stream 0).
  d.layout.count = 0;
  for (const D3DVERTEXELEMENT9& e : decl->elements()) {
    if (d.layout.count >= core::kMaxFetch) break;
    const uint8_t* data = nullptr;
    size_t size = 0;
    UINT stride = 0, offset = 0;
    if (up_vertices) {
      // A user pointer stands in for stream 0 only, so elements from other streams are left out of
      // the layout.
      if (e.Stream != 0) continue;
      data = static_cast<const uint8_t*>(up_vertices);
      stride = up_stride;
      // The size of the user array is not passed in bytes, so it is computed from the stride and
      // the number of vertices the call promises.
      size = size_t(up_stride) * (indexed ? up_vertex_end : vertex_count);
    } else {
      const StreamBinding& b = state_.stream[e.Stream];
      if (!b.buffer) return Fail(D3DERR_INVALIDCALL, call, "a declared stream has no vertex buffer");
      VertexBuffer* vb = static_cast<VertexBuffer*>(b.buffer);
      if (vb->locked()) return Fail(D3DERR_INVALIDCALL, call, "a vertex buffer is locked");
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
    // Number of vertices whose element lies fully inside the buffer. With 100 bytes, stride 20,
    // offset 12 and an 8-byte element it is (100 - 12 - 8) / 20 + 1 = 5. If not even the first
    // fits it is 0. With stride 0 one element serves all vertices, so there is no upper bound.
    f.limit =
        first + bytes > size
            ? 0
            : (stride ? uint32_t(std::min<size_t>((size - first - bytes) / stride + 1, 0xFFFFFFFFu)) : 0xFFFFFFFFu);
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
      if (ib->locked()) return Fail(D3DERR_INVALIDCALL, call, "the index buffer is locked");
      wide = ib->format() == D3DFMT_INDEX32;
      // Computed in size_t so that a large start_index cannot wrap on 64-bit builds. Starting at
      // index 6, three 16-bit indices need (6 + 3) * 2 = 18 bytes.
      size_t end = (size_t(start_index) + vertex_count) * (wide ? 4 : 2);
      if (end > ib->size()) return Fail(D3DERR_INVALIDCALL, call, "indices beyond the index buffer");
      idx = ib->data() + size_t(start_index) * (wide ? 4 : 2);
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
      // Added in 64 bits because base_vertex may be negative and a raw index may use all 32 bits.
      // A sum below zero is then seen as such and not as a huge unsigned number.
      int64_t v = int64_t(raw) + base_vertex;
      if (v < 0) return Fail(D3DERR_INVALIDCALL, call, "negative vertex index");
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      d.vertex_indices[i] = uint32_t(v);
    }
    // The whole range between lowest and highest index is processed, used or not, so two far-apart
    // indices could demand a huge vertex array. This holds it to 16777216 vertices.
    if (hi - lo >= (1 << 24)) return Fail(D3DERR_INVALIDCALL, call, "index range too large");
    if (up_vertices && hi >= int64_t(up_vertex_end))
      return Fail(D3DERR_INVALIDCALL, call, "an index beyond MinVertexIndex + NumVertices");
    first_vertex = uint32_t(lo);
    processed = uint32_t(hi - lo + 1);
    // Indices 100, 102, 101 with base 20 give lo 120 and hi 122. The vertex stage processes three
    // vertices from 120 on, and the indices become 0, 2, 1.
    for (uint32_t& v : d.vertex_indices) v -= first_vertex;
  } else {
    for (uint32_t i = 0; i < vertex_count; ++i) d.vertex_indices[i] = i;
  }

  // Every declared element must have the draw's vertices in its buffer.
  if (!up_vertices) {
    // The vertex stage reads the full range, so vertices inside it that no index names must exist
    // too. The sum is 64-bit so that a large first vertex cannot wrap past the test.
    for (int e = 0; e < d.layout.count; ++e)
      if (uint64_t(first_vertex) + processed > d.layout.element[e].limit)
        return Fail(D3DERR_INVALIDCALL, call, "vertices past the end of a vertex buffer");
  }

  // Triangles from the primitive topology (points become squares after the vertex stage).
  d.triangles.resize(size_t(primitives) * (points ? 6 : 3));
  // A strip over vertices 0 to 3 gives 0, 1, 2 and then 1, 3, 2. A fan gives 1, 2, 0 and then 2,
  // 3, 0.
  for (uint32_t p = 0; p < primitives && !points; ++p) {
    uint32_t* t = &d.triangles[size_t(p) * 3];
    const uint32_t* vi = d.vertex_indices.data();
    if (type == D3DPT_TRIANGLELIST) {
      t[0] = vi[3 * p];
      t[1] = vi[3 * p + 1];
      t[2] = vi[3 * p + 2];
    } else if (type == D3DPT_TRIANGLESTRIP) {
      // Odd triangles swap their last two vertices to keep the winding (vertex p stays
      // first: it is the one flat shading takes).
      if (p & 1) {
        t[0] = vi[p];
        t[1] = vi[p + 2];
        t[2] = vi[p + 1];
      } else {
        t[0] = vi[p];
        t[1] = vi[p + 1];
        t[2] = vi[p + 2];
      }
    } else {  // fan: rotated so that v[p + 1], the vertex flat shading takes, comes first
      t[0] = vi[p + 1];
      t[1] = vi[p + 2];
      t[2] = vi[0];
    }
  }

  // Vertex stage.
  d.vertices.resize(processed);
  core::RasterState& rs = d.raster;
  AttributeLinks links;
  // An unset bit means the attribute need not be carried across the triangle.
  uint32_t attr_mask = 0;  // the attributes the pixel stage reads: only those are interpolated
  bool pretransformed = false;
  if (vs) {
    // The constants are passed as pointers into state_. The cast of the boolean array relies on
    // BOOL being 32 bits wide.
    const shader::Program& prog = vs->program();
    shader::ConstantSet constants{&state_.vs_f[0][0],
                                  kVsConstF,
                                  &state_.vs_i[0][0],
                                  kConstI,
                                  reinterpret_cast<const uint32_t*>(state_.vs_b),
                                  kConstB};
    // Vertex textures: s0..s3 of the program are D3DVERTEXTEXTURESAMPLER0..3.
    for (int i = 0; i < 4; ++i) {
      d.vs_sampler.views[i] = ViewOf(state_.texture[17 + i]);
      d.vs_sampler.params[i] = SamplerFrom(state_.sampler[17 + i]);
    }
    d.vs_exec.Bind(&prog, constants, &d.vs_sampler);
    // Inputs by declaration usage; outputs to attribute slots by semantic.
    core::ShaderVertexLinks vlinks;
    const auto& ins = prog.inputs();
    vlinks.input_count = int(std::min<size_t>(ins.size(), 16));
    for (int k = 0; k < vlinks.input_count; ++k) {
      // A shader input that no declared element matches keeps -1. If several elements have the
      // same usage and index, the last one wins.
      vlinks.input_element[k] = -1;
      for (int e = 0; e < d.layout.count; ++e)
        if (d.layout.element[e].usage == uint8_t(ins[k].usage) && d.layout.element[e].usage_index == ins[k].usage_index)
          vlinks.input_element[k] = e;
    }
    const auto& outs = prog.outputs();
    vlinks.output_count = int(std::min<size_t>(outs.size(), 16));
    for (int k = 0; k < vlinks.output_count; ++k) {
      // Position gets its own link, and fog and point size get no slot. Other outputs ask links
      // for a slot by usage and index, and the pixel shader's inputs ask the same object below,
      // which is how the two stages are joined.
      int& slot = vlinks.output_attr[k];
      slot = -1;
      if (outs[k].usage == shader::Usage::Position && outs[k].usage_index == 0)
        vlinks.position_output = k;
      else if (outs[k].usage != shader::Usage::Fog && outs[k].usage != shader::Usage::PointSize)
        slot = links.Slot(outs[k].usage, outs[k].usage_index);
    }
    if (vlinks.position_output < 0) return Fail(D3DERR_INVALIDCALL, call, "the vertex shader writes no position");
    core::ProcessVertexShader(&d.vs_exec, d.layout, vlinks, first_vertex, processed, d.vertices.data());
  } else {
    core::FixedFunction& ff = d.ff;
    pretransformed = decl->pretransformed();
    ff.pretransformed = pretransformed;
    // The structure survives from the last draw, so the links are reset first. Otherwise a
    // declaration without normals, for example, would go on using the old element number.
    ff.position = ff.normal = ff.color[0] = ff.color[1] = -1;
    for (int& t : ff.texcoord) t = -1;
    for (int e = 0; e < d.layout.count; ++e) {
      const core::FetchElement& f = d.layout.element[e];
      if ((f.usage == D3DDECLUSAGE_POSITION || f.usage == D3DDECLUSAGE_POSITIONT) && f.usage_index == 0)
        ff.position = e;
      else if (f.usage == D3DDECLUSAGE_NORMAL && f.usage_index == 0)
        ff.normal = e;
      else if (f.usage == D3DDECLUSAGE_COLOR && f.usage_index < 2)
        ff.color[f.usage_index] = e;
      else if (f.usage == D3DDECLUSAGE_TEXCOORD && f.usage_index < 8)
        ff.texcoord[f.usage_index] = e;
    }
    if (pipeline_->dirty & (kDirtyTransform | kDirtyLighting)) DeriveFixedFunction(state_, &ff);
    // Cleared even if only one of the two was set, since DeriveFixedFunction has just brought both
    // up to date.
    pipeline_->dirty &= ~uint32_t(kDirtyTransform | kDirtyLighting);  // derived above
    core::ProcessFixedFunction(ff, d.layout, first_vertex, processed, d.vertices.data());
  }

  // Pixel stage and output state.
  Surface* rt = render_target_;
  Surface* ds = depth_stencil_;
  // The result tells whether this draw uses the depth surface. If it is false the depth target
  // stays empty and the surface is not marked as touched.
  bool depth_ok = DeriveOutputState(state_, rt, ds, pretransformed, ps != nullptr, &rs);
  if (ps) {
    const shader::Program& prog = ps->program();
    for (int s = 0; s < 16; ++s) {
      d.ps_sampler.views[s] = ViewOf(state_.texture[s]);
      d.ps_sampler.params[s] = SamplerFrom(state_.sampler[s]);
    }
    shader::ConstantSet constants{&state_.ps_f[0][0],
                                  kPsConstF,
                                  &state_.ps_i[0][0],
                                  kConstI,
                                  reinterpret_cast<const uint32_t*>(state_.ps_b),
                                  kConstB};
    d.ps_exec.Bind(&prog, constants, &d.ps_sampler);
    // Worker threads have their own executors so that they can shade at the same time, but they
    // all read the same constants and the same sampler.
    for (shader::Executor* e : d.worker_ps_ptr) e->Bind(&prog, constants, &d.ps_sampler);
    rs.shader.program = &prog;
    rs.shader.executor = &d.ps_exec;
    const auto& ins = prog.inputs();
    for (size_t k = 0; k < ins.size() && k < 16; ++k) {
      // A value of 0 or more is an attribute slot. The face register becomes -2, other registers
      // of that file -1, and an input for which links has no slot -3.
      int a;
      if (ins[k].file == shader::RegFile::MiscType)
        a = ins[k].reg == shader::kMiscFace ? -2 : -1;
      else
        a = links.Slot(ins[k].usage, ins[k].usage_index);
      if (a < 0 && ins[k].file != shader::RegFile::MiscType) a = -3;
      rs.shader.input_attr[k] = a;
      // Slots 0 and 3 together give the mask 9.
      if (a >= 0) attr_mask |= 1u << a;
    }
    const auto& outs = prog.outputs();
    for (size_t k = 0; k < outs.size(); ++k) {
      // Colour outputs with an index other than 0 are passed over, in keeping with the single
      // render target.
      if (outs[k].usage == shader::Usage::Color && outs[k].usage_index == 0) rs.shader.color_output = int(k);
      if (outs[k].usage == shader::Usage::Depth) rs.shader.depth_output = int(k);
    }
  } else {
    DeriveStages(state_, &rs, &attr_mask);
  }
  rs.attr_mask = attr_mask;
  // Has to follow DeriveOutputState, which fills the raster state it changes. It also has to come
  // before the vertex pointer is taken below, because appending the corners can move the array.
  if (points) ExpandPoints(&d, processed, primitives);
  // The fixed-function transform and lighting stay dirty until a fixed-function draw
  // derives them; everything else is rebuilt above on every draw.
  pipeline_->dirty &= kDirtyTransform | kDirtyLighting;

  core::ColorTarget color;
  // The raw words travel together with the pending data, so that the core gets both halves of the
  // surface's state, including fast clears that are not written out yet.
  color.words = rt->raw_words();
  color.pending = rt->pending();
  color.width = rt->width();
  color.height = rt->height();
  color.samples = rt->samples();
  color.force_alpha = rt->format() == D3DFMT_X8R8G8B8;
  core::DepthTarget depth;
  if (depth_ok) {
    depth.words = ds->raw_words();
    depth.pending = ds->pending();
    depth.width = ds->width();
    depth.height = ds->height();
    depth.samples = ds->samples();
    depth.bits = GetFormatInfo(ds->format()).depth_bits;
    depth.has_stencil = ds->format() == D3DFMT_D24S8;
    // Without this, a later depth-only clear would put the old uniform value over the stencil
    // values drawn here.
    if (rs.stencil.enable) ds->set_uniform_stencil(-1);  // the draw may write stencil values
  }
  // Large draws are split into bands across the worker threads.
  uint32_t triangle_count = points ? 2 * primitives : primitives;
  // The test looks at the height of the clip rectangle, not at the number of triangles. Between
  // rows 100 and 120 there are just 20 rows, so such a draw stays on the calling thread even when
  // a pool exists.
  if (d.pool && rs.clip_rect[3] - rs.clip_rect[1] >= 32) {
    core::DrawTrianglesBanded(rs, color, depth, d.vertices.data(), d.triangles.data(), triangle_count, d.pool.get(),
                              d.worker_scratch.data(), d.worker_ps_ptr.data());
  } else {
    core::DrawTriangles(rs, color, depth, d.vertices.data(), d.triangles.data(), triangle_count, d.scratch);
  }
  // The core wrote through raw pointers, so the surfaces have to be told here that their contents
  // changed.
  rt->Touch();
  if (depth_ok) ds->Touch();
  return D3D_OK;
}

}  // namespace lumaveil::d3d9
