// Swap chains (see swap_chain.h) and the presentation parameters every chain is built from.
#include "swap_chain.h"

#include "caps.h"
#include "core/format.h"
#include "device.h"
#include "direct3d.h"
#include "pipeline.h"
#include "surface.h"
#include "win32_device.h"

namespace lumaveil::d3d9 {

HRESULT ResolveParams(HWND focus, D3DPRESENT_PARAMETERS* p, std::string* why) {
  auto refuse = [why](HRESULT hr, std::string reason) {
    *why = std::move(reason);
    return hr;
  };
  HWND window = p->hDeviceWindow ? p->hDeviceWindow : focus;
  win32::ClientState client;
  if (!window || !win32::GetClientState(window, &client)) return refuse(D3DERR_INVALIDCALL, "no valid device window");
  if (p->BackBufferFormat == D3DFMT_UNKNOWN && p->Windowed) p->BackBufferFormat = D3DFMT_X8R8G8B8;
  if (!IsRenderTargetFormat(p->BackBufferFormat)) return refuse(D3DERR_INVALIDCALL, "unsupported back-buffer format");
  if (p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_COPY)
    return refuse(D3DERR_INVALIDCALL, "bad swap effect");
  if (p->BackBufferCount == 0) p->BackBufferCount = 1;
  // A count that cannot be had is refused with the count that can, so that calling again
  // with the same parameters succeeds.
  const UINT most = p->SwapEffect == D3DSWAPEFFECT_COPY ? 1 : UINT(D3DPRESENT_BACK_BUFFERS_MAX);
  if (p->BackBufferCount > most) {
    p->BackBufferCount = most;
    return refuse(D3DERR_INVALIDCALL, most == 1 ? "COPY takes exactly one back buffer" : "at most three back buffers");
  }
  if (p->MultiSampleType != D3DMULTISAMPLE_NONE) {
    DWORD quality = 0;
    if (FAILED(CheckMultisample(p->BackBufferFormat, p->MultiSampleType, &quality)) || p->MultiSampleQuality >= quality)
      return refuse(D3DERR_INVALIDCALL, "multisample type or quality not available");
    if (p->SwapEffect != D3DSWAPEFFECT_DISCARD || (p->Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER))
      return refuse(D3DERR_INVALIDCALL, "multisampling needs DISCARD and a non-lockable back buffer");
  } else if (p->MultiSampleQuality != 0) {
    return refuse(D3DERR_INVALIDCALL, "quality without multisampling");
  }
  if (p->EnableAutoDepthStencil && !IsDepthFormat(p->AutoDepthStencilFormat))
    return refuse(D3DERR_INVALIDCALL, "unsupported depth format");
  constexpr DWORD kPresentFlags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER | D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL |
                                  D3DPRESENTFLAG_DEVICECLIP | D3DPRESENTFLAG_VIDEO;
  if (p->Flags & ~kPresentFlags) return refuse(D3DERR_INVALIDCALL, "unknown presentation flags");
  // Discarding the contents of a lockable depth buffer is illegal.
  if ((p->Flags & D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL) && p->EnableAutoDepthStencil &&
      p->AutoDepthStencilFormat == D3DFMT_D16_LOCKABLE)
    return refuse(D3DERR_INVALIDCALL, "a lockable depth format cannot be discarded");
  if (p->Windowed && p->FullScreen_RefreshRateInHz != 0)
    return refuse(D3DERR_INVALIDCALL, "windowed devices take refresh rate 0");
  if (p->PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT &&
      p->PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE)
    return refuse(D3DERR_INVALIDCALL, "only immediate presentation is available");
  if (p->Windowed) {
    if (p->BackBufferWidth == 0) p->BackBufferWidth = UINT(client.width > 0 ? client.width : 1);
    if (p->BackBufferHeight == 0) p->BackBufferHeight = UINT(client.height > 0 ? client.height : 1);
  } else if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0) {
    return refuse(D3DERR_INVALIDCALL, "full-screen back buffers need a size");
  }
  if (p->BackBufferWidth > kMaxTextureSize || p->BackBufferHeight > kMaxTextureSize)
    return refuse(D3DERR_INVALIDCALL, "back buffer " + std::to_string(p->BackBufferWidth) + "x" +
                                          std::to_string(p->BackBufferHeight) + " is larger than " +
                                          std::to_string(kMaxTextureSize) + "x" + std::to_string(kMaxTextureSize));
  return D3D_OK;
}

HRESULT ResolveParamsFor(HWND focus, D3DPRESENT_PARAMETERS* caller, D3DPRESENT_PARAMETERS* resolved, std::string* why) {
  *resolved = *caller;
  HRESULT hr = ResolveParams(focus, resolved, why);
  if (FAILED(hr)) caller->BackBufferCount = resolved->BackBufferCount;
  return hr;
}

SurfaceDesc BackBufferDesc(const D3DPRESENT_PARAMETERS& p) {
  SurfaceDesc color;
  color.format = p.BackBufferFormat;
  color.width = p.BackBufferWidth;
  color.height = p.BackBufferHeight;
  color.usage = D3DUSAGE_RENDERTARGET;
  color.pool = D3DPOOL_DEFAULT;
  color.multisample = p.MultiSampleType;
  color.lockable = (p.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
  return color;
}

HRESULT CheckPresentRegions(const D3DPRESENT_PARAMETERS& p, const RECT* src, const RECT* dst, const RGNDATA* dirty,
                            const char* call) {
  if ((src || dst || dirty) && p.SwapEffect != D3DSWAPEFFECT_COPY)
    return Fail(D3DERR_INVALIDCALL, call, "rectangles and dirty regions need D3DSWAPEFFECT_COPY");
  return D3D_OK;
}

SwapChain::SwapChain(Device* device) : DeviceChild(device, false) {}

SwapChain::SwapChain(Device* device, const D3DPRESENT_PARAMETERS& resolved)
    : DeviceChild(device, true), params_(resolved) {
  params_.EnableAutoDepthStencil = FALSE;  // additional chains have no depth buffer
  const SurfaceDesc color = BackBufferDesc(params_);
  back_buffers_.Build(device, params_, this);
  presenter_.Resize(color.width, color.height);
}

SwapChain::~SwapChain() {
  if (device() && !implicit()) device()->ForgetSwapChain(this);
}

HRESULT SwapChain::Present(const RECT* src, const RECT* dst, HWND override_window, const RGNDATA* dirty, DWORD flags) {
  static constexpr char kCall[] = "IDirect3DSwapChain9::Present";
  Device* dev = device();
  if (!dev) return Fail(D3DERR_INVALIDCALL, kCall, "the device was released");
  if (flags & ~DWORD(D3DPRESENT_DONOTWAIT | D3DPRESENT_LINEAR_CONTENT))
    return Fail(D3DERR_INVALIDCALL, kCall, "unknown flags");
  // DONOTWAIT needs nothing: presenting never waits for the display. Gamma correction on
  // present takes effect only with D3DCAPS3_LINEAR_TO_SRGB_PRESENTATION, which we do not report.
  if (flags & D3DPRESENT_LINEAR_CONTENT) WarnDrawnWithout("D3DPRESENT_LINEAR_CONTENT (linear-to-sRGB presentation)");
  if (implicit()) return dev->Present(src, dst, override_window, dirty);
  if (HRESULT hr = CheckPresentRegions(params_, src, dst, dirty, kCall); FAILED(hr)) return hr;
  if (dev->TestCooperativeLevel() != D3D_OK) return D3DERR_DEVICELOST;
  HWND window = override_window ? override_window : params_.hDeviceWindow;
  if (!window || !presenter_.PresentRects(window, back_buffers_.at(0), src, dst, WorkerPoolOf(dev->pipeline())))
    return Fail(D3DERR_INVALIDCALL, kCall, "no window, the window is gone, or a rectangle is inverted");
  back_buffers_.Rotate();
  return D3D_OK;
}

HRESULT SwapChain::GetFrontBufferData(IDirect3DSurface9* dest) {
  if (!device()) return Fail(D3DERR_INVALIDCALL, "GetFrontBufferData", "the device was released");
  return device()->GetFrontBufferData(0, dest);
}

HRESULT SwapChain::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** out) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "IDirect3DSwapChain9::GetBackBuffer", "null pointer");
  *out = nullptr;
  if (!device()) return Fail(D3DERR_INVALIDCALL, "IDirect3DSwapChain9::GetBackBuffer", "the device was released");
  if (implicit()) return device()->GetBackBuffer(0, index, type, out);
  if (index >= back_buffers_.count() || type != D3DBACKBUFFER_TYPE_MONO)
    return Fail(D3DERR_INVALIDCALL, "IDirect3DSwapChain9::GetBackBuffer", "no such mono back buffer");
  Surface* buffer = back_buffers_.at(index);
  buffer->AddRef();
  *out = buffer;
  return D3D_OK;
}

HRESULT SwapChain::GetRasterStatus(D3DRASTER_STATUS* status) {
  if (!device()) return Fail(D3DERR_INVALIDCALL, "IDirect3DSwapChain9::GetRasterStatus", "the device was released");
  return device()->GetRasterStatus(0, status);
}

HRESULT SwapChain::GetDisplayMode(D3DDISPLAYMODE* mode) {
  if (!mode) return Fail(D3DERR_INVALIDCALL, "IDirect3DSwapChain9::GetDisplayMode", "null pointer");
  *mode = Direct3D::DisplayMode();
  return D3D_OK;
}

HRESULT SwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS* out) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "GetPresentParameters", "null pointer");
  if (!device()) return Fail(D3DERR_INVALIDCALL, "GetPresentParameters", "the device was released");
  *out = implicit() ? device()->present_params() : params_;
  return D3D_OK;
}

}  // namespace lumaveil::d3d9
