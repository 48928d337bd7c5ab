// Optimize / OptimizeInplace: faces sorted by attribute (stable, so each subset keeps its
// order) with the attribute table built from the result, and unused vertices dropped (the
// others keep their order). VERTEXCACHE then orders each subset's faces for the vertex cache
// (vertex_cache.h) and numbers the vertices in the order the faces first use them.
// STRIPREORDER implies ATTRSORT and COMPACT, which is what is done for it.
#include <algorithm>
#include <numeric>

#include "fail.h"
#include "mesh/mesh.h"
#include "mesh/vertex_cache.h"

namespace lumaveil::d3dx9::mesh {
namespace {

constexpr DWORD kNone = 0xFFFFFFFF;
constexpr DWORD kOptimizeBits = D3DXMESHOPT_DEVICEINDEPENDENT | D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT |
                                D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER | D3DXMESHOPT_IGNOREVERTS |
                                D3DXMESHOPT_DONOTSPLIT;

}  // namespace

HRESULT Mesh::OptimizeInplace(DWORD Flags, const DWORD* pAdjacencyIn, DWORD* pAdjacencyOut, DWORD* pFaceRemap,
                              LPD3DXBUFFER* ppVertexRemap) {
  constexpr const char* kCall = "ID3DXMesh::OptimizeInplace";
  if (ppVertexRemap) *ppVertexRemap = nullptr;
  if (Flags & ~kOptimizeBits) return Fail(D3DERR_INVALIDCALL, kCall, "unknown optimisation flags");
  if ((Flags & D3DXMESHOPT_VERTEXCACHE) && (Flags & D3DXMESHOPT_STRIPREORDER))
    return Fail(D3DERR_INVALIDCALL, kCall, "VERTEXCACHE and STRIPREORDER together");
  if (attributesLocked_) return Fail(D3DERR_INVALIDCALL, kCall, "attribute buffer locked");
  const bool sort = Flags & (D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER);
  const bool compact = sort || (Flags & D3DXMESHOPT_COMPACT);
  std::vector<DWORD> indices;
  std::vector<BYTE> vertices;
  if (!ReadIndices(&indices) || !ReadVertices(&vertices)) return Fail(D3DERR_INVALIDCALL, kCall, "buffers locked");
  if (!std::all_of(indices.begin(), indices.end(), [&](DWORD i) { return i < vertices_; }))
    return Fail(D3DXERR_INVALIDMESH, kCall, "an index past the vertices");

  // faceOrder[new] = old.
  std::vector<DWORD> faceOrder(faces_);
  std::iota(faceOrder.begin(), faceOrder.end(), 0u);
  if (sort)
    std::stable_sort(faceOrder.begin(), faceOrder.end(),
                     [&](DWORD a, DWORD b) { return attributes_[a] < attributes_[b]; });
  const bool cache = Flags & D3DXMESHOPT_VERTEXCACHE;
  if (cache)
    for (size_t run = 0; run < faceOrder.size();) {
      size_t end = run;
      while (end < faceOrder.size() && attributes_[faceOrder[end]] == attributes_[faceOrder[run]]) ++end;
      OrderForVertexCache(indices, vertices_, &faceOrder, run, end);
      run = end;
    }
  std::vector<DWORD> newIndices(indices.size());
  std::vector<DWORD> newAttributes(faces_);
  for (DWORD f = 0; f < faces_; ++f) {
    std::copy_n(indices.begin() + faceOrder[f] * 3, 3, newIndices.begin() + f * 3);
    newAttributes[f] = attributes_[faceOrder[f]];
  }

  // vertexOrder[new] = old: the used vertices in their old order when compacting, in the
  // order of first use for the vertex cache.
  std::vector<DWORD> vertexOrder;
  if (cache) {
    std::vector<DWORD> renumber(vertices_, kNone);
    for (DWORD& index : newIndices) {
      if (renumber[index] == kNone) {
        renumber[index] = DWORD(vertexOrder.size());
        vertexOrder.push_back(index);
      }
      index = renumber[index];
    }
  } else if (compact) {
    std::vector<bool> used(vertices_, false);
    for (DWORD index : newIndices) used[index] = true;
    std::vector<DWORD> renumber(vertices_, kNone);
    for (DWORD v = 0; v < vertices_; ++v)
      if (used[v]) {
        renumber[v] = DWORD(vertexOrder.size());
        vertexOrder.push_back(v);
      }
    for (DWORD& index : newIndices) index = renumber[index];
  } else {
    vertexOrder.resize(vertices_);
    std::iota(vertexOrder.begin(), vertexOrder.end(), 0u);
  }
  LPD3DXBUFFER vertexRemap = nullptr;
  if (ppVertexRemap) {
    HRESULT hr = D3DXCreateBuffer(DWORD(vertexOrder.size() * sizeof(DWORD)), &vertexRemap);
    if (FAILED(hr)) return Fail(hr, kCall, "out of memory");
    std::copy(vertexOrder.begin(), vertexOrder.end(), static_cast<DWORD*>(vertexRemap->GetBufferPointer()));
  }
  if (vertexOrder.size() != vertices_) {
    std::vector<BYTE> kept(vertexOrder.size() * stride_);
    for (size_t v = 0; v < vertexOrder.size(); ++v)
      std::copy_n(vertices.begin() + size_t(vertexOrder[v]) * stride_, stride_, kept.begin() + v * stride_);
    HRESULT hr = ResizeVertices(DWORD(vertexOrder.size()), kept);
    if (FAILED(hr)) {
      if (vertexRemap) vertexRemap->Release();
      return Fail(hr, kCall, "the smaller vertex buffer cannot be made");
    }
  }
  if (!WriteIndices(newIndices)) {
    if (vertexRemap) vertexRemap->Release();
    return Fail(D3DERR_INVALIDCALL, kCall, "index buffer locked");
  }
  attributes_ = std::move(newAttributes);

  if (sort) {
    table_.clear();
    for (DWORD f = 0; f < faces_;) {
      DWORD end = f, low = kNone, high = 0;
      for (; end < faces_ && attributes_[end] == attributes_[f]; ++end)
        for (DWORD c = 0; c < 3; ++c) {
          low = std::min(low, newIndices[end * 3 + c]);
          high = std::max(high, newIndices[end * 3 + c]);
        }
      table_.push_back({attributes_[f], f, end - f, low, high - low + 1});
      f = end;
    }
  }
  if (pFaceRemap) std::copy(faceOrder.begin(), faceOrder.end(), pFaceRemap);
  if (pAdjacencyOut) {
    if (pAdjacencyIn) {
      std::vector<DWORD> newFace(faces_);
      for (DWORD f = 0; f < faces_; ++f) newFace[faceOrder[f]] = f;
      std::vector<DWORD> adjacency(size_t(faces_) * 3);
      for (DWORD f = 0; f < faces_; ++f)
        for (DWORD e = 0; e < 3; ++e) {
          const DWORD old = pAdjacencyIn[faceOrder[f] * 3 + e];
          adjacency[f * 3 + e] = old < faces_ ? newFace[old] : kNone;
        }
      std::copy(adjacency.begin(), adjacency.end(), pAdjacencyOut);
    } else {
      GenerateAdjacency(0.0f, pAdjacencyOut);
    }
  }
  if (ppVertexRemap) *ppVertexRemap = vertexRemap;
  return D3D_OK;
}

HRESULT Mesh::Optimize(DWORD Flags, const DWORD* pAdjacencyIn, DWORD* pAdjacencyOut, DWORD* pFaceRemap,
                       LPD3DXBUFFER* ppVertexRemap, LPD3DXMESH* ppOptMesh) {
  if (ppOptMesh == nullptr) return Fail(D3DERR_INVALIDCALL, "ID3DXMesh::Optimize", "null out pointer");
  *ppOptMesh = nullptr;
  std::vector<D3DVERTEXELEMENT9> declaration = elements_;
  declaration.push_back(D3DDECL_END());
  ID3DXMesh* optimized = nullptr;
  HRESULT hr = CloneMesh(Flags & ~kOptimizeBits, declaration.data(), device_, &optimized);
  if (FAILED(hr)) return hr;
  hr = optimized->OptimizeInplace(Flags & kOptimizeBits, pAdjacencyIn, pAdjacencyOut, pFaceRemap, ppVertexRemap);
  if (FAILED(hr)) {
    optimized->Release();
    return hr;
  }
  *ppOptMesh = optimized;
  return D3D_OK;
}

}  // namespace lumaveil::d3dx9::mesh
