// IDirect3D9 and Direct3DCreate9. One adapter, one device type (HAL, implemented on the
// CPU); REF/SW/NULLREF report D3DERR_NOTAVAILABLE.
#include "direct3d.h"

#include <cstdio>
#include <cstring>

#include "caps.h"
#include "core/format.h"
#include "device.h"

namespace lumaveil::d3d9 {

namespace {

// The adapter is tested before the type, so adapter 1 with a REF device gives D3DERR_INVALIDCALL,
// not D3DERR_NOTAVAILABLE. `call` is the name reported with the error.
HRESULT CheckAdapter(UINT adapter, D3DDEVTYPE type, const char* call) {
  if (adapter != 0) return Fail(D3DERR_INVALIDCALL, call, "only adapter 0 exists");
  if (type != D3DDEVTYPE_HAL) return Fail(D3DERR_NOTAVAILABLE, call, "only D3DDEVTYPE_HAL is available");
  return D3D_OK;
}

}  // namespace

// The size is read from the system on every call and so follows a change of desktop resolution.
// Refresh rate and format are constants, and the mode queries below all build on this result.
D3DDISPLAYMODE Direct3D::DisplayMode() {
  D3DDISPLAYMODE mode;
  mode.Width = UINT(GetSystemMetrics(SM_CXSCREEN));
  mode.Height = UINT(GetSystemMetrics(SM_CYSCREEN));
  mode.RefreshRate = 60;
  mode.Format = D3DFMT_X8R8G8B8;
  return mode;
}

HRESULT Direct3D::RegisterSoftwareDevice(void*) { return NotBuilt("IDirect3D9::RegisterSoftwareDevice"); }

// The methods below that refuse every adapter but 0 depend on this count.
UINT Direct3D::GetAdapterCount() { return 1; }

HRESULT Direct3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* id) {
  if (adapter != 0 || !id) return Fail(D3DERR_INVALIDCALL, "GetAdapterIdentifier", "bad adapter or null pointer");
  // Clearing the structure first makes the fields not filled below, such as the vendor and device
  // numbers, read as 0. The bounded prints keep each name within its array and terminated.
  std::memset(id, 0, sizeof(*id));
  std::snprintf(id->Driver, sizeof(id->Driver), "lumaveil_d3d9");
  std::snprintf(id->Description, sizeof(id->Description), "Lumaveil software Direct3D 9 device");
  std::snprintf(id->DeviceName, sizeof(id->DeviceName), "\\\\.\\DISPLAY1");
  return D3D_OK;
}

// The desktop's mode is the one display mode; it is offered only when the device can create a
// full-screen back buffer of its size (a real display may be larger than the virtual screen).
UINT Direct3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
  // Other formats have no modes, which is a count of 0 and not an error. EnumAdapterModes takes
  // its upper limit from here, so the two cannot disagree.
  if (adapter != 0 || format != D3DFMT_X8R8G8B8) return 0;
  D3DDISPLAYMODE desktop = DisplayMode();
  return desktop.Width <= kMaxTextureSize && desktop.Height <= kMaxTextureSize ? 1 : 0;
}

HRESULT Direct3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) {
  if (adapter != 0 || !out) return Fail(D3DERR_INVALIDCALL, "EnumAdapterModes", "bad arguments");
  // The format is tested before the index so that an unsupported format gives D3DERR_NOTAVAILABLE.
  // Otherwise its mode count of 0 would turn every index into D3DERR_INVALIDCALL.
  if (format != D3DFMT_X8R8G8B8) return Fail(D3DERR_NOTAVAILABLE, "EnumAdapterModes", "only X8R8G8B8 modes");
  if (mode >= GetAdapterModeCount(adapter, format)) return Fail(D3DERR_INVALIDCALL, "EnumAdapterModes", "no such mode");
  *out = DisplayMode();
  return D3D_OK;
}

HRESULT Direct3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) {
  if (adapter != 0 || !out) return Fail(D3DERR_INVALIDCALL, "GetAdapterDisplayMode", "bad adapter or null pointer");
  *out = DisplayMode();
  return D3D_OK;
}

HRESULT Direct3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format, D3DFORMAT back_buffer_format,
                                  BOOL) {
  if (HRESULT hr = CheckAdapter(adapter, type, "CheckDeviceType"); FAILED(hr)) return hr;
  if (adapter_format != D3DFMT_X8R8G8B8) return D3DERR_NOTAVAILABLE;
  // D3DFMT_UNKNOWN is accepted as a back buffer format whether or not the device is to be
  // windowed, since that argument is ignored.
  if (back_buffer_format != D3DFMT_UNKNOWN && !IsRenderTargetFormat(back_buffer_format)) return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

HRESULT Direct3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage, D3DRESOURCETYPE rtype,
                                    D3DFORMAT format) {
  if (HRESULT hr = CheckAdapter(adapter, type, "CheckDeviceFormat"); FAILED(hr)) return hr;
  // A depth-stencil request is answered completely here, so the query bits below do not affect it.
  // Only the surface type qualifies; a depth texture is refused.
  if (usage & D3DUSAGE_DEPTHSTENCIL)
    return IsDepthFormat(format) && rtype == D3DRTYPE_SURFACE ? D3D_OK : D3DERR_NOTAVAILABLE;
  // sRGB reads for the formats whose channels decode to 8 bits, sRGB writes into the 8-bit
  // targets. Every sampleable format filters, float ones included (the filter query then
  // answers as the plain one below).
  if ((usage & D3DUSAGE_QUERY_SRGBREAD) && !IsSrgbReadFormat(format)) return D3DERR_NOTAVAILABLE;
  // The query bits can only refuse. A format that passes them still has to satisfy the usage and
  // resource type tests further down, which give the final answer.
  if ((usage & D3DUSAGE_QUERY_SRGBWRITE) && !IsSrgbWriteFormat(format)) return D3DERR_NOTAVAILABLE;
  // The 8-bit and half-float targets blend, with one target or several; 32-bit float ones
  // do not (they are written without blending).
  if ((usage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING) &&
      !(IsRenderTargetFormat(format) || GetFormatInfo(format).float_layout.channel_bytes == 2))
    return D3DERR_NOTAVAILABLE;
  // This branch always returns, so a render target is judged by the colour target formats and not
  // by the texture formats below. Volume textures are refused as targets.
  if (usage & D3DUSAGE_RENDERTARGET) {
    bool ok = IsColorTargetFormat(format) &&
              (rtype == D3DRTYPE_SURFACE || rtype == D3DRTYPE_TEXTURE || rtype == D3DRTYPE_CUBETEXTURE);
    return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  if (usage & D3DUSAGE_DMAP) return D3DERR_NOTAVAILABLE;
  // Automatic mip generation: 2-D and cube textures, of every format they are made in.
  if ((usage & D3DUSAGE_AUTOGENMIPMAP) && rtype != D3DRTYPE_TEXTURE && rtype != D3DRTYPE_CUBETEXTURE)
    return D3DERR_NOTAVAILABLE;
  if (rtype == D3DRTYPE_TEXTURE || rtype == D3DRTYPE_SURFACE || rtype == D3DRTYPE_CUBETEXTURE)
    return IsTextureFormat(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
  if (rtype == D3DRTYPE_VOLUMETEXTURE || rtype == D3DRTYPE_VOLUME)
    return IsVolumeFormat(format) ? D3D_OK : D3DERR_NOTAVAILABLE;
  // Buffers have no pixel format, so only the marker formats fit: vertex data for vertex buffers,
  // and 16-bit or 32-bit indices for index buffers.
  if (rtype == D3DRTYPE_VERTEXBUFFER) return format == D3DFMT_VERTEXDATA ? D3D_OK : D3DERR_NOTAVAILABLE;
  if (rtype == D3DRTYPE_INDEXBUFFER)
    return format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32 ? D3D_OK : D3DERR_NOTAVAILABLE;
  return D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT format, BOOL,
                                             D3DMULTISAMPLE_TYPE ms, DWORD* quality) {
  if (adapter != 0) return Fail(D3DERR_INVALIDCALL, "CheckDeviceMultiSampleType", "only adapter 0 exists");
  // The highest multisample type is 16 samples, and the unsigned cast refuses negative values as
  // well. This test stands before the device type test, so CheckAdapter cannot replace the two:
  // type 17 on a REF device must give D3DERR_INVALIDCALL.
  if (uint32_t(ms) > 16) return Fail(D3DERR_INVALIDCALL, "CheckDeviceMultiSampleType", "bad multisample type");
  if (type != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
  return CheckMultisample(format, ms, quality);
}

HRESULT Direct3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT rt_format,
                                         D3DFORMAT ds_format) {
  if (HRESULT hr = CheckAdapter(adapter, type, "CheckDepthStencilMatch"); FAILED(hr)) return hr;
  // The two formats are judged separately, so every colour target format goes with every depth
  // format. The adapter format is ignored.
  return IsColorTargetFormat(rt_format) && IsDepthFormat(ds_format) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT Direct3D::CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE type, D3DFORMAT src, D3DFORMAT dst) {
  if (HRESULT hr = CheckAdapter(adapter, type, "CheckDeviceFormatConversion"); FAILED(hr)) return hr;
  // No conversion is offered: X8R8G8B8 to A8R8G8B8 is refused because the formats differ, even
  // though they have the same size.
  return src == dst && IsColorTargetFormat(src) ? D3D_OK : D3DERR_NOTAVAILABLE;  // StretchRect's copies
}

HRESULT Direct3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
  if (!caps) return Fail(D3DERR_INVALIDCALL, "GetDeviceCaps", "null pointer");
  if (HRESULT hr = CheckAdapter(adapter, type, "GetDeviceCaps"); FAILED(hr)) return hr;
  FillCaps(caps);
  return D3D_OK;
}

// The handle does not come from the system; it only distinguishes adapter 0 from the rest.
HMONITOR Direct3D::GetAdapterMonitor(UINT adapter) {
  // One screen: a fixed non-null handle for adapter 0.
  return adapter == 0 ? reinterpret_cast<HMONITOR>(uintptr_t(1)) : nullptr;
}

HRESULT Direct3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior, D3DPRESENT_PARAMETERS* params,
                               IDirect3DDevice9** out) {
  // `out` has to be checked before it is cleared. Once it is cleared, a refusal by CheckAdapter
  // leaves the caller with null and not a stale pointer.
  if (!out || !params) return Fail(D3DERR_INVALIDCALL, "CreateDevice", "null pointer");
  *out = nullptr;
  if (HRESULT hr = CheckAdapter(adapter, type, "CreateDevice"); FAILED(hr)) return hr;
  return Device::Create(this, focus, behavior, params, out);
}

}  // namespace lumaveil::d3d9

// A header version other than the one built against yields null, so callers must test the result.
// On success the caller owns the new object and releases it when done.
IDirect3D9* WINAPI Direct3DCreate9(UINT sdk_version) {
  if (sdk_version != D3D_SDK_VERSION) return nullptr;
  return new lumaveil::d3d9::Direct3D();
}
