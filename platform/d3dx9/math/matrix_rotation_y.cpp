// D3DXMatrixRotationY. One public function per file: the demo's tests substitute it at link time.
#include "matrix_ops.h"

D3DXMATRIX* WINAPI D3DXMatrixRotationY(D3DXMATRIX* pOut, FLOAT Angle) {
  if (!pOut) return nullptr;
  *pOut = lumaveil::d3dx9::math::rotation_y(Angle);
  return pOut;
}
