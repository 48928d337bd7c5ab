// The compiler's profile table and the validator's rules (validity.h) describe the same
// targets: what the compiler lets a shader use is what the device's decoder accepts for the
// profile's version and caps.
#include <gtest/gtest.h>

#include "profiles.h"

namespace lumaveil::hlsl {
namespace {

TEST(Profiles, LimitsAreThoseTheValidatorEnforces) {
  using shader::RegFile;
  for (const char* name : {"vs_1_1", "vs_2_0", "vs_2_a", "vs_2_sw", "vs_3_0", "vs_3_sw", "ps_2_0", "ps_2_a", "ps_2_b",
                           "ps_2_sw", "ps_3_0", "ps_3_sw"}) {
    SCOPED_TRACE(name);
    const Profile& p = ProfileByName(name);
    ASSERT_STREQ(p.name, name);
    const shader::VersionRules rules = shader::RulesFor(p.version, p.Caps());
    EXPECT_EQ(rules.registers[uint32_t(RegFile::Temp)], p.temps);
    EXPECT_LE(p.consts, rules.registers[uint32_t(RegFile::Const)]);  // vs_1_1: 96 of the device's 256
    EXPECT_EQ(rules.registers[uint32_t(RegFile::Sampler)], p.samplers);
    EXPECT_EQ(rules.slots, p.slots == kUnlimited ? 0 : p.slots);
    EXPECT_EQ(rules.texture_slots, p.tex_slots);
    EXPECT_EQ(rules.dependent_reads, p.dependent_reads);
    EXPECT_EQ(rules.dynamic_flow, p.dynamic_flow);
    EXPECT_EQ(rules.predication, p.predication);
    if (p.pixel) {
      EXPECT_EQ(rules.arbitrary_swizzle, p.arbitrary_swizzle);
      EXPECT_EQ(rules.gradients, p.gradients);
      if (p.sm3) EXPECT_EQ(rules.registers[uint32_t(RegFile::Input)], p.inputs);
    } else {
      EXPECT_EQ(rules.registers[uint32_t(RegFile::Input)], p.inputs);
    }
  }
}

}  // namespace
}  // namespace lumaveil::hlsl
