// FVF codes and vertex declarations: converting between them and measuring them.
#include <d3dx9.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "decl_type_size.h"
#include "fail.h"
#include "fvf_declaration.h"

namespace {

using lumaveil::DeclTypeSize;

bool IsEnd(const D3DVERTEXELEMENT9& e) { return e.Stream == 0xFF; }

}  // namespace

HRESULT WINAPI D3DXDeclaratorFromFVF(DWORD FVF, D3DVERTEXELEMENT9 pDeclarator[MAX_FVF_DECL_SIZE]) {
  if (pDeclarator == nullptr) return lumaveil::d3dx9::Fail(D3DERR_INVALIDCALL, "D3DXDeclaratorFromFVF", "null array");
  std::vector<D3DVERTEXELEMENT9> elements;
  const char* error = nullptr;
  if (!lumaveil::DeclarationFromFvf(FVF, &elements, &error))
    return lumaveil::d3dx9::Fail(D3DERR_INVALIDCALL, "D3DXDeclaratorFromFVF", error);
  std::copy(elements.begin(), elements.end(), pDeclarator);  // at most 15 elements
  pDeclarator[elements.size()] = D3DVERTEXELEMENT9 D3DDECL_END();
  return D3D_OK;
}

HRESULT WINAPI D3DXFVFFromDeclarator(const D3DVERTEXELEMENT9* pDeclarator, DWORD* pFVF) {
  if (pDeclarator == nullptr || pFVF == nullptr)
    return lumaveil::d3dx9::Fail(D3DERR_INVALIDCALL, "D3DXFVFFromDeclarator", "null pointer");
  *pFVF = 0;
  // Each FVF is one exact element list: build candidates from the elements seen and compare.
  DWORD fvf = 0;
  UINT texSets = 0;
  DWORD texSizes = 0;
  bool weights = false, indices = false;
  for (UINT i = 0; i < MAX_FVF_DECL_SIZE && !IsEnd(pDeclarator[i]); ++i) {
    const D3DVERTEXELEMENT9& e = pDeclarator[i];
    switch (e.Usage) {
      case D3DDECLUSAGE_POSITION:
        fvf |= e.Type == D3DDECLTYPE_FLOAT4 ? D3DFVF_XYZW : D3DFVF_XYZ;
        break;
      case D3DDECLUSAGE_POSITIONT:
        fvf |= D3DFVF_XYZRHW;
        break;
      case D3DDECLUSAGE_BLENDWEIGHT:
        weights = true;
        fvf = (fvf & ~D3DFVF_POSITION_MASK) | DWORD(D3DFVF_XYZB1 + 2 * (e.Type - D3DDECLTYPE_FLOAT1));
        break;
      case D3DDECLUSAGE_BLENDINDICES:
        indices = true;
        fvf |= e.Type == D3DDECLTYPE_UBYTE4 ? D3DFVF_LASTBETA_UBYTE4 : D3DFVF_LASTBETA_D3DCOLOR;
        break;
      case D3DDECLUSAGE_NORMAL:
        fvf |= D3DFVF_NORMAL;
        break;
      case D3DDECLUSAGE_PSIZE:
        fvf |= D3DFVF_PSIZE;
        break;
      case D3DDECLUSAGE_COLOR:
        fvf |= e.UsageIndex == 0 ? D3DFVF_DIFFUSE : D3DFVF_SPECULAR;
        break;
      case D3DDECLUSAGE_TEXCOORD:
        if (e.UsageIndex < 8 && e.Type >= D3DDECLTYPE_FLOAT1 && e.Type <= D3DDECLTYPE_FLOAT4) {
          static const DWORD kCodes[4] = {D3DFVF_TEXTUREFORMAT1, D3DFVF_TEXTUREFORMAT2, D3DFVF_TEXTUREFORMAT3,
                                          D3DFVF_TEXTUREFORMAT4};
          texSizes |= kCodes[e.Type - D3DDECLTYPE_FLOAT1] << (16 + 2 * e.UsageIndex);
          texSets = texSets > UINT(e.UsageIndex + 1) ? texSets : UINT(e.UsageIndex + 1);
        }
        break;
      default:
        break;
    }
  }
  if (indices) {
    // Blend indices ride in the last beta: one more than the weights.
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    const DWORD raised = weights ? position + 2 : DWORD(D3DFVF_XYZB1);
    if (raised > D3DFVF_XYZB5)
      return lumaveil::d3dx9::Fail(D3DERR_INVALIDCALL, "D3DXFVFFromDeclarator", "too many betas");
    fvf = (fvf & ~D3DFVF_POSITION_MASK) | raised;
  }
  fvf |= (texSets << D3DFVF_TEXCOUNT_SHIFT) | texSizes;
  D3DVERTEXELEMENT9 expected[MAX_FVF_DECL_SIZE];
  if (FAILED(D3DXDeclaratorFromFVF(fvf, expected)))
    return lumaveil::d3dx9::Fail(D3DERR_INVALIDCALL, "D3DXFVFFromDeclarator", "no FVF equivalent");
  const UINT length = D3DXGetDeclLength(pDeclarator);
  if (length != D3DXGetDeclLength(expected) || std::memcmp(expected, pDeclarator, length * sizeof(*expected)) != 0)
    return lumaveil::d3dx9::Fail(D3DERR_INVALIDCALL, "D3DXFVFFromDeclarator", "no FVF equivalent");
  *pFVF = fvf;
  return D3D_OK;
}

UINT WINAPI D3DXGetDeclLength(const D3DVERTEXELEMENT9* pDecl) {
  if (pDecl == nullptr) return 0;
  UINT n = 0;
  while (n < MAX_FVF_DECL_SIZE && !IsEnd(pDecl[n])) ++n;
  return n;
}

UINT WINAPI D3DXGetDeclVertexSize(const D3DVERTEXELEMENT9* pDecl, DWORD Stream) {
  UINT size = 0;
  for (UINT i = 0, n = D3DXGetDeclLength(pDecl); i < n; ++i)
    if (pDecl[i].Stream == Stream) {
      const UINT end = pDecl[i].Offset + DeclTypeSize(pDecl[i].Type);
      if (end > size) size = end;
    }
  return size;
}

UINT WINAPI D3DXGetFVFVertexSize(DWORD FVF) {
  D3DVERTEXELEMENT9 decl[MAX_FVF_DECL_SIZE];
  if (FAILED(D3DXDeclaratorFromFVF(FVF, decl))) return 0;
  return D3DXGetDeclVertexSize(decl, 0);
}
