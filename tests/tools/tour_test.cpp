// tools/tour/tour.sh against a build folder holding the fake demo: it plays the tour, checks
// the shots, runs the comparison and prints where everything went.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_tool.h"

namespace {

namespace fs = std::filesystem;

TEST(Tour, ShotsAndContactSheetLandInTheOutputFolder) {
  compare_test::Scratch scratch;
  std::string build = scratch.path() + "/build", out = scratch.path() + "/out";
  fs::create_directories(build);
  fs::create_symlink(FAKE_DEMO_PATH, build + "/lumaveil");
  fs::create_symlink(LUMAVEIL_COMPARE_PATH, build + "/lumaveil-compare");
  std::string command = "bash " + compare_test::Quote(std::string(LUMAVEIL_SOURCE_DIR) + "/tools/tour/tour.sh") +
                        " " + compare_test::Quote(build) + " " + compare_test::Quote(out) + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_NE(output.find("Tour shots:      " + out + "/tour/*.png (13 pictures)"), std::string::npos) << output;
  EXPECT_NE(output.find("Contact sheet:   " + out + "/compare/contact-sheet.png"), std::string::npos) << output;
  EXPECT_TRUE(fs::exists(out + "/tour/11-fullscreen.png"));
  EXPECT_TRUE(fs::exists(out + "/compare/contact-sheet.png"));
  EXPECT_TRUE(fs::exists(out + "/compare/report.md"));

  fs::remove(build + "/lumaveil");
  pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  output.clear();
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
  EXPECT_NE(output.find("lumaveil is not built"), std::string::npos) << output;
}

}  // namespace
