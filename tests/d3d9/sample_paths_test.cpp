// The sampler's SSE2 paths against its scalar ones, through the public entry:
// - a quad (four lanes sharing derivatives) sampled in one call takes the four-lane path;
//   each lane sampled alone (count 1) takes the scalar path;
// - an anisotropic pixel's probes are summed four at a time; each probe sampled alone with
//   the same explicit level of detail gives the scalar texel to average.
// Results must be identical, for every filter, mip filter and address mode, including
// coordinates the four-lane path declines (huge, infinite, NaN).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "core/sample.h"

namespace {

using namespace lumaveil::d3d9::core;

// A mip chain of random texels, 64x32 down to 1x1.
class Chain {
 public:
  explicit Chain(uint32_t seed) {
    std::mt19937 rng(seed);
    uint32_t w = 64, h = 32;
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
    {Address::Wrap, Address::Wrap},         {Address::Mirror, Address::Clamp}, {Address::Clamp, Address::Border},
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

struct Footprint {
  float dudx, dvdx, dudy, dvdy;
};

// Derivatives from magnified to strongly minified, isotropic to 16:1 and beyond, any angle.
Footprint RandomFootprint(std::mt19937& rng) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  float major = std::exp2(-9.0f + 9.0f * unit(rng));  // 1/512 .. 1 of the texture
  float ratio = std::exp2(5.0f * unit(rng));          // 1 .. 32
  float angle = 6.2831853f * unit(rng);
  float c = std::cos(angle), s = std::sin(angle);
  Footprint f{major * c, major * s, -major / ratio * s, major / ratio * c};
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

void SampleOne(const TextureView& view, const SamplerParams& s, float u, float v, const Footprint* f,
               const float* lod, float texel[4]) {
  float* out[4] = {&texel[0], &texel[1], &texel[2], &texel[3]};
  if (f)
    SampleTexture(view, s, 1, &u, &v, &f->dudx, &f->dvdx, &f->dudy, &f->dvdy, lod, nullptr, out);
  else
    SampleTexture(view, s, 1, &u, &v, nullptr, nullptr, nullptr, nullptr, lod, nullptr, out);
}

TEST(SamplePathsTest, QuadMatchesLaneByLane) {
  Chain chain(7);
  std::mt19937 rng(2024);
  for (const FilterCase& fc : kFilters) {
    for (const auto& address : kAddressPairs) {
      SamplerParams s = MakeSampler(fc, address);
      for (int q = 0; q < 150; ++q) {
        Footprint f = RandomFootprint(rng);
        constexpr int kQuads = 2;  // two quads per call, second with another footprint
        Footprint g = q % 3 == 0 ? f : RandomFootprint(rng);
        float u[4 * kQuads], v[4 * kQuads], dudx[4 * kQuads], dvdx[4 * kQuads], dudy[4 * kQuads], dvdy[4 * kQuads];
        for (int i = 0; i < 4 * kQuads; ++i) {
          const Footprint& p = i < 4 ? f : g;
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
          Footprint p{dudx[i], dvdx[i], dudy[i], dvdy[i]};
          SampleOne(chain.view(), s, u[i], v[i], &p, nullptr, lane);
          for (int c = 0; c < 4; ++c)
            ASSERT_EQ(quad[c][i], lane[c]) << "filter " << (&fc - kFilters) << " address " << (&address - kAddressPairs)
                                           << " quad " << q << " lane " << i << " channel " << c << " u " << u[i]
                                           << " v " << v[i];
        }
      }
    }
  }
}

// The level of detail, probe count and axis the sampler derives from a footprint
// (log2 of the major length over the probe count, probes = ceil(major / minor) capped).
struct Aniso {
  int probes = 1;
  float lod = 0, axis_u = 0, axis_v = 0;
};

Aniso AnisoFootprint(const TexLevel& base, uint32_t max_anisotropy, const Footprint& f) {
  Aniso a;
  float w = float(base.width), h = float(base.height);
  float dux = f.dudx * w, dvx = f.dvdx * h, duy = f.dudy * w, dvy = f.dvdy * h;
  float px = std::sqrt(dux * dux + dvx * dvx), py = std::sqrt(duy * duy + dvy * dvy);
  float pmax = std::max(px, py), pmin = std::min(px, py);
  if (pmax > 1.0f && pmin > 0.0f) {
    float ratio = std::ceil(pmax / pmin - 1e-4f);
    a.probes = int(std::clamp(ratio, 1.0f, float(max_anisotropy)));
    pmax /= float(a.probes);
    a.axis_u = px >= py ? f.dudx : f.dudy;
    a.axis_v = px >= py ? f.dvdx : f.dvdy;
  }
  a.lod = pmax > 0.0f ? std::log2(pmax) : -100.0f;
  return a;
}

TEST(SamplePathsTest, AnisotropicProbesMatchSingleProbes) {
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
        Footprint f;
      };
      const Fixed kStraddle[] = {
          {65535.875f, 0.3f, {0.5f, 0.0f, 0.0f, 0.01f}},
          {-65535.875f, 0.6f, {-0.5f, 0.0f, 0.0f, 0.02f}},
          {0.4f, 65535.9f, {0.0f, 0.01f, 0.03f, 0.7f}},
      };
      constexpr int kRandom = 300;
      for (int k = 0; k < kRandom + 3; ++k) {
        Footprint f = k < kRandom ? RandomFootprint(rng) : kStraddle[k - kRandom].f;
        float u = k < kRandom ? RandomCoord(rng) : kStraddle[k - kRandom].u;
        float v = k < kRandom ? RandomCoord(rng) : kStraddle[k - kRandom].v;
        float got[4];
        SampleOne(chain.view(), s, u, v, &f, nullptr, got);

        Aniso a = AnisoFootprint(base, fc.max_anisotropy, f);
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

}  // namespace
