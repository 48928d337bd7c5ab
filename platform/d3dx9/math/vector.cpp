// The D3DXVECTOR3 / D3DXVECTOR4 functions of <d3dx9math.h>.
#include "matrix_ops.h"

using namespace lumaveil::d3dx9::math;

FLOAT WINAPI D3DXVec3Length(const D3DXVECTOR3* pV) { return pV ? std::sqrt(dot(*pV, *pV)) : 0.0f; }

FLOAT WINAPI D3DXVec3LengthSq(const D3DXVECTOR3* pV) { return pV ? dot(*pV, *pV) : 0.0f; }

FLOAT WINAPI D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  return pV1 && pV2 ? dot(*pV1, *pV2) : 0.0f;
}

D3DXVECTOR3* WINAPI D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  if (!pOut || !pV1 || !pV2) return nullptr;
  *pOut = cross(*pV1, *pV2);
  return pOut;
}

D3DXVECTOR3* WINAPI D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV) {
  if (!pOut || !pV) return nullptr;
  *pOut = normalize(*pV);
  return pOut;
}

D3DXVECTOR3* WINAPI D3DXVec3Subtract(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  if (!pOut || !pV1 || !pV2) return nullptr;
  *pOut = subtract(*pV1, *pV2);
  return pOut;
}

D3DXVECTOR3* WINAPI D3DXVec3Add(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2) {
  if (!pOut || !pV1 || !pV2) return nullptr;
  *pOut = D3DXVECTOR3(pV1->x + pV2->x, pV1->y + pV2->y, pV1->z + pV2->z);
  return pOut;
}

D3DXVECTOR3* WINAPI D3DXVec3Scale(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, FLOAT s) {
  if (!pOut || !pV) return nullptr;
  *pOut = D3DXVECTOR3(pV->x * s, pV->y * s, pV->z * s);
  return pOut;
}

// (x, y, z, w) * M with the terms summed in row order.
static D3DXVECTOR4 transform4(float x, float y, float z, float w, const D3DMATRIX& m) {
  return D3DXVECTOR4(x * m._11 + y * m._21 + z * m._31 + w * m._41, x * m._12 + y * m._22 + z * m._32 + w * m._42,
                     x * m._13 + y * m._23 + z * m._33 + w * m._43, x * m._14 + y * m._24 + z * m._34 + w * m._44);
}

D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  if (!pOut || !pV || !pM) return nullptr;
  const D3DXVECTOR4 p = transform4(pV->x, pV->y, pV->z, 1.0f, *pM);
  *pOut = D3DXVECTOR3(p.x / p.w, p.y / p.w, p.z / p.w);
  return pOut;
}

D3DXVECTOR3* WINAPI D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  if (!pOut || !pV || !pM) return nullptr;
  const D3DXVECTOR4 p = transform4(pV->x, pV->y, pV->z, 0.0f, *pM);
  *pOut = D3DXVECTOR3(p.x, p.y, p.z);
  return pOut;
}

D3DXVECTOR4* WINAPI D3DXVec3Transform(D3DXVECTOR4* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM) {
  if (!pOut || !pV || !pM) return nullptr;
  *pOut = transform4(pV->x, pV->y, pV->z, 1.0f, *pM);
  return pOut;
}

D3DXVECTOR4* WINAPI D3DXVec4Transform(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, const D3DXMATRIX* pM) {
  if (!pOut || !pV || !pM) return nullptr;
  *pOut = transform4(pV->x, pV->y, pV->z, pV->w, *pM);
  return pOut;
}

FLOAT WINAPI D3DXVec4Dot(const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2) {
  if (!pV1 || !pV2) return 0.0f;
  return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z + pV1->w * pV2->w;
}
