// The spherical-harmonic vector functions of d3dx9math.h: evaluation, sums, products and
// rotations (sh_basis.h has the basis). Products and general rotations project back onto the
// basis with the exact sphere quadrature; the rotation about z is the closed form.
#include <algorithm>
#include <cmath>

#include "sh_basis.h"

using namespace lumaveil::d3dx9::sh;

namespace {

bool valid_order(UINT order) { return order >= D3DXSH_MINORDER && order <= D3DXSH_MAXORDER; }

// f(p) for the order-n vector `c` at quadrature point p.
double value_at(const SpherePoint& p, UINT order, const double* c) {
  double sum = 0;
  for (UINT i = 0; i < order * order; ++i) sum += c[i] * p.basis[i];
  return sum;
}

// The projection of F * G back onto order n (F and G of order n): out_i = integral of Y_i F G.
FLOAT* multiply(UINT order, FLOAT* out, const FLOAT* f, const FLOAT* g) {
  if (!out || !f || !g) return nullptr;
  const UINT n = order * order;
  double fc[kMaxCoefficients], gc[kMaxCoefficients], sum[kMaxCoefficients] = {};
  std::copy(f, f + n, fc);
  std::copy(g, g + n, gc);
  for (const SpherePoint& p : SphereQuadrature()) {
    const double product = value_at(p, order, fc) * value_at(p, order, gc) * p.weight;
    for (UINT i = 0; i < n; ++i) sum[i] += product * p.basis[i];
  }
  for (UINT i = 0; i < n; ++i) out[i] = FLOAT(sum[i]);
  return out;
}

}  // namespace

FLOAT* WINAPI D3DXSHEvalDirection(FLOAT* pOut, UINT Order, const D3DXVECTOR3* pDir) {
  if (!pOut || !pDir || !valid_order(Order)) return nullptr;
  double basis[kMaxCoefficients];
  EvalBasis(Order, pDir->x, pDir->y, pDir->z, basis);
  for (UINT i = 0; i < Order * Order; ++i) pOut[i] = FLOAT(basis[i]);
  return pOut;
}

FLOAT* WINAPI D3DXSHAdd(FLOAT* pOut, UINT Order, const FLOAT* pA, const FLOAT* pB) {
  if (!pOut || !pA || !pB) return nullptr;
  for (UINT i = 0; i < Order * Order; ++i) pOut[i] = pA[i] + pB[i];
  return pOut;
}

FLOAT* WINAPI D3DXSHScale(FLOAT* pOut, UINT Order, const FLOAT* pIn, const FLOAT Scale) {
  if (!pOut || !pIn) return nullptr;
  for (UINT i = 0; i < Order * Order; ++i) pOut[i] = pIn[i] * Scale;
  return pOut;
}

FLOAT WINAPI D3DXSHDot(UINT Order, const FLOAT* pA, const FLOAT* pB) {
  if (!pA || !pB) return 0.0f;
  float sum = 0.0f;
  for (UINT i = 0; i < Order * Order; ++i) sum += pA[i] * pB[i];
  return sum;
}

FLOAT* WINAPI D3DXSHMultiply2(FLOAT* pOut, const FLOAT* pF, const FLOAT* pG) { return multiply(2, pOut, pF, pG); }
FLOAT* WINAPI D3DXSHMultiply3(FLOAT* pOut, const FLOAT* pF, const FLOAT* pG) { return multiply(3, pOut, pF, pG); }
FLOAT* WINAPI D3DXSHMultiply4(FLOAT* pOut, const FLOAT* pF, const FLOAT* pG) { return multiply(4, pOut, pF, pG); }
FLOAT* WINAPI D3DXSHMultiply5(FLOAT* pOut, const FLOAT* pF, const FLOAT* pG) { return multiply(5, pOut, pF, pG); }
FLOAT* WINAPI D3DXSHMultiply6(FLOAT* pOut, const FLOAT* pF, const FLOAT* pG) { return multiply(6, pOut, pF, pG); }

// g(d M) = f(d): out_i = integral of Y_i(p) f(p M^T), M^T the inverse of the rotation.
FLOAT* WINAPI D3DXSHRotate(FLOAT* pOut, UINT Order, const D3DXMATRIX* pMatrix, const FLOAT* pIn) {
  if (!pOut || !pMatrix || !pIn || !valid_order(Order)) return nullptr;
  const UINT n = Order * Order;
  const D3DXMATRIX& m = *pMatrix;
  double in[kMaxCoefficients], sum[kMaxCoefficients] = {}, basis[kMaxCoefficients];
  std::copy(pIn, pIn + n, in);
  for (const SpherePoint& p : SphereQuadrature()) {
    // p M^T as a row vector: component r is row r of M dotted with p.
    const double x = m._11 * p.x + m._12 * p.y + m._13 * p.z;
    const double y = m._21 * p.x + m._22 * p.y + m._23 * p.z;
    const double z = m._31 * p.x + m._32 * p.y + m._33 * p.z;
    EvalBasis(Order, x, y, z, basis);
    double f = 0;
    for (UINT i = 0; i < n; ++i) f += in[i] * basis[i];
    f *= p.weight;
    for (UINT i = 0; i < n; ++i) sum[i] += f * p.basis[i];
  }
  for (UINT i = 0; i < n; ++i) pOut[i] = FLOAT(sum[i]);
  return pOut;
}

// The same for D3DXMatrixRotationZ(Angle): each (cos m phi, sin m phi) pair turns by m * Angle.
FLOAT* WINAPI D3DXSHRotateZ(FLOAT* pOut, UINT Order, FLOAT Angle, const FLOAT* pIn) {
  if (!pOut || !pIn || !valid_order(Order)) return nullptr;
  double in[kMaxCoefficients];
  std::copy(pIn, pIn + Order * Order, in);
  for (UINT l = 0; l < Order; ++l) {
    const UINT centre = l * l + l;
    pOut[centre] = FLOAT(in[centre]);
    for (UINT m = 1; m <= l; ++m) {
      const double c = std::cos(m * double(Angle)), s = std::sin(m * double(Angle));
      const double a = in[centre + m], b = in[centre - m];
      pOut[centre + m] = FLOAT(a * c - b * s);
      pOut[centre - m] = FLOAT(a * s + b * c);
    }
  }
  return pOut;
}
