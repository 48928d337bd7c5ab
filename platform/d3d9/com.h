// COM plumbing shared by the API objects: the COM base (com_object.h: reference counting and
// QueryInterface), the LUMAVEIL_DEBUG error lines, and the tie between an object and the
// device that created it.
//
// Error words: Fail() is an API-edge error (a result code plus, under LUMAVEIL_DEBUG=1, one
// stderr line saying why); NotBuilt() is the loud marker for a call this device does not
// implement (D3DERR_NOTAVAILABLE, never a silent success; reported once under LUMAVEIL_DEBUG).
#pragma once

#include <d3d9.h>

#include "com_object.h"

namespace lumaveil::d3d9 {

class Device;

HRESULT Fail(HRESULT hr, const char* call, const char* why);
HRESULT NotBuilt(const char* call);
// Reports on standard error, in every build and once per state value and process, a state
// value the device stores but draws without.
void WarnUnsupported(const char* what, unsigned state, unsigned value);
// The same line for a feature named in full ("lumaveil: d3d9: <feature> is not supported;
// drawn without it").
void WarnDrawnWithout(const char* feature);

// Anything a device creates. The device keeps a list of its children so that Reset can
// refuse while default-pool objects live, and so that children outliving the device forget
// it instead of dangling.
class DeviceChild {
 public:
  DeviceChild(Device* device, bool blocks_reset);
  virtual ~DeviceChild();
  DeviceChild(const DeviceChild&) = delete;
  DeviceChild& operator=(const DeviceChild&) = delete;

  Device* device() const { return device_; }
  bool blocks_reset() const { return blocks_reset_; }
  // The object's reference count, which Reset weighs against the references the device's
  // own bindings hold.
  virtual ULONG references() const = 0;
  void DetachFromDevice() { device_ = nullptr; }
  // GetDevice for the public interfaces: AddRefs the device.
  HRESULT GetDeviceRef(IDirect3DDevice9** out) const;

 private:
  Device* device_;
  bool blocks_reset_;
};

}  // namespace lumaveil::d3d9
