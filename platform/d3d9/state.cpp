// Documented defaults of every render, sampler and texture-stage state.
#include "state.h"

#include <cstring>

namespace lumaveil::d3d9 {

namespace {

DWORD FloatBits(float f) {
  DWORD d;
  std::memcpy(&d, &f, 4);
  return d;
}

// Clears the twelve off-diagonal elements along with the diagonal, so it also works on a matrix
// that was never initialised.
void SetIdentity(D3DMATRIX* m) {
  std::memset(m, 0, sizeof(*m));
  m->_11 = m->_22 = m->_33 = m->_44 = 1.0f;
}

}  // namespace

D3DLIGHT9 DefaultLight() {
  // Value initialisation leaves position, range, attenuation, specular and ambient at zero; only
  // the fields below differ from that.
  D3DLIGHT9 light = {};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
  light.Direction = {0.0f, 0.0f, 1.0f};
  return light;
}

// Object pointers are overwritten with null without a Release, so references held in the record
// must be given up before this is called.
void SetDefaultState(DeviceState* s, bool auto_depth, uint32_t width, uint32_t height) {
  DWORD* rs = s->render;
  // States not named below keep this zero, which reads as FALSE or 0.0f, for example
  // D3DRS_ALPHABLENDENABLE and D3DRS_DEPTHBIAS.
  std::memset(rs, 0, sizeof(s->render));
  rs[D3DRS_ZENABLE] = auto_depth ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_ALPHATESTENABLE] = FALSE;
  rs[D3DRS_LASTPIXEL] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAREF] = 0;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_FOGCOLOR] = 0;
  rs[D3DRS_FOGTABLEMODE] = D3DFOG_NONE;
  rs[D3DRS_FOGSTART] = FloatBits(0.0f);
  rs[D3DRS_FOGEND] = FloatBits(1.0f);
  rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
  rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
  rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
  rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
  rs[D3DRS_CLIPPING] = TRUE;
  rs[D3DRS_LIGHTING] = TRUE;
  rs[D3DRS_FOGVERTEXMODE] = D3DFOG_NONE;
  rs[D3DRS_COLORVERTEX] = TRUE;
  rs[D3DRS_LOCALVIEWER] = TRUE;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
  rs[D3DRS_VERTEXBLEND] = D3DVBF_DISABLE;
  rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
  rs[D3DRS_POINTSIZE_MIN] = FloatBits(1.0f);
  rs[D3DRS_POINTSCALE_A] = FloatBits(1.0f);
  rs[D3DRS_POINTSIZE_MAX] = FloatBits(64.0f);
  rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
  rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
  rs[D3DRS_PATCHEDGESTYLE] = D3DPATCHEDGE_DISCRETE;
  rs[D3DRS_DEBUGMONITORTOKEN] = D3DDMT_ENABLE;
  // One bit each for red, green, blue and alpha: all four channels are written.
  rs[D3DRS_COLORWRITEENABLE] = 0x0000000F;
  rs[D3DRS_TWEENFACTOR] = FloatBits(0.0f);
  rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
  rs[D3DRS_POSITIONDEGREE] = D3DDEGREE_CUBIC;
  rs[D3DRS_NORMALDEGREE] = D3DDEGREE_LINEAR;
  rs[D3DRS_MINTESSELLATIONLEVEL] = FloatBits(1.0f);
  rs[D3DRS_MAXTESSELLATIONLEVEL] = FloatBits(1.0f);
  rs[D3DRS_ADAPTIVETESS_Z] = FloatBits(1.0f);
  rs[D3DRS_CCW_STENCILFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILZFAIL] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_COLORWRITEENABLE1] = 0x0000000F;
  rs[D3DRS_COLORWRITEENABLE2] = 0x0000000F;
  rs[D3DRS_COLORWRITEENABLE3] = 0x0000000F;
  rs[D3DRS_BLENDFACTOR] = 0xFFFFFFFF;
  rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
  rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

  for (uint32_t i = 0; i < kSamplerSlots; ++i) {
    DWORD* ss = s->sampler[i];
    // The size is taken from the array row, 14 DWORDs; sizeof(ss) would be only the size of a
    // pointer.
    std::memset(ss, 0, sizeof(s->sampler[i]));
    ss[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSV] = ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
    ss[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
    ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
    ss[D3DSAMP_MAXANISOTROPY] = 1;
  }
  for (uint32_t i = 0; i < kStages; ++i) {
    DWORD* ts = s->stage[i];
    std::memset(ts, 0, sizeof(s->stage[i]));
    // Only stage 0 is active. A disabled colour operation ends the fixed-function cascade, so
    // stages 1 to 7 have no effect until enabled.
    ts[D3DTSS_COLOROP] = i == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    ts[D3DTSS_ALPHAOP] = i == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage reads the texture coordinate set of its own number.
    ts[D3DTSS_TEXCOORDINDEX] = i;
    ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
    ts[D3DTSS_COLORARG0] = ts[D3DTSS_ALPHAARG0] = ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
  for (D3DMATRIX& m : s->transform) SetIdentity(&m);
  // Both vectors are emptied together because they are indexed by the same light number.
  s->lights.clear();
  s->light_set.clear();
  s->material = {};
  s->viewport = {0, 0, width, height, 0.0f, 1.0f};
  // RECT members are signed, and brace initialisation rejects the implicit narrowing from
  // uint32_t.
  s->scissor = {0, 0, LONG(width), LONG(height)};
  std::memset(s->clip_plane, 0, sizeof(s->clip_plane));
  for (auto& t : s->texture) t = nullptr;
  // Assigning a fresh StreamBinding rather than zeroing the bytes keeps the default frequency of
  // 1.
  for (auto& st : s->stream) st = StreamBinding{};
  s->indices = nullptr;
  s->declaration = nullptr;
  s->fvf = 0;
  s->vertex_shader = nullptr;
  s->pixel_shader = nullptr;
  std::memset(s->vs_f, 0, sizeof(s->vs_f));
  std::memset(s->vs_i, 0, sizeof(s->vs_i));
  std::memset(s->vs_b, 0, sizeof(s->vs_b));
  std::memset(s->ps_f, 0, sizeof(s->ps_f));
  std::memset(s->ps_i, 0, sizeof(s->ps_i));
  std::memset(s->ps_b, 0, sizeof(s->ps_b));
}

}  // namespace lumaveil::d3d9
