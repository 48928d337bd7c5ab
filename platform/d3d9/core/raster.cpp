// Clipping, triangle setup, coverage and the output merger.
//
// Clipping: in clip space against the near (z >= 0) and far (z <= w) planes and a guard
// band of kGuardBand pixels around the target; a triangle crossing a plane is cut
// (Sutherland-Hodgman) and the polygon drawn as a fan. Attributes are interpolated
// linearly in clip space, which stays perspective-correct.
//
// Setup and coverage: screen positions in 24.8 fixed point. Pixel (i, j) is centred on
// the integer point (i, j); samples sit at the standard 2/4/8-sample offsets (1/16 pixel
// units) around the centre. Edge functions are exact 64-bit integers; a sample exactly on
// an edge is inside only for top edges (horizontal, triangle below) and left edges
// (triangle to the right), so shared edges are drawn once.
//
// Attributes: screen-space barycentrics b_i, perspective-corrected with 1/w at the pixel
// centre (one colour evaluation per pixel). Depth: z/w, linear in screen space, evaluated
// per sample and quantised to the depth buffer's bits.
#include <algorithm>
#include <cmath>
#include <vector>

#include "draw.h"
#include "interpreter.h"
#include "pixel.h"

namespace lumaveil::d3d9::core {

struct RasterScratch {
  PixelBatch batch;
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
    case 2: return kOffsets2;
    case 4: return kOffsets4;
    case 8: return kOffsets8;
    default: return kOffsets1;
  }
}

inline bool Compare(CompareFunc f, uint32_t a, uint32_t b) {
  switch (f) {
    case CompareFunc::Never: return false;
    case CompareFunc::Less: return a < b;
    case CompareFunc::Equal: return a == b;
    case CompareFunc::LessEqual: return a <= b;
    case CompareFunc::Greater: return a > b;
    case CompareFunc::NotEqual: return a != b;
    case CompareFunc::GreaterEqual: return a >= b;
    case CompareFunc::Always: return true;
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

class Rasterizer {
 public:
  Rasterizer(const RasterState& st, const ColorTarget& color, const DepthTarget& depth, PixelBatch& batch)
      : st_(st), color_(color), depth_(depth), batch_(batch) {
    samples_ = color.samples;
    offsets_ = SampleOffsets(samples_);
    depth_scale_ = depth.words ? float((uint64_t(1) << depth.bits) - 1) : 0.0f;
    early_depth_ = !st.alpha_test && !(st.shader.program && (st.shader.depth_output >= 0 || st.shader.program->uses_texkill()));
    all_samples_ = samples_ >= 32 ? 0xFFFFFFFFu : ((1u << samples_) - 1);
  }

  void Triangle(const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& provoking);

 private:
  void Flush();
  void Output(int lane, int32_t px, int32_t py);
  uint32_t Blend(uint32_t dst, const float* src) const;

  const RasterState& st_;
  const ColorTarget& color_;
  const DepthTarget& depth_;
  PixelBatch& batch_;
  uint32_t samples_;
  const int8_t (*offsets_)[2];
  float depth_scale_;
  bool early_depth_;
  uint32_t all_samples_;
  // Per-triangle interpolation (set in Triangle, read in Flush).
  SetupVertex v_[3];
  double bary_a_[3], bary_b_[3], bary_c_[3];  // b_i(x, y) = a x + b y + c
  const float (*flat_attr_)[4] = nullptr;
};

void Rasterizer::Triangle(const Vertex& va, const Vertex& vb, const Vertex& vc, const Vertex& provoking) {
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

  // Edge i runs from vertex i+1 to i+2 (opposite vertex i): E_i(p) = dx (py - ay) - dy (px - ax).
  int64_t edge_dx[3], edge_dy[3], edge_ax[3], edge_ay[3], threshold[3];
  for (int i = 0; i < 3; ++i) {
    int j = (i + 1) % 3, k = (i + 2) % 3;
    edge_dx[i] = fx[k] - fx[j];
    edge_dy[i] = fy[k] - fy[j];
    edge_ax[i] = fx[j];
    edge_ay[i] = fy[j];
    bool top_left = edge_dy[i] < 0 || (edge_dy[i] == 0 && edge_dx[i] > 0);
    threshold[i] = top_left ? 0 : 1;
    double inv_area = 1.0 / double(area);
    // b_i in pixel units: E_i / area with positions divided by kSub.
    bary_a_[i] = -double(edge_dy[i]) * kSub * inv_area;
    bary_b_[i] = double(edge_dx[i]) * kSub * inv_area;
    bary_c_[i] = (double(edge_dy[i]) * double(edge_ax[i]) - double(edge_dx[i]) * double(edge_ay[i])) * inv_area;
  }

  // Bounding box in pixels, one pixel wider for sample offsets, inside the clip rectangle.
  int64_t min_x = std::min({fx[0], fx[1], fx[2]}), max_x = std::max({fx[0], fx[1], fx[2]});
  int64_t min_y = std::min({fy[0], fy[1], fy[2]}), max_y = std::max({fy[0], fy[1], fy[2]});
  int32_t x0 = int32_t(std::max<int64_t>(st_.clip_rect[0], (min_x >> kSubBits) - 1));
  int32_t y0 = int32_t(std::max<int64_t>(st_.clip_rect[1], (min_y >> kSubBits) - 1));
  int32_t x1 = int32_t(std::min<int64_t>(st_.clip_rect[2] - 1, (max_x >> kSubBits) + 1));
  int32_t y1 = int32_t(std::min<int64_t>(st_.clip_rect[3] - 1, (max_y >> kSubBits) + 1));
  if (x0 > x1 || y0 > y1) return;
  x0 &= ~1;
  y0 &= ~1;

  bool per_sample = st_.per_sample_coverage && samples_ > 1;
  uint32_t sample_mask = st_.sample_mask & all_samples_;
  // Depth plane z(x, y) = za x + zb y + zc.
  double za = 0, zb = 0, zc = 0;
  for (int i = 0; i < 3; ++i) {
    za += bary_a_[i] * v_[i].z;
    zb += bary_b_[i] * v_[i].z;
    zc += bary_c_[i] * v_[i].z;
  }

  for (int32_t qy = y0; qy <= y1; qy += 2) {
    for (int32_t qx = x0; qx <= x1; qx += 2) {
      uint32_t quad_cov[4] = {0, 0, 0, 0};
      bool any = false;
      for (int sub = 0; sub < 4; ++sub) {
        int32_t px = qx + (sub & 1), py = qy + (sub >> 1);
        if (px < st_.clip_rect[0] || px >= st_.clip_rect[2] || py < st_.clip_rect[1] || py >= st_.clip_rect[3]) continue;
        uint32_t cov = 0;
        uint32_t n = per_sample ? samples_ : 1;
        for (uint32_t s = 0; s < n; ++s) {
          int64_t sx = int64_t(px) * kSub + (per_sample ? offsets_[s][0] * (kSub / 16) : 0);
          int64_t sy = int64_t(py) * kSub + (per_sample ? offsets_[s][1] * (kSub / 16) : 0);
          bool inside = true;
          for (int e = 0; e < 3 && inside; ++e)
            inside = edge_dx[e] * (sy - edge_ay[e]) - edge_dy[e] * (sx - edge_ax[e]) >= threshold[e];
          if (inside) cov |= 1u << s;
        }
        if (!per_sample && cov) cov = all_samples_;
        cov &= sample_mask;
        if (!cov) continue;
        // Per-sample depth, and the early depth test when nothing later can discard.
        int lane = 4 * batch_.quads + sub;
        if (depth_.words) {
          uint32_t* stored = depth_.words + (size_t(py) * depth_.width + size_t(px)) * depth_.samples;
          for (uint32_t s = 0; s < samples_; ++s) {
            if (!(cov & (1u << s))) continue;
            double sx = px + (samples_ > 1 ? offsets_[s][0] / 16.0 : 0.0);
            double sy = py + (samples_ > 1 ? offsets_[s][1] / 16.0 : 0.0);
            double z = std::clamp(za * sx + zb * sy + zc, 0.0, 1.0);
            uint32_t zq = uint32_t(z * depth_scale_ + 0.5);
            batch_.depth[lane][s] = zq;
            if (early_depth_ && st_.depth_test) {
              if (!Compare(st_.depth_func, zq, stored[s])) {
                cov &= ~(1u << s);
                continue;
              }
              if (st_.depth_write) stored[s] = zq;
            }
          }
        }
        if (!cov) continue;
        quad_cov[sub] = cov;
        any = true;
      }
      if (!any) continue;
      int q = batch_.quads;
      batch_.quad_x[q] = qx;
      batch_.quad_y[q] = qy;
      for (int sub = 0; sub < 4; ++sub) batch_.coverage[4 * q + sub] = quad_cov[sub];
      if (++batch_.quads == kBatchQuads) Flush();
    }
  }
  if (batch_.quads) Flush();
}

void Rasterizer::Flush() {
  PixelBatch& b = batch_;
  int lanes = 4 * b.quads;
  // Perspective-correct attributes at each pixel centre (helper lanes included).
  for (int i = 0; i < lanes; ++i) {
    double px = b.quad_x[i / 4] + (i & 1), py = b.quad_y[i / 4] + ((i >> 1) & 1);
    float w[3];
    float sum = 0;
    for (int k = 0; k < 3; ++k) {
      w[k] = float((bary_a_[k] * px + bary_b_[k] * py + bary_c_[k]) * v_[k].inv_w);
      sum += w[k];
    }
    float inv = sum != 0.0f ? 1.0f / sum : 0.0f;
    for (int k = 0; k < 3; ++k) w[k] *= inv;
    uint32_t mask = st_.attr_mask;
    while (mask) {
      int a = __builtin_ctz(mask);
      mask &= mask - 1;
      if (flat_attr_ && a <= kAttrSpecular) {
        for (int c = 0; c < 4; ++c) b.attr[a][c][i] = flat_attr_[a][c];
        continue;
      }
      for (int c = 0; c < 4; ++c) b.attr[a][c][i] = w[0] * v_[0].attr[a][c] + w[1] * v_[1].attr[a][c] + w[2] * v_[2].attr[a][c];
    }
  }
  ShadePixels(st_, b);
  for (int i = 0; i < lanes; ++i) {
    if (!b.coverage[i] || !(b.alive & (1u << i))) continue;
    Output(i, b.quad_x[i / 4] + (i & 1), b.quad_y[i / 4] + ((i >> 1) & 1));
  }
  b.quads = 0;
}

inline float BlendFactor(uint8_t f, const float* src, const float* dst, const float* factor, int c) {
  switch (f) {
    case 1: return 0.0f;
    case 2: return 1.0f;
    case 3: return src[c];
    case 4: return 1.0f - src[c];
    case 5: return src[3];
    case 6: return 1.0f - src[3];
    case 7: return dst[3];
    case 8: return 1.0f - dst[3];
    case 9: return dst[c];
    case 10: return 1.0f - dst[c];
    case 11: return c == 3 ? 1.0f : std::min(src[3], 1.0f - dst[3]);
    case 12: return src[3];        // BOTHSRCALPHA as source; the destination side is handled by the caller
    case 13: return 1.0f - src[3];
    case 14: return factor[c];
    case 15: return 1.0f - factor[c];
    default: return 1.0f;
  }
}

inline float BlendOp(uint8_t op, float s, float d) {
  switch (op) {
    case 2: return s - d;
    case 3: return d - s;
    case 4: return std::min(s, d);
    case 5: return std::max(s, d);
    default: return s + d;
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
  if (sf == 12) { sf = 5; df = 6; }
  if (sf == 13) { sf = 6; df = 5; }
  if (sfa == 12) { sfa = 5; dfa = 6; }
  if (sfa == 13) { sfa = 6; dfa = 5; }
  float out[4];
  for (int c = 0; c < 4; ++c) {
    uint8_t s = c < 3 ? sf : sfa, d = c < 3 ? df : dfa, op = c < 3 ? bs.op : bs.op_a;
    float fs = BlendFactor(s, src, dst, bs.factor, c), fd = BlendFactor(d, src, dst, bs.factor, c);
    out[c] = (op == 4 || op == 5) ? BlendOp(op, src[c], dst[c]) : BlendOp(op, src[c] * fs, dst[c] * fd);
  }
  return Pack(out);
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
    uint32_t* stored = depth_.words + (size_t(py) * depth_.width + size_t(px)) * depth_.samples;
    for (uint32_t s = 0; s < samples_; ++s) {
      if (!(cov & (1u << s))) continue;
      uint32_t zq = b.depth[lane][s];
      if (st_.shader.depth_output >= 0)
        zq = uint32_t(std::clamp(b.shader_depth[lane], 0.0f, 1.0f) * depth_scale_ + 0.5f);
      if (st_.depth_test && !Compare(st_.depth_func, zq, stored[s])) {
        cov &= ~(1u << s);
        continue;
      }
      if (st_.depth_test && st_.depth_write) stored[s] = zq;
    }
  }
  if (!cov || st_.write_mask == 0) return;
  uint32_t* dst = color_.words + (size_t(py) * color_.width + size_t(px)) * color_.samples;
  uint32_t alpha_or = color_.force_alpha ? 0xFF000000u : 0;
  uint32_t packed = Pack(src);
  uint32_t mask = st_.write_mask;
  for (uint32_t s = 0; s < samples_; ++s) {
    if (!(cov & (1u << s))) continue;
    uint32_t value = st_.blend.enable ? Blend(dst[s], src) : packed;
    dst[s] = ((value & mask) | (dst[s] & ~mask)) | alpha_or;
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
  std::vector<Vertex> pool;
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
    pool.reserve(32);
    const Vertex* poly[16];
    int n = ClipTriangle(tri, planes, 6, st.attr_mask, pool, poly);
    for (int i = 1; i + 1 < n; ++i) raster.Triangle(*poly[0], *poly[i], *poly[i + 1], *tri[0]);
  }
}

}  // namespace lumaveil::d3d9::core
