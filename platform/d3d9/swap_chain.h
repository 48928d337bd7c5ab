// IDirect3DSwapChain9. Swap chain 0 stands for the device's own (its back buffer, depth
// buffer and Present live on the device, which Reset rebuilds); CreateAdditionalSwapChain
// makes windowed chains with back buffers of their own and no depth buffer, presented into
// their own window. Additional chains block Reset while the application holds them.
#pragma once

#include <d3d9.h>

#include <string>

#include "back_buffers.h"
#include "com.h"
#include "presenter.h"

namespace lumaveil::d3d9 {

class Surface;
struct SurfaceDesc;

// The back buffer a swap chain with (resolved) parameters `p` has.
SurfaceDesc BackBufferDesc(const D3DPRESENT_PARAMETERS& p);

// Checks presentation parameters and resolves the defaults (size 0 = client size,
// format UNKNOWN = the display format, count 0 = 1). A refusal says why in *why.
HRESULT ResolveParams(HWND focus, D3DPRESENT_PARAMETERS* p, std::string* why);
// ResolveParams on a copy of the caller's parameters; a refusal hands the caller back the
// back-buffer count that can be had.
HRESULT ResolveParamsFor(HWND focus, D3DPRESENT_PARAMETERS* caller, D3DPRESENT_PARAMETERS* resolved, std::string* why);

// Present's rectangles and dirty region belong to COPY chains only: D3DERR_INVALIDCALL (said
// as `call`) when any is given to a chain with parameters `p` of another swap effect.
HRESULT CheckPresentRegions(const D3DPRESENT_PARAMETERS& p, const RECT* src, const RECT* dst, const RGNDATA* dirty,
                            const char* call);

class SwapChain final : public com::Object<IDirect3DSwapChain9>, public DeviceChild {
 public:
  explicit SwapChain(Device* device);                                // the device's own
  SwapChain(Device* device, const D3DPRESENT_PARAMETERS& resolved);  // an additional one

  HRESULT Present(const RECT* src, const RECT* dst, HWND override_window, const RGNDATA* dirty, DWORD flags) override;
  HRESULT GetFrontBufferData(IDirect3DSurface9* dest) override;
  HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** out) override;
  HRESULT GetRasterStatus(D3DRASTER_STATUS* status) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
  HRESULT GetDevice(IDirect3DDevice9** out) override { return GetDeviceRef(out); }
  ULONG references() const override { return refs(); }
  HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* out) override;
  HWND window() const { return params_.hDeviceWindow; }  // an additional chain's

 private:
  ~SwapChain() override;
  bool implicit() const { return back_buffers_.count() == 0; }

  D3DPRESENT_PARAMETERS params_ = {};
  BackBuffers back_buffers_;  // additional chains: owned, counted through the chain
  Presenter presenter_;
};

}  // namespace lumaveil::d3d9
