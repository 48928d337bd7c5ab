// D3DXMatrixInverse by the adjugate: inverse = adj(M) / det(M), both from the 2x2 minors of
// the top and bottom row pairs. One public function per file: the demo's tests substitute it
// at link time.
#include "matrix_ops.h"

D3DXMATRIX* WINAPI D3DXMatrixInverse(D3DXMATRIX* pOut, FLOAT* pDeterminant, const D3DXMATRIX* pM) {
  if (!pOut || !pM) return nullptr;
  const float (*a)[4] = pM->m;
  const lumaveil::d3dx9::math::Minors n = lumaveil::d3dx9::math::minors(*pM);
  const float det = lumaveil::d3dx9::math::determinant(n);
  if (pDeterminant) *pDeterminant = det;
  // Singular (or not a number): no inverse, and *pOut keeps its value.
  if (det == 0.0f || !std::isfinite(det)) return nullptr;
  const float inv_det = 1.0f / det;
  if (!std::isfinite(inv_det)) return nullptr;  // |det| below the smallest normal reciprocal

  D3DXMATRIX r;
  r.m[0][0] = (a[1][1] * n.c5 - a[1][2] * n.c4 + a[1][3] * n.c3) * inv_det;
  r.m[0][1] = (-a[0][1] * n.c5 + a[0][2] * n.c4 - a[0][3] * n.c3) * inv_det;
  r.m[0][2] = (a[3][1] * n.s5 - a[3][2] * n.s4 + a[3][3] * n.s3) * inv_det;
  r.m[0][3] = (-a[2][1] * n.s5 + a[2][2] * n.s4 - a[2][3] * n.s3) * inv_det;
  r.m[1][0] = (-a[1][0] * n.c5 + a[1][2] * n.c2 - a[1][3] * n.c1) * inv_det;
  r.m[1][1] = (a[0][0] * n.c5 - a[0][2] * n.c2 + a[0][3] * n.c1) * inv_det;
  r.m[1][2] = (-a[3][0] * n.s5 + a[3][2] * n.s2 - a[3][3] * n.s1) * inv_det;
  r.m[1][3] = (a[2][0] * n.s5 - a[2][2] * n.s2 + a[2][3] * n.s1) * inv_det;
  r.m[2][0] = (a[1][0] * n.c4 - a[1][1] * n.c2 + a[1][3] * n.c0) * inv_det;
  r.m[2][1] = (-a[0][0] * n.c4 + a[0][1] * n.c2 - a[0][3] * n.c0) * inv_det;
  r.m[2][2] = (a[3][0] * n.s4 - a[3][1] * n.s2 + a[3][3] * n.s0) * inv_det;
  r.m[2][3] = (-a[2][0] * n.s4 + a[2][1] * n.s2 - a[2][3] * n.s0) * inv_det;
  r.m[3][0] = (-a[1][0] * n.c3 + a[1][1] * n.c1 - a[1][2] * n.c0) * inv_det;
  r.m[3][1] = (a[0][0] * n.c3 - a[0][1] * n.c1 + a[0][2] * n.c0) * inv_det;
  r.m[3][2] = (-a[3][0] * n.s3 + a[3][1] * n.s1 - a[3][2] * n.s0) * inv_det;
  r.m[3][3] = (a[2][0] * n.s3 - a[2][1] * n.s1 + a[2][2] * n.s0) * inv_det;
  *pOut = r;
  return pOut;
}
