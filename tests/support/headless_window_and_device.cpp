#include "tests/support/headless_window_and_device.h"

#include <cstring>

namespace {

const char kWindowClass[] = "LumaveilTestWindow";

LRESULT CALLBACK TestWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

bool HeadlessWindowAndDevice::Create(UINT width, UINT height, bool depthBuffer) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = TestWindowProc;
  wc.lpszClassName = kWindowClass;
  RegisterClassExA(&wc);  // fails harmlessly when an earlier device registered it
  window = CreateWindowExA(0, kWindowClass, "test", WS_OVERLAPPEDWINDOW, 0, 0, int(width) + 50, int(height) + 50,
                           nullptr, nullptr, nullptr, nullptr);
  if (!window) return false;
  direct3d = Direct3DCreate9(D3D_SDK_VERSION);
  if (!direct3d) return false;
  params = {};
  params.BackBufferWidth = width;
  params.BackBufferHeight = height;
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  params.BackBufferCount = 1;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.hDeviceWindow = window;
  params.Windowed = TRUE;
  params.EnableAutoDepthStencil = depthBuffer ? TRUE : FALSE;
  params.AutoDepthStencilFormat = D3DFMT_D24S8;
  return SUCCEEDED(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                          D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device));
}

void HeadlessWindowAndDevice::Release() {
  if (device) device->Release();
  if (direct3d) direct3d->Release();
  if (window) DestroyWindow(window);
  device = nullptr;
  direct3d = nullptr;
  window = nullptr;
}

std::vector<uint32_t> SurfaceTexels(IDirect3DSurface9* surface) {
  std::vector<uint32_t> texels;
  D3DSURFACE_DESC desc;
  if (!surface || FAILED(surface->GetDesc(&desc))) return texels;
  IDirect3DSurface9* copy = surface;
  copy->AddRef();
  if (desc.Pool == D3DPOOL_DEFAULT) {
    copy->Release();
    copy = nullptr;
    IDirect3DDevice9* device = nullptr;
    if (SUCCEEDED(surface->GetDevice(&device))) {
      if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                     nullptr)) ||
          FAILED(device->GetRenderTargetData(surface, copy))) {
        if (copy) copy->Release();
        copy = nullptr;
      }
      device->Release();
    }
    if (!copy) return texels;
  }
  D3DLOCKED_RECT locked;
  if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    texels.resize(size_t{desc.Width} * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y)
      std::memcpy(&texels[size_t{y} * desc.Width], static_cast<const uint8_t*>(locked.pBits) + size_t{y} * locked.Pitch,
                  desc.Width * 4);
    copy->UnlockRect();
  }
  copy->Release();
  return texels;
}

std::vector<uint32_t> HeadlessWindowAndDevice::BackBufferPixels() {
  IDirect3DSurface9* back = nullptr;
  if (!device || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return {};
  std::vector<uint32_t> pixels = SurfaceTexels(back);
  back->Release();
  return pixels;
}
