// The environment the cube-map programs share: a cube texture whose six faces are painted
// from the directions of their texels (a sky gradient, a sun, a checkered ground), so a
// wrongly oriented face shows as a broken seam, and a sky box around the camera.
#pragma once

#include <d3d9.h>

#include <cmath>

namespace program {

struct SkyVertex {  // D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0)
  float x, y, z;
  float dir[3];
};

// The direction of texel (x, y) of a face of `size` texels, from the face's major axis and
// the axes its u and v run along.
inline void FaceDirection(int face, int size, int x, int y, float d[3]) {
  float s = 2.0f * (float(x) + 0.5f) / float(size) - 1.0f;
  float t = 2.0f * (float(y) + 0.5f) / float(size) - 1.0f;
  switch (face) {
    case D3DCUBEMAP_FACE_POSITIVE_X:
      d[0] = 1, d[1] = -t, d[2] = -s;
      break;
    case D3DCUBEMAP_FACE_NEGATIVE_X:
      d[0] = -1, d[1] = -t, d[2] = s;
      break;
    case D3DCUBEMAP_FACE_POSITIVE_Y:
      d[0] = s, d[1] = 1, d[2] = t;
      break;
    case D3DCUBEMAP_FACE_NEGATIVE_Y:
      d[0] = s, d[1] = -1, d[2] = -t;
      break;
    case D3DCUBEMAP_FACE_POSITIVE_Z:
      d[0] = s, d[1] = -t, d[2] = 1;
      break;
    default:
      d[0] = -s, d[1] = -t, d[2] = -1;
      break;
  }
}

inline DWORD Rgb(float r, float g, float b) {
  auto q = [](float c) { return DWORD(std::fmin(std::fmax(c, 0.0f), 1.0f) * 255.0f + 0.5f); };
  return 0xFF000000u | q(r) << 16 | q(g) << 8 | q(b);
}

// The environment seen along a direction.
inline DWORD Environment(const float d[3]) {
  float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  float x = d[0] / len, y = d[1] / len, z = d[2] / len;
  if (y > 0) {
    const float sun[3] = {0.48f, 0.36f, 0.8f};
    float glow = x * sun[0] + y * sun[1] + z * sun[2];
    if (glow > 0.995f) return Rgb(1.0f, 0.95f, 0.7f);
    float h = std::sqrt(y);
    return Rgb(0.75f - 0.6f * h, 0.85f - 0.5f * h, 0.95f - 0.25f * h);
  }
  // The ground plane y = -1, checkered in unit squares, hazier towards the horizon.
  float px = x / -y, pz = z / -y;
  bool dark = (int(std::floor(px)) + int(std::floor(pz))) & 1;
  float haze = std::fmin(1.0f, std::sqrt(px * px + pz * pz) / 12.0f);
  float r = dark ? 0.35f : 0.6f, g = dark ? 0.25f : 0.45f, b = dark ? 0.15f : 0.3f;
  return Rgb(r + (0.75f - r) * haze, g + (0.85f - g) * haze, b + (0.95f - b) * haze);
}

inline IDirect3DCubeTexture9* PaintEnvironment(IDirect3DDevice9* device, int size) {
  IDirect3DCubeTexture9* cube = nullptr;
  if (FAILED(device->CreateCubeTexture(UINT(size), 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr)))
    return nullptr;
  for (int f = 0; f < 6; ++f) {
    D3DLOCKED_RECT lr;
    if (FAILED(cube->LockRect(D3DCUBEMAP_FACES(f), 0, &lr, nullptr, 0))) continue;
    for (int y = 0; y < size; ++y) {
      DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch);
      for (int x = 0; x < size; ++x) {
        float d[3];
        FaceDirection(f, size, x, y, d);
        row[x] = Environment(d);
      }
    }
    cube->UnlockRect(D3DCUBEMAP_FACES(f), 0);
  }
  return cube;
}

// A cube around the camera whose texture coordinates are its corners' directions.
inline void BuildSkyBox(SkyVertex out[36]) {
  static const float corners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                      {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  static const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
  int n = 0;
  for (int f = 0; f < 6; ++f) {
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int k : order) {
      const float* c = corners[faces[f][k]];
      out[n++] = {c[0] * 10, c[1] * 10, c[2] * 10, {c[0], c[1], c[2]}};
    }
  }
}

}  // namespace program
