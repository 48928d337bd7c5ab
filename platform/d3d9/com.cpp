// The LUMAVEIL_DEBUG lines of API failures, the "not built" marker, the line of a state drawn
// without, and device-child bookkeeping.
#include "com.h"

#include <cstdio>

#include "debug_report.h"
#include "device.h"

namespace lumaveil::d3d9 {

HRESULT Fail(HRESULT hr, const char* call, const char* why) { return debug::ReportFailure("d3d9", call, hr, why); }

HRESULT NotBuilt(const char* call) {
  debug::ReportUnsupported("d3d9", call, "(not implemented: D3DERR_NOTAVAILABLE)");
  return D3DERR_NOTAVAILABLE;
}

void WarnUnsupported(const char* what, unsigned state, unsigned value) {
  char feature[96];
  std::snprintf(feature, sizeof feature, "%s %u = %u", what, state, value);
  WarnDrawnWithout(feature);
}

void WarnDrawnWithout(const char* feature) { debug::ReportDrawnWithout("d3d9", feature); }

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
