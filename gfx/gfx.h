// Graphics device: creation and capability choice, scene resources with start-up error
// reporting, reset and release.
#pragma once

#include <d3d9.h>

// Device creation (writes g_pDirect3D, g_pDevice, g_params, g_msaaSamples, g_maxAnisotropy).
bool InitD3D();
void ChooseBestMultiSampleType(D3DFORMAT backBufferFormat, D3DFORMAT depthStencilFormat, BOOL windowed,
                               D3DMULTISAMPLE_TYPE* multiSampleType, DWORD* qualityLevel);

// Start-up driver: device, then every resource; false after its message box was shown.
bool InitApp();
// Throws std::runtime_error with the message of the first step that fails.
void InitResources();
bool InitFont();
bool InitNullTexture();
bool LoadShader();  // may throw with the compiler's error text
void InitGeometry();

bool ResetDevice();
void Cleanup();
