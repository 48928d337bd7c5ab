// D3DXIntersect: a ray against every face of a mesh (D3DXIntersectTri), the nearest hit
// reported and, when asked, every hit in face order as D3DXINTERSECTINFO records.
#include <cstring>
#include <vector>

#include "buffer/buffer.h"
#include "fail.h"
#include "mesh/mesh.h"

HRESULT WINAPI D3DXIntersect(LPD3DXBASEMESH pMesh, const D3DXVECTOR3* pRayPos, const D3DXVECTOR3* pRayDir, BOOL* pHit,
                             DWORD* pFaceIndex, FLOAT* pU, FLOAT* pV, FLOAT* pDist, LPD3DXBUFFER* ppAllHits,
                             DWORD* pCountOfHits) {
  using lumaveil::d3dx9::Fail;
  constexpr const char* kCall = "D3DXIntersect";
  if (ppAllHits) *ppAllHits = nullptr;
  if (!pMesh || !pRayPos || !pRayDir || !pHit) return Fail(D3DERR_INVALIDCALL, kCall, "null argument");
  *pHit = FALSE;
  if (pCountOfHits) *pCountOfHits = 0;
  // Every ID3DXBaseMesh comes from this library.
  auto& mesh = static_cast<lumaveil::d3dx9::mesh::Mesh&>(*pMesh);
  const int position = mesh.Float3Offset(D3DDECLUSAGE_POSITION);
  if (position < 0) return Fail(D3DERR_INVALIDCALL, kCall, "no FLOAT3 position");
  const DWORD count = mesh.GetNumVertices(), stride = mesh.GetNumBytesPerVertex();
  std::vector<DWORD> indices;
  std::vector<BYTE> vertices;
  if (!mesh.ReadIndices(&indices) || !mesh.ReadVertices(&vertices))
    return Fail(D3DERR_INVALIDCALL, kCall, "buffers locked");
  std::vector<D3DXINTERSECTINFO> hits;
  D3DXINTERSECTINFO nearest{};
  for (size_t f = 0; f + 2 < indices.size(); f += 3) {
    D3DXVECTOR3 p[3];
    for (int c = 0; c < 3; ++c) {
      if (indices[f + c] >= count) return Fail(D3DERR_INVALIDCALL, kCall, "an index past the vertices");
      std::memcpy(&p[c], vertices.data() + size_t(indices[f + c]) * stride + position, sizeof(D3DXVECTOR3));
    }
    D3DXINTERSECTINFO hit{DWORD(f / 3), 0, 0, 0};
    if (!D3DXIntersectTri(&p[0], &p[1], &p[2], pRayPos, pRayDir, &hit.U, &hit.V, &hit.Dist)) continue;
    if (!*pHit || hit.Dist < nearest.Dist) nearest = hit;
    *pHit = TRUE;
    hits.push_back(hit);
  }
  if (*pHit) {
    if (pFaceIndex) *pFaceIndex = nearest.FaceIndex;
    if (pU) *pU = nearest.U;
    if (pV) *pV = nearest.V;
    if (pDist) *pDist = nearest.Dist;
  }
  if (pCountOfHits) *pCountOfHits = DWORD(hits.size());
  if (ppAllHits && !hits.empty()) {
    const DWORD bytes = DWORD(hits.size() * sizeof(D3DXINTERSECTINFO));
    if (HRESULT hr = D3DXCreateBuffer(bytes, ppAllHits); FAILED(hr)) return Fail(hr, kCall, "no memory for the hits");
    std::memcpy((*ppAllHits)->GetBufferPointer(), hits.data(), bytes);
  }
  return D3D_OK;
}
