// The vertex declaration an FVF code stands for, shared by the device (SetFVF) and D3DX
// (D3DXDeclaratorFromFVF, meshes): stream 0, elements packed in the documented order
// (position, blend weights, blend indices, normal, point size, diffuse, specular, texture
// coordinate sets).
#pragma once

#include <d3d9.h>

#include <vector>

#include "decl_type_size.h"

namespace lumaveil {

// The elements (no end marker); false with *error naming the fault for a code that is not a
// valid FVF.
inline bool DeclarationFromFvf(DWORD fvf, std::vector<D3DVERTEXELEMENT9>* out, const char** error) {
  out->clear();
  WORD offset = 0;
  auto add = [&](BYTE type, BYTE usage, BYTE index) {
    out->push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
    offset = WORD(offset + DeclTypeSize(type));
  };
  switch (fvf & D3DFVF_POSITION_MASK) {
    case 0:
      break;
    case D3DFVF_XYZ:
      add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
      break;
    case D3DFVF_XYZRHW:
      add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
      break;
    case D3DFVF_XYZW:
      add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0);
      break;
    default: {
      // XYZB1..XYZB5: a position and 1..5 betas. With a LASTBETA flag the last beta holds
      // four matrix indices (UBYTE4, or a D3DCOLOR), the others are weights.
      const DWORD position = fvf & D3DFVF_POSITION_MASK;
      const DWORD lastbeta = fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR);
      const int betas = int((position - D3DFVF_XYZB1) / 2 + 1);
      const int weights = betas - (lastbeta ? 1 : 0);
      if (position < D3DFVF_XYZB1 || position > D3DFVF_XYZB5 ||
          lastbeta == (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR) || weights > 4) {
        *error = "bad FVF blend weights";
        return false;
      }
      add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
      static const BYTE kWeightTypes[4] = {D3DDECLTYPE_FLOAT1, D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3,
                                           D3DDECLTYPE_FLOAT4};
      if (weights > 0) add(kWeightTypes[weights - 1], D3DDECLUSAGE_BLENDWEIGHT, 0);
      if (lastbeta)
        add(lastbeta == D3DFVF_LASTBETA_UBYTE4 ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES,
            0);
      break;
    }
  }
  const bool blended = (fvf & D3DFVF_POSITION_MASK) >= D3DFVF_XYZB1 && (fvf & D3DFVF_POSITION_MASK) <= D3DFVF_XYZB5;
  if ((fvf & D3DFVF_RESERVED0) || (!blended && (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)))) {
    *error = "bad FVF bits";
    return false;
  }
  if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
  if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
  if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
  if (fvf & D3DFVF_SPECULAR) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
  uint32_t tex_count = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (tex_count > 8) {
    *error = "more than 8 texture coordinate sets";
    return false;
  }
  for (uint32_t i = 0; i < tex_count; ++i) {
    static const BYTE kTypes[4] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4, D3DDECLTYPE_FLOAT1};
    add(kTypes[(fvf >> (16 + 2 * i)) & 3], D3DDECLUSAGE_TEXCOORD, BYTE(i));
  }
  return true;
}

}  // namespace lumaveil
