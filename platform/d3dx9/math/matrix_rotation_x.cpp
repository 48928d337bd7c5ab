// D3DXMatrixRotationX. One public function per file: the demo's tests substitute it at link time.
#include "matrix_ops.h"

D3DXMATRIX* WINAPI D3DXMatrixRotationX(D3DXMATRIX* pOut, FLOAT Angle) {
  if (!pOut) return nullptr;
  *pOut = lumaveil::d3dx9::math::rotation_x(Angle);
  return pOut;
}
