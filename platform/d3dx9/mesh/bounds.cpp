// Bounding volumes and ray tests of d3dx9mesh.h: the box and sphere around a run of positions
// (a stride apart, as in a locked vertex buffer), whether a ray meets a sphere or a box, and
// where it meets a triangle. Rays start at the position and run along the direction only
// (distance >= 0, in lengths of the direction); triangles are hit from either side.
#include <d3dx9.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fail.h"

namespace {

D3DXVECTOR3 position_at(const D3DXVECTOR3* first, DWORD stride, DWORD i) {
  D3DXVECTOR3 p;
  std::memcpy(&p, reinterpret_cast<const BYTE*>(first) + size_t(i) * stride, sizeof p);
  return p;
}

}  // namespace

HRESULT WINAPI D3DXComputeBoundingBox(const D3DXVECTOR3* pFirstPosition, DWORD NumVertices, DWORD dwStride,
                                      D3DXVECTOR3* pMin, D3DXVECTOR3* pMax) {
  if (!pFirstPosition || !pMin || !pMax || NumVertices == 0 || dwStride < sizeof(D3DXVECTOR3))
    return lumaveil::d3dx9::Fail(D3DERR_INVALIDCALL, "D3DXComputeBoundingBox", "no positions");
  D3DXVECTOR3 low = position_at(pFirstPosition, dwStride, 0), high = low;
  for (DWORD i = 1; i < NumVertices; ++i) {
    const D3DXVECTOR3 p = position_at(pFirstPosition, dwStride, i);
    D3DXVec3Minimize(&low, &low, &p);
    D3DXVec3Maximize(&high, &high, &p);
  }
  *pMin = low;
  *pMax = high;
  return D3D_OK;
}

// The centre is the mean of the positions, the radius the largest distance from it.
HRESULT WINAPI D3DXComputeBoundingSphere(const D3DXVECTOR3* pFirstPosition, DWORD NumVertices, DWORD dwStride,
                                         D3DXVECTOR3* pCenter, FLOAT* pRadius) {
  if (!pFirstPosition || !pCenter || !pRadius || NumVertices == 0 || dwStride < sizeof(D3DXVECTOR3))
    return lumaveil::d3dx9::Fail(D3DERR_INVALIDCALL, "D3DXComputeBoundingSphere", "no positions");
  double sum[3] = {0, 0, 0};
  for (DWORD i = 0; i < NumVertices; ++i) {
    const D3DXVECTOR3 p = position_at(pFirstPosition, dwStride, i);
    sum[0] += p.x;
    sum[1] += p.y;
    sum[2] += p.z;
  }
  const D3DXVECTOR3 centre(FLOAT(sum[0] / NumVertices), FLOAT(sum[1] / NumVertices), FLOAT(sum[2] / NumVertices));
  float radius_squared = 0;
  for (DWORD i = 0; i < NumVertices; ++i) {
    const D3DXVECTOR3 d = position_at(pFirstPosition, dwStride, i) - centre;
    radius_squared = std::max(radius_squared, D3DXVec3LengthSq(&d));
  }
  *pCenter = centre;
  *pRadius = std::sqrt(radius_squared);
  return D3D_OK;
}

BOOL WINAPI D3DXSphereBoundProbe(const D3DXVECTOR3* pCenter, FLOAT Radius, const D3DXVECTOR3* pRayPosition,
                                 const D3DXVECTOR3* pRayDirection) {
  if (!pCenter || !pRayPosition || !pRayDirection) return FALSE;
  // |o + t d - c|^2 = r^2 for some t >= 0.
  const D3DXVECTOR3 oc = *pRayPosition - *pCenter;
  const float a = D3DXVec3Dot(pRayDirection, pRayDirection), b = D3DXVec3Dot(&oc, pRayDirection);
  const float c = D3DXVec3Dot(&oc, &oc) - Radius * Radius;
  if (c <= 0) return TRUE;  // starts inside
  if (a == 0 || b > 0) return FALSE;
  return b * b - a * c >= 0;
}

BOOL WINAPI D3DXBoxBoundProbe(const D3DXVECTOR3* pMin, const D3DXVECTOR3* pMax, const D3DXVECTOR3* pRayPosition,
                              const D3DXVECTOR3* pRayDirection) {
  if (!pMin || !pMax || !pRayPosition || !pRayDirection) return FALSE;
  // The slabs: the ray is inside all three over [near, far].
  float near = 0, far = INFINITY;
  const float low[3] = {pMin->x, pMin->y, pMin->z}, high[3] = {pMax->x, pMax->y, pMax->z};
  const float from[3] = {pRayPosition->x, pRayPosition->y, pRayPosition->z};
  const float along[3] = {pRayDirection->x, pRayDirection->y, pRayDirection->z};
  for (int axis = 0; axis < 3; ++axis) {
    if (along[axis] == 0) {
      if (from[axis] < low[axis] || from[axis] > high[axis]) return FALSE;
      continue;
    }
    float t0 = (low[axis] - from[axis]) / along[axis], t1 = (high[axis] - from[axis]) / along[axis];
    if (t0 > t1) std::swap(t0, t1);
    near = std::max(near, t0);
    far = std::min(far, t1);
    if (near > far) return FALSE;
  }
  return TRUE;
}

// The hit is p0 + U (p1 - p0) + V (p2 - p0) at distance Dist along the ray (Moller-Trumbore).
BOOL WINAPI D3DXIntersectTri(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                             const D3DXVECTOR3* pRayPos, const D3DXVECTOR3* pRayDir, FLOAT* pU, FLOAT* pV,
                             FLOAT* pDist) {
  if (!p0 || !p1 || !p2 || !pRayPos || !pRayDir) return FALSE;
  const D3DXVECTOR3 edge1 = *p1 - *p0, edge2 = *p2 - *p0;
  D3DXVECTOR3 p, q;
  D3DXVec3Cross(&p, pRayDir, &edge2);
  const float det = D3DXVec3Dot(&edge1, &p);
  if (std::fabs(det) < 1e-12f) return FALSE;  // the ray runs along the triangle's plane
  const float inverse = 1 / det;
  const D3DXVECTOR3 t = *pRayPos - *p0;
  const float u = D3DXVec3Dot(&t, &p) * inverse;
  if (u < 0 || u > 1) return FALSE;
  D3DXVec3Cross(&q, &t, &edge1);
  const float v = D3DXVec3Dot(pRayDir, &q) * inverse;
  if (v < 0 || u + v > 1) return FALSE;
  const float dist = D3DXVec3Dot(&edge2, &q) * inverse;
  if (dist < 0) return FALSE;
  if (pU) *pU = u;
  if (pV) *pV = v;
  if (pDist) *pDist = dist;
  return TRUE;
}
