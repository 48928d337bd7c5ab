// The remaining matrix functions of <d3dx9math.h>: identity, determinant, translation,
// scaling, the other rotations, the right-handed and orthographic projections. None calls
// another public function (see matrix_ops.h).
#include "matrix_ops.h"

using namespace lumaveil::d3dx9::math;

D3DXMATRIX* WINAPI D3DXMatrixIdentity(D3DXMATRIX* pOut) {
  if (!pOut) return nullptr;
  *pOut = identity();
  return pOut;
}

BOOL WINAPI D3DXMatrixIsIdentity(const D3DXMATRIX* pM) {
  if (!pM) return FALSE;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (pM->m[r][c] != (r == c ? 1.0f : 0.0f)) return FALSE;
    }
  }
  return TRUE;
}

D3DXMATRIX* WINAPI D3DXMatrixMultiplyTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2) {
  if (!pOut || !pM1 || !pM2) return nullptr;
  *pOut = transpose(multiply(*pM1, *pM2));
  return pOut;
}

FLOAT WINAPI D3DXMatrixDeterminant(const D3DXMATRIX* pM) {
  if (!pM) return 0.0f;
  return determinant(minors(*pM));
}

D3DXMATRIX* WINAPI D3DXMatrixTranslation(D3DXMATRIX* pOut, FLOAT x, FLOAT y, FLOAT z) {
  if (!pOut) return nullptr;
  *pOut = identity();
  pOut->_41 = x;
  pOut->_42 = y;
  pOut->_43 = z;
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixScaling(D3DXMATRIX* pOut, FLOAT sx, FLOAT sy, FLOAT sz) {
  if (!pOut) return nullptr;
  *pOut = identity();
  pOut->_11 = sx;
  pOut->_22 = sy;
  pOut->_33 = sz;
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixRotationZ(D3DXMATRIX* pOut, FLOAT Angle) {
  if (!pOut) return nullptr;
  *pOut = rotation_z(Angle);
  return pOut;
}

// Rodrigues' rotation about norm(*pV); t = 1 - cos.
D3DXMATRIX* WINAPI D3DXMatrixRotationAxis(D3DXMATRIX* pOut, const D3DXVECTOR3* pV, FLOAT Angle) {
  if (!pOut || !pV) return nullptr;
  const D3DXVECTOR3 v = normalize(*pV);
  const float x = v.x, y = v.y, z = v.z;
  const float c = std::cos(Angle), s = std::sin(Angle), t = 1.0f - c;
  *pOut = D3DXMATRIX(t * x * x + c, t * x * y + s * z, t * x * z - s * y, 0.0f,  //
                     t * x * y - s * z, t * y * y + c, t * y * z + s * x, 0.0f,  //
                     t * x * z + s * y, t * y * z - s * x, t * z * z + c, 0.0f,  //
                     0.0f, 0.0f, 0.0f, 1.0f);
  return pOut;
}

// Roll about z first, then pitch about x, then yaw about y.
D3DXMATRIX* WINAPI D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, FLOAT Yaw, FLOAT Pitch, FLOAT Roll) {
  if (!pOut) return nullptr;
  *pOut = multiply(multiply(rotation_z(Roll), rotation_x(Pitch)), rotation_y(Yaw));
  return pOut;
}

// Right-handed: the camera looks along -z, so +z = norm(eye - at).
D3DXMATRIX* WINAPI D3DXMatrixLookAtRH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                                      const D3DXVECTOR3* pUp) {
  if (!pOut || !pEye || !pAt || !pUp) return nullptr;
  *pOut = look_at(*pEye, subtract(*pEye, *pAt), *pUp);
  return pOut;
}

// Right-handed: view z in [-zn, -zf] maps to z/w in [0, 1], clip w = -view z.
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovRH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT Aspect, FLOAT zn, FLOAT zf) {
  if (!pOut) return nullptr;
  const float y_scale = 1.0f / std::tan(fovy * 0.5f);
  const float x_scale = y_scale / Aspect;
  const float depth = zn - zf;
  *pOut = D3DXMATRIX(x_scale, 0, 0, 0,  //
                     0, y_scale, 0, 0,  //
                     0, 0, zf / depth, -1,  //
                     0, 0, zn * zf / depth, 0);
  return pOut;
}

// w x h is the size of the view volume at the near plane.
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveLH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  if (!pOut) return nullptr;
  const float depth = zf - zn;
  *pOut = D3DXMATRIX(2.0f * zn / w, 0, 0, 0,  //
                     0, 2.0f * zn / h, 0, 0,  //
                     0, 0, zf / depth, 1,  //
                     0, 0, -zn * zf / depth, 0);
  return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixOrthoLH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf) {
  if (!pOut) return nullptr;
  const float depth = zf - zn;
  *pOut = D3DXMATRIX(2.0f / w, 0, 0, 0,  //
                     0, 2.0f / h, 0, 0,  //
                     0, 0, 1.0f / depth, 0,  //
                     0, 0, -zn / depth, 1);
  return pOut;
}

// The box [l, r] x [b, t] x [zn, zf] onto x, y in [-1, 1] and z in [0, 1].
D3DXMATRIX* WINAPI D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                              FLOAT zf) {
  if (!pOut) return nullptr;
  *pOut = D3DXMATRIX(2.0f / (r - l), 0, 0, 0,  //
                     0, 2.0f / (t - b), 0, 0,  //
                     0, 0, 1.0f / (zf - zn), 0,  //
                     (l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1);
  return pOut;
}
