// The real software device on a real (headless) window, and the table runner the
// invalid-argument tests share: each row names one call made with one bad argument or in
// one wrong state, and the code it must return.
#pragma once

#include <d3dx9.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace reliability {

struct Row {
  const char* name;  // what is wrong with the call, as a failure should say it
  HRESULT expected;
  std::function<HRESULT()> call;
};

// Runs every row and reports each mismatch with its row's name and both codes in hex.
inline void ExpectRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    const HRESULT actual = row.call();
    if (actual != row.expected)
      ADD_FAILURE() << row.name << ": got 0x" << std::hex << uint32_t(actual) << ", expected 0x"
                    << uint32_t(row.expected);
  }
}

inline LRESULT CALLBACK HeadlessWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcA(hwnd, msg, wp, lp);
}

constexpr UINT kWidth = 64, kHeight = 48;

class HeadlessDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = HeadlessWindowProc;
    wc.lpszClassName = "ReliabilityTest";
    RegisterClassExA(&wc);  // fails harmlessly when a previous test registered it
    hwnd_ = CreateWindowExA(0, "ReliabilityTest", "reliability", WS_OVERLAPPEDWINDOW, 0, 0, kWidth + 40,
                            kHeight + 40, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd_);
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_TRUE(d3d_);
    params_ = Params();
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd_, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                 &params_, &device_),
              D3D_OK);
  }

  void TearDown() override {
    if (device_) {
      EXPECT_EQ(device_->Release(), 0u) << "a row leaked a device reference";
    }
    if (d3d_) d3d_->Release();
    if (hwnd_) DestroyWindow(hwnd_);
  }

  D3DPRESENT_PARAMETERS Params() const {
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.hDeviceWindow = hwnd_;
    p.Windowed = TRUE;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    return p;
  }

  HWND hwnd_ = nullptr;
  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  D3DPRESENT_PARAMETERS params_{};
};

}  // namespace reliability
