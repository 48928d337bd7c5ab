// The demo's frame on our device, with the calls in the demo's order (render/frame.cpp,
// render/fixed_function.cpp, render/programmable.cpp).
#include "bench/d3d9_frame.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scene/scene.h"

namespace bench {
namespace {

const char kWindowClass[] = "LumaveilBenchWindow";

LRESULT CALLBACK BenchWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

bool RegisterBenchClass() {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = BenchWindowProc;
  wc.hInstance = reinterpret_cast<HINSTANCE>(uintptr_t(0x400000));
  wc.lpszClassName = kWindowClass;
  registered = RegisterClassExA(&wc) != 0;
  return registered;
}

D3DMULTISAMPLE_TYPE MultiSampleType(int samples) {
  return samples > 1 ? D3DMULTISAMPLE_TYPE(samples) : D3DMULTISAMPLE_NONE;
}

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(static_cast<uint32_t>(hr)));
  return text;
}

// Keeps the window's message queue drained, as the demo's loop does between frames.
void PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

template <typename T>
void Release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

D3d9Frame::~D3d9Frame() {
  per_pixel_.reset();
  Release(texture_);
  Release(vertices_);
  Release(declaration_);
  Release(device_);
  Release(direct3d_);
  if (window_) DestroyWindow(window_);
  PumpMessages();
}

std::unique_ptr<D3d9Frame> D3d9Frame::Create(const FrameConfig& config, const char* texture_path,
                                             const char* effect_path, std::string* error) {
  if (config.all_threads)
    unsetenv("LUMAVEIL_THREADS");
  else
    setenv("LUMAVEIL_THREADS", "1", 1);
  std::unique_ptr<D3d9Frame> frame(new D3d9Frame);
  D3d9Frame& f = *frame;
  f.config_ = config;
  f.scene_ = MakeScene(config.width, config.height);
  if (!RegisterBenchClass()) {
    *error = "RegisterClassExA failed";
    return nullptr;
  }
  // A popup window's client area is the whole window: exactly the back-buffer size.
  f.window_ = CreateWindowExA(0, kWindowClass, "Lumaveil bench", WS_POPUP, 0, 0, config.width, config.height, nullptr,
                              nullptr, reinterpret_cast<HINSTANCE>(uintptr_t(0x400000)), nullptr);
  if (!f.window_) {
    *error = "CreateWindowExA failed";
    return nullptr;
  }
  ShowWindow(f.window_, SW_SHOW);
  PumpMessages();

  f.direct3d_ = Direct3DCreate9(D3D_SDK_VERSION);
  if (!f.direct3d_) {
    *error = "Direct3DCreate9 failed";
    return nullptr;
  }
  D3DPRESENT_PARAMETERS params = {};
  params.BackBufferWidth = UINT(config.width);
  params.BackBufferHeight = UINT(config.height);
  params.BackBufferFormat = D3DFMT_X8R8G8B8;
  params.BackBufferCount = 1;
  params.MultiSampleType = MultiSampleType(config.samples);
  params.MultiSampleQuality = 0;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.hDeviceWindow = f.window_;
  params.Windowed = TRUE;
  params.EnableAutoDepthStencil = TRUE;
  params.AutoDepthStencilFormat = D3DFMT_D24S8;
  params.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
  params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  HRESULT hr = f.direct3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, f.window_,
                                         D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, &params,
                                         &f.device_);
  if (FAILED(hr)) {
    *error = "CreateDevice failed with " + Hex(hr);
    return nullptr;
  }
  hr = f.device_->CreateVertexDeclaration(g_vertexElements, &f.declaration_);
  if (FAILED(hr)) {
    *error = "CreateVertexDeclaration failed with " + Hex(hr);
    return nullptr;
  }
  hr = f.device_->CreateVertexBuffer(sizeof g_cube, 0, 0, D3DPOOL_MANAGED, &f.vertices_, nullptr);
  void* data = nullptr;
  if (SUCCEEDED(hr)) hr = f.vertices_->Lock(0, 0, &data, 0);
  if (FAILED(hr)) {
    *error = "CreateVertexBuffer/Lock failed with " + Hex(hr);
    return nullptr;
  }
  std::memcpy(data, g_cube, sizeof g_cube);
  f.vertices_->Unlock();
  hr = D3DXCreateTextureFromFileA(f.device_, texture_path, &f.texture_);
  if (FAILED(hr)) {
    *error = std::string("D3DXCreateTextureFromFileA(") + texture_path + ") failed with " + Hex(hr);
    return nullptr;
  }
  if (config.shading == Shading::kPerPixel) {
    f.per_pixel_scene_ = MakePerPixelScene();
    f.per_pixel_ = PerPixelEffect::Create(f.device_, effect_path, error);
    if (!f.per_pixel_) return nullptr;
  }
  return frame;
}

void D3d9Frame::SetFixedFunctionState() {
  IDirect3DDevice9* d = device_;
  d->SetTexture(0, texture_);
  d->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
  d->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, 16);
  d->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC);
  d->SetRenderState(D3DRS_AMBIENT, scene_.ambient);
  d->SetTransform(D3DTS_PROJECTION, &scene_.projection);
  d->SetTransform(D3DTS_VIEW, &scene_.view);
  d->SetTransform(D3DTS_WORLD, &scene_.world);
  d->SetMaterial(&scene_.material);
  d->SetRenderState(D3DRS_LIGHTING, TRUE);
  d->SetLight(0, &scene_.light);
  d->LightEnable(0, TRUE);
}

HRESULT D3d9Frame::DrawScene() {
  IDirect3DDevice9* d = device_;
  HRESULT hr = d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, scene_.clear_color, 1.0f, 0);
  if (SUCCEEDED(hr)) hr = d->BeginScene();
  if (FAILED(hr)) return hr;
  if (per_pixel_) {
    per_pixel_->SetParameters(scene_, per_pixel_scene_, texture_);
  } else {
    SetFixedFunctionState();
  }
  d->SetVertexDeclaration(declaration_);
  d->SetStreamSource(0, vertices_, 0, sizeof(Vertex));
  hr = per_pixel_ ? per_pixel_->Draw(d, 12) : d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 12);
  d->SetStreamSource(0, nullptr, 0, 0);
  d->SetTexture(0, nullptr);
  HRESULT end = d->EndScene();
  return FAILED(hr) ? hr : end;
}

HRESULT D3d9Frame::Draw() {
  HRESULT hr = DrawScene();
  if (FAILED(hr)) return hr;
  return device_->Present(nullptr, nullptr, nullptr, nullptr);
}

HRESULT D3d9Frame::DrawAndRead(Image* out, std::string* error) {
  HRESULT hr = DrawScene();
  if (FAILED(hr)) {
    *error = "drawing the frame failed with " + Hex(hr);
    return hr;
  }
  const UINT w = UINT(config_.width), h = UINT(config_.height);
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* resolved = nullptr;
  IDirect3DSurface9* system = nullptr;
  const char* step = "GetBackBuffer";
  hr = device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  if (SUCCEEDED(hr) && config_.samples > 1) {
    step = "CreateRenderTarget/StretchRect";
    hr = device_->CreateRenderTarget(w, h, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &resolved, nullptr);
    if (SUCCEEDED(hr)) hr = device_->StretchRect(back, nullptr, resolved, nullptr, D3DTEXF_NONE);
  } else if (SUCCEEDED(hr)) {
    resolved = back;
    resolved->AddRef();
  }
  if (SUCCEEDED(hr)) {
    step = "CreateOffscreenPlainSurface/GetRenderTargetData";
    hr = device_->CreateOffscreenPlainSurface(w, h, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &system, nullptr);
    if (SUCCEEDED(hr)) hr = device_->GetRenderTargetData(resolved, system);
  }
  D3DLOCKED_RECT locked = {};
  if (SUCCEEDED(hr)) {
    step = "LockRect";
    hr = system->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  }
  if (SUCCEEDED(hr)) {
    out->width = int(w);
    out->height = int(h);
    out->pixels.resize(size_t(w) * h);
    for (UINT y = 0; y < h; ++y)
      std::memcpy(&out->pixels[size_t(y) * w], static_cast<const uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch,
                  size_t(w) * 4);
    system->UnlockRect();
  } else {
    *error = std::string(step) + " failed with " + Hex(hr);
  }
  Release(system);
  Release(resolved);
  Release(back);
  if (SUCCEEDED(hr)) hr = device_->Present(nullptr, nullptr, nullptr, nullptr);
  return hr;
}

HRESULT D3d9Frame::ReadTexture(TextureImage* out, std::string* error) {
  out->levels.clear();
  const DWORD count = texture_->GetLevelCount();
  for (DWORD i = 0; i < count; ++i) {
    D3DSURFACE_DESC desc = {};
    D3DLOCKED_RECT locked = {};
    HRESULT hr = texture_->GetLevelDesc(i, &desc);
    if (SUCCEEDED(hr)) hr = texture_->LockRect(i, &locked, nullptr, D3DLOCK_READONLY);
    if (FAILED(hr)) {
      *error = "reading texture level " + std::to_string(i) + " failed with " + Hex(hr);
      return hr;
    }
    out->format = desc.Format;
    const bool blocks = desc.Format == D3DFMT_DXT1 || desc.Format == D3DFMT_DXT3 || desc.Format == D3DFMT_DXT5;
    TextureLevel level;
    level.width = int(desc.Width);
    level.height = int(desc.Height);
    level.pitch = locked.Pitch;
    level.rows = blocks ? int((desc.Height + 3) / 4) : int(desc.Height);
    // DXT levels go to OpenGL as tightly packed blocks; 32-bit rows keep their pitch.
    const size_t row_bytes = blocks ? size_t((desc.Width + 3) / 4) * (desc.Format == D3DFMT_DXT1 ? 8 : 16)
                                    : size_t(locked.Pitch);
    if (blocks) level.pitch = int(row_bytes);
    level.bytes.resize(row_bytes * size_t(level.rows));
    for (int y = 0; y < level.rows; ++y)
      std::memcpy(&level.bytes[size_t(y) * row_bytes],
                  static_cast<const uint8_t*>(locked.pBits) + size_t(y) * size_t(locked.Pitch), row_bytes);
    texture_->UnlockRect(i);
    out->levels.push_back(std::move(level));
  }
  return D3D_OK;
}

}  // namespace bench
