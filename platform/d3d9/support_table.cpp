// The table of drawn state values (see support_table.h). A state without rows draws every
// value it can hold (colours, factors, sizes, masks). Rows that are not drawn name the caps bit
// the device therefore withholds.
#include "support_table.h"

#include <array>
#include <iterator>

namespace lumaveil::d3d9 {

namespace {

constexpr DWORD kAny = 0xFFFFFFFFu;
constexpr DWORD kFloatOne = 0x3F800000u;  // 1.0f, the bits of the tessellation defaults

using C = D3DCAPS9;

#define RS(s) StateKind::Render, D3DRS_##s, "D3DRS_" #s
#define SS(s) StateKind::Sampler, D3DSAMP_##s, "D3DSAMP_" #s
#define TS(s) StateKind::Stage, D3DTSS_##s, "D3DTSS_" #s

// The rows of one state stay together, so each state's rows are one range of the table.
constexpr Support kTable[] = {
    // >>render states
    {RS(ZENABLE), D3DZB_FALSE, D3DZB_FALSE, true},
    {RS(ZENABLE), D3DZB_TRUE, D3DZB_TRUE, true, &C::RasterCaps, D3DPRASTERCAPS_ZTEST},
    {RS(ZENABLE), D3DZB_USEW, kAny, false, &C::RasterCaps, D3DPRASTERCAPS_WBUFFER},
    {RS(FILLMODE), D3DFILL_POINT, D3DFILL_SOLID, true},
    {RS(SHADEMODE), D3DSHADE_FLAT, D3DSHADE_FLAT, true},
    {RS(SHADEMODE), D3DSHADE_GOURAUD, D3DSHADE_GOURAUD, true, &C::ShadeCaps,
     D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND},
    {RS(ZWRITEENABLE), 0, kAny, true, &C::PrimitiveMiscCaps, D3DPMISCCAPS_MASKZ},
    {RS(SRCBLEND), D3DBLEND_ZERO, D3DBLEND_BLENDFACTOR, true, &C::SrcBlendCaps, D3DPBLENDCAPS_ZERO, true},
    {RS(SRCBLEND), D3DBLEND_INVBLENDFACTOR, D3DBLEND_INVBLENDFACTOR, true, &C::SrcBlendCaps, D3DPBLENDCAPS_BLENDFACTOR},
    {RS(DESTBLEND), D3DBLEND_ZERO, D3DBLEND_BLENDFACTOR, true, &C::DestBlendCaps, D3DPBLENDCAPS_ZERO, true},
    {RS(DESTBLEND), D3DBLEND_INVBLENDFACTOR, D3DBLEND_INVBLENDFACTOR, true, &C::DestBlendCaps,
     D3DPBLENDCAPS_BLENDFACTOR},
    {RS(CULLMODE), D3DCULL_NONE, D3DCULL_CCW, true, &C::PrimitiveMiscCaps, D3DPMISCCAPS_CULLNONE, true},
    {RS(ZFUNC), D3DCMP_NEVER, D3DCMP_ALWAYS, true, &C::ZCmpCaps, D3DPCMPCAPS_NEVER, true},
    {RS(ALPHAFUNC), D3DCMP_NEVER, D3DCMP_ALWAYS, true, &C::AlphaCmpCaps, D3DPCMPCAPS_NEVER, true},
    // Colours are 8 bits per channel or float: there is nothing to dither to.
    {RS(DITHERENABLE), FALSE, FALSE, true},
    {RS(DITHERENABLE), TRUE, kAny, false, &C::RasterCaps, D3DPRASTERCAPS_DITHER},
    {RS(FOGTABLEMODE), D3DFOG_NONE, D3DFOG_NONE, true},
    {RS(FOGTABLEMODE), D3DFOG_EXP, D3DFOG_LINEAR, true, &C::RasterCaps, D3DPRASTERCAPS_FOGTABLE},
    {RS(FOGVERTEXMODE), D3DFOG_NONE, D3DFOG_NONE, true},
    {RS(FOGVERTEXMODE), D3DFOG_EXP, D3DFOG_LINEAR, true, &C::RasterCaps, D3DPRASTERCAPS_FOGVERTEX},
    {RS(RANGEFOGENABLE), 0, kAny, true, &C::RasterCaps, D3DPRASTERCAPS_FOGRANGE},
    {RS(STENCILFAIL), D3DSTENCILOP_KEEP, D3DSTENCILOP_DECR, true, &C::StencilCaps, D3DSTENCILCAPS_KEEP, true},
    {RS(STENCILZFAIL), D3DSTENCILOP_KEEP, D3DSTENCILOP_DECR, true},
    {RS(STENCILPASS), D3DSTENCILOP_KEEP, D3DSTENCILOP_DECR, true},
    {RS(STENCILFUNC), D3DCMP_NEVER, D3DCMP_ALWAYS, true},
    {RS(CCW_STENCILFAIL), D3DSTENCILOP_KEEP, D3DSTENCILOP_DECR, true},
    {RS(CCW_STENCILZFAIL), D3DSTENCILOP_KEEP, D3DSTENCILOP_DECR, true},
    {RS(CCW_STENCILPASS), D3DSTENCILOP_KEEP, D3DSTENCILOP_DECR, true},
    {RS(CCW_STENCILFUNC), D3DCMP_NEVER, D3DCMP_ALWAYS, true},
    {RS(TWOSIDEDSTENCILMODE), 0, kAny, true, &C::StencilCaps, D3DSTENCILCAPS_TWOSIDED},
    {RS(WRAP0), 0, 0xF, true},
    {RS(WRAP1), 0, 0xF, true},
    {RS(WRAP2), 0, 0xF, true},
    {RS(WRAP3), 0, 0xF, true},
    {RS(WRAP4), 0, 0xF, true},
    {RS(WRAP5), 0, 0xF, true},
    {RS(WRAP6), 0, 0xF, true},
    {RS(WRAP7), 0, 0xF, true},
    // Sets 8..15 exist for no stage and no shader input this device runs.
    {RS(WRAP8), 0, 0, true},
    {RS(WRAP9), 0, 0, true},
    {RS(WRAP10), 0, 0, true},
    {RS(WRAP11), 0, 0, true},
    {RS(WRAP12), 0, 0, true},
    {RS(WRAP13), 0, 0, true},
    {RS(WRAP14), 0, 0, true},
    {RS(WRAP15), 0, 0, true},
    // FALSE promises that nothing needs clipping; clipping anyway draws the same picture.
    {RS(CLIPPING), 0, kAny, true},
    {RS(LOCALVIEWER), 0, kAny, true, &C::VertexProcessingCaps, D3DVTXPCAPS_LOCALVIEWER},
    {RS(DIFFUSEMATERIALSOURCE), D3DMCS_MATERIAL, D3DMCS_COLOR2, true, &C::VertexProcessingCaps,
     D3DVTXPCAPS_MATERIALSOURCE7},
    {RS(SPECULARMATERIALSOURCE), D3DMCS_MATERIAL, D3DMCS_COLOR2, true},
    {RS(AMBIENTMATERIALSOURCE), D3DMCS_MATERIAL, D3DMCS_COLOR2, true},
    {RS(EMISSIVEMATERIALSOURCE), D3DMCS_MATERIAL, D3DMCS_COLOR2, true},
    {RS(VERTEXBLEND), D3DVBF_DISABLE, D3DVBF_3WEIGHTS, true},
    {RS(VERTEXBLEND), D3DVBF_TWEENING, D3DVBF_TWEENING, false, &C::VertexProcessingCaps, D3DVTXPCAPS_TWEENING},
    {RS(VERTEXBLEND), D3DVBF_0WEIGHTS, D3DVBF_0WEIGHTS, true},
    {RS(TWEENFACTOR), 0, 0, true},
    {RS(TWEENFACTOR), 1, kAny, false},
    {RS(CLIPPLANEENABLE), 0, (1u << 6) - 1, true},
    {RS(MULTISAMPLEANTIALIAS), 0, kAny, true, &C::RasterCaps, D3DPRASTERCAPS_MULTISAMPLE_TOGGLE},
    {RS(COLORWRITEENABLE), 0, 0xF, true, &C::PrimitiveMiscCaps, D3DPMISCCAPS_COLORWRITEENABLE},
    {RS(COLORWRITEENABLE1), 0, 0xF, true, &C::PrimitiveMiscCaps, D3DPMISCCAPS_INDEPENDENTWRITEMASKS},
    {RS(COLORWRITEENABLE2), 0, 0xF, true},
    {RS(COLORWRITEENABLE3), 0, 0xF, true},
    {RS(BLENDOP), D3DBLENDOP_ADD, D3DBLENDOP_MAX, true, &C::PrimitiveMiscCaps, D3DPMISCCAPS_BLENDOP},
    {RS(SEPARATEALPHABLENDENABLE), 0, kAny, true, &C::PrimitiveMiscCaps, D3DPMISCCAPS_SEPARATEALPHABLEND},
    {RS(SRCBLENDALPHA), D3DBLEND_ZERO, D3DBLEND_INVBLENDFACTOR, true},
    {RS(DESTBLENDALPHA), D3DBLEND_ZERO, D3DBLEND_INVBLENDFACTOR, true},
    {RS(BLENDOPALPHA), D3DBLENDOP_ADD, D3DBLENDOP_MAX, true},
    {RS(SCISSORTESTENABLE), 0, kAny, true, &C::RasterCaps, D3DPRASTERCAPS_SCISSORTEST},
    {RS(DEPTHBIAS), 0, kAny, true, &C::RasterCaps, D3DPRASTERCAPS_DEPTHBIAS},
    {RS(SLOPESCALEDEPTHBIAS), 0, kAny, true, &C::RasterCaps, D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS},
    {RS(ANTIALIASEDLINEENABLE), FALSE, FALSE, true},
    {RS(ANTIALIASEDLINEENABLE), TRUE, kAny, false, &C::LineCaps, D3DLINECAPS_ANTIALIAS},
    {RS(SRGBWRITEENABLE), FALSE, TRUE, true},
    {RS(SRGBWRITEENABLE), TRUE + 1, kAny, false},
    // Patches and tessellation: the device draws no patches (DrawRectPatch, DrawTriPatch and
    // SetNPatchMode above 0 are refused), so only the defaults draw as documented.
    {RS(PATCHEDGESTYLE), D3DPATCHEDGE_DISCRETE, D3DPATCHEDGE_DISCRETE, true},
    {RS(PATCHEDGESTYLE), D3DPATCHEDGE_CONTINUOUS, kAny, false},
    {RS(POSITIONDEGREE), D3DDEGREE_CUBIC, D3DDEGREE_CUBIC, true},
    {RS(POSITIONDEGREE), 0, D3DDEGREE_QUADRATIC, false},
    {RS(POSITIONDEGREE), D3DDEGREE_QUINTIC, kAny, false, &C::DevCaps, D3DDEVCAPS_QUINTICRTPATCHES},
    {RS(NORMALDEGREE), D3DDEGREE_LINEAR, D3DDEGREE_LINEAR, true},
    {RS(NORMALDEGREE), 0, 0, false},
    {RS(NORMALDEGREE), D3DDEGREE_QUADRATIC, kAny, false, &C::DevCaps, D3DDEVCAPS_NPATCHES},
    {RS(MINTESSELLATIONLEVEL), kFloatOne, kFloatOne, true},
    {RS(MINTESSELLATIONLEVEL), 0, kFloatOne - 1, false},
    {RS(MINTESSELLATIONLEVEL), kFloatOne + 1, kAny, false},
    {RS(MAXTESSELLATIONLEVEL), kFloatOne, kFloatOne, true},
    {RS(MAXTESSELLATIONLEVEL), 0, kFloatOne - 1, false},
    {RS(MAXTESSELLATIONLEVEL), kFloatOne + 1, kAny, false, &C::DevCaps, D3DDEVCAPS_RTPATCHES},
    {RS(ADAPTIVETESS_X), 0, 0, true},
    {RS(ADAPTIVETESS_X), 1, kAny, false},
    {RS(ADAPTIVETESS_Y), 0, 0, true},
    {RS(ADAPTIVETESS_Y), 1, kAny, false},
    {RS(ADAPTIVETESS_Z), kFloatOne, kFloatOne, true},
    {RS(ADAPTIVETESS_Z), 0, kFloatOne - 1, false},
    {RS(ADAPTIVETESS_Z), kFloatOne + 1, kAny, false},
    {RS(ADAPTIVETESS_W), 0, 0, true},
    {RS(ADAPTIVETESS_W), 1, kAny, false},
    {RS(ENABLEADAPTIVETESSELLATION), FALSE, FALSE, true},
    {RS(ENABLEADAPTIVETESSELLATION), TRUE, kAny, false},

    // >>sampler states (cube faces and volumes filter and address as 2-D textures do)
    {SS(ADDRESSU), D3DTADDRESS_WRAP, D3DTADDRESS_BORDER, true, &C::TextureAddressCaps, D3DPTADDRESSCAPS_WRAP, true},
    {SS(ADDRESSU), D3DTADDRESS_MIRRORONCE, D3DTADDRESS_MIRRORONCE, true, &C::TextureAddressCaps,
     D3DPTADDRESSCAPS_MIRRORONCE},
    {SS(ADDRESSV), D3DTADDRESS_WRAP, D3DTADDRESS_MIRRORONCE, true, &C::TextureAddressCaps,
     D3DPTADDRESSCAPS_INDEPENDENTUV},
    {SS(ADDRESSW), D3DTADDRESS_WRAP, D3DTADDRESS_MIRRORONCE, true},
    {SS(MAGFILTER), D3DTEXF_POINT, D3DTEXF_ANISOTROPIC, true, &C::TextureFilterCaps, D3DPTFILTERCAPS_MAGFPOINT, true},
    {SS(MAGFILTER), D3DTEXF_PYRAMIDALQUAD, D3DTEXF_GAUSSIANQUAD, false, &C::TextureFilterCaps,
     D3DPTFILTERCAPS_MAGFPYRAMIDALQUAD, true},
    {SS(MINFILTER), D3DTEXF_POINT, D3DTEXF_ANISOTROPIC, true, &C::TextureFilterCaps, D3DPTFILTERCAPS_MINFPOINT, true},
    {SS(MINFILTER), D3DTEXF_PYRAMIDALQUAD, D3DTEXF_GAUSSIANQUAD, false, &C::TextureFilterCaps,
     D3DPTFILTERCAPS_MINFPYRAMIDALQUAD, true},
    {SS(MIPFILTER), D3DTEXF_NONE, D3DTEXF_NONE, true},
    {SS(MIPFILTER), D3DTEXF_POINT, D3DTEXF_LINEAR, true, &C::TextureFilterCaps, D3DPTFILTERCAPS_MIPFPOINT, true},
    {SS(MIPMAPLODBIAS), 0, kAny, true, &C::RasterCaps, D3DPRASTERCAPS_MIPMAPLODBIAS},
    {SS(MAXANISOTROPY), 1, 16, true, &C::RasterCaps, D3DPRASTERCAPS_ANISOTROPY},
    {SS(SRGBTEXTURE), FALSE, TRUE, true},
    {SS(SRGBTEXTURE), TRUE + 1, kAny, false},
    {SS(ELEMENTINDEX), 0, 0, true},
    {SS(DMAPOFFSET), 0, 0, true},

    // >>texture-stage states
    {TS(COLOROP), D3DTOP_DISABLE, D3DTOP_LERP, true, &C::TextureOpCaps, D3DTEXOPCAPS_DISABLE, true},
    // The MODULATE*_ADD* and bump operations are colour operations only.
    {TS(ALPHAOP), D3DTOP_DISABLE, D3DTOP_PREMODULATE, true},
    {TS(ALPHAOP), D3DTOP_DOTPRODUCT3, D3DTOP_LERP, true},
    {TS(COLORARG0), D3DTA_DIFFUSE, D3DTA_SPECULAR, true, nullptr, 0, false, D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE},
    {TS(COLORARG0), D3DTA_TEMP, D3DTA_TEMP, true, &C::PrimitiveMiscCaps, D3DPMISCCAPS_TSSARGTEMP, false,
     D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE},
    {TS(COLORARG0), D3DTA_CONSTANT, D3DTA_CONSTANT, true, &C::PrimitiveMiscCaps, D3DPMISCCAPS_PERSTAGECONSTANT, false,
     D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE},
    {TS(COLORARG1), D3DTA_DIFFUSE, D3DTA_CONSTANT, true, nullptr, 0, false, D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE},
    {TS(COLORARG2), D3DTA_DIFFUSE, D3DTA_CONSTANT, true, nullptr, 0, false, D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE},
    {TS(ALPHAARG0), D3DTA_DIFFUSE, D3DTA_CONSTANT, true, nullptr, 0, false, D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE},
    {TS(ALPHAARG1), D3DTA_DIFFUSE, D3DTA_CONSTANT, true, nullptr, 0, false, D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE},
    {TS(ALPHAARG2), D3DTA_DIFFUSE, D3DTA_CONSTANT, true, nullptr, 0, false, D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE},
    {TS(RESULTARG), D3DTA_CURRENT, D3DTA_CURRENT, true},
    {TS(RESULTARG), D3DTA_TEMP, D3DTA_TEMP, true},
    // Generated coordinates, whatever set number rides along in the low bits.
    {TS(TEXCOORDINDEX), D3DTSS_TCI_PASSTHRU, D3DTSS_TCI_PASSTHRU, true, nullptr, 0, false, 7},
    {TS(TEXCOORDINDEX), D3DTSS_TCI_CAMERASPACENORMAL, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, true,
     &C::VertexProcessingCaps, D3DVTXPCAPS_TEXGEN, false, 7},
    {TS(TEXCOORDINDEX), D3DTSS_TCI_SPHEREMAP, D3DTSS_TCI_SPHEREMAP, true, &C::VertexProcessingCaps,
     D3DVTXPCAPS_TEXGEN_SPHEREMAP, false, 7},
    {TS(TEXTURETRANSFORMFLAGS), D3DTTFF_DISABLE, D3DTTFF_COUNT4, true},
    {TS(TEXTURETRANSFORMFLAGS), D3DTTFF_PROJECTED, D3DTTFF_PROJECTED | D3DTTFF_COUNT4, true, &C::TextureCaps,
     D3DPTEXTURECAPS_PROJECTED},
};

#undef RS
#undef SS
#undef TS

}  // namespace

DWORD Support::Bits() const { return per_value ? bit * ((DWORD(1) << (hi - lo + 1)) - 1) : bit; }

std::span<const Support> SupportTable() { return kTable; }

namespace {

// The rows of each (kind, state), found once: [begin, end) in kTable.
struct RowRange {
  uint16_t begin = 0, end = 0;
};
constexpr size_t kKinds = 3, kStates = 256;  // every state number of the three lists is below 256

const RowRange& RowsOf(StateKind kind, DWORD state) {
  static const auto index = [] {
    std::array<std::array<RowRange, kStates>, kKinds> rows{};
    for (size_t i = 0; i < std::size(kTable); ++i) {
      RowRange& r = rows[size_t(kTable[i].kind)][kTable[i].state];
      if (r.begin == r.end) r.begin = uint16_t(i);
      r.end = uint16_t(i + 1);
    }
    return rows;
  }();
  static const RowRange kNone;
  return state < kStates ? index[size_t(kind)][state] : kNone;
}

}  // namespace

bool Drawn(StateKind kind, DWORD state, DWORD value, const char** name) {
  const RowRange& rows = RowsOf(kind, state);
  if (rows.begin == rows.end) return true;
  if (name) *name = kTable[rows.begin].name;
  for (size_t i = rows.begin; i < rows.end; ++i)
    if (kTable[i].Covers(kind, state, value)) return kTable[i].drawn;
  return false;
}

}  // namespace lumaveil::d3d9
