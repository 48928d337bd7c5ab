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
      {"dithering", [&] { return device_->SetRenderState(D3DRS_DITHERENABLE, 2); },
       "lumaveil: d3d9: render state D3DRS_DITHERENABLE = 2 is not supported; drawn without it\n"},
      {"a darkening gamma ramp",
       [&] {
         D3DGAMMARAMP ramp;
         for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = WORD(i * 128);
         device_->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
         return HRESULT(D3D_OK);
       },
       "lumaveil: d3d9: a gamma ramp other than the identity (SetGammaRamp) is not supported; drawn without it\n"},
      {"the identity gamma ramp",
       [&] {
         D3DGAMMARAMP ramp;
         device_->GetGammaRamp(0, &ramp);
         device_->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
         return HRESULT(D3D_OK);
       },
       nullptr},
      {"colour write mask", [&] { return device_->SetRenderState(D3DRS_COLORWRITEENABLE2, 5); }, nullptr},
      {"no clipping promised", [&] { return device_->SetRenderState(D3DRS_CLIPPING, FALSE); }, nullptr},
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
