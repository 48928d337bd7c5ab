// Vector functions against the documented formulas.
#include <d3dx9math.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

void expect_vec3(const D3DXVECTOR3& actual, float x, float y, float z, const char* what) {
  EXPECT_FLOAT_EQ(actual.x, x) << what;
  EXPECT_FLOAT_EQ(actual.y, y) << what;
  EXPECT_FLOAT_EQ(actual.z, z) << what;
}

TEST(Vector, ArithmeticProductsAndLength) {
  const D3DXVECTOR3 a(1, 2, 3), b(-2, 0.5f, 4);
  D3DXVECTOR3 out;
  expect_vec3(*D3DXVec3Add(&out, &a, &b), -1, 2.5f, 7, "add");
  expect_vec3(*D3DXVec3Subtract(&out, &a, &b), 3, 1.5f, -1, "subtract");
  expect_vec3(*D3DXVec3Scale(&out, &a, -2), -2, -4, -6, "scale");
  expect_vec3(*D3DXVec3Cross(&out, &a, &b), 2 * 4 - 3 * 0.5f, 3 * -2 - 1 * 4, 1 * 0.5f - 2 * -2, "cross");
  const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
  expect_vec3(*D3DXVec3Cross(&out, &x, &y), 0, 0, 1, "x cross y = z");
  EXPECT_FLOAT_EQ(D3DXVec3Dot(&a, &b), -2 + 1 + 12);
  EXPECT_FLOAT_EQ(D3DXVec3LengthSq(&a), 14);
  EXPECT_FLOAT_EQ(D3DXVec3Length(&a), std::sqrt(14.0f));
  const D3DXVECTOR4 p(1, 2, 3, 4), q(4, 3, 2, 1);
  EXPECT_FLOAT_EQ(D3DXVec4Dot(&p, &q), 20);
}

TEST(Vector, NormalizeAndAliasing) {
  D3DXVECTOR3 v(3, 0, 4);
  D3DXVec3Normalize(&v, &v);
  expect_vec3(v, 0.6f, 0, 0.8f, "normalise in place");
  const D3DXVECTOR3 zero(0, 0, 0);
  D3DXVECTOR3 out(9, 9, 9);
  expect_vec3(*D3DXVec3Normalize(&out, &zero), 0, 0, 0, "zero stays zero");
  D3DXVECTOR3 a(1, 0, 0);
  const D3DXVECTOR3 b(0, 1, 0);
  D3DXVec3Cross(&a, &a, &b);
  expect_vec3(a, 0, 0, 1, "cross into its first operand");
}

TEST(Vector, TransformsDifferInTranslationAndDivide) {
  // Scale by 2, translate by (1, 2, 3), and put z into w (as a projection does).
  const D3DXMATRIX m(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 1, 1, 2, 3, 0);
  const D3DXVECTOR3 p(1, 1, 2);
  D3DXVECTOR4 full;
  D3DXVec3Transform(&full, &p, &m);
  EXPECT_EQ(full, D3DXVECTOR4(3, 4, 7, 2));
  D3DXVECTOR3 out;
  expect_vec3(*D3DXVec3TransformCoord(&out, &p, &m), 1.5f, 2, 3.5f, "coord divides by w");
  expect_vec3(*D3DXVec3TransformNormal(&out, &p, &m), 2, 2, 4, "normal ignores row 4");
  const D3DXVECTOR4 p4(1, 1, 2, 0);
  D3DXVec4Transform(&full, &p4, &m);
  EXPECT_EQ(full, D3DXVECTOR4(2, 2, 4, 2));
  D3DXVECTOR3 in_place(1, 1, 2);
  D3DXVec3TransformCoord(&in_place, &in_place, &m);
  expect_vec3(in_place, 1.5f, 2, 3.5f, "in place");
}

}  // namespace
