// A window and the real software device for tests and fuzz targets. Without a display the
// window layer runs on SDL's offscreen driver, so nothing needs an X server.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <vector>

// The texels of a surface in a 32-bit format (row-major), read back through a system-memory copy
// when it lies in the default pool; empty when a step fails.
std::vector<uint32_t> SurfaceTexels(IDirect3DSurface9* surface);

struct HeadlessWindowAndDevice {
  HWND window = nullptr;
  IDirect3D9* direct3d = nullptr;
  IDirect3DDevice9* device = nullptr;
  D3DPRESENT_PARAMETERS params{};

  // A window and a device with an X8R8G8B8 back buffer of width x height pixels and,
  // when asked, a D24S8 depth buffer; false when any step fails (what exists is kept for
  // Release).
  bool Create(UINT width, UINT height, bool depthBuffer = true);
  void Release();
  // The back buffer's pixels (0xXXRRGGBB, row-major, width x height), read back through a
  // system-memory copy; empty when a step fails.
  std::vector<uint32_t> BackBufferPixels();
  ~HeadlessWindowAndDevice() { Release(); }
};
