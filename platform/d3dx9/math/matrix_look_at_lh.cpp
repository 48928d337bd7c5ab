// D3DXMatrixLookAtLH: the camera looks along +z = norm(at - eye). One public function per
// file: the demo's tests substitute it at link time.
#include "matrix_ops.h"

D3DXMATRIX* WINAPI D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                                      const D3DXVECTOR3* pUp) {
  if (!pOut || !pEye || !pAt || !pUp) return nullptr;
  *pOut = lumaveil::d3dx9::math::look_at(*pEye, lumaveil::d3dx9::math::subtract(*pAt, *pEye), *pUp);
  return pOut;
}
