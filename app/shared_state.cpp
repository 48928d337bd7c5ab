// Definitions and start values of the shared state declared in app.h.
#include "app/app.h"

HWND g_hWnd = nullptr;
int g_windowWidth = 0;
int g_windowHeight = 0;
bool g_isActive = false;
bool g_isFullScreen = false;

bool g_displayHelp = false;
bool g_useFixedFunctionPipeline = false;
bool g_disableTextures = false;
int g_lightType = 0;
int g_framesPerSecond = 0;

IDirect3D9* g_pDirect3D = nullptr;
IDirect3DDevice9* g_pDevice = nullptr;
D3DPRESENT_PARAMETERS g_params = {};
DWORD g_msaaSamples = 0;
DWORD g_maxAnisotropy = 0;

ID3DXFont* g_pFont = nullptr;
ID3DXEffect* g_pEffect = nullptr;
IDirect3DVertexDeclaration9* g_pVertexDecl = nullptr;
IDirect3DVertexBuffer9* g_pVertexBuffer = nullptr;
IDirect3DTexture9* g_pNullTexture = nullptr;
IDirect3DTexture9* g_pColorMapTexture = nullptr;

D3DXVECTOR3 g_cameraPos(0.0f, 0.0f, -5.0f);
D3DXVECTOR3 g_targetPos(0.0f, 0.0f, 0.0f);
float g_heading = 0.0f;
float g_pitch = 0.0f;
const float g_globalAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};

// The start record is the directional light of light type 0; the light colours have alpha 0.
D3DLIGHT9 g_light = {
    D3DLIGHT_DIRECTIONAL,
    {1.0f, 1.0f, 1.0f, 0.0f},  // Diffuse
    {1.0f, 1.0f, 1.0f, 0.0f},  // Specular
    {1.0f, 1.0f, 1.0f, 0.0f},  // Ambient
    {0.0f, 0.0f, 0.0f},        // Position
    {0.0f, 0.0f, 1.0f},        // Direction
    1000.0f,                   // Range
    1.0f,                      // Falloff
    1.0f,                      // Attenuation0
    0.0f,                      // Attenuation1
    0.0f,                      // Attenuation2
    0.0f,                      // Theta
    0.0f,                      // Phi
};

const D3DMATERIAL9 g_material = {
    {0.8f, 0.8f, 0.8f, 1.0f},  // Diffuse
    {0.2f, 0.2f, 0.2f, 1.0f},  // Ambient
    {0.0f, 0.0f, 0.0f, 1.0f},  // Specular
    {0.0f, 0.0f, 0.0f, 1.0f},  // Emissive
    0.0f,                      // Power
};
