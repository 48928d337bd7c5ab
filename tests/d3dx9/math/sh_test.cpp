// The spherical-harmonic functions against values worked out by hand: the basis at the axes and
// the diagonal (and the addition theorem up to degree 5), products of known functions,
// rotations that must carry a direction's evaluation to the rotated direction's, and the lights'
// coefficients and documented scaling.
#include <d3dx9math.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTolerance = 2e-5f;

void expect_coefficients(const std::vector<float>& actual, const std::vector<float>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], kTolerance) << "coefficient " << i;
}

std::vector<float> eval(UINT order, D3DXVECTOR3 dir) {
  std::vector<float> out(order * order);
  D3DXVec3Normalize(&dir, &dir);
  EXPECT_EQ(D3DXSHEvalDirection(out.data(), order, &dir), out.data());
  return out;
}

TEST(SphericalHarmonics, BasisAtKnownDirections) {
  const float y00 = 0.282095f, y1 = 0.488603f, y20 = 0.315392f, y2 = 1.092548f, y22 = 0.546274f;
  struct Case {
    D3DXVECTOR3 dir;
    std::vector<float> want;
  } cases[] = {
      {{0, 0, 1}, {y00, 0, y1, 0, 0, 0, 2 * y20, 0, 0}},
      {{1, 0, 0}, {y00, 0, 0, -y1, 0, 0, -y20, 0, y22}},
      {{0, 1, 0}, {y00, -y1, 0, 0, 0, 0, -y20, 0, -y22}},
      {{1, 1, 1},
       {y00, -y1 / std::sqrt(3.0f), y1 / std::sqrt(3.0f), -y1 / std::sqrt(3.0f), y2 / 3, -y2 / 3, 0, -y2 / 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dir.x << "," << c.dir.y << "," << c.dir.z);
    expect_coefficients(eval(3, c.dir), c.want);
  }
  // Degrees 3 and 4 on the axes: Y(3,0)(z) = sqrt(7/4pi), Y(4,0)(z) = sqrt(9/4pi), Y(3,3)(x) = -sqrt(35/32pi).
  EXPECT_NEAR(eval(5, {0, 0, 1})[12], std::sqrt(7 / (4 * kPi)), kTolerance);
  EXPECT_NEAR(eval(5, {0, 0, 1})[20], std::sqrt(9 / (4 * kPi)), kTolerance);
  EXPECT_NEAR(eval(4, {1, 0, 0})[15], -std::sqrt(35 / (32 * kPi)), kTolerance);
  // The addition theorem: each band's squares sum to (2l + 1) / 4pi in every direction.
  const std::vector<float> y = eval(6, {0.3f, -0.7f, 0.5f});
  for (UINT l = 0; l < 6; ++l) {
    float sum = 0;
    for (UINT i = l * l; i < (l + 1) * (l + 1); ++i) sum += y[i] * y[i];
    EXPECT_NEAR(sum, (2 * l + 1) / (4 * kPi), kTolerance) << "band " << l;
  }
}

TEST(SphericalHarmonics, AddScaleDot) {
  const float a[4] = {1, 2, 3, 4}, b[4] = {0.5f, -1, 0, 2};
  float out[4];
  EXPECT_EQ(D3DXSHAdd(out, 2, a, b), out);
  expect_coefficients({out, out + 4}, {1.5f, 1, 3, 6});
  EXPECT_EQ(D3DXSHScale(out, 2, a, -2), out);
  expect_coefficients({out, out + 4}, {-2, -4, -6, -8});
  EXPECT_FLOAT_EQ(D3DXSHDot(2, a, b), 0.5f - 2 + 8);
}

// 1 is 2 sqrt(pi) Y(0,0); z is sqrt(4pi/3) Y(1,0); z^2 = 1/3 + 2/3 P2(z), P2 = sqrt(4pi/5) Y(2,0).
TEST(SphericalHarmonics, ProductsOfKnownFunctions) {
  std::vector<float> one(36, 0.0f), z(36, 0.0f), g(36), out(36);
  one[0] = 2 * std::sqrt(kPi);
  z[2] = std::sqrt(4 * kPi / 3);
  for (size_t i = 0; i < g.size(); ++i) g[i] = std::sin(float(i)) * 0.5f;  // an arbitrary order-6 function
  EXPECT_EQ(D3DXSHMultiply6(out.data(), one.data(), g.data()), out.data());
  expect_coefficients(out, g);
  D3DXSHMultiply3(out.data(), z.data(), z.data());
  expect_coefficients({out.begin(), out.begin() + 9},
                      {2 * std::sqrt(kPi) / 3, 0, 0, 0, 0, 0, 2.0f / 3 * std::sqrt(4 * kPi / 5), 0, 0});
  D3DXSHMultiply2(out.data(), z.data(), z.data());  // the order-2 part of the same product
  expect_coefficients({out.begin(), out.begin() + 4}, {2 * std::sqrt(kPi) / 3, 0, 0, 0});
  std::vector<float> in_place(z.begin(), z.begin() + 16);
  D3DXSHMultiply4(in_place.data(), in_place.data(), one.data());  // the output may be an input
  expect_coefficients(in_place, {z.begin(), z.begin() + 16});
}

TEST(SphericalHarmonics, RotationsCarryADirectionToTheRotatedDirection) {
  const D3DXVECTOR3 dir(0.2f, 0.9f, -0.4f);
  D3DXMATRIX turn;
  D3DXMatrixRotationYawPitchRoll(&turn, 0.7f, -1.1f, 2.3f);
  D3DXVECTOR3 turned;
  D3DXVec3TransformNormal(&turned, &dir, &turn);
  std::vector<float> coefficients = eval(6, dir), out(36);
  EXPECT_EQ(D3DXSHRotate(out.data(), 6, &turn, coefficients.data()), out.data());
  expect_coefficients(out, eval(6, turned));
  D3DXSHRotate(coefficients.data(), 6, &turn, coefficients.data());  // in place
  expect_coefficients(coefficients, eval(6, turned));

  D3DXMATRIX about_z;
  D3DXMatrixRotationZ(&about_z, 1.3f);
  D3DXVec3TransformNormal(&turned, &dir, &about_z);
  EXPECT_EQ(D3DXSHRotateZ(out.data(), 5, 1.3f, eval(5, dir).data()), out.data());
  expect_coefficients({out.begin(), out.begin() + 25}, eval(5, turned));
}

TEST(SphericalHarmonics, LightsHaveTheDocumentedShapeAndScale) {
  const D3DXVECTOR3 up(0, 0, 1);
  float r[9], g[9], b[9];
  // Directional, order 3: 16 pi / 17 Y(up) gives exit radiance 1 (pi + 2pi + 5pi/4 = 17pi/4).
  ASSERT_EQ(D3DXSHEvalDirectionalLight(3, &up, 1, 0.5f, 0, r, g, b), D3D_OK);
  const float k = 16 * kPi / 17;
  expect_coefficients({r, r + 9}, {0.282095f * k, 0, 0.488603f * k, 0, 0, 0, 0.630783f * k, 0, 0});
  EXPECT_NEAR(g[2], 0.5f * r[2], kTolerance);
  EXPECT_EQ(b[2], 0.0f);
  // Hemisphere, white above and black below: 6/5 (1 + z) / 2.
  ASSERT_EQ(D3DXSHEvalHemisphereLight(3, &up, D3DXCOLOR(1, 1, 1, 1), D3DXCOLOR(0, 0, 0, 1), r, nullptr, nullptr),
            D3D_OK);
  expect_coefficients({r, r + 9}, {0.6f * 2 * std::sqrt(kPi), 0, 0.6f * 4 * kPi / 3 * 0.488603f, 0, 0, 0, 0, 0, 0});
  // A cone over the whole sphere is uniform radiance, 1 to give exit radiance 1; a very narrow
  // one is the directional light.
  ASSERT_EQ(D3DXSHEvalConeLight(3, &up, kPi, 1, 1, 1, r, nullptr, nullptr), D3D_OK);
  expect_coefficients({r, r + 9}, {2 * std::sqrt(kPi), 0, 0, 0, 0, 0, 0, 0, 0});
  float directional[9];
  D3DXSHEvalDirectionalLight(3, &up, 1, 1, 1, directional, nullptr, nullptr);
  D3DXSHEvalConeLight(3, &up, 1e-6f, 1, 1, 1, r, nullptr, nullptr);
  expect_coefficients({r, r + 9}, {directional, directional + 9});
  // A sphere of radius 1 two units up covers a cone of 30 degrees: Y(0,0) times its solid angle.
  const D3DXVECTOR3 above(0, 0, 2);
  ASSERT_EQ(D3DXSHEvalSphericalLight(3, &above, 1, 1, 1, 1, r, nullptr, nullptr), D3D_OK);
  EXPECT_NEAR(r[0], 0.282095f * 2 * kPi * (1 - std::sqrt(3.0f) / 2), kTolerance);
  ASSERT_EQ(D3DXSHEvalSphericalLight(3, &above, 3, 2, 2, 2, r, nullptr, nullptr), D3D_OK);  // inside it
  expect_coefficients({r, r + 9}, {2 * 2 * std::sqrt(kPi), 0, 0, 0, 0, 0, 0, 0, 0});
}

TEST(SphericalHarmonics, OrdersOutsideTwoToSixAndNullPointersAreRefused) {
  const D3DXVECTOR3 up(0, 0, 1);
  float out[49];
  EXPECT_EQ(D3DXSHEvalDirection(out, 1, &up), nullptr);
  EXPECT_EQ(D3DXSHEvalDirection(out, 7, &up), nullptr);
  EXPECT_EQ(D3DXSHEvalDirection(out, 3, nullptr), nullptr);
  EXPECT_EQ(D3DXSHRotateZ(out, 7, 1, out), nullptr);
  EXPECT_EQ(D3DXSHEvalDirectionalLight(7, &up, 1, 1, 1, out, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXSHEvalConeLight(3, &up, -1, 1, 1, 1, out, nullptr, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXSHEvalHemisphereLight(3, &up, D3DXCOLOR(), D3DXCOLOR(), nullptr, out, out), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXSHEvalSphericalLight(3, nullptr, 1, 1, 1, 1, out, nullptr, nullptr), D3DERR_INVALIDCALL);
}

}  // namespace
