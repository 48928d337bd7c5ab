// What the small test programs share, each as a Direct3D 9 program would write it: a window
// that quits when destroyed, a windowed device of the window's size, the message loop that
// draws a frame whenever no message is waiting, and the matrices and cube the 3D ones draw.
#pragma once

#include <d3d9.h>
#include <windows.h>

#include <cmath>

namespace program {

inline LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// A shown window with a width x height client area, or null.
inline HWND OpenWindow(HINSTANCE instance, const char* class_name, const char* title, int width, int height, int show) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = class_name;
  if (!RegisterClassExA(&wc)) return nullptr;
  RECT rect = {0, 0, width, height};
  AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
  HWND hwnd = CreateWindowExA(0, class_name, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
  if (hwnd) ShowWindow(hwnd, show);
  return hwnd;
}

// A windowed X8R8G8B8 device of width x height (with a D24S8 depth buffer when asked), or null.
inline IDirect3DDevice9* CreateDevice(IDirect3D9* d3d, HWND hwnd, int width, int height, bool depth) {
  D3DPRESENT_PARAMETERS pp = {};
  pp.Windowed = TRUE;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.BackBufferFormat = D3DFMT_X8R8G8B8;
  pp.BackBufferWidth = UINT(width);
  pp.BackBufferHeight = UINT(height);
  pp.EnableAutoDepthStencil = depth;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  IDirect3DDevice9* device = nullptr;
  if (FAILED(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hwnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                               &device)))
    return nullptr;
  return device;
}

// The device CreateDevice gives when the adapter's caps pass `wanted`, or null.
template <class Wanted>
IDirect3DDevice9* CreateDeviceIf(IDirect3D9* d3d, HWND hwnd, int width, int height, bool depth, Wanted wanted) {
  D3DCAPS9 caps;
  if (FAILED(d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps)) || !wanted(caps)) return nullptr;
  return CreateDevice(d3d, hwnd, width, height, depth);
}

// Runs the message loop, calling draw_frame() whenever no message waits; returns the exit code.
template <class DrawFrame>
int RunFrames(DrawFrame draw_frame) {
  MSG msg = {};
  while (msg.message != WM_QUIT) {
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      continue;
    }
    draw_frame();
  }
  return int(msg.wParam);
}

inline D3DMATRIX Identity() {
  D3DMATRIX m = {};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

// Left-handed perspective projection.
inline D3DMATRIX Perspective(float fov_y, float aspect, float zn, float zf) {
  D3DMATRIX m = {};
  float ys = 1.0f / std::tan(fov_y / 2);
  m._11 = ys / aspect;
  m._22 = ys;
  m._33 = zf / (zf - zn);
  m._34 = 1.0f;
  m._43 = -zn * zf / (zf - zn);
  return m;
}

// Rotation about y then x, then a translation.
inline D3DMATRIX Placed(float yaw, float pitch, float x, float y, float z) {
  float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
  D3DMATRIX m = Identity();
  m._11 = cy;
  m._13 = -sy;
  m._21 = sy * sp;
  m._22 = cp;
  m._23 = cy * sp;
  m._31 = sy * cp;
  m._32 = -sp;
  m._33 = cy * cp;
  m._41 = x;
  m._42 = y;
  m._43 = z;
  return m;
}

struct ColorVertex {  // D3DFVF_XYZ | D3DFVF_DIFFUSE
  float x, y, z;
  D3DCOLOR color;
};

// A cube of side 2 about the origin, each face its own colour, as a triangle list.
inline void BuildCube(ColorVertex out[36]) {
  static const float corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                      {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  static const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
  static const D3DCOLOR colors[6] = {0xFFE04040, 0xFF40C040, 0xFF4060E0, 0xFFE0C040, 0xFFE0E0E0, 0xFF9040C0};
  int n = 0;
  for (int f = 0; f < 6; ++f) {
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k : order) {
      const float* c = corners[faces[f][k]];
      out[n++] = {c[0], c[1], c[2], colors[f]};
    }
  }
}

}  // namespace program
