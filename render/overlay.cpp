// The text overlay in the window's top-left corner: the status block (frame rate,
// multisampling, anisotropy, light type, pipeline) or, after H, the help text.
#include <sstream>
#include <string>

#include "app/app.h"
#include "render/render.h"

namespace {

RECT g_textRect = {};

const D3DCOLOR kTextColor = 0xFFFFFF00;  // opaque yellow

const char* LightTypeName(int lightType) {
  switch (lightType) {
    case 0:
      return "Directional lighting";
    case 1:
      return "Point lighting";
    case 2:
      return "Spot lighting";
    default:
      return "Unknown lighting";
  }
}

void WriteHelpText(std::ostringstream& text) {
  text << "Left mouse click and drag to track camera" << std::endl
       << "Middle mouse click and drag to dolly camera" << std::endl
       << "Right mouse click and drag to orbit camera" << std::endl
       << "Mouse wheel to dolly camera" << std::endl
       << std::endl
       << "Press ENTER to toggle between fixed function and programmable pipelines" << std::endl
       << "Press SPACE to cycle forwards through light types" << std::endl
       << "Press BACKSPACE to cycle backwards through light types" << std::endl
       << "Press T to enable/disable textures" << std::endl
       << "Press ALT + ENTER to toggle full screen" << std::endl
       << "Press ESC to exit" << std::endl
       << std::endl
       << "Press H to hide help";
}

void WriteStatusText(std::ostringstream& text) {
  text << "FPS: " << g_framesPerSecond << std::endl
       << "Multisample anti-aliasing: " << g_msaaSamples << "x" << std::endl
       << "Anisotropic filtering: " << g_maxAnisotropy << "x" << std::endl
       << LightTypeName(g_lightType) << std::endl
       << (g_useFixedFunctionPipeline ? "Fixed function pipeline" : "Programmable pipeline") << std::endl
       << std::endl
       << "Press H to display help";
}

}  // namespace

void RenderText() {
  std::ostringstream text;
  if (g_displayHelp)
    WriteHelpText(text);
  else
    WriteStatusText(text);

  GetClientRect(g_hWnd, &g_textRect);
  g_textRect.left += 4;
  g_textRect.top += 2;

  const std::string output = text.str();
  g_pFont->DrawTextA(nullptr, output.c_str(), -1, &g_textRect, DT_EXPANDTABS, kTextColor);
}
