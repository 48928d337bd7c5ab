// Clipping, triangle setup, coverage and the output merger.
//
// Clipping: in clip space against the near (z >= 0) and far (z <= w) planes and a guard
// band of kGuardBandPixels around the target (screen y points down); a triangle crossing
// a plane is cut (Sutherland-Hodgman) and the polygon drawn as a fan. Attributes are
// interpolated linearly in clip space, which stays perspective-correct.
//
// Setup and coverage: screen positions in 24.8 fixed point. Pixel (i, j) is centred on
// the integer point (i, j); samples sit at the standard 2/4/8-sample offsets (1/16 pixel
// units) around the centre. Edge functions are exact 64-bit integers; a sample exactly on
// an edge is inside only for top edges (horizontal, triangle below) and left edges
// (triangle to the right), so shared edges are drawn once. Coverage is walked in 8x8-pixel
// blocks (each one tile of a pending fast clear): a block outside one edge is skipped, a
// block inside all three is taken whole (full_mask), others are tested per pixel centre or
// per sample. A block goes two pixel rows (up to four quads, one batch) at a time.
//
// Attributes: screen-space barycentrics b_i, perspective-corrected with 1/w at the pixel
// centre (one colour evaluation per pixel). Depth: z/w, linear in screen space, evaluated
// per sample and quantised to the depth buffer's bits (depth_test.h). The early depth test
// runs on four adjacent pixels at a time on one-sample targets, on one pixel's samples at a
// time otherwise; the late tests (stencil, alpha test, texkill, oDepth) run per sample in
// Output.
#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cmath>
#include <cstring>
#include <vector>

#include "depth_test.h"
#include "draw.h"
#include "interpreter.h"
#include "pixel.h"
#include "workers.h"

namespace lumaveil::d3d9::core {

struct RasterScratch {
  PixelBatch batch;
  std::vector<Vertex> clip_pool;  // vertices made by clipping (capacity kept across draws)
};

RasterScratch* CreateRasterScratch() { return new RasterScratch(); }
void DestroyRasterScratch(RasterScratch* scratch) { delete scratch; }

namespace {

constexpr int kSubBits = 8;
constexpr int64_t kSub = 1 << kSubBits;
constexpr float kGuardBandPixels = 16384.0f;
static_assert(kSub * 32768 < (int64_t(1) << 31), "24.8 positions within the guard band fit in 32 bits");

// Standard sample offsets in 1/16 pixel from the centre.
constexpr int8_t kOffsets1[1][2] = {{0, 0}};
constexpr int8_t kOffsets2[2][2] = {{4, 4}, {-4, -4}};
constexpr int8_t kOffsets4[4][2] = {{-2, -6}, {6, -2}, {-6, 2}, {2, 6}};
constexpr int8_t kOffsets8[8][2] = {{1, -3}, {-1, 3}, {5, 1}, {-3, -5}, {-5, 5}, {-7, -1}, {3, 7}, {7, -7}};

const int8_t (*SampleOffsets(uint32_t samples))[2] {
  switch (samples) {
    case 2:
      return kOffsets2;
    case 4:
      return kOffsets4;
    case 8:
      return kOffsets8;
    default:
      return kOffsets1;
  }
}

inline bool Compare(CompareFunc f, uint32_t a, uint32_t b) {
  switch (f) {
    case CompareFunc::Never:
      return false;
    case CompareFunc::Less:
      return a < b;
    case CompareFunc::Equal:
      return a == b;
    case CompareFunc::LessEqual:
      return a <= b;
    case CompareFunc::Greater:
      return a > b;
    case CompareFunc::NotEqual:
      return a != b;
    case CompareFunc::GreaterEqual:
      return a >= b;
    case CompareFunc::Always:
      return true;
  }
  return true;
}

struct Plane {
  float a, b, c, d;
  float Eval(const float* p) const { return a * p[0] + b * p[1] + c * p[2] + d * p[3]; }
};

// One rasterisable triangle after clipping, in screen space.
struct SetupVertex {
  float x, y, z, inv_w;
  const float (*attr)[4];
};

// Quad k of a row of four quads (pixel bits as in Rasterizer::QuadRow) as its lanes' bits.
inline uint32_t QuadPixels(uint32_t pixels, int k) {
  return ((pixels >> (2 * k)) & 3) | (((pixels >> (8 + 2 * k)) & 3) << 2);
}

class Rasterizer {
 public:
  Rasterizer(const RasterState& st, const ColorTarget& color, const DepthTarget& depth, PixelBatch& batch)
      : st_(st), color_(color), depth_(depth), batch_(batch) {
    samples_ = color.samples;
    offsets_ = SampleOffsets(samples_);
    depth_scale_ = depth.words ? float((uint64_t(1) << depth.bits) - 1) : 0.0f;
    depth_mask_ = depth.words ? uint32_t((uint64_t(1) << depth.bits) - 1) : 0;
    stencil_ = depth.has_stencil && st.stencil.enable;
    early_depth_ = !st.alpha_test && !stencil_ &&
                   !(st.shader.program && (st.shader.depth_output >= 0 || st.shader.program->uses_texkill()));
    all_samples_ = samples_ >= 32 ? 0xFFFFFFFFu : ((1u << samples_) - 1);
    sample_mask_ = st.sample_mask & all_samples_;
    per_sample_ = st.per_sample_coverage && samples_ > 1;
    test_depth_ = depth.words && early_depth_ && st.depth_test;
    compare_bits_ = uint32_t(st.depth_func) - 1;
    no_depth_work_ = !depth.words || (early_depth_ && !st.depth_test);
    row_depth_ = test_depth_ && samples_ == 1;
    uint32_t write_mask = st.write_mask | (color.force_alpha ? 0xFF000000u : 0);
    plain_output_ = !st.alpha_test && !(depth.words && !early_depth_) && !st.blend.enable && write_mask == 0xFFFFFFFFu;
  }

  // Takes the tiles this draw (or band) materialised off the targets' shared pending counts.
  ~Rasterizer() {
    if (materialised_color_) color_.pending->count -= materialised_color_;
    if (materialised_depth_) depth_.pending->count -= materialised_depth_;
  }

  void Triangle(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& provoking);

 private:
  void QuadRow(int32_t qx0, int32_t qy, uint32_t live, bool full);
  void LateDepthQuads(int32_t qx0, int32_t qy, uint32_t pixels, bool uniform);
  void EdgeValues(int32_t px, int32_t py, int64_t e[3]) const;
  uint32_t RowCoverage(int32_t px0, int32_t py) const;
  uint32_t SampleCoverage(int32_t px, int32_t py) const;
  uint32_t DepthRows(int32_t qx0, int32_t qy, uint32_t pixels);
  template <int kSamples, bool kUniform>
  uint32_t SamplePixels(int32_t qx0, int32_t qy, uint32_t pixels, uint32_t* samples);
  template <bool kUniform>
  uint32_t SamplePixelsOf(int32_t qx0, int32_t qy, uint32_t pixels, uint32_t* samples);
  template <bool kPerPixel>
  void AddQuads(int32_t qx0, int32_t qy, uint32_t pixels, const uint32_t* samples);
  void CommitQuad(int32_t qx, int32_t qy);
  void Flush();
  void Output(int lane, int32_t px, int32_t py);
  void StoreSamples(uint32_t* pixel, uint32_t cov, uint32_t word) const;
  uint32_t Blend(uint32_t dst, const float* src) const;

  const RasterState& st_;
  const ColorTarget& color_;
  const DepthTarget& depth_;
  PixelBatch& batch_;
  uint32_t materialised_color_ = 0, materialised_depth_ = 0;  // tiles written from a pending clear
  uint32_t samples_;
  const int8_t (*offsets_)[2];
  float depth_scale_;
  uint32_t depth_mask_;  // depth bits of a stored word
  bool stencil_;         // the stencil test runs (late, per sample, in Output)
  bool early_depth_;
  uint32_t all_samples_;
  uint32_t sample_mask_;   // MULTISAMPLEMASK within the target's samples
  bool per_sample_;        // coverage per sample, not at the pixel centre for all samples
  bool test_depth_;        // the early depth test runs while rasterising
  uint32_t compare_bits_;  // of the depth test (see depth_test.h)
  bool no_depth_work_;     // nothing to do for depth while rasterising
  bool row_depth_;         // the early depth test on the pixels of one-sample rows
  bool plain_output_;      // Output only packs and stores: no alpha test, late depth, blend or mask
  // Per-triangle coverage and depth (set in Triangle, read while rasterising). Edge i is
  // E_i(p) = step_x px + step_y py + c in 24.8 units at pixel p, less its fill-rule threshold,
  // so a point is inside when all three are >= 0.
  int64_t edge_step_x_[3], edge_step_y_[3], edge_c_[3];
  int64_t sample_edge_[3][16];  // per-sample offsets of each edge function
  float sample_dz_[16];         // and of depth
  float za_ = 0, zb_ = 0, zc_ = 0;  // depth plane z(x, y) = za (x - ref_x) + zb (y - ref_y) + zc
  // Per-triangle interpolation (set in Triangle, read in Flush).
  SetupVertex v_[3];
  float bary_a_[3], bary_b_[3], bary_c_[3];  // b_i(x, y) = a (x - ref_x) + b (y - ref_y) + c
  int32_t ref_x_ = 0, ref_y_ = 0;
  const float (*flat_attr_)[4] = nullptr;
};

void Rasterizer::Triangle(const Vertex& va, const Vertex& vb, const Vertex& vc, const Vertex& provoking) {
  if (!sample_mask_) return;  // no sample can be written
  const Vertex* in[3] = {&va, &vb, &vc};
  int64_t fx[3], fy[3];
  for (int i = 0; i < 3; ++i) {
    const Vertex& v = *in[i];
    float inv_w = 1.0f / v.pos[3];
    v_[i].x = v.pos[0] * inv_w * st_.scale[0] + st_.offset[0];
    v_[i].y = v.pos[1] * inv_w * st_.scale[1] + st_.offset[1];
    v_[i].z = v.pos[2] * inv_w * st_.scale[2] + st_.offset[2];
    v_[i].inv_w = inv_w;
    v_[i].attr = v.attr;
    if (!std::isfinite(v_[i].x) || !std::isfinite(v_[i].y)) return;  // degenerate after clipping
    fx[i] = std::llrint(double(v_[i].x) * kSub);
    fy[i] = std::llrint(double(v_[i].y) * kSub);
  }
  int64_t area = (fx[1] - fx[0]) * (fy[2] - fy[0]) - (fx[2] - fx[0]) * (fy[1] - fy[0]);
  if (area == 0) return;  // degenerate: nothing drawn
  bool clockwise = area > 0;
  if (st_.cull == Cull::CounterClockwise && !clockwise) return;
  if (st_.cull == Cull::Clockwise && clockwise) return;
  if (!clockwise) {  // make the winding clockwise so inside means positive edge functions
    std::swap(v_[1], v_[2]);
    std::swap(fx[1], fx[2]);
    std::swap(fy[1], fy[2]);
    area = -area;
  }
  batch_.face = clockwise ? 1.0f : -1.0f;
  flat_attr_ = st_.flat ? provoking.attr : nullptr;

  // Edge i runs from vertex i+1 to i+2 (opposite vertex i): E_i(p) = dx (py - ay) - dy (px - ax),
  // written as E_i = A px + B py + C in 24.8 units; positive inside (clockwise winding).
  int64_t edge_a[3], edge_b[3];
  double inv_area = 1.0 / double(area);
  // Barycentrics relative to a reference pixel near vertex 0 keep the float terms small.
  ref_x_ = int32_t(std::floor(v_[0].x));
  ref_y_ = int32_t(std::floor(v_[0].y));
  for (int i = 0; i < 3; ++i) {
    int j = (i + 1) % 3, k = (i + 2) % 3;
    int64_t dx = fx[k] - fx[j], dy = fy[k] - fy[j];
    edge_a[i] = -dy;
    edge_b[i] = dx;
    int64_t edge_c = dy * fx[j] - dx * fy[j];
    bool top_left = dy < 0 || (dy == 0 && dx > 0);
    edge_step_x_[i] = edge_a[i] * kSub;
    edge_step_y_[i] = edge_b[i] * kSub;
    edge_c_[i] = edge_c - (top_left ? 0 : 1);
    // b_i in pixel units: E_i / area.
    bary_a_[i] = float(double(edge_a[i]) * kSub * inv_area);
    bary_b_[i] = float(double(edge_b[i]) * kSub * inv_area);
    bary_c_[i] = float((double(edge_a[i]) * double(int64_t(ref_x_) * kSub) +
                        double(edge_b[i]) * double(int64_t(ref_y_) * kSub) + double(edge_c)) *
                       inv_area);
  }

  // Bounding box in pixels, one pixel wider for sample offsets, inside the clip rectangle.
  int64_t min_x = std::min({fx[0], fx[1], fx[2]}), max_x = std::max({fx[0], fx[1], fx[2]});
  int64_t min_y = std::min({fy[0], fy[1], fy[2]}), max_y = std::max({fy[0], fy[1], fy[2]});
  int32_t x0 = int32_t(std::max<int64_t>(st_.clip_rect[0], (min_x >> kSubBits) - 1));
  int32_t y0 = int32_t(std::max<int64_t>(st_.clip_rect[1], (min_y >> kSubBits) - 1));
  int32_t x1 = int32_t(std::min<int64_t>(st_.clip_rect[2] - 1, (max_x >> kSubBits) + 1));
  int32_t y1 = int32_t(std::min<int64_t>(st_.clip_rect[3] - 1, (max_y >> kSubBits) + 1));
  if (x0 > x1 || y0 > y1) return;
  // Blocks start on the 8x8 tile grid (so each block is one tile of a pending fast clear).
  int32_t bx0 = x0 & ~int32_t(kTileSize - 1), by0 = y0 & ~int32_t(kTileSize - 1);

  za_ = zb_ = zc_ = 0;
  for (int i = 0; i < 3; ++i) {
    za_ += bary_a_[i] * v_[i].z;
    zb_ += bary_b_[i] * v_[i].z;
    zc_ += bary_c_[i] * v_[i].z;
  }
  for (uint32_t s = 0; s < samples_; ++s) {
    int64_t ox = samples_ > 1 ? offsets_[s][0] * (kSub / 16) : 0, oy = samples_ > 1 ? offsets_[s][1] * (kSub / 16) : 0;
    for (int e = 0; e < 3; ++e) sample_edge_[e][s] = per_sample_ ? edge_a[e] * ox + edge_b[e] * oy : 0;
    sample_dz_[s] = (za_ * float(ox) + zb_ * float(oy)) / float(kSub);
  }

  // Blocks of 8x8 pixels: rejected when outside one edge at every sample position, taken
  // whole (full_mask) when inside all three everywhere; otherwise tested per pixel or sample.
  constexpr int kBlock = 8;
  constexpr int64_t kReach = kSub / 2;  // samples lie within half a pixel of the centre
  static_assert(kBlock == int(kTileSize), "raster blocks are fast-clear tiles");
  for (int32_t by = by0; by <= y1; by += kBlock) {
    for (int32_t bx = bx0; bx <= x1; bx += kBlock) {
      int32_t bx1 = std::min(bx + kBlock - 1, x1), by1 = std::min(by + kBlock - 1, y1);
      int32_t qx0 = std::max(bx, x0 & ~1), qy0 = std::max(by, y0 & ~1);
      bool outside = false, full = true;
      for (int e = 0; e < 3 && !outside; ++e) {
        int64_t lo_x = int64_t(bx) * kSub - kReach, hi_x = int64_t(bx1) * kSub + kReach;
        int64_t lo_y = int64_t(by) * kSub - kReach, hi_y = int64_t(by1) * kSub + kReach;
        int64_t e_max =
            edge_a[e] * (edge_a[e] > 0 ? hi_x : lo_x) + edge_b[e] * (edge_b[e] > 0 ? hi_y : lo_y) + edge_c_[e];
        int64_t e_min =
            edge_a[e] * (edge_a[e] > 0 ? lo_x : hi_x) + edge_b[e] * (edge_b[e] > 0 ? lo_y : hi_y) + edge_c_[e];
        if (e_max < 0) outside = true;  // the whole block misses this edge
        if (e_min < 0) full = false;
      }
      if (outside) continue;
      if (color_.pending)
        materialised_color_ += MaterializeTile(color_.words, color_.width, color_.height, color_.samples,
                                               color_.pending, uint32_t(bx) / kTileSize, uint32_t(by) / kTileSize);
      if (depth_.pending)
        materialised_depth_ += MaterializeTile(depth_.words, depth_.width, depth_.height, depth_.samples,
                                               depth_.pending, uint32_t(bx) / kTileSize, uint32_t(by) / kTileSize);
      // The block's pixels in each row of quads: bit c is pixel qx0 + c, inside the bounding
      // box and the clip rectangle (qx0 lies at most one pixel left of either's left edge).
      uint32_t first = uint32_t(std::max(qx0, st_.clip_rect[0]) - qx0), last = uint32_t(bx1 - qx0);
      uint32_t columns = ((2u << last) - 1) & ~((1u << first) - 1);
      for (int32_t qy = qy0; qy <= by1; qy += 2) {
        uint32_t live = (qy >= st_.clip_rect[1] ? columns : 0) | (qy + 1 <= y1 ? columns << 8 : 0);
        QuadRow(qx0, qy, live, full);
      }
    }
  }
  if (batch_.quads) Flush();
}

// Coverage and the early depth work of up to four quads side by side (pixels qx0..qx0+7 of
// rows qy and qy+1); `live` marks the pixels to consider (bit 8 r + c: pixel (qx0 + c,
// qy + r)), `full` says that all their samples are inside the triangle.
void Rasterizer::QuadRow(int32_t qx0, int32_t qy, uint32_t live, bool full) {
  uint32_t pixels = live;
  bool uniform = full || !per_sample_;  // every sample of a covered pixel is covered
  if (!full && !per_sample_) pixels &= RowCoverage(qx0, qy) | (RowCoverage(qx0, qy + 1) << 8);
  if (!pixels) return;
  if (!no_depth_work_ && !test_depth_) {
    LateDepthQuads(qx0, qy, pixels, uniform);
    return;
  }
  if (uniform && (no_depth_work_ || row_depth_)) {
    AddQuads<false>(qx0, qy, row_depth_ ? DepthRows(qx0, qy, pixels) : pixels, nullptr);
    return;
  }
  uint32_t samples[16] = {};
  pixels = uniform ? SamplePixelsOf<true>(qx0, qy, pixels, samples) : SamplePixelsOf<false>(qx0, qy, pixels, samples);
  AddQuads<true>(qx0, qy, pixels, samples);
}

// QuadRow's pixels when depth is tested late, in Output: their quantised depths are kept in
// the batch, which needs each quad's place in it while they are computed.
void Rasterizer::LateDepthQuads(int32_t qx0, int32_t qy, uint32_t pixels, bool uniform) {
  for (int k = 0; k < 4; ++k) {
    uint32_t quad = QuadPixels(pixels, k);
    if (!quad) continue;
    int lane0 = 4 * batch_.quads;
    uint32_t* cov = batch_.coverage + lane0;
    for (int sub = 0; sub < 4; ++sub) {
      cov[sub] = 0;
      if (!((quad >> sub) & 1)) continue;
      int32_t px = qx0 + 2 * k + (sub & 1), py = qy + (sub >> 1);
      uint32_t c = (uniform ? all_samples_ : SampleCoverage(px, py)) & sample_mask_;
      if (c) {
        float z_pixel = za_ * float(px - ref_x_) + zb_ * float(py - ref_y_) + zc_;
        DepthSamplesOf(samples_, z_pixel, sample_dz_, depth_scale_, depth_mask_, batch_.depth[lane0 + sub], nullptr, c,
                       compare_bits_, false, false);
      }
      cov[sub] = c;
    }
    if (cov[0] | cov[1] | cov[2] | cov[3]) CommitQuad(qx0 + 2 * k, qy);
  }
}

// The three edge values at the centre of pixel (px, py).
void Rasterizer::EdgeValues(int32_t px, int32_t py, int64_t e[3]) const {
  for (int i = 0; i < 3; ++i) e[i] = edge_step_x_[i] * px + edge_step_y_[i] * py + edge_c_[i];
}

// Pixels qx0..qx0+7 of row py whose centre is inside the triangle (bit c: pixel qx0 + c).
uint32_t Rasterizer::RowCoverage(int32_t px0, int32_t py) const {
  int64_t e[3];
  EdgeValues(px0, py, e);
  uint32_t bits = 0;
  for (int c = 0; c < 8; ++c) {
    int64_t any_negative = (e[0] + c * edge_step_x_[0]) | (e[1] + c * edge_step_x_[1]) | (e[2] + c * edge_step_x_[2]);
    bits |= uint32_t(uint64_t(~any_negative) >> 63) << c;
  }
  return bits;
}

// The samples of pixel (px, py) inside the triangle (a multisampled target: 2, 4 or 8).
uint32_t Rasterizer::SampleCoverage(int32_t px, int32_t py) const {
  int64_t e[3];
  EdgeValues(px, py, e);
  uint32_t cov = 0;
#if defined(__SSE2__)
  // Two samples a step; a sample is outside when one of its edge values is negative.
  const __m128i e0 = _mm_set1_epi64x(e[0]), e1 = _mm_set1_epi64x(e[1]), e2 = _mm_set1_epi64x(e[2]);
  auto offsets = [&](int edge, uint32_t s) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&sample_edge_[edge][s]));
  };
  for (uint32_t s = 0; s < samples_; s += 2) {
    __m128i any_negative = _mm_or_si128(_mm_or_si128(_mm_add_epi64(e0, offsets(0, s)), _mm_add_epi64(e1, offsets(1, s))),
                                        _mm_add_epi64(e2, offsets(2, s)));
    cov |= (~uint32_t(_mm_movemask_pd(_mm_castsi128_pd(any_negative))) & 3u) << s;
  }
#else
  for (uint32_t s = 0; s < samples_; ++s) {
    int64_t any_negative = (e[0] + sample_edge_[0][s]) | (e[1] + sample_edge_[1][s]) | (e[2] + sample_edge_[2][s]);
    cov |= uint32_t(uint64_t(~any_negative) >> 63) << s;
  }
#endif
  return cov;
}

// The early depth test of the one-sample pixels of two rows (bits as in QuadRow), four
// adjacent pixels a step; returns the pixels that pass.
uint32_t Rasterizer::DepthRows(int32_t qx0, int32_t qy, uint32_t pixels) {
#if defined(__SSE2__)
  uint32_t pass = 0;
  // Everything in locals: the depth stores could alias members, which would be reloaded.
  const float scale = depth_scale_;
  const uint32_t mask = depth_mask_, compare_bits = compare_bits_, width = depth_.width;
  const bool write = st_.depth_write;
  const uint32_t in_row = width - uint32_t(qx0);  // words left in the row from qx0
  const __m128 za = _mm_set1_ps(za_), zc = _mm_set1_ps(zc_);
  const __m128i x = _mm_set1_epi32(qx0 - ref_x_);
  const __m128 zx[2] = {_mm_mul_ps(za, _mm_cvtepi32_ps(_mm_add_epi32(x, _mm_setr_epi32(0, 1, 2, 3)))),
                        _mm_mul_ps(za, _mm_cvtepi32_ps(_mm_add_epi32(x, _mm_setr_epi32(4, 5, 6, 7))))};
  uint32_t* row = depth_.words + size_t(qy) * width + size_t(qx0);
  for (int r = 0; r < 2; ++r, row += width) {
    uint32_t live = (pixels >> (8 * r)) & 0xFF;
    if (!live) continue;
    const __m128 zy = _mm_set1_ps(zb_ * float(qy + r - ref_y_));
    __m128i z0 = QuantiseDepth4(_mm_add_ps(_mm_add_ps(zx[0], zy), zc), scale);
    __m128i z1 = QuantiseDepth4(_mm_add_ps(_mm_add_ps(zx[1], zy), zc), scale);
    uint32_t* stored = row;
    alignas(16) uint32_t words[8];
    if (in_row < 8) {  // the row's last pixels: test a copy, so that no word past the row is touched
      std::fill(std::copy(row, row + in_row, words), words + 8, 0u);
      stored = words;
    }
    uint32_t passed = TestDepth4(z0, stored, live & 15, mask, compare_bits, write) |
                      (TestDepth4(z1, stored + 4, live >> 4, mask, compare_bits, write) << 4);
    if (stored == words) std::copy(words, words + in_row, row);
    pass |= passed << (8 * r);
  }
  return pass;
#else
  uint32_t samples[16];
  return SamplePixels<1, true>(qx0, qy, pixels, samples);
#endif
}

// The multisampled pixels of two rows (bits as in QuadRow) one at a time: the samples
// covered (all of the sample mask when kUniform), then the early depth test of them when it
// runs. samples[bit] gets each pixel's result; returns the pixels with samples left.
template <int kSamples, bool kUniform>
uint32_t Rasterizer::SamplePixels(int32_t qx0, int32_t qy, uint32_t pixels, uint32_t* samples) {
  // Everything in locals: the depth stores could alias members, which would be reloaded.
  const float za = za_, zb = zb_, zc = zc_, scale = depth_scale_;
  const uint32_t mask = depth_mask_, compare_bits = compare_bits_, width = depth_.width, sample_mask = sample_mask_;
  const int32_t ref_x = ref_x_, ref_y = ref_y_;
  const bool test = test_depth_, write = st_.depth_write;
  uint32_t* const words = depth_.words;
  float dz[kSamples];
  std::copy(sample_dz_, sample_dz_ + kSamples, dz);
  uint32_t left = 0;
  for (; pixels; pixels &= pixels - 1) {
    int bit = __builtin_ctz(pixels);
    int32_t px = qx0 + (bit & 7), py = qy + (bit >> 3);
    uint32_t cov = kUniform ? sample_mask : SampleCoverage(px, py) & sample_mask;
    if (test && cov) {
      uint32_t* stored = words + (size_t(py) * width + size_t(px)) * kSamples;
      float z_pixel = za * float(px - ref_x) + zb * float(py - ref_y) + zc;
      uint32_t zq[kSamples];  // not kept: nothing tests depth later
      cov = DepthSamples<kSamples>(z_pixel, dz, scale, mask, zq, stored, cov, compare_bits, true, write);
    }
    samples[bit] = cov;
    left |= uint32_t(cov != 0) << bit;
  }
  return left;
}

template <bool kUniform>
uint32_t Rasterizer::SamplePixelsOf(int32_t qx0, int32_t qy, uint32_t pixels, uint32_t* samples) {
  switch (samples_) {
    case 8:
      return SamplePixels<8, kUniform>(qx0, qy, pixels, samples);
    case 4:
      return SamplePixels<4, kUniform>(qx0, qy, pixels, samples);
    case 2:
      return SamplePixels<2, kUniform>(qx0, qy, pixels, samples);
    default:
      return SamplePixels<1, kUniform>(qx0, qy, pixels, samples);
  }
}

// Queues the quads of a row of four holding the given pixels (bits as in QuadRow), each
// covered pixel with samples[bit] (kPerPixel) or every sample of the sample mask.
template <bool kPerPixel>
void Rasterizer::AddQuads(int32_t qx0, int32_t qy, uint32_t pixels, const uint32_t* samples) {
  for (int k = 0; k < 4; ++k) {
    uint32_t quad = QuadPixels(pixels, k);
    if (!quad) continue;
    uint32_t* cov = batch_.coverage + 4 * batch_.quads;
    for (int sub = 0; sub < 4; ++sub) {
      int bit = 8 * (sub >> 1) + 2 * k + (sub & 1);
      cov[sub] = (0u - ((quad >> sub) & 1)) & (kPerPixel ? samples[bit] : sample_mask_);
    }
    CommitQuad(qx0 + 2 * k, qy);
  }
}

// Adds the quad whose coverage (and depth) was written to the batch's next lanes.
void Rasterizer::CommitQuad(int32_t qx, int32_t qy) {
  int q = batch_.quads;
  batch_.quad_x[q] = qx;
  batch_.quad_y[q] = qy;
  if (++batch_.quads == kBatchQuads) Flush();
}

void Rasterizer::Flush() {
  PixelBatch& b = batch_;
  int lanes = 4 * b.quads;
  // Perspective-correct weights at each pixel centre, all 16 lanes at once (lanes of
  // missing quads repeat quad 0 and are ignored): w_k = b_k / w_k, normalised.
  alignas(64) float w0[kBatchLanes], w1[kBatchLanes], w2[kBatchLanes];
#if defined(__SSE2__)
  // One quad per register, the same arithmetic as the scalar loop below.
  static_assert(kBatchLanes % 4 == 0, "lanes come in quads");
  for (int i = 0; i < kBatchLanes; i += 4) {
    int q = i / 4 < b.quads ? i / 4 : 0;
    __m128 px = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(b.quad_x[q] - ref_x_), _mm_setr_epi32(0, 1, 0, 1)));
    __m128 py = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(b.quad_y[q] - ref_y_), _mm_setr_epi32(0, 0, 1, 1)));
    __m128 qk[3];
    for (int k = 0; k < 3; ++k)
      qk[k] = _mm_mul_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(bary_a_[k]), px),
                                               _mm_mul_ps(_mm_set1_ps(bary_b_[k]), py)),
                                    _mm_set1_ps(bary_c_[k])),
                         _mm_set1_ps(v_[k].inv_w));
    __m128 sum = _mm_add_ps(_mm_add_ps(qk[0], qk[1]), qk[2]);
    __m128 inv = _mm_and_ps(_mm_div_ps(_mm_set1_ps(1.0f), sum), _mm_cmpneq_ps(sum, _mm_setzero_ps()));
    _mm_store_ps(w0 + i, _mm_mul_ps(qk[0], inv));
    _mm_store_ps(w1 + i, _mm_mul_ps(qk[1], inv));
    _mm_store_ps(w2 + i, _mm_mul_ps(qk[2], inv));
  }
#else
  for (int i = 0; i < kBatchLanes; ++i) {
    int q = i / 4 < b.quads ? i / 4 : 0;
    float px = float(b.quad_x[q] + (i & 1) - ref_x_), py = float(b.quad_y[q] + ((i >> 1) & 1) - ref_y_);
    float q0 = (bary_a_[0] * px + bary_b_[0] * py + bary_c_[0]) * v_[0].inv_w;
    float q1 = (bary_a_[1] * px + bary_b_[1] * py + bary_c_[1]) * v_[1].inv_w;
    float q2 = (bary_a_[2] * px + bary_b_[2] * py + bary_c_[2]) * v_[2].inv_w;
    float sum = q0 + q1 + q2;
    float inv = sum != 0.0f ? 1.0f / sum : 0.0f;
    w0[i] = q0 * inv;
    w1[i] = q1 * inv;
    w2[i] = q2 * inv;
  }
#endif
  uint32_t mask = st_.attr_mask;
  while (mask) {
    int a = __builtin_ctz(mask);
    mask &= mask - 1;
    int components = (st_.attr_uv_mask >> a) & 1 ? 2 : 4;
    for (int c = 0; c < components; ++c) {
      float* out = b.attr[a][c];
      if (flat_attr_ && a <= kAttrSpecular) {
        std::fill(out, out + kBatchLanes, flat_attr_[a][c]);
        continue;
      }
      float a0 = v_[0].attr[a][c], a1 = v_[1].attr[a][c], a2 = v_[2].attr[a][c];
#if defined(__SSE2__)
      // Written out: left to the compiler, the loop is unrolled but stays scalar.
      const __m128 k0 = _mm_set1_ps(a0), k1 = _mm_set1_ps(a1), k2 = _mm_set1_ps(a2);
      for (int i = 0; i < kBatchLanes; i += 4)
        _mm_store_ps(out + i, _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_load_ps(w0 + i), k0),
                                                    _mm_mul_ps(_mm_load_ps(w1 + i), k1)),
                                         _mm_mul_ps(_mm_load_ps(w2 + i), k2)));
#else
      for (int i = 0; i < kBatchLanes; ++i) out[i] = w0[i] * a0 + w1[i] * a1 + w2[i] * a2;
#endif
    }
  }
  ShadePixels(st_, b);
#if defined(__SSE2__)
  if (plain_output_) {
    // Output without tests, blending or masks: the colours packed four lanes at a time (the
    // arithmetic of Pack), then stored to the covered samples.
    alignas(16) uint32_t packed[kBatchLanes];
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), k255 = _mm_set1_ps(255.0f),
                 half = _mm_set1_ps(0.5f);
    auto quantise = [&](const float* c) {
      __m128 x = _mm_min_ps(_mm_max_ps(_mm_load_ps(c), zero), one);
      return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(x, k255), half));
    };
    const __m128i alpha_or = _mm_set1_epi32(color_.force_alpha ? int(0xFF000000u) : 0);
    for (int i = 0; i < lanes; i += 4) {
      __m128i a = quantise(b.color[3] + i), r = quantise(b.color[0] + i);
      __m128i g = quantise(b.color[1] + i), bl = quantise(b.color[2] + i);
      __m128i word = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(a, 24), _mm_slli_epi32(r, 16)),
                                  _mm_or_si128(_mm_slli_epi32(g, 8), bl));
      _mm_store_si128(reinterpret_cast<__m128i*>(packed + i), _mm_or_si128(word, alpha_or));
    }
    for (int q = 0; q < b.quads; ++q) {
      const uint32_t* cov = b.coverage + 4 * q;
      uint32_t alive = (b.alive >> (4 * q)) & 15;
      uint32_t* dst = color_.words + (size_t(b.quad_y[q]) * color_.width + size_t(b.quad_x[q])) * samples_;
      if (samples_ == 1 && alive == 15 && (cov[0] & cov[1] & cov[2] & cov[3])) {
        // A whole one-sample quad: its two rows of two pixels.
        std::memcpy(dst, packed + 4 * q, 2 * sizeof(uint32_t));
        std::memcpy(dst + color_.width, packed + 4 * q + 2, 2 * sizeof(uint32_t));
        continue;
      }
      for (int sub = 0; sub < 4; ++sub) {
        uint32_t c = cov[sub];
        if (!c || !((alive >> sub) & 1)) continue;
        StoreSamples(dst + (size_t(sub >> 1) * color_.width + size_t(sub & 1)) * samples_, c, packed[4 * q + sub]);
      }
    }
    b.quads = 0;
    return;
  }
#endif
  for (int i = 0; i < lanes; ++i) {
    if (!b.coverage[i] || !(b.alive & (1u << i))) continue;
    Output(i, b.quad_x[i / 4] + (i & 1), b.quad_y[i / 4] + ((i >> 1) & 1));
  }
  b.quads = 0;
}

// D3DSTENCILOP applied to an 8-bit stencil value.
inline uint32_t StencilOp(uint8_t op, uint32_t value, uint32_t ref) {
  switch (op) {
    case 2:
      return 0;  // ZERO
    case 3:
      return ref & 0xFF;  // REPLACE
    case 4:
      return value < 255 ? value + 1 : 255;  // INCRSAT
    case 5:
      return value > 0 ? value - 1 : 0;  // DECRSAT
    case 6:
      return ~value & 0xFF;  // INVERT
    case 7:
      return (value + 1) & 0xFF;  // INCR
    case 8:
      return (value - 1) & 0xFF;  // DECR
    default:
      return value;  // KEEP
  }
}

inline float BlendFactor(uint8_t f, const float* src, const float* dst, const float* factor, int c) {
  switch (f) {
    case 1:
      return 0.0f;
    case 2:
      return 1.0f;
    case 3:
      return src[c];
    case 4:
      return 1.0f - src[c];
    case 5:
      return src[3];
    case 6:
      return 1.0f - src[3];
    case 7:
      return dst[3];
    case 8:
      return 1.0f - dst[3];
    case 9:
      return dst[c];
    case 10:
      return 1.0f - dst[c];
    case 11:
      return c == 3 ? 1.0f : std::min(src[3], 1.0f - dst[3]);
    case 12:
      return src[3];  // BOTHSRCALPHA as source; the destination side is handled by the caller
    case 13:
      return 1.0f - src[3];
    case 14:
      return factor[c];
    case 15:
      return 1.0f - factor[c];
    default:
      return 1.0f;
  }
}

inline float BlendOp(uint8_t op, float s, float d) {
  switch (op) {
    case 2:
      return s - d;
    case 3:
      return d - s;
    case 4:
      return std::min(s, d);
    case 5:
      return std::max(s, d);
    default:
      return s + d;
  }
}

inline uint32_t Pack(const float* c) {
  auto q = [](float x) { return uint32_t(std::clamp(x, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return (q(c[3]) << 24) | (q(c[0]) << 16) | (q(c[1]) << 8) | q(c[2]);
}

uint32_t Rasterizer::Blend(uint32_t dst_word, const float* src) const {
  const BlendState& bs = st_.blend;
  constexpr float k = 1.0f / 255.0f;
  float dst[4] = {float((dst_word >> 16) & 0xFF) * k, float((dst_word >> 8) & 0xFF) * k, float(dst_word & 0xFF) * k,
                  float(dst_word >> 24) * k};
  if (color_.force_alpha) dst[3] = 1.0f;
  uint8_t sf = bs.src, df = bs.dst, sfa = bs.src_a, dfa = bs.dst_a;
  // BOTHSRCALPHA / BOTHINVSRCALPHA set both factors from the source blend.
  if (sf == 12) {
    sf = 5;
    df = 6;
  }
  if (sf == 13) {
    sf = 6;
    df = 5;
  }
  if (sfa == 12) {
    sfa = 5;
    dfa = 6;
  }
  if (sfa == 13) {
    sfa = 6;
    dfa = 5;
  }
  float out[4];
  for (int c = 0; c < 4; ++c) {
    uint8_t s = c < 3 ? sf : sfa, d = c < 3 ? df : dfa, op = c < 3 ? bs.op : bs.op_a;
    float fs = BlendFactor(s, src, dst, bs.factor, c), fd = BlendFactor(d, src, dst, bs.factor, c);
    out[c] = (op == 4 || op == 5) ? BlendOp(op, src[c], dst[c]) : BlendOp(op, src[c] * fs, dst[c] * fd);
  }
  return Pack(out);
}

// Writes `word` to the covered samples of a pixel.
void Rasterizer::StoreSamples(uint32_t* pixel, uint32_t cov, uint32_t word) const {
  if (cov == all_samples_) {
    std::fill(pixel, pixel + samples_, word);  // full_mask: the common interior pixel
  } else {
    for (uint32_t k = 0; k < samples_; ++k)
      if (cov & (1u << k)) pixel[k] = word;
  }
}

void Rasterizer::Output(int lane, int32_t px, int32_t py) {
  PixelBatch& b = batch_;
  float src[4] = {b.color[0][lane], b.color[1][lane], b.color[2][lane], b.color[3][lane]};
  // Alpha test on the 8-bit alpha against ALPHAREF.
  if (st_.alpha_test) {
    uint32_t alpha = uint32_t(std::clamp(src[3], 0.0f, 1.0f) * 255.0f + 0.5f);
    if (!Compare(st_.alpha_func, alpha, st_.alpha_ref)) return;
  }
  uint32_t cov = b.coverage[lane];
  if (depth_.words && !early_depth_) {
    // Late tests, per sample: stencil (ref & mask FUNC stored & mask), then depth; the
    // stencil operation follows from which one failed.
    uint32_t* stored = depth_.words + (size_t(py) * depth_.width + size_t(px)) * depth_.samples;
    const StencilState& sten = st_.stencil;
    const StencilFace& face = b.face > 0 ? sten.front : sten.back;
    for (uint32_t s = 0; s < samples_; ++s) {
      if (!(cov & (1u << s))) continue;
      uint32_t zq = b.depth[lane][s];
      if (st_.shader.depth_output >= 0)
        zq = uint32_t(std::clamp(b.shader_depth[lane], 0.0f, 1.0f) * depth_scale_ + 0.5f);
      uint32_t word = stored[s];
      bool pass = !st_.depth_test || Compare(st_.depth_func, zq, word & depth_mask_);
      if (stencil_) {
        uint32_t value = word >> 24;
        bool stencil_pass = Compare(face.func, sten.ref & sten.mask, value & sten.mask);
        uint8_t op = !stencil_pass ? face.fail : !pass ? face.depth_fail : face.pass;
        uint32_t next = StencilOp(op, value, sten.ref);
        next = (value & ~uint32_t(sten.write_mask)) | (next & sten.write_mask);
        word = (word & depth_mask_) | (next << 24);
        pass = pass && stencil_pass;
      }
      if (pass && st_.depth_test && st_.depth_write) word = (word & ~depth_mask_) | zq;
      stored[s] = word;
      if (!pass) cov &= ~(1u << s);
    }
  }
  if (!cov || st_.write_mask == 0) return;
  uint32_t* dst = color_.words + (size_t(py) * color_.width + size_t(px)) * color_.samples;
  uint32_t alpha_or = color_.force_alpha ? 0xFF000000u : 0;
  uint32_t packed = Pack(src) | alpha_or;
  uint32_t mask = st_.write_mask | alpha_or;
  if (!st_.blend.enable && mask == 0xFFFFFFFFu) {
    StoreSamples(dst, cov, packed);
    return;
  }
  for (uint32_t s = 0; s < samples_; ++s) {
    if (!(cov & (1u << s))) continue;
    uint32_t value = st_.blend.enable ? (Blend(dst[s], src) | alpha_or) : packed;
    dst[s] = (value & mask) | (dst[s] & ~mask);
  }
}

// Clips a triangle against the planes; returns the polygon's vertex count (0 = rejected).
int ClipTriangle(const Vertex* in[3], const Plane* planes, int plane_count, uint32_t attr_mask,
                 std::vector<Vertex>& pool, const Vertex** poly) {
  const Vertex* cur[16];
  const Vertex* next[16];
  int n = 3;
  for (int i = 0; i < 3; ++i) cur[i] = in[i];
  for (int p = 0; p < plane_count && n >= 3; ++p) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const Vertex* a = cur[i];
      const Vertex* b = cur[(i + 1) % n];
      float da = planes[p].Eval(a->pos), db = planes[p].Eval(b->pos);
      if (da >= 0) next[m++] = a;
      if ((da >= 0) != (db >= 0) && m < 15) {
        float t = da / (da - db);
        pool.emplace_back();
        Vertex& v = pool.back();
        for (int c = 0; c < 4; ++c) v.pos[c] = a->pos[c] + (b->pos[c] - a->pos[c]) * t;
        uint32_t mask = attr_mask;
        while (mask) {
          int k = __builtin_ctz(mask);
          mask &= mask - 1;
          for (int c = 0; c < 4; ++c) v.attr[k][c] = a->attr[k][c] + (b->attr[k][c] - a->attr[k][c]) * t;
        }
        next[m++] = &v;
      }
    }
    n = m;
    for (int i = 0; i < n; ++i) cur[i] = next[i];
  }
  for (int i = 0; i < n; ++i) poly[i] = cur[i];
  return n >= 3 ? n : 0;
}

}  // namespace

void DrawTriangles(const RasterState& st, const ColorTarget& color, const DepthTarget& depth, const Vertex* vertices,
                   const uint32_t* indices, uint32_t triangle_count, RasterScratch* scratch) {
  PixelBatch& batch = scratch->batch;
  batch.quads = 0;
  Rasterizer raster(st, color, depth, batch);
  // Clip planes as a x + b y + c z + d w >= 0: near, far, then the guard band in screen space.
  const float g = kGuardBandPixels;
  Plane planes[6] = {
      {0, 0, 1, 0},
      {0, 0, -1, 1},
      {st.scale[0], 0, 0, st.offset[0] + g},
      {-st.scale[0], 0, 0, g - st.offset[0]},
      {0, st.scale[1], 0, st.offset[1] + g},
      {0, -st.scale[1], 0, g - st.offset[1]},
  };
  std::vector<Vertex>& pool = scratch->clip_pool;
  for (uint32_t t = 0; t < triangle_count; ++t) {
    const Vertex* tri[3] = {&vertices[indices[3 * t]], &vertices[indices[3 * t + 1]], &vertices[indices[3 * t + 2]]};
    uint32_t out_all = 0x3F, out_any = 0;
    for (int i = 0; i < 3; ++i) {
      uint32_t code = 0;
      for (int p = 0; p < 6; ++p)
        if (!(planes[p].Eval(tri[i]->pos) >= 0)) code |= 1u << p;
      out_all &= code;
      out_any |= code;
    }
    if (out_all) continue;  // entirely outside one plane
    if (!out_any) {
      raster.Triangle(*tri[0], *tri[1], *tri[2], *tri[0]);
      continue;
    }
    pool.clear();
    pool.reserve(32);  // at most two new vertices per plane: pointers into it stay valid
    const Vertex* poly[16];
    int n = ClipTriangle(tri, planes, 6, st.attr_mask, pool, poly);
    for (int i = 1; i + 1 < n; ++i) raster.Triangle(*poly[0], *poly[i], *poly[i + 1], *tri[0]);
  }
}

namespace {

struct BandJob {
  const RasterState* state;
  const ColorTarget* color;
  const DepthTarget* depth;
  const Vertex* vertices;
  const uint32_t* indices;
  uint32_t triangle_count;
  RasterScratch* const* scratch;
  shader::Executor* const* executors;
  int32_t top, band_rows;
};

void RunBand(void* context, int job, int worker) {
  const BandJob& b = *static_cast<const BandJob*>(context);
  RasterState st = *b.state;
  st.clip_rect[1] = std::max(st.clip_rect[1], b.top + job * b.band_rows);
  st.clip_rect[3] = std::min(st.clip_rect[3], b.top + (job + 1) * b.band_rows);
  if (st.clip_rect[1] >= st.clip_rect[3]) return;
  if (st.shader.program) st.shader.executor = b.executors[worker];
  DrawTriangles(st, *b.color, *b.depth, b.vertices, b.indices, b.triangle_count, b.scratch[worker]);
}

}  // namespace

void DrawTrianglesBanded(const RasterState& state, const ColorTarget& color, const DepthTarget& depth,
                         const Vertex* vertices, const uint32_t* indices, uint32_t triangle_count, WorkerPool* pool,
                         RasterScratch* const* scratch, shader::Executor* const* executors) {
  int32_t top = state.clip_rect[1] & ~int32_t(kTileSize - 1);
  int32_t rows = state.clip_rect[3] - top;
  int threads = pool->threads();
  // About eight bands per thread (so a late worker delays little), whole tile rows each.
  int32_t band =
      std::max<int32_t>(int32_t(kTileSize), (rows / (8 * threads) + int32_t(kTileSize) - 1) & ~int32_t(kTileSize - 1));
  int jobs = int((rows + band - 1) / band);
  BandJob job{&state, &color, &depth, vertices, indices, triangle_count, scratch, executors, top, band};
  pool->Run(jobs, RunBand, &job);
}

}  // namespace lumaveil::d3d9::core
