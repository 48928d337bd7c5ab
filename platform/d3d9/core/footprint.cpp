#include "footprint.h"

#include <algorithm>
#include <cmath>

#include "fast_log2.h"

namespace lumaveil::d3d9::core {

namespace {

// log2(n) for the probe counts n = 1..16 (entry 0 unused), the sampler's most.
constexpr int kMaxTabled = 16;
constexpr float kLog2Count[kMaxTabled + 1] = {0.0f,        0.0f,        1.0f,        1.5849625f,  2.0f,        2.3219281f,
                                  2.5849625f,  2.8073549f,  3.0f,        3.169925f,   3.3219281f,  3.4594316f,
                                  3.5849625f,  3.7004397f,  3.8073549f,  3.9068906f,  4.0f};

}  // namespace

Footprint FootprintOf(const FootprintRule& rule, float dudx, float dvdx, float dudy, float dvdy) {
  Footprint f;
  float dux = dudx * rule.width, dvx = dvdx * rule.height, duy = dudy * rule.width, dvy = dvdy * rule.height;
  float px = std::sqrt(dux * dux + dvx * dvx), py = std::sqrt(duy * duy + dvy * dvy);
  float pmax = std::max(px, py), pmin = std::min(px, py);
  if (rule.max_probes > 1 && pmax > 1.0f && pmin > 0.0f) {
    float ratio = std::ceil(pmax / pmin - 1e-4f);
    f.probes = int(std::clamp(ratio, 1.0f, float(rule.max_probes)));
    pmax /= float(f.probes);
    f.axis_u = px >= py ? dudx : dudy;
    f.axis_v = px >= py ? dvdx : dvdy;
  }
  f.lod = pmax > 0.0f ? std::log2(pmax) : -100.0f;
  return f;
}

void FootprintsOf4(const FootprintRule& rule, const float dudx[4], const float dvdx[4], const float dudy[4],
                   const float dvdy[4], Footprint out[4]) {
#if defined(__SSE2__)
  // FootprintOf's arithmetic lane by lane for the probes and the axis: products, sums,
  // square roots and quotients are correctly rounded in both, the ceiling is exact. The lod
  // is approximated (below).
  auto select = [](__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); };
  const __m128 ux = _mm_loadu_ps(dudx), vx = _mm_loadu_ps(dvdx), uy = _mm_loadu_ps(dudy), vy = _mm_loadu_ps(dvdy);
  const __m128 w = _mm_set1_ps(rule.width), h = _mm_set1_ps(rule.height);
  __m128 dux = _mm_mul_ps(ux, w), dvx = _mm_mul_ps(vx, h), duy = _mm_mul_ps(uy, w), dvy = _mm_mul_ps(vy, h);
  __m128 square_x = _mm_add_ps(_mm_mul_ps(dux, dux), _mm_mul_ps(dvx, dvx));
  __m128 square_y = _mm_add_ps(_mm_mul_ps(duy, duy), _mm_mul_ps(dvy, dvy));
  __m128 px = _mm_sqrt_ps(square_x), py = _mm_sqrt_ps(square_y);
  __m128 x_major = _mm_cmpge_ps(px, py);
  __m128 pmax = select(x_major, px, py), pmin = select(x_major, py, px);
  const __m128 one = _mm_set1_ps(1.0f);
  __m128 aniso = _mm_and_ps(_mm_cmpgt_ps(pmax, one), _mm_cmpgt_ps(pmin, _mm_setzero_ps()));
  if (rule.max_probes <= 1) aniso = _mm_setzero_ps();
  // ceil(clamp(r, 1, max)) = clamp(ceil(r), 1, max): truncate, then step up where below.
  __m128 ratio = _mm_sub_ps(_mm_div_ps(pmax, pmin), _mm_set1_ps(1e-4f));
  ratio = _mm_min_ps(_mm_max_ps(ratio, one), _mm_set1_ps(float(rule.max_probes)));
  __m128i probes = _mm_cvttps_epi32(ratio);
  probes = _mm_sub_epi32(probes, _mm_castps_si128(_mm_cmplt_ps(_mm_cvtepi32_ps(probes), ratio)));
  probes = _mm_castps_si128(select(aniso, _mm_castsi128_ps(probes), _mm_castsi128_ps(_mm_set1_epi32(1))));
  __m128 axis_u = _mm_and_ps(aniso, select(x_major, ux, uy)), axis_v = _mm_and_ps(aniso, select(x_major, vx, vy));

  // log2(pmax / N) as log2(pmax^2) / 2 - log2(N): the logarithm starts from the squared
  // lengths, without waiting for the square roots and the divisions the probe count takes.
  alignas(16) int32_t counts[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(counts), probes);
  auto log2_count = [&](int l) { return kLog2Count[std::min(counts[l], kMaxTabled)]; };  // larger: exact lanes
  const __m128 log2_probes = _mm_setr_ps(log2_count(0), log2_count(1), log2_count(2), log2_count(3));
  __m128 square_max = _mm_max_ps(square_x, square_y);
  __m128 positive = _mm_cmpgt_ps(square_max, _mm_setzero_ps());
  __m128 lod = _mm_sub_ps(_mm_mul_ps(FastLog2(square_max), _mm_set1_ps(0.5f)), log2_probes);
  lod = select(positive, lod, _mm_set1_ps(-100.0f));
  // Exact lanes: non-finite lengths, log2 outside the approximation's range, or a biased
  // lod near a multiple of 1/256.
  const __m128 inf = _mm_set1_ps(INFINITY), limit = _mm_set1_ps(24.0f);
  const __m128 abs_mask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  __m128 biased = _mm_add_ps(lod, _mm_set1_ps(rule.lod_bias));
  // The fraction of biased * 256 past its floor (truncation, whatever the rounding mode).
  __m128 steps = _mm_mul_ps(biased, _mm_set1_ps(256.0f));
  __m128 truncated = _mm_cvtepi32_ps(_mm_cvttps_epi32(steps));
  __m128 fraction = _mm_sub_ps(steps, _mm_sub_ps(truncated, _mm_and_ps(_mm_cmpgt_ps(truncated, steps), one)));
  const __m128 margin = _mm_set1_ps(256.0f / 65536.0f);
  __m128 off_step = _mm_and_ps(_mm_cmpge_ps(fraction, margin), _mm_cmple_ps(fraction, _mm_sub_ps(one, margin)));
  __m128 safe = _mm_and_ps(_mm_and_ps(_mm_cmplt_ps(_mm_and_ps(lod, abs_mask), limit),
                                      _mm_cmplt_ps(_mm_and_ps(biased, abs_mask), limit)),
                           off_step);
  safe = _mm_or_ps(_mm_andnot_ps(positive, _mm_cmpeq_ps(square_max, square_max)), safe);  // zero size: lod is -100
  safe = _mm_and_ps(safe, _mm_and_ps(_mm_cmplt_ps(px, inf), _mm_cmplt_ps(py, inf)));
  safe = _mm_and_ps(safe, _mm_castsi128_ps(_mm_cmplt_epi32(probes, _mm_set1_epi32(kMaxTabled + 1))));
  alignas(16) float lods[4], au[4], av[4];
  _mm_store_ps(lods, lod);
  _mm_store_ps(au, axis_u);
  _mm_store_ps(av, axis_v);
  int safe_lanes = _mm_movemask_ps(safe);
  for (int l = 0; l < 4; ++l) {
    if (safe_lanes & (1 << l))
      out[l] = {lods[l], counts[l], au[l], av[l]};
    else
      out[l] = FootprintOf(rule, dudx[l], dvdx[l], dudy[l], dvdy[l]);
  }
#else
  for (int l = 0; l < 4; ++l) out[l] = FootprintOf(rule, dudx[l], dvdx[l], dudy[l], dvdy[l]);
#endif
}

}  // namespace lumaveil::d3d9::core
