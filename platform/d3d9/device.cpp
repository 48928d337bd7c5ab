// Device creation, the swap chain (one back buffer plus the automatic depth buffer),
// Reset, Present and the cooperative level.
//
// Cooperative level: a windowed device is never lost. A full-screen device (Windowed
// FALSE) is lost while its window is minimised or inactive; once the window is active
// again it reports D3DERR_DEVICENOTRESET until a successful Reset.
#include "device.h"

#include <algorithm>
#include <string>

#include "caps.h"
#include "core/format.h"
#include "core/resolve.h"
#include "core/workers.h"
#include "direct3d.h"
#include "fault_injection.h"
#include "index_buffer.h"
#include "pipeline.h"
#include "state_block.h"
#include "surface.h"
#include "swap_chain.h"
#include "texture.h"
#include "vertex_buffer.h"
#include "win32_device.h"

namespace lumaveil::d3d9 {

HRESULT Device::Create(Direct3D* d3d, HWND focus, DWORD behavior, D3DPRESENT_PARAMETERS* params,
                       IDirect3DDevice9** out) {
  if (win32::ShouldFail("CreateDevice"))
    return Fail(D3DERR_NOTAVAILABLE, "CreateDevice", "made to fail by LUMAVEIL_FAIL");
  DWORD processing = behavior & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                 D3DCREATE_MIXED_VERTEXPROCESSING);
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
      processing != D3DCREATE_MIXED_VERTEXPROCESSING)
    return Fail(D3DERR_INVALIDCALL, "CreateDevice", "exactly one vertex-processing flag is needed");
  D3DPRESENT_PARAMETERS resolved;
  std::string why;
  if (HRESULT hr = ResolveParamsFor(focus, params, &resolved, &why); FAILED(hr))
    return Fail(hr, "CreateDevice", why.c_str());
  Device* device = new Device(d3d, focus, behavior);
  if (HRESULT hr = device->BuildSwapChain(&resolved, "CreateDevice"); FAILED(hr)) {
    device->Release();
    return hr;
  }
  device->ResetState();
  *params = resolved;
  *out = device;
  return D3D_OK;
}

Device::Device(Direct3D* d3d, HWND focus, DWORD behavior)
    : d3d_(d3d), focus_(focus), behavior_(behavior), pipeline_(std::make_unique<Pipeline>()) {
  d3d_->AddRef();
  SetDefaultState(&state_, false, 1, 1);
}

Device::~Device() {
  if (recording_) {
    recording_->Release();
    recording_ = nullptr;
  }
  ReleaseBindings();
  ReleaseSwapChain();
  if (implicit_chain_) implicit_chain_->Release();
  for (auto& entry : fvf_declarations_) entry.second->Release();
  fvf_declarations_.clear();
  for (DeviceChild* child : children_) child->DetachFromDevice();
  children_.clear();
  d3d_->Release();
}

HRESULT Device::BuildSwapChain(D3DPRESENT_PARAMETERS* p, const char* call) {
  (void)call;
  const SurfaceDesc color = BackBufferDesc(*p);
  back_buffers_.Build(this, *p, nullptr);
  if (p->EnableAutoDepthStencil) {
    SurfaceDesc depth = color;
    depth.format = p->AutoDepthStencilFormat;
    depth.usage = D3DUSAGE_DEPTHSTENCIL;
    depth.lockable = false;
    auto_depth_ = new Surface(this, depth, nullptr, true);
  }
  params_ = *p;
  presenter_.Resize(color.width, color.height);
  return D3D_OK;
}

void Device::ReleaseSwapChain() {
  back_buffers_.Clear();
  if (auto_depth_) auto_depth_->Release();
  auto_depth_ = nullptr;
}

// Drops every reference the device state holds (bound objects, render targets).
void Device::ReleaseBindings() {
  for (auto& t : state_.texture) {
    if (t) t->Release();
    t = nullptr;
  }
  for (auto& s : state_.stream) {
    if (s.buffer) s.buffer->Release();
    s.buffer = nullptr;
  }
  if (state_.indices) state_.indices->Release();
  if (state_.declaration) state_.declaration->Release();
  if (state_.vertex_shader) state_.vertex_shader->Release();
  if (state_.pixel_shader) state_.pixel_shader->Release();
  state_.indices = nullptr;
  state_.declaration = nullptr;
  state_.vertex_shader = nullptr;
  state_.pixel_shader = nullptr;
  if (render_target_) render_target_->Release();
  for (Surface*& target : more_targets_) {
    if (target) target->Release();
    target = nullptr;
  }
  if (depth_stencil_) depth_stencil_->Release();
  render_target_ = depth_stencil_ = nullptr;
  pipeline_->MarkAllDirty();  // the derived state points into what was bound
}

// Back to the documented defaults with the swap chain's surfaces bound.
void Device::ResetState() {
  ReleaseBindings();
  render_target_ = back_buffers_.at(0);
  SetDefaultState(&state_, auto_depth_ != nullptr, render_target_->width(), render_target_->height());
  render_target_->AddRef();
  depth_stencil_ = auto_depth_;
  if (depth_stencil_) depth_stencil_->AddRef();
  pipeline_->MarkAllDirty();
}

bool Device::IsLost() {
  if (params_.Windowed) return false;
  win32::ClientState client;
  HWND window = params_.hDeviceWindow ? params_.hDeviceWindow : focus_;
  if (!win32::GetClientState(window, &client)) return true;
  return client.minimised || !client.active;
}

HRESULT Device::TestCooperativeLevel() {
  if (IsLost()) {
    needs_reset_ = true;
    return D3DERR_DEVICELOST;
  }
  return needs_reset_ ? D3DERR_DEVICENOTRESET : D3D_OK;
}

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
  if (!params) return Fail(D3DERR_INVALIDCALL, "Reset", "null pointer");
  // Every check comes before the first change: a refused Reset leaves the device as it was,
  // lost until a Reset succeeds.
  D3DPRESENT_PARAMETERS resolved;
  std::string why;
  if (HRESULT hr = ResolveParamsFor(focus_, params, &resolved, &why); FAILED(hr)) return ResetFailed(hr, why);
  if (HRESULT hr = CheckNothingOutlivesReset(&why); FAILED(hr)) return ResetFailed(hr, why);
  if (recording_) {
    recording_->Release();
    recording_ = nullptr;
  }
  in_scene_ = false;
  ReleaseBindings();
  ReleaseSwapChain();
  BuildSwapChain(&resolved, "Reset");
  ResetState();
  *params = resolved;
  // Resetting while the full-screen window is still away leaves the device lost.
  if (IsLost()) return D3DERR_DEVICELOST;
  needs_reset_ = false;
  return D3D_OK;
}

HRESULT Device::ResetFailed(HRESULT hr, const std::string& why) {
  needs_reset_ = true;
  return Fail(hr, "Reset", why.c_str());
}

// References the device itself holds (its bindings, the state block being recorded) go away
// with Reset; any other reference to a default-pool object, a state block or the swap
// chain's surfaces refuses it.
HRESULT Device::CheckNothingOutlivesReset(std::string* why) const {
  std::unordered_map<const DeviceChild*, ULONG> held;
  auto hold_state = [&](const DeviceState& s) {
    for (IDirect3DBaseTexture9* t : s.texture)
      if (t) ++held[static_cast<Texture*>(t)];
    for (const StreamBinding& b : s.stream)
      if (b.buffer) ++held[static_cast<VertexBuffer*>(b.buffer)];
    if (s.indices) ++held[static_cast<IndexBuffer*>(s.indices)];
  };
  auto hold_surface = [&](Surface* s) {
    if (!s) return;
    // A texture's level or an additional swap chain's back buffer: the container holds the count.
    if (IUnknown* container = s->container())
      ++held[dynamic_cast<const DeviceChild*>(container)];
    else
      ++held[s];
  };
  hold_state(state_);
  hold_surface(render_target_);
  for (Surface* target : more_targets_) hold_surface(target);
  hold_surface(depth_stencil_);
  if (recording_) {
    hold_state(recording_->values());
    ++held[recording_];
  }
  auto outside = [&](const DeviceChild* child) {
    auto it = held.find(child);
    return child->references() > (it == held.end() ? 0 : it->second);
  };
  for (const DeviceChild* child : children_) {
    if (child->blocks_reset() && outside(child)) {
      *why = "default-pool resources or state blocks are still alive";
      return D3DERR_INVALIDCALL;
    }
  }
  // The swap chain's surfaces keep one reference of the device's own.
  auto referenced = [&](const Surface* s) { return s && s->references() > 1 + held[s]; };
  bool back_buffer_referenced = false;
  for (uint32_t i = 0; i < back_buffers_.count(); ++i) back_buffer_referenced |= referenced(back_buffers_.at(i));
  if (back_buffer_referenced || referenced(auto_depth_)) {
    *why = "the back buffer or depth buffer is still referenced";
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

HRESULT Device::Present(const RECT* src, const RECT* dst, HWND override_window, const RGNDATA* dirty) {
  if (HRESULT hr = CheckPresentRegions(params_, src, dst, dirty, "Present"); FAILED(hr)) return hr;
  if (in_scene_) return Fail(D3DERR_INVALIDCALL, "Present", "called inside BeginScene/EndScene");
  if (IsLost() || needs_reset_) {
    needs_reset_ = true;
    return D3DERR_DEVICELOST;
  }
  HWND window = override_window ? override_window : (params_.hDeviceWindow ? params_.hDeviceWindow : focus_);
  if (!presenter_.PresentRects(window, back_buffers_.at(0), src, dst, WorkerPoolOf(*pipeline_)))
    return Fail(D3DERR_INVALIDCALL, "Present", "the window is gone, or a rectangle is inverted");
  back_buffers_.Rotate();
  return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT swap_chain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** out) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "GetBackBuffer", "null pointer");
  *out = nullptr;
  if (swap_chain != 0 && swap_chain < GetNumberOfSwapChains())
    return swap_chains_[swap_chain - 1]->GetBackBuffer(index, type, out);
  if (swap_chain != 0 || index >= back_buffers_.count() || type != D3DBACKBUFFER_TYPE_MONO)
    return Fail(D3DERR_INVALIDCALL, "GetBackBuffer", "no such swap chain, or no such mono back buffer");
  Surface* buffer = back_buffers_.at(index);
  buffer->AddRef();
  *out = buffer;
  return D3D_OK;
}

UINT Device::GetAvailableTextureMem() { return 512u << 20; }
HRESULT Device::EvictManagedResources() { return D3D_OK; }

HRESULT Device::GetDirect3D(IDirect3D9** out) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "GetDirect3D", "null pointer");
  d3d_->AddRef();
  *out = d3d_;
  return D3D_OK;
}

HRESULT Device::GetDeviceCaps(D3DCAPS9* caps) {
  if (!caps) return Fail(D3DERR_INVALIDCALL, "GetDeviceCaps", "null pointer");
  FillCaps(caps);
  return D3D_OK;
}

HRESULT Device::GetDisplayMode(UINT swap_chain, D3DDISPLAYMODE* mode) {
  if (swap_chain >= GetNumberOfSwapChains() || !mode)
    return Fail(D3DERR_INVALIDCALL, "GetDisplayMode", "bad arguments");
  *mode = Direct3D::DisplayMode();
  return D3D_OK;
}

HRESULT Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* p) {
  if (!p) return Fail(D3DERR_INVALIDCALL, "GetCreationParameters", "null pointer");
  p->AdapterOrdinal = 0;
  p->DeviceType = D3DDEVTYPE_HAL;
  p->hFocusWindow = focus_;
  p->BehaviorFlags = behavior_;
  return D3D_OK;
}

HRESULT Device::SetCursorProperties(UINT, UINT, IDirect3DSurface9*) { return NotBuilt("SetCursorProperties"); }
void Device::SetCursorPosition(int, int, DWORD) { NotBuilt("SetCursorPosition"); }
BOOL Device::ShowCursor(BOOL) {
  NotBuilt("IDirect3DDevice9::ShowCursor");
  return FALSE;
}
HRESULT Device::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, IDirect3DSwapChain9** out) {
  if (!params || !out) return Fail(D3DERR_INVALIDCALL, "CreateAdditionalSwapChain", "null pointer");
  *out = nullptr;
  if (!params->Windowed)
    return Fail(D3DERR_INVALIDCALL, "CreateAdditionalSwapChain", "additional swap chains are windowed");
  D3DPRESENT_PARAMETERS resolved;
  std::string why;
  if (HRESULT hr = ResolveParamsFor(focus_, params, &resolved, &why); FAILED(hr))
    return Fail(hr, "CreateAdditionalSwapChain", why.c_str());
  SwapChain* chain = new SwapChain(this, resolved);
  swap_chains_.push_back(chain);
  *params = resolved;
  *out = chain;
  return D3D_OK;
}

// Swap chain 0 is the device's own; the others live while the application holds them.
HRESULT Device::GetSwapChain(UINT index, IDirect3DSwapChain9** out) {
  if (!out) return Fail(D3DERR_INVALIDCALL, "GetSwapChain", "null pointer");
  *out = nullptr;
  if (index >= GetNumberOfSwapChains()) return Fail(D3DERR_INVALIDCALL, "GetSwapChain", "no such swap chain");
  if (index == 0) {
    if (!implicit_chain_) implicit_chain_ = new SwapChain(this);
    *out = implicit_chain_;
  } else {
    *out = swap_chains_[index - 1];
  }
  (*out)->AddRef();
  return D3D_OK;
}

UINT Device::GetNumberOfSwapChains() { return UINT(1 + swap_chains_.size()); }

void Device::ForgetSwapChain(SwapChain* chain) {
  swap_chains_.erase(std::remove(swap_chains_.begin(), swap_chains_.end(), chain), swap_chains_.end());
}

HRESULT Device::GetRasterStatus(UINT swap_chain, D3DRASTER_STATUS* status) {
  if (swap_chain >= GetNumberOfSwapChains() || !status)
    return Fail(D3DERR_INVALIDCALL, "GetRasterStatus", "bad arguments");
  return NotBuilt("GetRasterStatus");
}
HRESULT Device::SetDialogBoxMode(BOOL) { return NotBuilt("SetDialogBoxMode"); }
// No gamma ramp is applied (the caps have no D3DCAPS2_FULLSCREENGAMMA, and the documentation
// gives no error for that): a ramp other than the identity is reported as drawn without.
void Device::SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP* ramp) {
  if (!ramp) return;
  for (int i = 0; i < 256; ++i)
    if (ramp->red[i] >> 8 != i || ramp->green[i] >> 8 != i || ramp->blue[i] >> 8 != i)
      return WarnDrawnWithout("a gamma ramp other than the identity (SetGammaRamp)");
}
void Device::GetGammaRamp(UINT, D3DGAMMARAMP* ramp) {
  if (!ramp) return;
  for (int i = 0; i < 256; ++i) ramp->red[i] = ramp->green[i] = ramp->blue[i] = WORD(i * 257);  // identity
}

HRESULT Device::BeginScene() {
  if (in_scene_) return Fail(D3DERR_INVALIDCALL, "BeginScene", "already in a scene");
  if (IsLost() || needs_reset_) return Fail(D3DERR_INVALIDCALL, "BeginScene", "the device is lost");
  in_scene_ = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  if (!in_scene_) return Fail(D3DERR_INVALIDCALL, "EndScene", "no BeginScene");
  in_scene_ = false;
  return D3D_OK;
}

}  // namespace lumaveil::d3d9
