// One frame: clear to cornflower blue, draw the cube and the overlay inside the scene,
// present. A scene that cannot begin (a lost device) skips the rest of the frame.
#include "app/app.h"
#include "render/render.h"

namespace {

const D3DCOLOR kBackgroundColor = 0xFF6495ED;  // cornflower blue (100, 149, 237)

}  // namespace

void RenderFrame() {
  g_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackgroundColor, 1.0f, 0);
  if (FAILED(g_pDevice->BeginScene())) return;
  if (g_useFixedFunctionPipeline)
    RenderUsingFixedFunctionPipeline();
  else
    RenderUsingProgrammablePipeline();
  RenderText();
  g_pDevice->EndScene();
  g_pDevice->Present(nullptr, nullptr, nullptr, nullptr);
}
