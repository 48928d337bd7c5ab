// D3DXMatrixTranspose. One public function per file: the demo's tests substitute it at link time.
#include "matrix_ops.h"

D3DXMATRIX* WINAPI D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM) {
  if (!pOut || !pM) return nullptr;
  *pOut = lumaveil::d3dx9::math::transpose(*pM);  // via a temporary: in place is fine
  return pOut;
}
