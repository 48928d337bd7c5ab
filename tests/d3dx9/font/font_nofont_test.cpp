// With fontconfig pointed at a configuration without fonts (see CMakeLists.txt), creating
// a face fails instead of pretending to have one.
#include "font/font_face.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace lumaveil::d3dx9::font {
namespace {

TEST(FontNoFontTest, NoFontFileIsACreationFailure) {
  const char* config = std::getenv("FONTCONFIG_FILE");
  if (!config || !std::strstr(config, "no-fonts.conf")) GTEST_SKIP() << "needs FONTCONFIG_FILE=no-fonts.conf";
  FaceRequest request;
  request.family = "Arial";
  request.height = -13;
  std::unique_ptr<FontFace> face;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(FontFace::Open(request, &face), E_FAIL);
  std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(face);
  EXPECT_NE(message.find("no font file"), std::string::npos) << message;
}

}  // namespace
}  // namespace lumaveil::d3dx9::font
