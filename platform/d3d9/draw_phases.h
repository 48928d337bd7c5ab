// The phases of a draw. Device::Draw (device_draw.cpp) runs them in order:
//
//   validation (only the pieces whose dirty bits are set, see pipeline.h):
//     fetch layout       declaration + streams -> where each element is read
//     vertex-stage link  shader inputs/outputs to elements and attribute slots, constants
//     viewport mapping   clip space -> screen, clip rectangle
//     output state       depth, stencil, alpha test, blending, write mask, multisampling
//     pixel-stage link   texture stages or the pixel shader, the attributes they read
//   every draw:
//     index decoding     the draw's vertex indices, their range and bounds
//     primitive assembly the topology as triangles, lines or points
//     vertex stage       fetch and transform (fixed function or the vertex shader)
//     fog depth          clip z and w for table fog
//     texture wrapping   WRAP0..7: wrapped coordinates interpolate the short way round
//     fill mode          culled triangles' edges as lines or vertices as points (FILLMODE)
//     point expansion    points as screen-aligned squares of two triangles
//     target binding     texture contents and the targets' storage as they are now
//     dispatch           the core's rasterizer, in bands over the worker threads
//
// Each phase that can refuse a draw returns an HRESULT through Fail.
#pragma once

#include <d3d9.h>

#include <memory>
#include <vector>

#include "core/draw.h"
#include "core/vertex.h"
#include "interpreter.h"
#include "pipeline.h"
#include "state.h"
#include "validate.h"

namespace lumaveil::d3d9 {

class Surface;

namespace core {
class WorkerPool;
}

// One Draw* call's arguments.
struct DrawCall {
  DrawCall(const char* api_call, D3DPRIMITIVETYPE primitive_type, UINT primitive_count)
      : type(primitive_type), primitives(primitive_count), call(api_call) {}

  D3DPRIMITIVETYPE type;
  UINT primitives;
  UINT start_vertex = 0;  // first vertex of a non-indexed draw
  bool indexed = false;
  INT base_vertex = 0;  // added to every index
  UINT start_index = 0;
  // DrawPrimitiveUP / DrawIndexedPrimitiveUP: the caller's vertices as stream 0, its indices.
  const void* up_vertices = nullptr;
  UINT up_stride = 0;
  UINT up_vertex_end = 0;  // indexed: the array holds vertices [0, up_vertex_end)
  const void* up_indices = nullptr;
  D3DFORMAT up_index_format = D3DFMT_UNKNOWN;
  const char* call;

  // Vertices the topology reads.
  uint32_t vertex_count() const {
    switch (type) {
      case D3DPT_POINTLIST:
        return primitives;
      case D3DPT_LINELIST:
        return primitives * 2;
      case D3DPT_LINESTRIP:
        return primitives + 1;
      case D3DPT_TRIANGLELIST:
        return primitives * 3;
      default:
        return primitives + 2;
    }
  }
};

// What validation derives (kept until a dirty bit says otherwise) and the memory draws reuse.
struct PipelineData {
  // Fetch layout.
  core::FetchLayout layout;
  // Vertex-stage link.
  bool pretransformed = false;  // POSITIONT vertices without a vertex shader
  core::FixedFunction ff;       // element slots here; matrices and lights: kDirtyTransform/Lighting
  core::ShaderVertexLinks vlinks;
  AttributeLinks links;  // vertex shader outputs -> attribute slots, read by the pixel-stage link
  shader::Executor vs_exec;
  DeviceSampler vs_sampler;
  int point_size_attr = -1;     // the attribute slot of the vertex shader's oPts, or -1
  int point_size_element = -1;  // fixed function: the layout element of PSIZE, or -1
  // Viewport mapping, output state and pixel-stage link.
  core::RasterState raster;
  bool depth_ok = false;  // the depth buffer takes part
  shader::Executor ps_exec;
  DeviceSampler ps_sampler;
  uint32_t sampled_slots = 0;               // sampler slots (bit per slot) whose textures the derived state reads
  uint8_t wrap[core::kMaxAttributes] = {};  // WRAPn bits by attribute slot
  bool wraps = false;                       // any of them set

  // Per draw.
  uint32_t first_vertex = 0, processed = 0;  // the vertex range the vertex stage runs on
  std::vector<core::Vertex> vertices;
  std::vector<uint32_t> triangles;  // 3 vertex indices each
  std::vector<core::Line> lines;
  std::vector<uint32_t> points;          // 2 each: the point's vertex, the vertex whose colours flat shading takes
  std::vector<uint32_t> vertex_indices;  // relative to first_vertex
  core::ColorTarget color;
  core::ColorTarget more_color[core::kMaxColorTargets - 1];  // render targets 1..3
  core::DepthTarget depth;
  core::RasterScratch* scratch = core::CreateRasterScratch();
  // Worker threads (created with the device; one thread means none).
  std::unique_ptr<core::WorkerPool> pool;
  std::vector<core::RasterScratch*> worker_scratch;
  std::vector<std::unique_ptr<shader::Executor>> worker_ps;
  std::vector<shader::Executor*> worker_ps_ptr;

  PipelineData();
  ~PipelineData();
};

// >>validation
// Rebuilds the pieces whose dirty bits are set, then clears the bits it consumed (transform
// and lighting stay set until a fixed-function draw derives them).
HRESULT Validate(const DeviceState& s, const DrawCall& draw, const Surface* rt, const Surface* ds, Pipeline* pipeline);
HRESULT BuildFetchLayout(const DeviceState& s, const DrawCall& draw, PipelineData* d);
HRESULT LinkVertexStage(const DeviceState& s, const DrawCall& draw, PipelineData* d);
void MapViewport(const DeviceState& s, const Surface* rt, PipelineData* d);
void BuildOutputState(const DeviceState& s, const Surface* rt, const Surface* ds, PipelineData* d);
void LinkPixelStage(const DeviceState& s, PipelineData* d);

// >>every draw
HRESULT DecodeIndices(const DeviceState& s, const DrawCall& draw, PipelineData* d);
HRESULT CheckVertexBounds(const DrawCall& draw, const PipelineData& d);
void AssemblePrimitives(const DeviceState& s, const DrawCall& draw, PipelineData* d);
// `derive_fixed_function`: the matrices and lights changed since the last fixed-function draw.
void RunVertexStage(const DeviceState& s, bool derive_fixed_function, PipelineData* d);
void StoreFogDepth(PipelineData* d);
void WrapTexCoords(PipelineData* d);
void ApplyFillMode(const DeviceState& s, PipelineData* d);
void ExpandPoints(const DeviceState& s, PipelineData* d);
// `more` holds render targets 1..3 (null: not bound).
void BindTargets(const DeviceState& s, Surface* rt, Surface* const* more, Surface* ds, PipelineData* d);
void Dispatch(Surface* rt, Surface* const* more, Surface* ds, PipelineData* d);

}  // namespace lumaveil::d3d9
