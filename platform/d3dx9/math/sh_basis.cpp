// The SH basis (sh_basis.h): associated Legendre polynomials by their three-term recurrence,
// with the (1 - z^2)^(m/2) factor carried by (x + iy)^m, so the basis is a polynomial in x, y, z.
#include "sh_basis.h"

#include <cmath>

namespace lumaveil::d3dx9::sh {

void EvalBasis(UINT order, double x, double y, double z, double* out) {
  constexpr double kPi = 3.14159265358979323846;
  double cos_m = 1, sin_m = 0;  // Re and Im of (x + iy)^m
  double p_mm = 1;              // P(m, m) / (1 - z^2)^(m/2) = (-1)^m (2m - 1)!!
  double factorial_ratio = 1;   // (l - m)! / (l + m)! at l = m, updated as m grows
  for (UINT m = 0; m < order; ++m) {
    if (m > 0) {
      const double c = cos_m * x - sin_m * y, s = cos_m * y + sin_m * x;
      cos_m = c;
      sin_m = s;
      p_mm *= -double(2 * m - 1);
      factorial_ratio /= double(2 * m - 1) * double(2 * m);
    }
    double p_prev = 0, p = p_mm, ratio = factorial_ratio;
    for (UINT l = m; l < order; ++l) {
      if (l > m) {
        const double next = (l == m + 1) ? z * double(2 * m + 1) * p_mm
                                         : (double(2 * l - 1) * z * p - double(l + m - 1) * p_prev) / double(l - m);
        p_prev = p;
        p = next;
        ratio *= double(l - m) / double(l + m);
      }
      const double k = std::sqrt(double(2 * l + 1) / (4 * kPi) * ratio);
      const UINT centre = l * l + l;
      if (m == 0) {
        out[centre] = k * p;
      } else {
        out[centre + m] = std::sqrt(2.0) * k * p * cos_m;
        out[centre - m] = std::sqrt(2.0) * k * p * sin_m;
      }
    }
  }
}

namespace {

// Gauss-Legendre nodes and weights on [-1, 1] by Newton's method on P(n).
void gauss_legendre(int n, std::vector<double>* nodes, std::vector<double>* weights) {
  constexpr double kPi = 3.14159265358979323846;
  for (int i = 0; i < n; ++i) {
    double t = std::cos(kPi * (i + 0.75) / (n + 0.5)), derivative = 0;
    for (int iteration = 0; iteration < 100; ++iteration) {
      double p0 = 1, p1 = t;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2 * k - 1) * t * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      derivative = n * (t * p1 - p0) / (t * t - 1);
      const double step = p1 / derivative;
      t -= step;
      if (std::fabs(step) < 1e-16) break;
    }
    nodes->push_back(t);
    weights->push_back(2 / ((1 - t * t) * derivative * derivative));
  }
}

}  // namespace

const std::vector<SpherePoint>& SphereQuadrature() {
  static const std::vector<SpherePoint> points = [] {
    constexpr double kPi = 3.14159265358979323846;
    constexpr int kRings = 8, kSteps = 16;  // exact to degree 2 * 8 - 1 in z and 15 about z
    std::vector<double> nodes, weights;
    gauss_legendre(kRings, &nodes, &weights);
    std::vector<SpherePoint> out;
    for (int i = 0; i < kRings; ++i) {
      const double z = nodes[size_t(i)], r = std::sqrt(1 - z * z);
      for (int j = 0; j < kSteps; ++j) {
        const double phi = 2 * kPi * j / kSteps;
        SpherePoint p{r * std::cos(phi), r * std::sin(phi), z, weights[size_t(i)] * 2 * kPi / kSteps, {}};
        EvalBasis(kMaxOrder, p.x, p.y, p.z, p.basis);
        out.push_back(p);
      }
    }
    return out;
  }();
  return points;
}

}  // namespace lumaveil::d3dx9::sh
