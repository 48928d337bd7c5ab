// The real spherical-harmonic basis D3DX uses, and an exact quadrature over the sphere for the
// functions that project products and rotations back onto it (sh.cpp, sh_lights.cpp).
//
// Orthonormal real harmonics with the Condon-Shortley phase, coefficient l*l + l + m for degree
// l and index m in [-l, l]: Y(l, m > 0) = sqrt(2) K(l, m) P(l, m)(z) cos(m phi), Y(l, m < 0) the
// same with sin(|m| phi), Y(l, 0) = K(l, 0) P(l)(z); phi is the angle about z. So Y(0,0) =
// 1/(2 sqrt(pi)), Y(1,-1) = -sqrt(3/(4 pi)) y, Y(1,0) = sqrt(3/(4 pi)) z, Y(1,1) = -sqrt(3/(4 pi)) x.
#pragma once

#include <d3dx9math.h>

#include <vector>

namespace lumaveil::d3dx9::sh {

constexpr UINT kMaxOrder = D3DXSH_MAXORDER;
constexpr UINT kMaxCoefficients = kMaxOrder * kMaxOrder;

// Y for all order * order coefficients at the unit direction (x, y, z).
void EvalBasis(UINT order, double x, double y, double z, double* out);

// Points and weights that integrate every polynomial of degree 15 or less over the unit sphere
// exactly (Gauss-Legendre in z, even steps about z): enough for the product of three
// functions of order 6.
struct SpherePoint {
  double x, y, z, weight;
  double basis[kMaxCoefficients];  // EvalBasis(kMaxOrder) there
};
const std::vector<SpherePoint>& SphereQuadrature();

}  // namespace lumaveil::d3dx9::sh
