// The project's pipeline-parity test: lumaveil-compare on the real build, fixed function
// against the programmable pipeline for every light type with and without the texture, within
// mean <= 1 and peak <= 4 per channel (1/255 units). A copy of the effect with the diffuse term
// halved must be caught. Skipped when the demo is not built or cannot start.
#include <gtest/gtest.h>

#include <unistd.h>

#include "run_tool.h"

namespace {

using compare_test::ReadFile;
using compare_test::RunTool;
using compare_test::Scratch;
using compare_test::WriteFile;

constexpr int kCannotStart = 4;

std::string Demo() { return LUMAVEIL_DEMO_PATH; }

TEST(CompareRealBuild, PipelinesAgreeWithinParityLimits) {
  if (Demo().empty() || access(Demo().c_str(), X_OK) != 0) GTEST_SKIP() << "the demo is not built";
  Scratch scratch;
  compare_test::ToolRun run =
      RunTool({"--out", scratch.path(), "--demo", Demo(), "--max-mean", "1", "--max-peak", "4"});
  if (run.exit_code == kCannotStart) GTEST_SKIP() << "the demo cannot start:\n" << run.output;
  std::printf("%s\n", run.output.c_str());
  EXPECT_EQ(run.exit_code, 0) << run.output;
}

TEST(CompareRealBuild, ScaledDiffuseTermIsReported) {
  if (Demo().empty() || access(Demo().c_str(), X_OK) != 0) GTEST_SKIP() << "the demo is not built";
  Scratch scratch;
  std::string effect = ReadFile(std::string(LUMAVEIL_SOURCE_DIR) + "/content/vertex_lighting.fx");
  const std::string term = "max(NdotL, 0.0f) * terms.strength;";
  size_t at = effect.find(term);
  ASSERT_NE(at, std::string::npos) << "the effect's diffuse term has changed; update this test";
  effect.replace(at, term.size(), "max(NdotL, 0.0f) * terms.strength * 0.5f;");
  std::string altered = scratch.path() + "/half_diffuse.fx";
  WriteFile(altered, effect);
  compare_test::ToolRun run =
      RunTool({"--out", scratch.path() + "/out", "--demo", Demo(), "--effect", altered, "--max-mean", "1"});
  if (run.exit_code == kCannotStart) GTEST_SKIP() << "the demo cannot start:\n" << run.output;
  std::printf("%s\n", run.output.c_str());
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find("mean"), std::string::npos) << run.output;
}

}  // namespace
