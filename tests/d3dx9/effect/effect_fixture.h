// Shared fixture of the effect tests: a headless window and the real software device, and
// helpers to compile effects from memory.
#pragma once

#include <d3dx9.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace effect_test {

constexpr UINT kWidth = 96, kHeight = 96;

inline LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// The text of an error buffer (without its NUL), "" for none.
inline std::string BufferText(ID3DXBuffer* buffer) {
  if (buffer == nullptr) return "";
  const char* text = static_cast<const char*>(buffer->GetBufferPointer());
  return std::string(text, strnlen(text, buffer->GetBufferSize()));
}

class EffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = TestWindowProc;
    wc.lpszClassName = "EffectTest";
    RegisterClassExA(&wc);  // fails harmlessly when a previous test registered it
    hwnd_ = CreateWindowExA(0, "EffectTest", "effect", WS_OVERLAPPEDWINDOW, 0, 0, kWidth + 50, kHeight + 50, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd_);
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_TRUE(d3d_);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = kWidth;
    params.BackBufferHeight = kHeight;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = hwnd_;
    params.Windowed = TRUE;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd_, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                 &params, &device_),
              D3D_OK);
  }

  void TearDown() override {
    for (ID3DXEffect* e : effects_) e->Release();
    if (device_) device_->Release();
    if (d3d_) d3d_->Release();
    if (hwnd_) DestroyWindow(hwnd_);
  }

  // Compiles `source` from memory; the test fails with the compiler's messages otherwise.
  // The effect is released at tear-down.
  ID3DXEffect* Compile(const std::string& source, const D3DXMACRO* macros = nullptr,
                       ID3DXInclude* include = nullptr) {
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXCreateEffect(device_, source.data(), static_cast<UINT>(source.size()), macros, include, 0,
                                  nullptr, &effect, &errors);
    EXPECT_EQ(hr, D3D_OK) << BufferText(errors);
    if (errors) errors->Release();
    if (effect) effects_.push_back(effect);
    return effect;
  }

  HWND hwnd_ = nullptr;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  std::vector<ID3DXEffect*> effects_;
};

}  // namespace effect_test
