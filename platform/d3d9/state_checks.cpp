// Which state values the device draws with. A value outside that set is stored and read
// back, and (once, under LUMAVEIL_DEBUG=1) reported on stderr so it never draws something
// else silently.
#include "com.h"
#include "pipeline.h"

namespace lumaveil::d3d9 {

uint32_t RenderStateDirtyBits(D3DRENDERSTATETYPE state) {
  switch (state) {
    case D3DRS_LIGHTING:
    case D3DRS_AMBIENT:
    case D3DRS_COLORVERTEX:
    case D3DRS_LOCALVIEWER:
    case D3DRS_NORMALIZENORMALS:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
    case D3DRS_SPECULARENABLE:
      return kDirtyLighting | kDirtyPixel;
    case D3DRS_VERTEXBLEND:
    case D3DRS_INDEXEDVERTEXBLENDENABLE:
      return kDirtyTransform;
    case D3DRS_SCISSORTESTENABLE:
      return kDirtyTarget | kDirtyPixel;
    case D3DRS_CLIPPLANEENABLE:
      return kDirtyClip;
    default:
      return kDirtyPixel;
  }
}

bool CheckRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  bool ok = true;
  switch (state) {
    case D3DRS_ZENABLE:
      ok = value <= D3DZB_TRUE;
      break;
    case D3DRS_FILLMODE:
      ok = value >= D3DFILL_POINT && value <= D3DFILL_SOLID;
      break;
    case D3DRS_SHADEMODE:
      ok = value == D3DSHADE_FLAT || value == D3DSHADE_GOURAUD;
      break;
    case D3DRS_CULLMODE:
      ok = value >= D3DCULL_NONE && value <= D3DCULL_CCW;
      break;
    case D3DRS_ZFUNC:
    case D3DRS_ALPHAFUNC:
    case D3DRS_STENCILFUNC:
    case D3DRS_CCW_STENCILFUNC:
      ok = value >= D3DCMP_NEVER && value <= D3DCMP_ALWAYS;
      break;
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_SRCBLENDALPHA:
    case D3DRS_DESTBLENDALPHA:
      ok = value >= D3DBLEND_ZERO && value <= D3DBLEND_INVBLENDFACTOR;
      break;
    case D3DRS_BLENDOP:
    case D3DRS_BLENDOPALPHA:
      ok = value >= D3DBLENDOP_ADD && value <= D3DBLENDOP_MAX;
      break;
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
      ok = value <= D3DMCS_COLOR2;
      break;
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE:
      ok = value <= D3DFOG_LINEAR;
      break;
    case D3DRS_WRAP0:
    case D3DRS_WRAP1:
    case D3DRS_WRAP2:
    case D3DRS_WRAP3:
    case D3DRS_WRAP4:
    case D3DRS_WRAP5:
    case D3DRS_WRAP6:
    case D3DRS_WRAP7:
      ok = value <= 0xF;  // D3DWRAPCOORD_0..3
      break;
    case D3DRS_SRGBWRITEENABLE:
      ok = value <= TRUE;
      break;
    case D3DRS_ANTIALIASEDLINEENABLE:
    case D3DRS_ENABLEADAPTIVETESSELLATION:
    case D3DRS_WRAP8:
    case D3DRS_WRAP9:
    case D3DRS_WRAP10:
    case D3DRS_WRAP11:
    case D3DRS_WRAP12:
    case D3DRS_WRAP13:
    case D3DRS_WRAP14:
    case D3DRS_WRAP15:
      ok = value == 0;
      break;
    case D3DRS_VERTEXBLEND:
      ok = value <= D3DVBF_3WEIGHTS || value == D3DVBF_0WEIGHTS;  // not TWEENING
      break;
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_CCW_STENCILFAIL:
    case D3DRS_CCW_STENCILZFAIL:
    case D3DRS_CCW_STENCILPASS:
      ok = value >= D3DSTENCILOP_KEEP && value <= D3DSTENCILOP_DECR;
      break;
    case D3DRS_CLIPPING:
      ok = value == TRUE;
      break;
    default:
      break;
  }
  if (!ok) WarnUnsupported("render state", unsigned(state), unsigned(value));
  return ok;
}

bool CheckSamplerState(D3DSAMPLERSTATETYPE type, DWORD value) {
  bool ok = true;
  switch (type) {
    case D3DSAMP_ADDRESSU:
    case D3DSAMP_ADDRESSV:
    case D3DSAMP_ADDRESSW:
      ok = value >= D3DTADDRESS_WRAP && value <= D3DTADDRESS_MIRRORONCE;
      break;
    case D3DSAMP_MAGFILTER:
    case D3DSAMP_MINFILTER:
      ok = value >= D3DTEXF_POINT && value <= D3DTEXF_ANISOTROPIC;
      break;
    case D3DSAMP_MIPFILTER:
      ok = value <= D3DTEXF_LINEAR;
      break;
    case D3DSAMP_MAXANISOTROPY:
      ok = value >= 1 && value <= 16;
      break;
    case D3DSAMP_SRGBTEXTURE:
      ok = value <= TRUE;
      break;
    case D3DSAMP_ELEMENTINDEX:
    case D3DSAMP_DMAPOFFSET:
      ok = value == 0;
      break;
    default:
      break;
  }
  if (!ok) WarnUnsupported("sampler state", unsigned(type), unsigned(value));
  return ok;
}

bool CheckStageState(D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  bool ok = true;
  switch (type) {
    case D3DTSS_COLOROP:
      ok = value >= D3DTOP_DISABLE && value <= D3DTOP_LERP;
      break;
    case D3DTSS_ALPHAOP:  // the MODULATE*_ADD* and bump operations are colour operations only
      ok = value >= D3DTOP_DISABLE && value <= D3DTOP_LERP &&
           !(value >= D3DTOP_MODULATEALPHA_ADDCOLOR && value <= D3DTOP_BUMPENVMAPLUMINANCE);
      break;
    case D3DTSS_COLORARG0:
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
    case D3DTSS_ALPHAARG0:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
      ok = (value & D3DTA_SELECTMASK) <= D3DTA_CONSTANT && (value & ~0x3Fu) == 0;
      break;
    case D3DTSS_RESULTARG:
      ok = value == D3DTA_CURRENT || value == D3DTA_TEMP;
      break;
    case D3DTSS_TEXCOORDINDEX:
      ok = (value & 0xFFFF) < 8 && (value >> 16) <= (D3DTSS_TCI_SPHEREMAP >> 16);
      break;
    case D3DTSS_TEXTURETRANSFORMFLAGS:
      ok = (value & ~uint32_t(D3DTTFF_PROJECTED)) <= D3DTTFF_COUNT4;
      break;
    default:
      break;
  }
  if (!ok) WarnUnsupported("texture-stage state", unsigned(type), unsigned(value));
  return ok;
}

}  // namespace lumaveil::d3d9
