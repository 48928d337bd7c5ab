// Triangle set-up (see setup.h).
#include "setup.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lumaveil::d3d9::core {

namespace {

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

// A clip-space vertex on screen, its position also in 24.8 units; false when degenerate after
// clipping: not finite, or past kMaxScreenPixels where a clip-space w near zero rounded it.
bool Project(const RasterState& st, const Vertex& p, SetupVertex* v, int64_t* fx, int64_t* fy) {
  float inv_w = 1.0f / p.pos[3];
  v->x = p.pos[0] * inv_w * st.scale[0] + st.offset[0];
  v->y = p.pos[1] * inv_w * st.scale[1] + st.offset[1];
  v->z = p.pos[2] * inv_w * st.scale[2] + st.offset[2];
  v->inv_w = inv_w;
  v->attr = p.attr;
  if (!(std::fabs(v->x) <= kMaxScreenPixels && std::fabs(v->y) <= kMaxScreenPixels)) return false;
  *fx = std::llrint(double(v->x) * kSub);
  *fy = std::llrint(double(v->y) * kSub);
  return true;
}

// Depth bias: offset = m * SLOPESCALEDEPTHBIAS + DEPTHBIAS, m the larger of the depth
// plane's slopes along x and y (a line's along its major axis; a point's is flat), added to
// every sample's depth before the test.
void AddDepthBias(const RasterState& st, TriangleSetup* t) {
  if (st.depth_bias != 0.0f || st.slope_scale_depth_bias != 0.0f)
    t->zc += std::max(std::fabs(t->za), std::fabs(t->zb)) * st.slope_scale_depth_bias + st.depth_bias;
}

}  // namespace

bool SetupTriangle(const RasterState& st, uint32_t samples, bool per_sample, const Vertex& va, const Vertex& vb,
                   const Vertex& vc, const Vertex& provoking, TriangleSetup* t) {
  SetupVertex* v = t->v;
  const Vertex* in[3] = {&va, &vb, &vc};
  int64_t fx[3], fy[3];
  for (int i = 0; i < 3; ++i)
    if (!Project(st, *in[i], &v[i], &fx[i], &fy[i])) return false;  // degenerate after clipping
  int64_t area = (fx[1] - fx[0]) * (fy[2] - fy[0]) - (fx[2] - fx[0]) * (fy[1] - fy[0]);
  if (area == 0) return false;  // degenerate: nothing drawn
  bool clockwise = area > 0;
  if (st.cull == Cull::CounterClockwise && !clockwise) return false;
  if (st.cull == Cull::Clockwise && clockwise) return false;
  if (!clockwise) {  // make the winding clockwise so inside means positive edge functions
    std::swap(v[1], v[2]);
    std::swap(fx[1], fx[2]);
    std::swap(fy[1], fy[2]);
    area = -area;
  }
  t->face = clockwise ? 1.0f : -1.0f;
  t->flat_attr = st.flat ? provoking.attr : nullptr;

  // Edge i runs from vertex i+1 to i+2 (opposite vertex i): E_i(p) = dx (py - ay) - dy (px - ax),
  // written as E_i = A px + B py + C in 24.8 units; positive inside (clockwise winding).
  double inv_area = 1.0 / double(area);
  // Barycentrics relative to a reference pixel near vertex 0 keep the float terms small.
  t->ref_x = int32_t(std::floor(v[0].x));
  t->ref_y = int32_t(std::floor(v[0].y));
  for (int i = 0; i < 3; ++i) {
    int j = (i + 1) % 3, k = (i + 2) % 3;
    int64_t dx = fx[k] - fx[j], dy = fy[k] - fy[j];
    t->edge_a[i] = -dy;
    t->edge_b[i] = dx;
    int64_t edge_c = dy * fx[j] - dx * fy[j];
    bool top_left = dy < 0 || (dy == 0 && dx > 0);
    t->edge_step_x[i] = t->edge_a[i] * kSub;
    t->edge_step_y[i] = t->edge_b[i] * kSub;
    t->edge_c[i] = edge_c - (top_left ? 0 : 1);
    // b_i in pixel units: E_i / area.
    t->bary_a[i] = float(double(t->edge_a[i]) * kSub * inv_area);
    t->bary_b[i] = float(double(t->edge_b[i]) * kSub * inv_area);
    t->bary_c[i] = float((double(t->edge_a[i]) * double(int64_t(t->ref_x) * kSub) +
                          double(t->edge_b[i]) * double(int64_t(t->ref_y) * kSub) + double(edge_c)) *
                         inv_area);
  }

  // Bounding box in pixels, one pixel wider for sample offsets, inside the clip rectangle.
  int64_t min_x = std::min({fx[0], fx[1], fx[2]}), max_x = std::max({fx[0], fx[1], fx[2]});
  int64_t min_y = std::min({fy[0], fy[1], fy[2]}), max_y = std::max({fy[0], fy[1], fy[2]});
  t->x0 = int32_t(std::max<int64_t>(st.clip_rect[0], (min_x >> kSubBits) - 1));
  t->y0 = int32_t(std::max<int64_t>(st.clip_rect[1], (min_y >> kSubBits) - 1));
  t->x1 = int32_t(std::min<int64_t>(st.clip_rect[2] - 1, (max_x >> kSubBits) + 1));
  t->y1 = int32_t(std::min<int64_t>(st.clip_rect[3] - 1, (max_y >> kSubBits) + 1));
  if (t->x0 > t->x1 || t->y0 > t->y1) return false;

  t->za = t->zb = t->zc = 0;
  for (int i = 0; i < 3; ++i) {
    t->za += t->bary_a[i] * v[i].z;
    t->zb += t->bary_b[i] * v[i].z;
    t->zc += t->bary_c[i] * v[i].z;
  }
  AddDepthBias(st, t);
  const int8_t(*offsets)[2] = SampleOffsets(samples);
  for (uint32_t s = 0; s < samples; ++s) {
    int64_t ox = samples > 1 ? offsets[s][0] * (kSub / 16) : 0, oy = samples > 1 ? offsets[s][1] * (kSub / 16) : 0;
    for (int e = 0; e < 3; ++e) t->sample_edge[e][s] = per_sample ? t->edge_a[e] * ox + t->edge_b[e] * oy : 0;
    t->sample_dz[s] = (t->za * float(ox) + t->zb * float(oy)) / float(kSub);
  }
  return true;
}

bool SetupLine(const RasterState& st, uint32_t samples, const Vertex& a, const Vertex& b, const Vertex& provoking,
               LineSegment* seg, TriangleSetup* t) {
  SetupVertex* v = t->v;
  const Vertex* in[2] = {&a, &b};
  int64_t fx[2], fy[2];
  for (int i = 0; i < 2; ++i)
    if (!Project(st, *in[i], &v[i], &fx[i], &fy[i])) return false;
  v[2] = v[1];
  *seg = LineSegment{fx[0], fy[0], fx[1], fy[1]};
  t->face = 1.0f;
  t->flat_attr = st.flat ? provoking.attr : nullptr;
  t->ref_x = int32_t(std::floor(v[0].x));
  t->ref_y = int32_t(std::floor(v[0].y));
  // The parameter along the major axis: 0 at a, 1 at b (0 everywhere for a zero-length line).
  bool x_major = seg->XMajor();
  double length = double(x_major ? fx[1] - fx[0] : fy[1] - fy[0]) / kSub;
  double per_pixel = length != 0 ? 1.0 / length : 0.0;
  double along_a = x_major ? per_pixel : 0.0, along_b = x_major ? 0.0 : per_pixel;
  double at_ref = ((t->ref_x - double(fx[0]) / kSub) * along_a + (t->ref_y - double(fy[0]) / kSub) * along_b);
  t->bary_a[1] = float(along_a);
  t->bary_b[1] = float(along_b);
  t->bary_c[1] = float(at_ref);
  t->bary_a[0] = -t->bary_a[1];
  t->bary_b[0] = -t->bary_b[1];
  t->bary_c[0] = float(1.0 - at_ref);
  t->bary_a[2] = t->bary_b[2] = t->bary_c[2] = 0;
  t->za = t->bary_a[1] * (v[1].z - v[0].z);
  t->zb = t->bary_b[1] * (v[1].z - v[0].z);
  t->zc = v[0].z + t->bary_c[1] * (v[1].z - v[0].z);
  AddDepthBias(st, t);
  const int8_t(*offsets)[2] = SampleOffsets(samples);
  for (uint32_t s = 0; s < samples; ++s) {
    float ox = samples > 1 ? offsets[s][0] / 16.0f : 0, oy = samples > 1 ? offsets[s][1] / 16.0f : 0;
    t->sample_dz[s] = t->za * ox + t->zb * oy;
  }
  return true;
}

}  // namespace lumaveil::d3d9::core
