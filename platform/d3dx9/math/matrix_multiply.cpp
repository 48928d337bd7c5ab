// D3DXMatrixMultiply. One public function per file: the demo's tests substitute it at link time.
#include "matrix_ops.h"

D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
  if (!pOut || !pM1 || !pM2) return nullptr;
  *pOut = lumaveil::d3dx9::math::multiply(*pM1, *pM2);  // computed into a temporary first: pOut may alias
  return pOut;
}
