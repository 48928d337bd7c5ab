// The sampler's SSE2 paths against its scalar ones, through the public entry:
// - a quad (four lanes sharing derivatives) sampled in one call takes the four-lane path;
//   each lane sampled alone (count 1) takes the scalar path;
// - an anisotropic pixel's probes are summed four at a time; each probe sampled alone with
//   the same explicit level of detail gives the scalar texel to average.
// - SampleQuads (derivatives and footprints four quads at a time, with an approximate
//   log2) gives each lane what SampleTexture gives it alone with its quad's derivatives,
//   also for footprints placed next to every point where the choice of levels changes.
// - SampleLanes (each lane its own derivatives, footprints four lanes at a time, lanes that
//   share levels filtered together) gives each lane what SampleTexture gives it alone.
// Results must be identical, for every filter, mip filter and address mode, including
// coordinates the four-lane path declines (huge, infinite, NaN). The quad tests run with
// the four-lane path alone and with pairs of probes (probe_pairs.h) where the processor
// has them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "core/fast_log2.h"
#include "core/footprint.h"
#include "core/probe_pairs.h"
#include "core/sample.h"

namespace {

using namespace lumaveil::d3d9::core;

// A mip chain of random texels, width x height down to 1x1.
class Chain {
 public:
  explicit Chain(uint32_t seed, uint32_t width = 64, uint32_t height = 32) {
    std::mt19937 rng(seed);
    uint32_t w = width, h = height;
    for (uint32_t l = 0;; ++l) {
      std::vector<uint32_t> linear(size_t(w) * h);
      for (uint32_t& t : linear) t = rng();
      storage_[l].resize(TiledSize(w, h));
      TileTexels(linear.data(), w, h, storage_[l].data());
      view_.level[l] = {w, h, (w + 3) / 4, storage_[l].data()};
      view_.level_count = l + 1;
      if (w == 1 && h == 1) break;
      w = std::max(1u, w / 2);
      h = std::max(1u, h / 2);
    }
  }
  const TextureView& view() const { return view_; }

 private:
  TextureView view_;
  std::vector<uint32_t> storage_[kMaxLevels];
};

struct FilterCase {
  Filter mag, min, mip;
  uint32_t max_anisotropy;
  uint32_t max_level;
  float lod_bias;
};

const FilterCase kFilters[] = {
    {Filter::Point, Filter::Point, Filter::None, 1, 0, 0},
    {Filter::Linear, Filter::Linear, Filter::None, 1, 0, 0},
    {Filter::Point, Filter::Linear, Filter::Point, 1, 0, 0},
    {Filter::Linear, Filter::Point, Filter::Linear, 1, 0, 0},
    {Filter::Linear, Filter::Linear, Filter::Point, 1, 1, 0.5f},
    {Filter::Linear, Filter::Linear, Filter::Linear, 1, 0, 0},
    {Filter::Linear, Filter::Linear, Filter::Linear, 1, 2, -0.7f},
    {Filter::Linear, Filter::Anisotropic, Filter::None, 2, 0, 0},
    {Filter::Linear, Filter::Anisotropic, Filter::Point, 3, 0, 0},
    {Filter::Linear, Filter::Anisotropic, Filter::Linear, 4, 0, 0},
    {Filter::Point, Filter::Anisotropic, Filter::Linear, 5, 1, 0.3f},
    {Filter::Linear, Filter::Anisotropic, Filter::Linear, 8, 0, 0},
    {Filter::Linear, Filter::Anisotropic, Filter::Point, 11, 0, -0.4f},
    {Filter::Linear, Filter::Anisotropic, Filter::Linear, 16, 0, 0},
};

const Address kAddressPairs[][2] = {
    {Address::Wrap, Address::Wrap},         {Address::Mirror, Address::Clamp},    {Address::Clamp, Address::Border},
    {Address::Border, Address::MirrorOnce}, {Address::MirrorOnce, Address::Wrap},
};

SamplerParams MakeSampler(const FilterCase& f, const Address* address) {
  SamplerParams s;
  s.address_u = address[0];
  s.address_v = address[1];
  s.mag = f.mag;
  s.min = f.min;
  s.mip = f.mip;
  s.max_anisotropy = f.max_anisotropy;
  s.max_level = f.max_level;
  s.lod_bias = f.lod_bias;
  s.border[0] = 0.25f;
  s.border[1] = 0.5f;
  s.border[2] = 1.0f;
  s.border[3] = 0.75f;
  return s;
}

struct Derivatives {
  float dudx, dvdx, dudy, dvdy;
};

// Derivatives from magnified to strongly minified, isotropic to 16:1 and beyond, any angle.
Derivatives RandomFootprint(std::mt19937& rng) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  float major = std::exp2(-9.0f + 9.0f * unit(rng));  // 1/512 .. 1 of the texture
  float ratio = std::exp2(5.0f * unit(rng));          // 1 .. 32
  float angle = 6.2831853f * unit(rng);
  float c = std::cos(angle), s = std::sin(angle);
  Derivatives f{major * c, major * s, -major / ratio * s, major / ratio * c};
  if (rng() % 2) {  // major axis along y
    std::swap(f.dudx, f.dudy);
    std::swap(f.dvdx, f.dvdy);
  }
  if (rng() % 16 == 0) f = {0, 0, 0, 0};
  return f;
}

float RandomCoord(std::mt19937& rng) {
  std::uniform_real_distribution<float> coord(-2.5f, 2.5f);
  switch (rng() % 40) {
    case 0:
      return 70000.25f;  // needs range reduction
    case 1:
      return -1.0e9f;
    case 2:
      return std::numeric_limits<float>::infinity();
    case 3:
      return std::numeric_limits<float>::quiet_NaN();
    default:
      return coord(rng);
  }
}

void SampleOne(const TextureView& view, const SamplerParams& s, float u, float v, const Derivatives* f,
               const float* lod, float texel[4]) {
  float* out[4] = {&texel[0], &texel[1], &texel[2], &texel[3]};
  if (f)
    SampleTexture(view, s, 1, &u, &v, &f->dudx, &f->dvdx, &f->dudy, &f->dvdy, lod, nullptr, out);
  else
    SampleTexture(view, s, 1, &u, &v, nullptr, nullptr, nullptr, nullptr, lod, nullptr, out);
}

// Parameter: whether anisotropic probes may go in pairs.
class ProbePathsTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    EnableProbePairs(GetParam());
    if (GetParam() && !ProbePairsEnabled()) GTEST_SKIP() << "this processor has no pair path";
  }
  void TearDown() override { EnableProbePairs(true); }
};

INSTANTIATE_TEST_SUITE_P(Paths, ProbePathsTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Pairs" : "FourLanes"; });

TEST_P(ProbePathsTest, QuadMatchesLaneByLane) {
  // Sides that are powers of two (Wrap and Mirror addressed four lanes at once) and sides
  // that are not, with tiles cut off at the right and bottom edges (addressed texel by texel).
  struct Size {
    uint32_t width, height;
  };
  for (Size size : {Size{64, 32}, Size{42, 22}}) {
    Chain chain(7, size.width, size.height);
    std::mt19937 rng(2024);
    for (const FilterCase& fc : kFilters) {
      for (const auto& address : kAddressPairs) {
        SamplerParams s = MakeSampler(fc, address);
        for (int q = 0; q < 150; ++q) {
          Derivatives f = RandomFootprint(rng);
          constexpr int kQuads = 2;  // two quads per call, second with another footprint
          Derivatives g = q % 3 == 0 ? f : RandomFootprint(rng);
          float u[4 * kQuads], v[4 * kQuads], dudx[4 * kQuads], dvdx[4 * kQuads], dudy[4 * kQuads], dvdy[4 * kQuads];
          for (int i = 0; i < 4 * kQuads; ++i) {
            const Derivatives& p = i < 4 ? f : g;
            // Neighbouring lanes a pixel's footprint apart, as in a real quad.
            float base_u = RandomCoord(rng), base_v = RandomCoord(rng);
            u[i] = i % 4 == 0 || rng() % 4 == 0 ? base_u : u[i - 1] + ((i & 1) ? p.dudx : p.dudy);
            v[i] = i % 4 == 0 || rng() % 4 == 0 ? base_v : v[i - 1] + ((i & 1) ? p.dvdx : p.dvdy);
            dudx[i] = p.dudx;
            dvdx[i] = p.dvdx;
            dudy[i] = p.dudy;
            dvdy[i] = p.dvdy;
          }
          float quad[4][4 * kQuads];
          float* out[4] = {quad[0], quad[1], quad[2], quad[3]};
          SampleTexture(chain.view(), s, 4 * kQuads, u, v, dudx, dvdx, dudy, dvdy, nullptr, nullptr, out);
          for (int i = 0; i < 4 * kQuads; ++i) {
            float lane[4];
            Derivatives p{dudx[i], dvdx[i], dudy[i], dvdy[i]};
            SampleOne(chain.view(), s, u[i], v[i], &p, nullptr, lane);
            for (int c = 0; c < 4; ++c)
              ASSERT_EQ(quad[c][i], lane[c])
                  << "size " << size.width << "x" << size.height << " filter " << (&fc - kFilters) << " address "
                  << (&address - kAddressPairs) << " quad " << q << " lane " << i << " channel " << c << " u " << u[i]
                  << " v " << v[i];
          }
        }
      }
    }
  }
}

TEST_P(ProbePathsTest, AnisotropicProbesMatchSingleProbes) {
  Chain chain(11);
  std::mt19937 rng(77);
  int averaged = 0;
  for (const FilterCase& fc : kFilters) {
    if (fc.min != Filter::Anisotropic) continue;
    for (const auto& address : kAddressPairs) {
      SamplerParams s = MakeSampler(fc, address);
      const TexLevel& base = chain.view().level[std::min(fc.max_level, chain.view().level_count - 1)];
      // Footprints whose probes straddle the range the four-lane path accepts: the first
      // probes go four at a time, the rest through the scalar path.
      struct Fixed {
        float u, v;
        Derivatives f;
      };
      const Fixed kStraddle[] = {
          {65535.875f, 0.3f, {0.5f, 0.0f, 0.0f, 0.01f}},
          {-65535.875f, 0.6f, {-0.5f, 0.0f, 0.0f, 0.02f}},
          {0.4f, 65535.9f, {0.0f, 0.01f, 0.03f, 0.7f}},
      };
      constexpr int kRandom = 300;
      for (int k = 0; k < kRandom + 3; ++k) {
        Derivatives f = k < kRandom ? RandomFootprint(rng) : kStraddle[k - kRandom].f;
        float u = k < kRandom ? RandomCoord(rng) : kStraddle[k - kRandom].u;
        float v = k < kRandom ? RandomCoord(rng) : kStraddle[k - kRandom].v;
        float got[4];
        SampleOne(chain.view(), s, u, v, &f, nullptr, got);

        Footprint a = FootprintOf({float(base.width), float(base.height), fc.max_anisotropy, fc.lod_bias}, f.dudx,
                                  f.dvdx, f.dudy, f.dvdy);
        float expected[4];
        if (a.probes == 1 || a.lod + fc.lod_bias <= 0.0f) {
          SampleOne(chain.view(), s, u, v, nullptr, &a.lod, expected);
        } else {
          // Mean of the 8-bit probe texels at offsets (p + 0.5) / n - 0.5 along the axis.
          uint32_t sum[4] = {0, 0, 0, 0};
          for (int p = 0; p < a.probes; ++p) {
            float t = (float(p) + 0.5f) / float(a.probes) - 0.5f;
            float texel[4];
            SampleOne(chain.view(), s, u + a.axis_u * t, v + a.axis_v * t, nullptr, &a.lod, texel);
            for (int c = 0; c < 4; ++c) sum[c] += uint32_t(std::lrint(texel[c] * 255.0f));
          }
          float scale = 1.0f / (255.0f * float(a.probes));
          for (int c = 0; c < 4; ++c) expected[c] = float(sum[c]) * scale;
          ++averaged;
        }
        for (int c = 0; c < 4; ++c)
          ASSERT_EQ(got[c], expected[c]) << "filter " << (&fc - kFilters) << " address " << (&address - kAddressPairs)
                                         << " case " << k << " channel " << c << " probes " << a.probes << " u " << u
                                         << " v " << v;
      }
    }
  }
  EXPECT_GT(averaged, 1000);  // the table reaches the multi-probe path
}

// A footprint whose biased lod lies next to a point where the level choice changes: a
// multiple of 1/256 (blend weight; halves pick point mip levels, 0 switches magnification),
// at distances down to a few units in the last place, on either side; the ratio of the
// axes sometimes next to a whole probe count, the major length sometimes next to 1.
Derivatives BoundaryFootprint(std::mt19937& rng, const TexLevel& base, uint32_t max_probes, float lod_bias) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  double step = double(int(rng() % 2560) - 512) / 256.0;
  double offset = rng() % 4 == 0 ? 0.0 : std::exp2(-24.0 + 14.0 * unit(rng)) * (rng() % 2 ? 1 : -1);
  double ratio = rng() % 3 == 0 ? double(1 + rng() % 17) + 1e-4 * (1 + (unit(rng) - 0.5) * 1e-3)
                                : 1.0 + 19.0 * unit(rng);
  double lod = step + offset - double(lod_bias);
  double probes = std::clamp(std::ceil(ratio - 1e-4), 1.0, double(max_probes));
  double major = std::exp2(lod) * probes;
  if (major <= 1.0 || max_probes == 1) major = std::exp2(lod);
  if (rng() % 16 == 0) major = rng() % 2 ? std::nextafter(1.0f, 2.0f) : std::nextafter(1.0f, 0.0f);
  double angle = 6.283185307179586 * unit(rng);
  double c = std::cos(angle), s = std::sin(angle);
  // Lengths in texels along (c, s) and (-s, c), as normalised derivatives.
  Derivatives f{float(major * c / base.width), float(major * s / base.height), float(-major / ratio * s / base.width),
                float(major / ratio * c / base.height)};
  if (rng() % 2) {
    std::swap(f.dudx, f.dudy);
    std::swap(f.dvdx, f.dvdy);
  }
  return f;
}

TEST(SamplePathsTest, FastLog2IsCloseToStdLog2) {
  struct Range {
    uint32_t first_bits, last_bits;
    float bound;
  };
  // 2^-24 .. 2^24, and the squared lengths the footprints take: 2^-56 .. 2^56.
  for (Range r : {Range{0x33800000u, 0x4B800000u, std::exp2(-18.0f)}, Range{0x23800000u, 0x5B800000u, std::exp2(-17.0f)}}) {
    float worst = 0;
    for (uint32_t bits = r.first_bits; bits <= r.last_bits; bits += 97) {
      float x;
      std::memcpy(&x, &bits, sizeof x);
      alignas(16) float got[4];
      _mm_store_ps(got, FastLog2(_mm_set1_ps(x)));
      worst = std::max(worst, std::fabs(got[0] - std::log2(x)));
    }
    EXPECT_LT(worst, r.bound) << std::hex << r.first_bits;
  }
}

// FootprintsOf4 against FootprintOf: the same probes and axis, and a lod that chooses the
// same levels, i.e. lod + bias in the same 1/256 step or exactly FootprintOf's.
TEST(SamplePathsTest, FourFootprintsChooseTheLevelsOfOne) {
  Chain chain(5);
  std::mt19937 rng(99);
  const TexLevel& base = chain.view().level[0];
  const float kBiases[] = {0.0f, -0.7f, 0.3f, 2.0f / 256.0f};
  int exact = 0;
  for (uint32_t max_probes : {1u, 4u, 16u}) {
    for (float bias : kBiases) {
      FootprintRule rule{float(base.width), float(base.height), max_probes, bias};
      for (int k = 0; k < 4000; ++k) {
        Derivatives in[4];
        float d[4][4];
        for (int l = 0; l < 4; ++l) {
          in[l] = k % 2 ? BoundaryFootprint(rng, base, max_probes, bias) : RandomFootprint(rng);
          d[0][l] = in[l].dudx;
          d[1][l] = in[l].dvdx;
          d[2][l] = in[l].dudy;
          d[3][l] = in[l].dvdy;
        }
        Footprint got[4];
        FootprintsOf4(rule, d[0], d[1], d[2], d[3], got);
        for (int l = 0; l < 4; ++l) {
          auto want = FootprintOf(rule, d[0][l], d[1][l], d[2][l], d[3][l]);
          ASSERT_EQ(got[l].probes, want.probes) << k << " lane " << l;
          ASSERT_EQ(got[l].axis_u, want.axis_u) << k << " lane " << l;
          ASSERT_EQ(got[l].axis_v, want.axis_v) << k << " lane " << l;
          float g = (got[l].lod + bias) * 256.0f, w = (want.lod + bias) * 256.0f;
          exact += got[l].lod == want.lod;
          ASSERT_TRUE(got[l].lod == want.lod || (std::floor(g) == std::floor(w) && g != std::floor(g)))
              << k << " lane " << l << " lod " << got[l].lod << " want " << want.lod;
        }
      }
    }
  }
  EXPECT_LT(exact, 3 * 4 * 4000 * 4);  // the approximation is taken
}

// SampleQuads of up to seven quads against each lane sampled alone with its quad's
// derivatives (lane 1 - lane 0 across, lane 2 - lane 0 down).
void ExpectQuadsMatchLanes(const TextureView& view, const SamplerParams& s, int quads, const float* u,
                           const float* v) {
  float quad[4][28];
  float* out[4] = {quad[0], quad[1], quad[2], quad[3]};
  SampleQuads(view, s, quads, u, v, out);
  for (int i = 0; i < 4 * quads; ++i) {
    const float* qu = u + i / 4 * 4;
    const float* qv = v + i / 4 * 4;
    Derivatives f{qu[1] - qu[0], qv[1] - qv[0], qu[2] - qu[0], qv[2] - qv[0]};
    float lane[4];
    SampleOne(view, s, u[i], v[i], &f, nullptr, lane);
    for (int c = 0; c < 4; ++c) ASSERT_EQ(quad[c][i], lane[c]) << "lane " << i << " channel " << c;
  }
}

TEST_P(ProbePathsTest, QuadsMatchLaneByLaneNearLevelBoundaries) {
  Chain chain(13);
  std::mt19937 rng(4242);
  for (const FilterCase& fc : kFilters) {
    for (const auto& address : kAddressPairs) {
      SamplerParams s = MakeSampler(fc, address);
      const TexLevel& base = chain.view().level[std::min(fc.max_level, chain.view().level_count - 1)];
      uint32_t max_probes = fc.min == Filter::Anisotropic ? fc.max_anisotropy : 1;
      for (int call = 0; call < 60; ++call) {
        int quads = 1 + call % 7;  // also batches that are not a multiple of four quads
        float u[28], v[28];
        for (int q = 0; q < quads; ++q) {
          // Lanes 1 and 2 one derivative from lane 0; boundary footprints from the origin,
          // so that the differences the sampler takes are exactly the derivatives.
          bool boundary = rng() % 3 != 0;
          Derivatives f = boundary ? BoundaryFootprint(rng, base, max_probes, fc.lod_bias) : RandomFootprint(rng);
          float* qu = u + 4 * q;
          float* qv = v + 4 * q;
          qu[0] = boundary ? 0.0f : RandomCoord(rng);
          qv[0] = boundary ? 0.0f : RandomCoord(rng);
          qu[1] = qu[0] + f.dudx;
          qv[1] = qv[0] + f.dvdx;
          qu[2] = qu[0] + f.dudy;
          qv[2] = qv[0] + f.dvdy;
          qu[3] = RandomCoord(rng);
          qv[3] = RandomCoord(rng);
        }
        SCOPED_TRACE(testing::Message() << "filter " << (&fc - kFilters) << " address " << (&address - kAddressPairs)
                                        << " call " << call);
        ASSERT_NO_FATAL_FAILURE(ExpectQuadsMatchLanes(chain.view(), s, quads, u, v));
      }
    }
  }
}

// Batches of four quads inside the texture, neighbours often sharing their footprint (so
// their levels): single probes (magnified or isotropic) go a quad pair at a time on the
// pair path, anisotropic ones two probes at a time; some quads straddle the texture's edge.
TEST_P(ProbePathsTest, QuadBatchesInsideMatchLaneByLane) {
  Chain chain(17);
  std::mt19937 rng(31);
  std::uniform_real_distribution<float> inside(0.02f, 0.98f), edge(-0.01f, 0.01f);
  for (const FilterCase& fc : kFilters) {
    for (const auto& address : kAddressPairs) {
      SamplerParams s = MakeSampler(fc, address);
      for (int call = 0; call < 80; ++call) {
        float u[16], v[16];
        Derivatives f = RandomFootprint(rng);
        for (int q = 0; q < 4; ++q) {
          if (rng() % 3 == 0) f = RandomFootprint(rng);
          float* qu = u + 4 * q;
          float* qv = v + 4 * q;
          bool at_edge = rng() % 8 == 0;
          qu[0] = at_edge ? edge(rng) : inside(rng);
          qv[0] = at_edge ? 1.0f + edge(rng) : inside(rng);
          qu[1] = qu[0] + f.dudx;
          qv[1] = qv[0] + f.dvdx;
          qu[2] = qu[0] + f.dudy;
          qv[2] = qv[0] + f.dvdy;
          qu[3] = qu[1] + f.dudy;
          qv[3] = qv[1] + f.dvdy;
        }
        SCOPED_TRACE(testing::Message() << "filter " << (&fc - kFilters) << " address " << (&address - kAddressPairs)
                                        << " call " << call);
        ASSERT_NO_FATAL_FAILURE(ExpectQuadsMatchLanes(chain.view(), s, 4, u, v));
      }
    }
  }
}

// Four lanes with their own derivatives, as a shader's fine derivatives give them: some lanes
// share a footprint, some have one a little longer or turned (often the same levels, sometimes
// the next blend weight or probe count), some another footprint altogether, some next to a
// level boundary; coordinates a pixel apart or random (huge, infinite, NaN included).
TEST(SamplePathsTest, LanesWithOwnDerivativesMatchLaneByLane) {
  Chain chain(17);
  std::mt19937 rng(31337);
  std::uniform_real_distribution<float> nudge(0.97f, 1.03f);
  for (const FilterCase& fc : kFilters) {
    for (const auto& address : kAddressPairs) {
      SamplerParams s = MakeSampler(fc, address);
      const TexLevel& base = chain.view().level[std::min(fc.max_level, chain.view().level_count - 1)];
      uint32_t max_probes = fc.min == Filter::Anisotropic ? fc.max_anisotropy : 1;
      for (int call = 0; call < 40; ++call) {
        constexpr int kCount = 16;
        float u[kCount], v[kCount], d[4][kCount];
        for (int i = 0; i < kCount; ++i) {
          Derivatives f;
          switch (i % 4 == 0 ? 0 : rng() % 4) {
            case 0:
              f = rng() % 2 ? BoundaryFootprint(rng, base, max_probes, fc.lod_bias) : RandomFootprint(rng);
              break;
            case 1:
              f = {d[0][i - 1], d[1][i - 1], d[2][i - 1], d[3][i - 1]};
              break;
            case 2:
              f = {d[0][i - 1] * nudge(rng), d[1][i - 1] * nudge(rng), d[2][i - 1] * nudge(rng),
                   d[3][i - 1] * nudge(rng)};
              break;
            default:
              f = RandomFootprint(rng);
          }
          d[0][i] = f.dudx;
          d[1][i] = f.dvdx;
          d[2][i] = f.dudy;
          d[3][i] = f.dvdy;
          bool near = i % 4 != 0 && rng() % 4 != 0;
          u[i] = near ? u[i - 1] + f.dudx : RandomCoord(rng);
          v[i] = near ? v[i - 1] + f.dvdx : RandomCoord(rng);
        }
        float lanes[4][kCount];
        float* out[4] = {lanes[0], lanes[1], lanes[2], lanes[3]};
        SampleLanes(chain.view(), s, kCount, u, v, d[0], d[1], d[2], d[3], out);
        for (int i = 0; i < kCount; ++i) {
          Derivatives f{d[0][i], d[1][i], d[2][i], d[3][i]};
          float lane[4];
          SampleOne(chain.view(), s, u[i], v[i], &f, nullptr, lane);
          for (int c = 0; c < 4; ++c)
            ASSERT_EQ(lanes[c][i], lane[c])
                << "filter " << (&fc - kFilters) << " address " << (&address - kAddressPairs) << " call " << call
                << " lane " << i << " channel " << c;
        }
      }
    }
  }
}

}  // namespace
