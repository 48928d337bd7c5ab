// The benchmarked frames: their sizes and sample counts, the scene both renderers draw (the
// demo's cube turned so three faces show, its light, material and ambient; for the per-pixel
// frame three lights and a shiny material), and the texture's mip levels as read back from our
// device so llvmpipe samples the very same texels.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// How the cube is lit: the demo's frame (fixed-function lighting, one light, per vertex) or
// the per-pixel effect (bench/per_pixel_lighting.fx, three lights, in every pixel).
enum class Shading { kFixedFunction, kPerPixel };

// One benchmarked configuration of the frame.
struct FrameConfig {
  int width = 0;     // pixels
  int height = 0;    // pixels
  int samples = 1;   // 1, 4 or 8
  bool all_threads;  // false: the renderer is forced onto the calling thread
  Shading shading = Shading::kFixedFunction;
};

// e.g. "1366x768/4x", and "1366x768/4x/per-pixel" for the per-pixel frame.
std::string ConfigName(const FrameConfig& c);

// Everything the frame's draw call depends on, in Direct3D's row-vector convention.
struct Scene {
  D3DXMATRIX projection;
  D3DXMATRIX view;
  D3DXMATRIX world;
  D3DLIGHT9 light;
  D3DMATERIAL9 material;
  D3DCOLOR ambient;      // D3DRS_AMBIENT
  D3DCOLOR clear_color;  // Clear(TARGET) colour
};

// The demo's scene at a back-buffer size, the cube at heading 30 and pitch 20 degrees.
Scene MakeScene(int width, int height);

// What the per-pixel frame adds to the demo's scene (same cube, camera, texture and ambient):
// three lights in world space and a material with a highlight.
struct PerPixelScene {
  D3DXVECTOR3 eye;  // the camera position, world space
  D3DLIGHT9 directional;
  D3DLIGHT9 point;
  D3DLIGHT9 spot;
  D3DMATERIAL9 material;
};
PerPixelScene MakePerPixelScene();

// One mip level as stored in the texture: rows of `pitch` bytes (block rows for DXT).
struct TextureLevel {
  int width = 0;
  int height = 0;
  int pitch = 0;
  int rows = 0;  // stored rows: height, or block rows for DXT
  std::vector<uint8_t> bytes;
};

struct TextureImage {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  std::vector<TextureLevel> levels;  // level 0 first
};

// A frame read back as 0xAARRGGBB rows, top row first.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

}  // namespace bench
