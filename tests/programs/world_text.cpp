// A font program built with UNICODE, written the way the text tutorials are: ID3DXFont draws
// greetings in Greek, Cyrillic and Latin with accents through the generic DrawText (so
// DrawTextW), one line centred in a rectangle DT_CALCRECT measured, and a character the face
// does not have, which draws as its missing-glyph box.
#include <d3d9.h>
#include <d3dx9.h>
#include <tchar.h>
#include <windows.h>

#include "program_shell.h"

namespace {

const int kWidth = 256, kHeight = 128;

ID3DXFont* g_font = nullptr;

void Render(IDirect3DDevice9* device) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(24, 32, 64), 1.0f, 0);
  if (SUCCEEDED(device->BeginScene())) {
    RECT line = {8, 6, kWidth, kHeight};
    g_font->DrawText(nullptr, _T("\u0393\u03B5\u03B9\u03AC \u03C3\u03BF\u03C5 \u03BA\u03CC\u03C3\u03BC\u03B5"), -1,
                     &line, DT_LEFT | DT_TOP, D3DCOLOR_XRGB(255, 255, 255));
    line.top += 24;
    g_font->DrawText(nullptr, _T("\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440!"), -1, &line,
                     DT_LEFT | DT_TOP, D3DCOLOR_XRGB(255, 220, 80));
    // Measured, then centred in a box of that height across the window.
    const TCHAR* accented = _T("Gr\u00FC\u00DFe \u2014 \u20AC 5, \u0141\u00F3d\u017A \u4E2D");
    RECT measured = {0, 0, 0, 0};
    const int height = g_font->DrawText(nullptr, accented, -1, &measured, DT_CALCRECT, 0);
    RECT box = {0, 60, kWidth, 60 + height};
    g_font->DrawText(nullptr, accented, -1, &box, DT_CENTER | DT_TOP, D3DCOLOR_XRGB(120, 255, 160));
    RECT width_line = {8, 96, kWidth, kHeight};
    TCHAR width_text[64];
    _stprintf(width_text, _T("%d x %d px"), int(measured.right - measured.left), height);
    g_font->DrawText(nullptr, width_text, -1, &width_line, DT_LEFT | DT_TOP, D3DCOLOR_XRGB(200, 200, 200));
    device->EndScene();
  }
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int nCmdShow) {
  HWND hwnd = program::OpenWindow(hInstance, "WorldText", "Text in other scripts", kWidth, kHeight, nCmdShow);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  IDirect3DDevice9* device = hwnd && d3d ? program::CreateDevice(d3d, hwnd, kWidth, kHeight, false) : nullptr;
  int result = 1;
  if (device && SUCCEEDED(D3DXCreateFont(device, -16, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                         ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, _T("Arial"), &g_font)))
    result = program::RunFrames([&] { Render(device); });
  if (g_font) g_font->Release();
  if (device) device->Release();
  if (d3d) d3d->Release();
  return result;
}
