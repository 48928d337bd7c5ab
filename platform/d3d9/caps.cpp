// Capabilities of the software device. Only implemented features are reported; the bits that
// stand for state values come from the table of what is drawn (support_table.h).
#include "caps.h"

#include <cstring>

#include "core/blend.h"
#include "core/format.h"
#include "core/sample.h"
#include "state.h"
#include "support_table.h"
#include "validity.h"
#include "win32_device.h"

namespace lumaveil::d3d9 {

static_assert(core::kMaxTextureSide == kMaxTextureSize, "the sampler's index arithmetic assumes the reported limit");
static_assert(win32::kMaxScreenSide <= int(kMaxTextureSize), "a full-screen back buffer fills the virtual screen");

void FillCaps(D3DCAPS9* c) {
  std::memset(c, 0, sizeof(*c));
  c->DeviceType = D3DDEVTYPE_HAL;
  c->AdapterOrdinal = 0;
  c->Caps2 = D3DCAPS2_DYNAMICTEXTURES | D3DCAPS2_CANAUTOGENMIPMAP;
  c->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE;
  c->DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY |
               D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 |
               D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION |
               D3DDEVCAPS_PUREDEVICE;
  // What the state table decides: the bits of the drawn rows, never those of the rows that
  // are not drawn.
  c->PrimitiveMiscCaps = D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING;
  c->RasterCaps = D3DPRASTERCAPS_COLORPERSPECTIVE | D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_ZFOG;
  c->LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP | D3DLINECAPS_FOG;
  c->TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP |
                   D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_MIPCUBEMAP | D3DPTEXTURECAPS_VOLUMEMAP |
                   D3DPTEXTURECAPS_MIPVOLUMEMAP;
  c->VertexProcessingCaps = D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_POSITIONALLIGHTS;
  for (const Support& row : SupportTable())
    if (row.caps && row.drawn) c->*row.caps |= row.Bits();
  for (const Support& row : SupportTable())
    if (row.caps && !row.drawn) c->*row.caps &= ~row.Bits();
  // Cube faces and volumes filter and address as 2-D textures do.
  c->CubeTextureFilterCaps = c->VolumeTextureFilterCaps = c->TextureFilterCaps;
  c->VolumeTextureAddressCaps = c->TextureAddressCaps;
  c->MaxTextureWidth = c->MaxTextureHeight = kMaxTextureSize;
  c->MaxVolumeExtent = kMaxVolumeExtent;
  c->MaxTextureRepeat = kMaxTextureSize;
  c->MaxTextureAspectRatio = kMaxTextureSize;
  c->MaxAnisotropy = kMaxAnisotropy;
  c->MaxVertexW = 1e10f;
  c->GuardBandLeft = c->GuardBandTop = -kGuardBand;
  c->GuardBandRight = c->GuardBandBottom = kGuardBand;
  c->FVFCaps = 8 | D3DFVFCAPS_DONOTSTRIPELEMENTS | D3DFVFCAPS_PSIZE;
  c->MaxTextureBlendStages = 8;
  c->MaxSimultaneousTextures = 8;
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
