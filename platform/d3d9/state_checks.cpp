// Which dirty bits each state feeds, and the check of a state value against the table of
// what is drawn (support_table.h). A value outside that set is stored and read back, and
// reported once per process on stderr, so it never draws something else silently.
#include <cstdio>

#include "com.h"
#include "pipeline.h"
#include "support_table.h"

namespace lumaveil::d3d9 {

uint32_t RenderStateDirtyBits(D3DRENDERSTATETYPE state) {
  switch (state) {
    case D3DRS_LIGHTING:
    case D3DRS_AMBIENT:
    case D3DRS_COLORVERTEX:
    case D3DRS_LOCALVIEWER:
    case D3DRS_NORMALIZENORMALS:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
    case D3DRS_SPECULARENABLE:
      return kDirtyLighting | kDirtyPixel;
    case D3DRS_VERTEXBLEND:
    case D3DRS_INDEXEDVERTEXBLENDENABLE:
      return kDirtyTransform;
    case D3DRS_SCISSORTESTENABLE:
      return kDirtyTarget | kDirtyPixel;
    case D3DRS_CLIPPLANEENABLE:
      return kDirtyClip;
    default:
      return kDirtyPixel;
  }
}

namespace {

// A value is only ever not drawn for a state the table has rows for, so it has a name.
bool Check(StateKind kind, const char* what, DWORD state, DWORD value) {
  const char* name = "";
  if (Drawn(kind, state, value, &name)) return true;
  char feature[96];
  std::snprintf(feature, sizeof feature, "%s %s = %u", what, name, unsigned(value));
  WarnDrawnWithout(feature);
  return false;
}

}  // namespace

bool CheckRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  return Check(StateKind::Render, "render state", state, value);
}

bool CheckSamplerState(D3DSAMPLERSTATETYPE type, DWORD value) {
  return Check(StateKind::Sampler, "sampler state", type, value);
}

bool CheckStageState(D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  return Check(StateKind::Stage, "texture-stage state", type, value);
}

}  // namespace lumaveil::d3d9
