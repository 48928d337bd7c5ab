// Clear and the Draw* calls. A draw checks its arguments, brings the derived pipeline state
// up to date (only the pieces whose dirty bits are set), then runs the per-draw phases of
// draw_phases.h and hands plain structs to the API-neutral core (core/).
#include <algorithm>
#include <cstring>

#include "core/format.h"
#include "device.h"
#include "draw_phases.h"
#include "pipeline.h"
#include "query.h"
#include "surface.h"

namespace lumaveil::d3d9 {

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

void FillRect(Surface* s, const RECT& r, uint32_t value) {
  if (IsFloatFormat(s->format())) {  // the colour's channels / 255 in each texel
    const uint32_t bytes = GetFormatInfo(s->format()).bytes_per_unit;
    uint8_t texel[16];
    EncodeFromArgb(s->format(), &value, 1, texel);
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x)
        std::memcpy(s->bytes() + size_t(y) * s->pitch() + size_t(x) * bytes, texel, bytes);
    s->Touch();
    return;
  }
  if (r.left == 0 && r.top == 0 && r.right == LONG(s->width()) && r.bottom == LONG(s->height())) {
    s->FastClear(value);  // the whole surface: recorded per tile, written when touched
    return;
  }
  uint32_t samples = s->samples();
  for (LONG y = r.top; y < r.bottom; ++y) {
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

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  // Null rectangles clear the whole viewport whatever the count: programs that pass a count
  // with them clear as they meant to on the real runtime.
  if (!rects) count = 0;
  if (flags & ~DWORD(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL) || !flags)
    return Fail(D3DERR_INVALIDCALL, "Clear", "bad flags");
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth_stencil_)
    return Fail(D3DERR_INVALIDCALL, "Clear", "no depth-stencil surface bound");
  if ((flags & D3DCLEAR_STENCIL) && depth_stencil_->format() != D3DFMT_D24S8)
    return Fail(D3DERR_INVALIDCALL, "Clear", "the depth surface has no stencil");
  if (!(z >= 0.0f && z <= 1.0f) && (flags & D3DCLEAR_ZBUFFER))
    return Fail(D3DERR_INVALIDCALL, "Clear", "z outside 0..1");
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
  auto color_word = [color](const Surface* target) {
    return target->format() == D3DFMT_X8R8G8B8 ? (color | 0xFF000000u) : color;
  };
  // Depth words: depth in the low bits, D24S8 stencil in bits 24..31; `replace` are the
  // bits this clear writes.
  uint32_t depth_value = 0, replace = 0;
  if (depth_stencil_) {
    bool has_stencil = depth_stencil_->format() == D3DFMT_D24S8;
    uint32_t depth_bits = has_stencil ? 0x00FFFFFFu : 0xFFFFFFFFu;
    if (flags & D3DCLEAR_ZBUFFER) {
      depth_value |= QuantiseDepth(z, GetFormatInfo(depth_stencil_->format()).depth_bits);
      replace |= depth_bits;
    }
    if (flags & D3DCLEAR_STENCIL) {
      depth_value |= (stencil & 0xFF) << 24;
      replace |= 0xFF000000u;
    }
  }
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
    if (flags & D3DCLEAR_TARGET) {
      FillRect(render_target_, r, color_word(render_target_));
      // Every bound target is cleared, each within its own size.
      for (Surface* target : more_targets_) {
        if (!target) continue;
        RECT t = {r.left, r.top, std::min(r.right, LONG(target->width())), std::min(r.bottom, LONG(target->height()))};
        if (t.left < t.right && t.top < t.bottom) FillRect(target, t, color_word(target));
      }
    }
    if (replace && r.right <= LONG(depth_stencil_->width()) && r.bottom <= LONG(depth_stencil_->height()))
      ClearDepthStencil(depth_stencil_, r, depth_value, replace);
  }
  return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT start_vertex, UINT count) {
  DrawCall draw("DrawPrimitive", type, count);
  draw.start_vertex = start_vertex;
  return Draw(draw);
}

HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT base_vertex, UINT, UINT, UINT start_index, UINT count) {
  DrawCall draw("DrawIndexedPrimitive", type, count);
  draw.indexed = true;
  draw.base_vertex = base_vertex;
  draw.start_index = start_index;
  return Draw(draw);
}

HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride) {
  if (!vertices || stride == 0) return Fail(D3DERR_INVALIDCALL, "DrawPrimitiveUP", "null vertices or zero stride");
  DrawCall draw("DrawPrimitiveUP", type, count);
  draw.up_vertices = vertices;
  draw.up_stride = stride;
  HRESULT hr = Draw(draw);
  if (SUCCEEDED(hr)) SetStreamSource(0, nullptr, 0, 0);  // the UP calls leave stream 0 unset
  return hr;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT min_index, UINT vertex_count, UINT count,
                                       const void* indices, D3DFORMAT format, const void* vertices, UINT stride) {
  if (!vertices || !indices || stride == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
    return Fail(D3DERR_INVALIDCALL, "DrawIndexedPrimitiveUP", "bad vertices, indices, stride or format");
  DrawCall draw("DrawIndexedPrimitiveUP", type, count);
  draw.indexed = true;
  draw.up_vertices = vertices;
  draw.up_stride = stride;
  draw.up_vertex_end = min_index + vertex_count;  // the array holds vertices [0, MinVertexIndex + NumVertices)
  draw.up_indices = indices;
  draw.up_index_format = format;
  HRESULT hr = Draw(draw);
  if (SUCCEEDED(hr)) {
    SetStreamSource(0, nullptr, 0, 0);  // the UP calls leave stream 0 and the indices unset
    SetIndices(nullptr);
  }
  return hr;
}

// Render targets drawn together have target 0's size, bit depth and single sample.
HRESULT Device::CheckTargetsMatch(const char* call) const {
  for (const Surface* target : more_targets_) {
    if (!target) continue;
    if (target->width() != render_target_->width() || target->height() != render_target_->height() ||
        GetFormatInfo(target->format()).bytes_per_unit != GetFormatInfo(render_target_->format()).bytes_per_unit ||
        render_target_->samples() > 1)
      return Fail(D3DERR_INVALIDCALL, call, "render targets differ in size, bit depth or multisampling");
  }
  return D3D_OK;
}

HRESULT Device::Draw(const DrawCall& draw) {
  if (draw.type < D3DPT_POINTLIST || draw.type > D3DPT_TRIANGLEFAN)
    return Fail(D3DERR_INVALIDCALL, draw.call, "bad primitive type");
  if (!state_.declaration) return Fail(D3DERR_INVALIDCALL, draw.call, "no vertex declaration or FVF set");
  if (draw.primitives == 0) return D3D_OK;
  if (draw.primitives > 0xFFFFFF) return Fail(D3DERR_INVALIDCALL, draw.call, "too many primitives");
  if (IsLost() || needs_reset_) return D3D_OK;  // a lost device draws nothing
  PipelineData& d = *pipeline_->data;
  if (HRESULT hr = CheckTargetsMatch(draw.call); FAILED(hr)) return hr;
  if (HRESULT hr = Validate(state_, draw, render_target_, depth_stencil_, pipeline_.get()); FAILED(hr)) return hr;
  if (HRESULT hr = DecodeIndices(state_, draw, &d); FAILED(hr)) return hr;
  if (HRESULT hr = CheckVertexBounds(draw, d); FAILED(hr)) return hr;
  AssemblePrimitives(state_, draw, &d);
  // The fixed-function transform and lighting stay dirty until a fixed-function draw
  // derives them.
  RunVertexStage(state_, pipeline_->dirty & (kDirtyTransform | kDirtyLighting), &d);
  if (!state_.vertex_shader) pipeline_->dirty &= ~uint32_t(kDirtyTransform | kDirtyLighting);
  StoreFogDepth(&d);
  WrapTexCoords(&d);
  ApplyFillMode(state_, &d);
  ExpandPoints(state_, &d);
  BindTargets(state_, render_target_, more_targets_, depth_stencil_, &d);
  d.raster.count_samples = !counting_.empty();
  Dispatch(render_target_, more_targets_, depth_stencil_, &d);
  if (d.raster.count_samples) {
    uint64_t samples = core::TakeSamplesPassed(d.scratch);
    for (core::RasterScratch* scratch : d.worker_scratch) samples += core::TakeSamplesPassed(scratch);
    for (Query* query : counting_) query->AddSamples(samples);
  }
  return D3D_OK;
}

}  // namespace lumaveil::d3d9
