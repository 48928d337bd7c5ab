// ps_1_x programs, lowered to ps_2_0 by the assembler, computed by the interpreter: source
// and result modifiers, cnd, and the texture-addressing instructions against a sampler that
// returns its coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "assemble.h"
#include "interpreter.h"

namespace lumaveil::shader {
namespace {

using Vec = std::vector<float>;

// Answers (u, v, w, 0.1 * (sampler + 1)).
class EchoSampler : public TextureSampler {
 public:
  void Sample(const SampleRequest& r) override {
    for (int lane = 0; lane < kLanes; ++lane) {
      for (int c = 0; c < 3; ++c) r.out[c][lane] = r.coord[c][lane];
      r.out[3][lane] = 0.1f * float(r.sampler + 1);
    }
  }
};

struct Ps1Case {
  const char* source;
  std::map<std::pair<RegFile, uint32_t>, Vec> inputs;  // v# colours and t# coordinates
  Vec colour;                                          // expected oC0; NaN: any value
};

Vec RunCase(const Ps1Case& c) {
  AssembleResult r = Assemble(c.source);
  EXPECT_TRUE(r.ok) << c.source << "\n" << r.messages;
  Program p;
  std::string error;
  if (!Program::Decode(r.words.data(), r.words.size(), &p, &error)) return {};
  std::vector<LaneVec> in(p.inputs().size() + 1), out(p.outputs().size() + 1);
  for (size_t k = 0; k < p.inputs().size(); ++k) {
    auto it = c.inputs.find({p.inputs()[k].file, p.inputs()[k].reg});
    for (int comp = 0; comp < 4; ++comp)
      for (int lane = 0; lane < kLanes; ++lane)
        in[k].v[comp][lane] = it == c.inputs.end() ? 0.f : it->second[size_t(comp)];
  }
  EchoSampler sampler;
  Executor ex;
  ex.Bind(&p, {}, &sampler);
  ex.Run(in.data(), out.data(), kAllLanes);
  for (size_t k = 0; k < p.outputs().size(); ++k)
    if (p.outputs()[k].file == RegFile::ColorOut && p.outputs()[k].reg == 0)
      return {out[k].v[0][5], out[k].v[1][5], out[k].v[2][5], out[k].v[3][5]};
  return {};
}

TEST(AssemblePs1, ComputesWhatTheOlderPixelShadersDid) {
  const float any = NAN;
  const auto v0 = std::make_pair(RegFile::Input, 0u);
  const auto v1 = std::make_pair(RegFile::Input, 1u);
  auto t = [](uint32_t i) { return std::make_pair(RegFile::Texture, i); };
  const Ps1Case kCases[] = {
      {"ps_1_1\nmov r0, v0_bx2", {{v0, {0.75f, 0.5f, 0.25f, 1}}}, {0.5f, 0, -0.5f, 1}},
      {"ps.1.1\nmov r0, 1-v0_bias", {{v0, {0.75f, 0.5f, 0.25f, 1}}}, {0.75f, 1, 1.25f, 0.5f}},
      {"ps_1_1\nmov r0, -v0_bias", {{v0, {0.75f, 0.5f, 0.25f, 1}}}, {-0.25f, 0, 0.25f, -0.5f}},
      {"ps_1_4\nmov r0, v0_x2", {{v0, {0.75f, 0.5f, 0.25f, 1}}}, {1.5f, 1, 0.5f, 2}},
      {"ps_1_1\nmul_x4 r0, v0, v1", {{v0, {0.5f, 0.25f, 1, 1}}, {v1, {0.5f, 0.5f, 0.5f, 0.125f}}}, {1, 0.5f, 2, 0.5f}},
      {"ps_1_1\nadd_d2_sat r0, v0, v1", {{v0, {1, 0.25f, 1, 1}}, {v1, {1, 0.25f, 2, 1}}}, {1, 0.25f, 1, 1}},
      {"ps_1_1\ndef c1, 1, 1, 1, 1\nmov r0, v1\nmul_d8 r0.rgb, v0, c1\n+mov r0.a, v0",
       {{v0, {8, 4, 2, 0.5f}}},
       {1, 0.5f, 0.25f, 0.5f}},
      // cnd picks the second source when r0.a > 0.5.
      {"ps_1_1\ndef c0, 1, 0, 0, 1\ndef c1, 0, 1, 0, 1\nmov r0, v0\ncnd r0, r0.a, c0, c1",
       {{v0, {0, 0, 0, 0.75f}}},
       {1, 0, 0, 1}},
      {"ps_1_1\ndef c0, 1, 0, 0, 1\ndef c1, 0, 1, 0, 1\nmov r0, v0\ncnd r0, r0.a, c0, c1",
       {{v0, {0, 0, 0, 0.5f}}},
       {0, 1, 0, 1}},
      {"ps_1_2\ndef c0, 1, 1, 1, 1\ncmp r0, v0_bias, c0, -c0", {{v0, {0.25f, 0.5f, 1, 0}}}, {-1, 1, 1, -1}},
      {"ps_1_1\ntex t0\nmov r0, t0", {{t(0), {0.25f, 0.5f, 0.75f, 1}}}, {0.25f, 0.5f, 0.75f, 0.1f}},
      {"ps_1_1\ntexcoord t1\nmov r0, t1", {{t(1), {1.5f, -0.5f, 0.25f, 7}}}, {1, 0, 0.25f, 1}},
      {"ps_1_1\ntex t0\ntexreg2ar t1, t0\nmov r0, t1", {{t(0), {0.2f, 0.4f, 0.6f, 1}}}, {0.1f, 0.2f, any, 0.2f}},
      {"ps_1_1\ntex t0\ntexreg2gb t2, t0\nmov r0, t2", {{t(0), {0.2f, 0.4f, 0.6f, 1}}}, {0.4f, 0.6f, any, 0.3f}},
      {"ps_1_1\ntex t0\ntexm3x2pad t1, t0\ntexm3x2tex t2, t0\nmov r0, t2",
       {{t(0), {1, 0, 0, 1}}, {t(1), {0.5f, 9, 9, 0}}, {t(2), {0.25f, 9, 9, 0}}},
       {0.5f, 0.25f, any, 0.3f}},
      {"ps_1_2\ntex t0\ntexm3x3pad t1, t0_bx2\ntexm3x3pad t2, t0_bx2\ntexm3x3 t3, t0_bx2\nmov r0, t3",
       {{t(0), {1, 0.5f, 0.5f, 1}}, {t(1), {1, 0, 0, 0}}, {t(2), {2, 0, 0, 0}}, {t(3), {0, 0, 1, 0}}},
       {1, 2, 0, 1}},
      {"ps_1_2\ntex t0\ntexdp3 t1, t0\nmov r0, t1", {{t(0), {1, 2, 3, 1}}, {t(1), {1, 1, 1, 0}}}, {6, 6, 6, 6}},
      {"ps_1_4\ntexld r1, t0_dz\nmov r0, r1", {{t(0), {1, 2, 4, 1}}}, {0.25f, 0.5f, any, 0.2f}},
      {"ps_1_4\ntexld r2, t1_dw\nmov r0, r2", {{t(1), {1, 2, 4, 4}}}, {0.25f, 0.5f, 1, 0.3f}},
      {"ps_1_4\ntexcrd r0.rgb, t3\nmov r0.a, v0", {{t(3), {1.5f, 2, 3, 4}}, {v0, {0, 0, 0, 0.5f}}}, {1.5f, 2, 3, 0.5f}},
      {"ps_1_4\ntexcrd r1.rgb, t0_dw\nphase\ntexld r0, r1", {{t(0), {1, 2, 3, 4}}}, {0.25f, 0.5f, 1, 0.1f}},
  };
  for (const Ps1Case& c : kCases) {
    Vec got = RunCase(c);
    ASSERT_EQ(got.size(), 4u) << c.source;
    for (size_t k = 0; k < 4; ++k) {
      if (std::isnan(c.colour[k])) continue;
      EXPECT_NEAR(got[k], c.colour[k], 1e-5f) << c.source << " component " << k;
    }
  }
}

TEST(AssemblePs1, RejectsWhatTheDeviceCannotRunOrTheVersionLacks) {
  const std::pair<const char*, const char*> kCases[] = {
      {"ps_1_1\ntexbem t1, t0", "memory(2,1): error X5000: 'texbem' is not supported by this device"},
      {"ps_1_1\ndp4 r0, v0, v1", "memory(2,1): error X5000: instruction 'dp4' is not supported in ps_1_1"},
      {"ps_1_1\nmov r2, v0", "memory(2,5): error X5000: register r2 not available in ps_1_1"},
      {"ps_1_3\nmov r0, c8", "memory(2,9): error X5000: register c8 not available in ps_1_3"},
      {"ps_1_1\nmov r0, v0_x2", "memory(2,9): error X5000: source modifier _x2 is not available in ps_1_1"},
      {"ps_1_4\ntexld r0, t0\ntex t1", "memory(3,1): error X5000: instruction 'tex' is not supported in ps_1_4"},
      {"ps_1_1\ntexm3x2tex t2, t0", "memory(2,1): error X5000: 'texm3x2tex' needs 1 pad instructions before it"},
      {"ps_1_1\ndcl t0", "memory(2,1): error X5000: ps_1_x shaders declare nothing"},
      {"ps_1_1\nmov r0, v0_abs", "memory(2,9): error X2000: unknown source modifier '_abs'"},
      // A line refused after declaring v0, then a declaration: the declarations stay in order.
      {"ps_1_1\nmov r0, v0 @\ntex t1", "memory(2,12): error X2000: unexpected character '@'"},
  };
  for (const auto& [source, message] : kCases) {
    AssembleResult r = Assemble(source);
    EXPECT_FALSE(r.ok) << source;
    EXPECT_NE(r.messages.find(message), std::string::npos) << source << "\n" << r.messages;
  }
}

}  // namespace
}  // namespace lumaveil::shader
