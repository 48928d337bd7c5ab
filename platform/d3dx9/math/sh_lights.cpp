// The SH lights of d3dx9math.h. Each projects a radiance function onto the basis; the
// directional, cone and hemisphere lights are scaled as documented, so that with intensity 1 a
// diffuse surface of albedo 1 facing the light has exit radiance 1 at the order evaluated:
// exit radiance at normal n = 1/pi * sum over l of A(l) * sum over m of L(l,m) Y(l,m)(n), with A
// the clamped cosine's zonal factors (pi, 2 pi/3, pi/4, 0, -pi/24, 0). The spherical light is
// constant radiance over the disc the sphere covers, not scaled.
#include <cmath>

#include "sh_basis.h"

using namespace lumaveil::d3dx9::sh;

namespace {

constexpr double kPi = 3.14159265358979323846;

bool valid_order(UINT order) { return order >= D3DXSH_MINORDER && order <= D3DXSH_MAXORDER; }

// The clamped cosine max(0, cos) convolved into band l: A(l).
double cosine_lobe(UINT l) {
  static const double kBands[kMaxOrder] = {kPi, 2 * kPi / 3, kPi / 4, 0, -kPi / 24, 0};
  return kBands[l];
}

// Zonal coefficients of a cone of radiance 1 and half-angle `angle` about z:
// z(l) = 2 pi K(l, 0) * integral of P(l)(t) dt over [cos angle, 1], with the integral
// (P(l-1)(t) - P(l+1)(t)) / (2l + 1) for l > 0.
void cone_zonal(UINT order, double angle, double* zonal) {
  const double t = std::cos(angle);
  double legendre[kMaxOrder + 1];
  legendre[0] = 1;
  legendre[1] = t;
  for (UINT l = 2; l <= order; ++l) legendre[l] = ((2 * l - 1) * t * legendre[l - 1] - (l - 1) * legendre[l - 2]) / l;
  for (UINT l = 0; l < order; ++l) {
    const double integral = l == 0 ? 1 - t : (legendre[l - 1] - legendre[l + 1]) / double(2 * l + 1);
    zonal[l] = 2 * kPi * std::sqrt(double(2 * l + 1) / (4 * kPi)) * integral;
  }
}

// A zonal function turned to point along `dir`: L(l, m) = sqrt(4 pi / (2l + 1)) z(l) Y(l, m)(dir).
void rotate_zonal(UINT order, const double* zonal, const D3DXVECTOR3& dir, double* out) {
  double length = std::sqrt(double(dir.x) * dir.x + double(dir.y) * dir.y + double(dir.z) * dir.z);
  if (length == 0) length = 1;
  double basis[kMaxCoefficients];
  EvalBasis(order, dir.x / length, dir.y / length, dir.z / length, basis);
  for (UINT l = 0; l < order; ++l) {
    const double factor = std::sqrt(4 * kPi / double(2 * l + 1)) * zonal[l];
    for (UINT i = l * l; i < (l + 1) * (l + 1); ++i) out[i] = factor * basis[i];
  }
}

// Exit radiance of a diffuse surface facing along a zonal function's axis (albedo 1).
double exit_radiance(UINT order, const double* zonal) {
  double sum = 0;
  for (UINT l = 0; l < order; ++l) sum += cosine_lobe(l) * zonal[l] * std::sqrt(double(2 * l + 1) / (4 * kPi));
  return sum / kPi;
}

// `shape` times each colour's intensity into the outputs (green and blue optional).
HRESULT write(UINT order, const double* shape, FLOAT r, FLOAT g, FLOAT b, FLOAT* r_out, FLOAT* g_out, FLOAT* b_out) {
  for (UINT i = 0; i < order * order; ++i) {
    r_out[i] = FLOAT(shape[i] * r);
    if (g_out) g_out[i] = FLOAT(shape[i] * g);
    if (b_out) b_out[i] = FLOAT(shape[i] * b);
  }
  return D3D_OK;
}

}  // namespace

// A delta of radiance k along the direction: L(l, m) = k Y(l, m)(dir), k from the exit radiance.
HRESULT WINAPI D3DXSHEvalDirectionalLight(UINT Order, const D3DXVECTOR3* pDir, FLOAT RIntensity, FLOAT GIntensity,
                                          FLOAT BIntensity, FLOAT* pROut, FLOAT* pGOut, FLOAT* pBOut) {
  if (!valid_order(Order) || !pDir || !pROut) return D3DERR_INVALIDCALL;
  double zonal[kMaxOrder] = {}, shape[kMaxCoefficients] = {};
  for (UINT l = 0; l < Order; ++l) zonal[l] = std::sqrt(double(2 * l + 1) / (4 * kPi));  // the delta's own
  rotate_zonal(Order, zonal, *pDir, shape);
  const double scale = 1 / exit_radiance(Order, zonal);
  for (UINT i = 0; i < Order * Order; ++i) shape[i] *= scale;
  return write(Order, shape, RIntensity, GIntensity, BIntensity, pROut, pGOut, pBOut);
}

// Constant radiance over a cone of half-angle Radius (radians) about the direction.
HRESULT WINAPI D3DXSHEvalConeLight(UINT Order, const D3DXVECTOR3* pDir, FLOAT Radius, FLOAT RIntensity,
                                   FLOAT GIntensity, FLOAT BIntensity, FLOAT* pROut, FLOAT* pGOut, FLOAT* pBOut) {
  if (!valid_order(Order) || !pDir || !pROut || !(Radius >= 0)) return D3DERR_INVALIDCALL;
  if (Radius < 1e-4f)  // a cone that narrow is the directional light
    return D3DXSHEvalDirectionalLight(Order, pDir, RIntensity, GIntensity, BIntensity, pROut, pGOut, pBOut);
  double zonal[kMaxOrder] = {}, shape[kMaxCoefficients] = {};
  cone_zonal(Order, std::fmin(double(Radius), kPi), zonal);
  const double scale = 1 / exit_radiance(Order, zonal);
  for (UINT l = 0; l < Order; ++l) zonal[l] *= scale;
  rotate_zonal(Order, zonal, *pDir, shape);
  return write(Order, shape, RIntensity, GIntensity, BIntensity, pROut, pGOut, pBOut);
}

// A sphere of radius Radius at pPos seen from the origin: constant radiance (the intensities)
// over the cone it subtends; from inside it, over the whole sphere.
HRESULT WINAPI D3DXSHEvalSphericalLight(UINT Order, const D3DXVECTOR3* pPos, FLOAT Radius, FLOAT RIntensity,
                                        FLOAT GIntensity, FLOAT BIntensity, FLOAT* pROut, FLOAT* pGOut, FLOAT* pBOut) {
  if (!valid_order(Order) || !pPos || !pROut || !(Radius >= 0)) return D3DERR_INVALIDCALL;
  const double distance = std::sqrt(double(pPos->x) * pPos->x + double(pPos->y) * pPos->y + double(pPos->z) * pPos->z);
  const double angle = distance <= Radius ? kPi : std::asin(Radius / distance);
  double zonal[kMaxOrder] = {}, shape[kMaxCoefficients] = {};
  cone_zonal(Order, angle, zonal);
  rotate_zonal(Order, zonal, distance > 0 ? *pPos : D3DXVECTOR3(0, 0, 1), shape);
  return write(Order, shape, RIntensity, GIntensity, BIntensity, pROut, pGOut, pBOut);
}

// Radiance linear in t = cos(angle to pDir), Top at t = 1 and Bottom at t = -1, times 6/5: a
// surface facing pDir under a white top and black bottom has exit radiance 1.
HRESULT WINAPI D3DXSHEvalHemisphereLight(UINT Order, const D3DXVECTOR3* pDir, D3DXCOLOR Top, D3DXCOLOR Bottom,
                                         FLOAT* pROut, FLOAT* pGOut, FLOAT* pBOut) {
  if (!valid_order(Order) || !pDir || !pROut) return D3DERR_INVALIDCALL;
  // (T + B)/2 + (T - B)/2 t: band 0 holds the mean, band 1 the slope (t = 4 pi/3 sum Y1m(dir) Y1m).
  double constant[kMaxCoefficients] = {}, slope[kMaxCoefficients] = {};
  const double unit_zonal[2] = {2 * std::sqrt(kPi), 0}, slope_zonal[2] = {0, 2 * std::sqrt(kPi / 3)};
  rotate_zonal(2, unit_zonal, *pDir, constant);
  rotate_zonal(2, slope_zonal, *pDir, slope);
  const double k = 6.0 / 5.0;
  FLOAT* outs[3] = {pROut, pGOut, pBOut};
  const float tops[3] = {Top.r, Top.g, Top.b}, bottoms[3] = {Bottom.r, Bottom.g, Bottom.b};
  for (int c = 0; c < 3; ++c) {
    if (!outs[c]) continue;
    const double mean = k * (tops[c] + bottoms[c]) / 2, half_difference = k * (tops[c] - bottoms[c]) / 2;
    for (UINT i = 0; i < Order * Order; ++i)
      outs[c][i] = i < 4 ? FLOAT(mean * constant[i] + half_difference * slope[i]) : 0.0f;
  }
  return D3D_OK;
}
