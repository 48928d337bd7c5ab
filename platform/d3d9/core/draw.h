// The plain structs the device hands to the rasterizer core: processed vertices, the
// targets, and everything the clip/setup/raster/pixel/output stages read for one draw.
// Nothing here knows about COM or HRESULTs.
//
// Spaces: Vertex::pos is clip space (x, y, z, w), kept when -w <= x, y <= w and
// 0 <= z <= w. Screen space has y pointing down and pixel (i, j) centred on the integer
// point (i, j). Colours are floats in [0, 1] (r, g, b, a), except a pixel shader's colours
// into a float target, which are not clamped.
#pragma once

#include <cstdint>

#include "float_texel.h"
#include "sample.h"
#include "tiles.h"

namespace lumaveil::shader {
class Program;
class Executor;
class TextureSampler;
}  // namespace lumaveil::shader

namespace lumaveil::d3d9::core {

// Interpolated attributes: the two vertex colours, eight texture-coordinate sets, fog, then
// extra vs_3_0 -> ps_3_0 outputs linked by semantic.
constexpr int kAttrDiffuse = 0;
constexpr int kAttrSpecular = 1;
constexpr int kAttrTex0 = 2;
constexpr int kAttrFog = 10;  // [0] the vertex fog factor, [1] clip z, [2] clip w (for table fog)
constexpr int kAttrExtra0 = 11;
constexpr int kMaxAttributes = 17;

struct Vertex {
  float pos[4];  // clip space
  float attr[kMaxAttributes][4];
};

struct ColorTarget {
  uint32_t* words = nullptr;  // one 0xAARRGGBB per sample, samples of a pixel adjacent
  uint32_t width = 0, height = 0, samples = 1;
  bool force_alpha = false;         // X8R8G8B8: the alpha byte is written as 0xFF
  PendingClear* pending = nullptr;  // tiles of a fast clear not yet written, or null
  // Targets 1..3 of a multiple-render-target draw (entry i is target i + 1; null words: not
  // bound). They share this target's size, have one sample and no pending clear; each
  // receives the pixel shader's oC(i + 1), blended with the shared blend state.
  const ColorTarget* more = nullptr;
  int more_count = 0;
  // A float target (float_texel.h): `words` holds its texels in this layout instead (samples
  // adjacent, no pending clear); colours reach it unquantised, and only half-float targets
  // blend (32-bit float ones are written without blending).
  FloatLayout float_layout;
  bool srgb = false;  // D3DRS_SRGBWRITEENABLE on an 8-bit target: blended in linear, stored as sRGB
};

constexpr int kMaxColorTargets = 4;

// Depth words hold the quantised depth in their low `bits` bits and, for D24S8, the
// stencil value in bits 24..31.
struct DepthTarget {
  uint32_t* words = nullptr;  // null: no depth buffer
  uint32_t width = 0, height = 0, samples = 1;
  uint32_t bits = 24;  // 16 or 24
  bool has_stencil = false;
  PendingClear* pending = nullptr;
};

// Every sample of a pixel of the target, as a coverage mask.
inline uint32_t AllSamples(uint32_t samples) { return samples >= 32 ? 0xFFFFFFFFu : ((1u << samples) - 1); }
// The depth bits of a stored word, and the scale that quantises [0, 1] onto them (0: no buffer).
inline uint32_t DepthMask(const DepthTarget& depth) {
  return depth.words ? uint32_t((uint64_t(1) << depth.bits) - 1) : 0;
}
inline float DepthScale(const DepthTarget& depth) {
  return depth.words ? float((uint64_t(1) << depth.bits) - 1) : 0.0f;
}

enum class Cull : uint8_t { None, Clockwise, CounterClockwise };

// D3DCMPFUNC values.
enum class CompareFunc : uint8_t { Never = 1, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };

// D3DSTENCILOP values: KEEP 1, ZERO, REPLACE, INCRSAT, DECRSAT, INVERT, INCR, DECR 8.
struct StencilFace {
  CompareFunc func = CompareFunc::Always;
  uint8_t fail = 1, depth_fail = 1, pass = 1;
};

struct StencilState {
  bool enable = false;
  uint8_t ref = 0, mask = 0xFF, write_mask = 0xFF;
  StencilFace front;  // clockwise on screen
  StencilFace back;   // counter-clockwise: the CCW_* states in two-sided mode, else = front
};

struct BlendState {
  bool enable = false;
  uint8_t src = 2, dst = 1, op = 1;        // D3DBLEND / D3DBLENDOP for colour
  uint8_t src_a = 2, dst_a = 1, op_a = 1;  // for alpha (equal to colour unless separate)
  float factor[4] = {1, 1, 1, 1};          // D3DRS_BLENDFACTOR
};

// One fixed-function texture stage.
struct Stage {
  uint8_t color_op = 1, alpha_op = 1;  // D3DTEXTUREOP
  uint8_t color_arg[3] = {1, 2, 1};    // D3DTA: [0] = ARG0, [1] = ARG1, [2] = ARG2
  uint8_t alpha_arg[3] = {1, 2, 1};
  bool result_temp = false;              // RESULTARG = TEMP
  uint8_t coord = 0;                     // the attribute's texture-coordinate set
  int8_t projected = -1;                 // TTFF_PROJECTED: u and v are divided by this component (-1: not)
  const TextureView* texture = nullptr;  // null: reads as opaque white
  SamplerParams sampler;
  float constant[4] = {0, 0, 0, 0};  // D3DTSS_CONSTANT
  // BUMPENVMAP(LUMINANCE): the next stage samples at (u, v) + bump_matrix * (du, dv), where
  // bump_matrix = {M00, M01, M10, M11}; luminance = sat(L * scale + offset).
  float bump_matrix[4] = {0, 0, 0, 0};
  float luminance_scale = 0, luminance_offset = 0;
};

// D3DFOGMODE values.
enum class FogMode : uint8_t { None = 0, Exp = 1, Exp2 = 2, Linear = 3 };

// Fog blended into the colour after the texture stages (or a ps_1_x/ps_2_x shader):
//   colour.rgb = f * colour.rgb + (1 - f) * fog colour
// with f from the vertex stage (attribute kAttrFog[0]) or, for table fog, from the pixel's
// depth: eye w under a perspective projection, device z under an affine one.
struct FogState {
  bool enable = false;
  FogMode table = FogMode::None;  // FOGTABLEMODE (None: the vertex factor)
  bool use_w = false;
  float start = 0, end = 1, density = 1;
  float color[3] = {0, 0, 0};
};

struct PixelShaderBinding {
  const shader::Program* program = nullptr;                    // null: the texture stages run
  shader::Executor* executor = nullptr;                        // bound to program, constants and sampler
  int input_attr[16] = {};                                     // program input k reads attribute input_attr[k];
                                                               // -1 = vPos, -2 = vFace, -3 = zero
  int color_output = -1;                                       // program output slot of oC0
  int more_color_output[kMaxColorTargets - 1] = {-1, -1, -1};  // slots of oC1..oC3, -1 if not written
  int depth_output = -1;                                       // program output slot of oDepth, -1 if none
};

constexpr int kMaxUserClipPlanes = 6;

struct RasterState {
  // The enabled user clip planes in clip space (a x + b y + c z + d w >= 0 inside).
  float user_planes[kMaxUserClipPlanes][4] = {};
  int user_plane_count = 0;
  // Clip space -> screen: screen = (x / w) * scale + offset, per axis (z: depth range).
  float scale[3] = {1, 1, 1}, offset[3] = {0, 0, 0};
  int32_t clip_rect[4] = {0, 0, 0, 0};  // left, top, right, bottom (exclusive): viewport ∩ scissor ∩ target
  Cull cull = Cull::CounterClockwise;
  bool flat = false;
  bool depth_test = false, depth_write = false;
  CompareFunc depth_func = CompareFunc::LessEqual;
  // Added to a triangle's depth (in [0, 1] units): depth_bias + its steepest depth slope per
  // pixel times slope_scale_depth_bias.
  float depth_bias = 0, slope_scale_depth_bias = 0;
  StencilState stencil;  // only with a depth target that has stencil
  bool alpha_test = false;
  CompareFunc alpha_func = CompareFunc::Always;
  uint32_t alpha_ref = 0;  // 0..255
  BlendState blend;
  uint32_t write_mask = 0xFFFFFFFFu;  // bits of the 0xAARRGGBB word that may change
  uint32_t more_write_mask[kMaxColorTargets - 1] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};  // targets 1..3
  bool per_sample_coverage = true;  // MULTISAMPLEANTIALIAS on a multisampled target
  uint32_t sample_mask = 0xFFFFFFFFu;
  uint32_t attr_mask = 0;     // attributes to interpolate
  uint32_t attr_uv_mask = 0;  // of those, the ones read as (u, v) only: z and w are not interpolated
  // Fixed-function pixel stage.
  int stage_count = 0;  // stages before the first COLOROP DISABLE
  Stage stages[8];
  float tfactor[4] = {1, 1, 1, 1};
  bool add_specular = false;
  FogState fog;
  PixelShaderBinding shader;
  bool count_samples = false;  // an occlusion query is counting: see TakeSamplesPassed
  uint8_t unclamped_targets = 0;  // bit t: target t is a float target, given the shader's oCt unclamped
};

// Per-draw scratch the rasterizer reuses (grown, never shrunk).
struct RasterScratch;
RasterScratch* CreateRasterScratch();
void DestroyRasterScratch(RasterScratch* scratch);
// The samples that passed every test in draws with count_samples since the last call.
uint64_t TakeSamplesPassed(RasterScratch* scratch);

// Clips, sets up and rasterises the triangles (3 indices each into `vertices`).
void DrawTriangles(const RasterState& state, const ColorTarget& color, const DepthTarget& depth, const Vertex* vertices,
                   const uint32_t* indices, uint32_t triangle_count, RasterScratch* scratch);

// One line: its ends, the vertex whose colours flat shading takes, and whether the pixel
// holding the end point is drawn (D3DRS_LASTPIXEL, see line.h).
struct Line {
  uint32_t a, b, provoking;
  bool last_pixel;
};

// Clips and rasterises the lines, with the same pixel stage and output merger as triangles.
void DrawLines(const RasterState& state, const ColorTarget& color, const DepthTarget& depth, const Vertex* vertices,
               const Line* lines, uint32_t line_count, RasterScratch* scratch);

class WorkerPool;

// The same, split into horizontal bands of whole tiles run on the pool's workers; worker w
// uses scratch[w] and, with a pixel shader, executors[w] (bound like state.shader.executor).
void DrawTrianglesBanded(const RasterState& state, const ColorTarget& color, const DepthTarget& depth,
                         const Vertex* vertices, const uint32_t* indices, uint32_t triangle_count, WorkerPool* pool,
                         RasterScratch* const* scratch, shader::Executor* const* executors);
void DrawLinesBanded(const RasterState& state, const ColorTarget& color, const DepthTarget& depth,
                     const Vertex* vertices, const Line* lines, uint32_t line_count, WorkerPool* pool,
                     RasterScratch* const* scratch, shader::Executor* const* executors);

}  // namespace lumaveil::d3d9::core
