// libFuzzer target: ID3DXFont::DrawTextA / DrawTextW with arbitrary text, rectangle, format and
// colour on the headless software device.
//
// Input layout (little-endian): RECT (4 x int32), format (uint32), colour (uint32), a count
// selector (int8: negative = NUL-terminated, else the explicit count of the rest; bit 0 set: the
// rest are 32-bit WCHARs for DrawTextW, any value, else bytes for DrawTextA), then the text. The
// text is copied into a NUL-terminated buffer so that count -1 stays inside the input.
#include <d3dx9.h>

#include "tests/support/headless_window_and_device.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Context {
  HeadlessWindowAndDevice headless;
  IDirect3DDevice9* device = nullptr;
  ID3DXFont* fonts[2] = {};  // antialiased bold, monochrome regular
};

Context* Setup() {
  unsetenv("DISPLAY");  // headless: SDL's offscreen driver
  auto* ctx = new Context;
  if (!ctx->headless.Create(256, 192, false)) std::abort();
  ctx->device = ctx->headless.device;
  if (D3DXCreateFontA(ctx->device, -13, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                      DEFAULT_PITCH, "Arial", &ctx->fonts[0]) != D3D_OK ||
      D3DXCreateFontA(ctx->device, 20, 0, FW_NORMAL, 1, TRUE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      NONANTIALIASED_QUALITY, DEFAULT_PITCH, "Times New Roman", &ctx->fonts[1]) != D3D_OK)
    std::abort();
  return ctx;
}

template <typename T>
T Take(const uint8_t*& data, size_t& size) {
  T value{};
  size_t n = size < sizeof(T) ? size : sizeof(T);
  std::memcpy(&value, data, n);
  data += n;
  size -= n;
  return value;
}

}  // namespace

Context* g_ctx = nullptr;

// The device and fonts are made once, before the first input (fontconfig's one-time set-up
// is not an input's leak).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_ctx = Setup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Context* ctx = g_ctx;
  RECT rect;
  rect.left = Take<int32_t>(data, size);
  rect.top = Take<int32_t>(data, size);
  rect.right = Take<int32_t>(data, size);
  rect.bottom = Take<int32_t>(data, size);
  const DWORD format = Take<uint32_t>(data, size);
  const D3DCOLOR color = Take<uint32_t>(data, size);
  const int8_t countMode = Take<int8_t>(data, size);
  ID3DXFont* font = ctx->fonts[(format >> 31) & 1];
  ctx->device->BeginScene();
  if (countMode & 1) {
    std::vector<WCHAR> text(size / sizeof(WCHAR) + 1, 0);
    std::memcpy(text.data(), data, size / sizeof(WCHAR) * sizeof(WCHAR));
    const INT count = countMode < 0 ? -1 : static_cast<INT>(size / sizeof(WCHAR));
    font->DrawTextW(nullptr, text.data(), count, &rect, format & 0x7FFFFFFF, color);
  } else {
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const INT count = countMode < 0 ? -1 : static_cast<INT>(size);
    font->DrawTextA(nullptr, text.data(), count, &rect, format & 0x7FFFFFFF, color);
  }
  ctx->device->EndScene();
  return 0;
}
