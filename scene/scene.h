// Scene model: the cube's vertex format and table, the camera matrix rule, the mouse
// camera controller and the light.
#pragma once

#include <d3d9.h>
#include <d3dx9.h>

// The cube's vertex record, 32 bytes; the declaration below describes it to the device.
struct Vertex {
  float position[3];  // object space, offset 0
  float texCoord[2];  // u right, v down across a face, offset 12
  float normal[3];    // unit outward face normal, offset 20
};
static_assert(sizeof(Vertex) == 32, "the device reads Vertex with a 32-byte stride");

extern const D3DVERTEXELEMENT9 g_vertexElements[4];
// 12 triangles, two per face, wound clockwise seen from outside.
extern const Vertex g_cube[36];

// The matrices of the current camera and rotation state, computed in this order:
// projection, view, rotation about X (pitch), rotation about Y (heading), world = Ry * Rx.
struct SceneMatrices {
  D3DXMATRIX projection;
  D3DXMATRIX view;
  D3DXMATRIX rotationX;
  D3DXMATRIX rotationY;
  D3DXMATRIX world;
};
void ComputeSceneMatrices(SceneMatrices* out);

void ProcessMouseInput(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Re-derives g_light from g_lightType and the camera position.
void UpdateLight();
