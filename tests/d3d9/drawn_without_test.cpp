// States the device accepts but draws without are reported on standard error in every build,
// one line per state value and process; states it draws print nothing.
#include <cstdlib>
#include <functional>
#include <string>

#include "device_fixture.h"

namespace {

using DrawnWithoutTest = DeviceFixture;

TEST_F(DrawnWithoutTest, AcceptedButNotDrawnStatesPrintOneLineOnce) {
  unsetenv("LUMAVEIL_DEBUG");
  Create(8, 8);
  struct Case {
    const char* what;
    std::function<HRESULT()> set;
    const char* line;  // null: drawn, nothing printed
  };
  // Values no other test here sets, so the first report of each is this test's.
  const Case cases[] = {
      {"antialiased lines", [&] { return device_->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, 7); },
       "lumaveil: d3d9: render state D3DRS_ANTIALIASEDLINEENABLE = 7 is not supported; drawn without it\n"},
      {"wrap of set 9", [&] { return device_->SetRenderState(D3DRS_WRAP9, 3); },
       "lumaveil: d3d9: render state D3DRS_WRAP9 = 3 is not supported; drawn without it\n"},
      {"sampler element index", [&] { return device_->SetSamplerState(0, D3DSAMP_ELEMENTINDEX, 5); },
       "lumaveil: d3d9: sampler state D3DSAMP_ELEMENTINDEX = 5 is not supported; drawn without it\n"},
      {"result into the diffuse register",
       [&] { return device_->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_DIFFUSE); },
       "lumaveil: d3d9: texture-stage state D3DTSS_RESULTARG = 0 is not supported; drawn without it\n"},
      {"colour write mask", [&] { return device_->SetRenderState(D3DRS_COLORWRITEENABLE2, 5); }, nullptr},
      {"fog", [&] { return device_->SetRenderState(D3DRS_FOGENABLE, TRUE); }, nullptr},
      {"texture stage operation", [&] { return device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_LERP); },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.set(), D3D_OK);  // accepted either way
    EXPECT_EQ(c.set(), D3D_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line ? c.line : "");
  }
}

}  // namespace
