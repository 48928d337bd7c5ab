// Capabilities of the software device. Only implemented features are reported.
#include "caps.h"

#include <cstring>

#include "core/blend.h"
#include "core/format.h"
#include "core/sample.h"
#include "state.h"
#include "validity.h"
#include "win32_device.h"

namespace lumaveil::d3d9 {

static_assert(core::kMaxTextureSide == kMaxTextureSize, "the sampler's index arithmetic assumes the reported limit");
static_assert(win32::kMaxScreenSide <= int(kMaxTextureSize), "a full-screen back buffer fills the virtual screen");

void FillCaps(D3DCAPS9* c) {
  std::memset(c, 0, sizeof(*c));
  c->DeviceType = D3DDEVTYPE_HAL;
  c->AdapterOrdinal = 0;
  c->Caps2 = D3DCAPS2_DYNAMICTEXTURES;
  c->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE;
  c->DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY |
               D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 |
               D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION |
               D3DDEVCAPS_PUREDEVICE;
  c->PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                         D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_BLENDOP | D3DPMISCCAPS_TSSARGTEMP |
                         D3DPMISCCAPS_SEPARATEALPHABLEND | D3DPMISCCAPS_PERSTAGECONSTANT |
                         D3DPMISCCAPS_INDEPENDENTWRITEMASKS | D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING;
  c->RasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_ANISOTROPY |
                  D3DPRASTERCAPS_COLORPERSPECTIVE | D3DPRASTERCAPS_SCISSORTEST | D3DPRASTERCAPS_MULTISAMPLE_TOGGLE |
                  D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_WFOG |
                  D3DPRASTERCAPS_ZFOG | D3DPRASTERCAPS_DEPTHBIAS | D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS;
  c->ZCmpCaps = c->AlphaCmpCaps = 0xFF;         // all eight compare functions
  c->SrcBlendCaps = c->DestBlendCaps = 0x3FFF;  // ZERO .. BLENDFACTOR (INVBLENDFACTOR included)
  c->LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP;
  c->ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND;
  c->TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP |
                   D3DPTEXTURECAPS_PROJECTED | D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPCUBEMAP |
                   D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_MIPVOLUMEMAP;
  c->TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC |
                         D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                         D3DPTFILTERCAPS_MAGFLINEAR | D3DPTFILTERCAPS_MAGFANISOTROPIC;
  c->CubeTextureFilterCaps = c->TextureFilterCaps;  // each face filters as a 2-D texture does
  // Volumes filter point or trilinear (anisotropic is taken as linear, so not advertised).
  c->VolumeTextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                               D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
  c->TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                          D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV | D3DPTADDRESSCAPS_MIRRORONCE;
  c->VolumeTextureAddressCaps = c->TextureAddressCaps;
  c->MaxTextureWidth = c->MaxTextureHeight = kMaxTextureSize;
  c->MaxVolumeExtent = kMaxVolumeExtent;
  c->MaxTextureRepeat = kMaxTextureSize;
  c->MaxTextureAspectRatio = kMaxTextureSize;
  c->MaxAnisotropy = kMaxAnisotropy;
  c->MaxVertexW = 1e10f;
  c->GuardBandLeft = c->GuardBandTop = -kGuardBand;
  c->GuardBandRight = c->GuardBandBottom = kGuardBand;
  c->StencilCaps = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_ZERO | D3DSTENCILCAPS_REPLACE | D3DSTENCILCAPS_INCRSAT |
                   D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INVERT | D3DSTENCILCAPS_INCR | D3DSTENCILCAPS_DECR |
                   D3DSTENCILCAPS_TWOSIDED;
  c->FVFCaps = 8 | D3DFVFCAPS_DONOTSTRIPELEMENTS | D3DFVFCAPS_PSIZE;
  c->TextureOpCaps = 0x3FFFFFF;  // DISABLE .. LERP, one bit per D3DTEXTUREOP
  c->MaxTextureBlendStages = 8;
  c->MaxSimultaneousTextures = 8;
  c->VertexProcessingCaps = D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_POSITIONALLIGHTS |
                            D3DVTXPCAPS_LOCALVIEWER | D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_TEXGEN_SPHEREMAP;
  c->MaxActiveLights = 8;
  c->MaxUserClipPlanes = kMaxUserClipPlanes;
  c->MaxVertexBlendMatrices = core::kMaxBlendMatrices;
  c->MaxVertexBlendMatrixIndex = core::kBlendMatrixSlots - 1;
  c->MaxPointSize = kMaxPointSize;
  c->MaxPrimitiveCount = 0xFFFFFF;
  c->MaxVertexIndex = 0xFFFFFF;
  c->MaxStreams = 16;
  c->MaxStreamStride = 508;
  c->VertexShaderVersion = D3DVS_VERSION(3, 0);
  c->MaxVertexShaderConst = 256;
  c->PixelShaderVersion = D3DPS_VERSION(3, 0);
  c->MasterAdapterOrdinal = 0;
  c->AdapterOrdinalInGroup = 0;
  c->NumberOfAdaptersInGroup = 1;
  c->DeclTypes = D3DDTCAPS_UBYTE4 | D3DDTCAPS_UBYTE4N | D3DDTCAPS_SHORT2N | D3DDTCAPS_SHORT4N | D3DDTCAPS_USHORT2N |
                 D3DDTCAPS_USHORT4N | D3DDTCAPS_FLOAT16_2 | D3DDTCAPS_FLOAT16_4;
  c->NumSimultaneousRTs = kRenderTargets;
  c->StretchRectFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT;
  // The 2_x features reported are those the shader validator accepts from an application.
  const shader::ShaderCaps shaders;
  c->VS20Caps = {shaders.predication ? DWORD(D3DVS20CAPS_PREDICATION) : 0, shaders.dynamic_flow ? 24 : 0,
                 INT(shaders.temps), 4};
  c->PS20Caps = {DWORD((shaders.arbitrary_swizzle ? D3DPS20CAPS_ARBITRARYSWIZZLE : 0) |
                       (shaders.gradients ? D3DPS20CAPS_GRADIENTINSTRUCTIONS : 0) |
                       (shaders.predication ? D3DPS20CAPS_PREDICATION : 0) |
                       (shaders.dependent_read_limit ? 0 : D3DPS20CAPS_NODEPENDENTREADLIMIT) |
                       (shaders.texture_instruction_limit ? 0 : D3DPS20CAPS_NOTEXINSTRUCTIONLIMIT)),
                 shaders.dynamic_flow ? 24 : 0, INT(shaders.temps), 4, INT(shaders.pixel_slots)};
  c->MaxVShaderInstructionsExecuted = 65535;
  c->MaxPShaderInstructionsExecuted = 65535;
  c->MaxVertexShader30InstructionSlots = shaders.vertex_sm3_slots;
  c->MaxPixelShader30InstructionSlots = shaders.pixel_sm3_slots;
}

HRESULT CheckMultisample(D3DFORMAT format, D3DMULTISAMPLE_TYPE type, DWORD* quality) {
  // Float targets are drawn with one sample only.
  bool format_ok = IsRenderTargetFormat(format) || IsDepthFormat(format) ||
                   (IsFloatFormat(format) && type == D3DMULTISAMPLE_NONE);
  bool type_ok = type == D3DMULTISAMPLE_NONE || type == D3DMULTISAMPLE_2_SAMPLES || type == D3DMULTISAMPLE_4_SAMPLES ||
                 type == D3DMULTISAMPLE_8_SAMPLES;
  if (!format_ok || !type_ok) {
    if (quality) *quality = 0;
    return D3DERR_NOTAVAILABLE;
  }
  if (quality) *quality = 1;
  return D3D_OK;
}

}  // namespace lumaveil::d3d9
