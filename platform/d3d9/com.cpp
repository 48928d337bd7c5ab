// Debug trace of API failures, the "not built" marker, and device-child bookkeeping.
#include "com.h"

#include <cstdio>
#include <cstring>

#include "device.h"

namespace lumaveil::d3d9 {

HRESULT Fail(HRESULT hr, const char* call, const char* why) {
#ifndef NDEBUG
  std::fprintf(stderr, "d3d9: %s: %s\n", call, why);
#else
  (void)call;
  (void)why;
#endif
  return hr;
}

HRESULT NotBuilt(const char* call) {
#ifndef NDEBUG
  std::fprintf(stderr, "d3d9: NOT IMPLEMENTED: %s\n", call);
#else
  (void)call;
#endif
  return D3DERR_NOTAVAILABLE;
}

void WarnUnsupported(const char* what, unsigned state, unsigned value) {
#ifndef NDEBUG
  std::fprintf(stderr, "d3d9: NOT IMPLEMENTED: %s %u = %u is stored but not drawn with\n", what, state, value);
#else
  (void)what;
  (void)state;
  (void)value;
#endif
}

bool IsIUnknown(REFIID riid) {
  static const GUID kIUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  return std::memcmp(&riid, &kIUnknown, sizeof(GUID)) == 0;
}

DeviceChild::DeviceChild(Device* device, bool blocks_reset) : device_(device), blocks_reset_(blocks_reset) {
  if (device_) device_->AddChild(this);
}

DeviceChild::~DeviceChild() {
  if (device_) device_->RemoveChild(this);
}

HRESULT DeviceChild::GetDeviceRef(IDirect3DDevice9** out) const {
  if (!out) return Fail(D3DERR_INVALIDCALL, "GetDevice", "null pointer");
  *out = device_;
  if (!device_) return Fail(D3DERR_INVALIDCALL, "GetDevice", "the device was released");
  device_->AddRef();
  return D3D_OK;
}

}  // namespace lumaveil::d3d9
