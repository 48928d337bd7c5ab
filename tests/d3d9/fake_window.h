// A scripted stand-in for the window layer's device interface (win32_device.h): one
// window whose client state tests set, the last presented frame, and LUMAVEIL_FAIL names.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../../platform/win32/win32_device.h"

namespace fake {

inline HWND Window() { return reinterpret_cast<HWND>(uintptr_t(0x1000)); }

struct State {
  lumaveil::win32::ClientState client{64, 48, true, false, true, false};
  std::vector<uint32_t> frame;  // last presented frame, tightly packed
  int frame_width = 0, frame_height = 0, frames = 0;
  std::string fail;              // a call name that ShouldFail reports
  uint64_t affinity_mask = 0xF;  // GetProcessAffinityMask: four CPUs, so draws run in bands
};

State& Get();
void ResetState();

}  // namespace fake
