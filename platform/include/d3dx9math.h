// <d3dx9math.h>: D3DX vectors and matrices.
//
// Row vectors and row-major matrices, as D3DMATRIX: a point p is transformed as p * M, and
// in A * B the transformation A applies first. Every function is single precision and
// bit-for-bit repeatable, and returns its output pointer so calls can be chained.
// Included by <d3dx9.h>.
#pragma once

#include <math.h>  // as the real header: programs use sin, cos, sqrtf through it

#include <d3d9.h>

#define D3DX_PI ((FLOAT)3.141592654f)
#define D3DX_1BYPI ((FLOAT)0.318309886f)
#define D3DXToRadian(degree) ((degree) * (D3DX_PI / 180.0f))
#define D3DXToDegree(radian) ((radian) * (180.0f / D3DX_PI))

// >>types
// Operators that only add, subtract or scale component-wise are inline; products that sum terms
// (quaternion product, matrix product) are out of line so their rounding is the library's own.
// Each type's `operator&() &&` gives the address of a temporary, as in
// D3DXVec3Normalize(&v, &D3DXVECTOR3(1, 2, 3)): MSVC accepts that (the temporary lives to the end
// of the full expression), and programs written for it rely on it.
struct D3DXMATRIX;
struct D3DXQUATERNION;

struct D3DXVECTOR2 {
  FLOAT x, y;
  D3DXVECTOR2() = default;
  D3DXVECTOR2(const FLOAT* f) : x(f ? f[0] : 0.0f), y(f ? f[1] : 0.0f) {}
  D3DXVECTOR2(FLOAT fx, FLOAT fy) : x(fx), y(fy) {}
  operator FLOAT*() { return &x; }
  operator const FLOAT*() const { return &x; }
  D3DXVECTOR2* operator&() && { return this; }
  D3DXVECTOR2& operator+=(const D3DXVECTOR2& v) {
    x += v.x;
    y += v.y;
    return *this;
  }
  D3DXVECTOR2& operator-=(const D3DXVECTOR2& v) {
    x -= v.x;
    y -= v.y;
    return *this;
  }
  D3DXVECTOR2& operator*=(FLOAT f) {
    x *= f;
    y *= f;
    return *this;
  }
  D3DXVECTOR2& operator/=(FLOAT f) {
    x /= f;
    y /= f;
    return *this;
  }
  D3DXVECTOR2 operator+() const { return *this; }
  D3DXVECTOR2 operator-() const { return D3DXVECTOR2(-x, -y); }
  D3DXVECTOR2 operator+(const D3DXVECTOR2& v) const { return D3DXVECTOR2(x + v.x, y + v.y); }
  D3DXVECTOR2 operator-(const D3DXVECTOR2& v) const { return D3DXVECTOR2(x - v.x, y - v.y); }
  D3DXVECTOR2 operator*(FLOAT f) const { return D3DXVECTOR2(x * f, y * f); }
  D3DXVECTOR2 operator/(FLOAT f) const { return D3DXVECTOR2(x / f, y / f); }
  friend D3DXVECTOR2 operator*(FLOAT f, const D3DXVECTOR2& v) { return v * f; }
  bool operator==(const D3DXVECTOR2& v) const { return x == v.x && y == v.y; }
  bool operator!=(const D3DXVECTOR2& v) const { return !(*this == v); }
};
typedef D3DXVECTOR2* LPD3DXVECTOR2;

struct D3DXVECTOR3 : D3DVECTOR {
  D3DXVECTOR3() = default;
  D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}
  D3DXVECTOR3(const FLOAT* f) : D3DVECTOR{f ? f[0] : 0.0f, f ? f[1] : 0.0f, f ? f[2] : 0.0f} {}
  D3DXVECTOR3(FLOAT fx, FLOAT fy, FLOAT fz) : D3DVECTOR{fx, fy, fz} {}
  operator FLOAT*() { return &x; }
  operator const FLOAT*() const { return &x; }
  D3DXVECTOR3* operator&() && { return this; }
  D3DXVECTOR3& operator+=(const D3DXVECTOR3& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
  }
  D3DXVECTOR3& operator-=(const D3DXVECTOR3& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
  }
  D3DXVECTOR3& operator*=(FLOAT f) {
    x *= f;
    y *= f;
    z *= f;
    return *this;
  }
  D3DXVECTOR3& operator/=(FLOAT f) {
    x /= f;
    y /= f;
    z /= f;
    return *this;
  }
  D3DXVECTOR3 operator+() const { return *this; }
  D3DXVECTOR3 operator-() const { return D3DXVECTOR3(-x, -y, -z); }
  D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const { return D3DXVECTOR3(x + v.x, y + v.y, z + v.z); }
  D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const { return D3DXVECTOR3(x - v.x, y - v.y, z - v.z); }
  D3DXVECTOR3 operator*(FLOAT f) const { return D3DXVECTOR3(x * f, y * f, z * f); }
  D3DXVECTOR3 operator/(FLOAT f) const { return D3DXVECTOR3(x / f, y / f, z / f); }
  friend D3DXVECTOR3 operator*(FLOAT f, const D3DXVECTOR3& v) { return v * f; }
  bool operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
  bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};
typedef D3DXVECTOR3* LPD3DXVECTOR3;

struct D3DXVECTOR4 {
  FLOAT x, y, z, w;
  D3DXVECTOR4() = default;
  D3DXVECTOR4(const FLOAT* f) : x(f ? f[0] : 0.0f), y(f ? f[1] : 0.0f), z(f ? f[2] : 0.0f), w(f ? f[3] : 0.0f) {}
  D3DXVECTOR4(FLOAT fx, FLOAT fy, FLOAT fz, FLOAT fw) : x(fx), y(fy), z(fz), w(fw) {}
  D3DXVECTOR4(const D3DVECTOR& v, FLOAT fw) : x(v.x), y(v.y), z(v.z), w(fw) {}
  operator FLOAT*() { return &x; }
  operator const FLOAT*() const { return &x; }
  D3DXVECTOR4* operator&() && { return this; }
  D3DXVECTOR4& operator+=(const D3DXVECTOR4& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    w += v.w;
    return *this;
  }
  D3DXVECTOR4& operator-=(const D3DXVECTOR4& v) {
    x -= v.x;
    y -= v.y;
    z -= v.z;
    w -= v.w;
    return *this;
  }
  D3DXVECTOR4& operator*=(FLOAT f) {
    x *= f;
    y *= f;
    z *= f;
    w *= f;
    return *this;
  }
  D3DXVECTOR4& operator/=(FLOAT f) {
    x /= f;
    y /= f;
    z /= f;
    w /= f;
    return *this;
  }
  D3DXVECTOR4 operator+() const { return *this; }
  D3DXVECTOR4 operator-() const { return D3DXVECTOR4(-x, -y, -z, -w); }
  D3DXVECTOR4 operator+(const D3DXVECTOR4& v) const { return D3DXVECTOR4(x + v.x, y + v.y, z + v.z, w + v.w); }
  D3DXVECTOR4 operator-(const D3DXVECTOR4& v) const { return D3DXVECTOR4(x - v.x, y - v.y, z - v.z, w - v.w); }
  D3DXVECTOR4 operator*(FLOAT f) const { return D3DXVECTOR4(x * f, y * f, z * f, w * f); }
  D3DXVECTOR4 operator/(FLOAT f) const { return D3DXVECTOR4(x / f, y / f, z / f, w / f); }
  friend D3DXVECTOR4 operator*(FLOAT f, const D3DXVECTOR4& v) { return v * f; }
  bool operator==(const D3DXVECTOR4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
  bool operator!=(const D3DXVECTOR4& v) const { return !(*this == v); }
};
typedef D3DXVECTOR4* LPD3DXVECTOR4;

struct D3DXMATRIX : D3DMATRIX {
  D3DXMATRIX() = default;
  D3DXMATRIX(const D3DMATRIX& m) : D3DMATRIX(m) {}
  D3DXMATRIX(const FLOAT* f);  // 16 floats, row by row (NULL: identity)
  D3DXMATRIX(FLOAT f11, FLOAT f12, FLOAT f13, FLOAT f14, FLOAT f21, FLOAT f22, FLOAT f23, FLOAT f24, FLOAT f31,
             FLOAT f32, FLOAT f33, FLOAT f34, FLOAT f41, FLOAT f42, FLOAT f43, FLOAT f44);
  FLOAT& operator()(UINT row, UINT col) { return m[row][col]; }
  FLOAT operator()(UINT row, UINT col) const { return m[row][col]; }
  operator FLOAT*() { return &_11; }
  operator const FLOAT*() const { return &_11; }
  D3DXMATRIX* operator&() && { return this; }
  D3DXMATRIX& operator*=(const D3DXMATRIX& b);  // matrix product: *this = *this * b
  D3DXMATRIX& operator+=(const D3DXMATRIX& b);
  D3DXMATRIX& operator-=(const D3DXMATRIX& b);
  D3DXMATRIX& operator*=(FLOAT f);
  D3DXMATRIX& operator/=(FLOAT f);
  D3DXMATRIX operator+() const { return *this; }
  D3DXMATRIX operator-() const;
  D3DXMATRIX operator*(const D3DXMATRIX& b) const;
  D3DXMATRIX operator+(const D3DXMATRIX& b) const;
  D3DXMATRIX operator-(const D3DXMATRIX& b) const;
  D3DXMATRIX operator*(FLOAT f) const;
  D3DXMATRIX operator/(FLOAT f) const;
  friend D3DXMATRIX operator*(FLOAT f, const D3DXMATRIX& m) { return m * f; }
  bool operator==(const D3DXMATRIX& b) const;
  bool operator!=(const D3DXMATRIX& b) const { return !(*this == b); }
};
typedef D3DXMATRIX* LPD3DXMATRIX;

// A matrix on a 16-byte boundary (for SIMD code); otherwise a D3DXMATRIX.
typedef struct alignas(16) _D3DXMATRIXA16 : D3DXMATRIX {
  _D3DXMATRIXA16() = default;
  _D3DXMATRIXA16(const D3DMATRIX& m) : D3DXMATRIX(m) {}
  _D3DXMATRIXA16(const FLOAT* f) : D3DXMATRIX(f) {}
  _D3DXMATRIXA16(FLOAT f11, FLOAT f12, FLOAT f13, FLOAT f14, FLOAT f21, FLOAT f22, FLOAT f23, FLOAT f24, FLOAT f31,
                 FLOAT f32, FLOAT f33, FLOAT f34, FLOAT f41, FLOAT f42, FLOAT f43, FLOAT f44)
      : D3DXMATRIX(f11, f12, f13, f14, f21, f22, f23, f24, f31, f32, f33, f34, f41, f42, f43, f44) {}
  _D3DXMATRIXA16& operator=(const D3DXMATRIX& m) {
    D3DXMATRIX::operator=(m);
    return *this;
  }
} D3DXMATRIXA16, *LPD3DXMATRIXA16;

// x, y, z: the vector part; w: the scalar part. A rotation by angle a about unit axis v is
// (sin(a/2) v, cos(a/2)).
struct D3DXQUATERNION {
  FLOAT x, y, z, w;
  D3DXQUATERNION() = default;
  D3DXQUATERNION(const FLOAT* f) : x(f ? f[0] : 0.0f), y(f ? f[1] : 0.0f), z(f ? f[2] : 0.0f), w(f ? f[3] : 0.0f) {}
  D3DXQUATERNION(FLOAT fx, FLOAT fy, FLOAT fz, FLOAT fw) : x(fx), y(fy), z(fz), w(fw) {}
  operator FLOAT*() { return &x; }
  operator const FLOAT*() const { return &x; }
  D3DXQUATERNION* operator&() && { return this; }
  D3DXQUATERNION& operator+=(const D3DXQUATERNION& q) {
    x += q.x;
    y += q.y;
    z += q.z;
    w += q.w;
    return *this;
  }
  D3DXQUATERNION& operator-=(const D3DXQUATERNION& q) {
    x -= q.x;
    y -= q.y;
    z -= q.z;
    w -= q.w;
    return *this;
  }
  D3DXQUATERNION& operator*=(const D3DXQUATERNION& q);  // D3DXQuaternionMultiply(this, this, &q)
  D3DXQUATERNION& operator*=(FLOAT f) {
    x *= f;
    y *= f;
    z *= f;
    w *= f;
    return *this;
  }
  D3DXQUATERNION& operator/=(FLOAT f) {
    x /= f;
    y /= f;
    z /= f;
    w /= f;
    return *this;
  }
  D3DXQUATERNION operator+() const { return *this; }
  D3DXQUATERNION operator-() const { return D3DXQUATERNION(-x, -y, -z, -w); }
  D3DXQUATERNION operator+(const D3DXQUATERNION& q) const { return D3DXQUATERNION(x + q.x, y + q.y, z + q.z, w + q.w); }
  D3DXQUATERNION operator-(const D3DXQUATERNION& q) const { return D3DXQUATERNION(x - q.x, y - q.y, z - q.z, w - q.w); }
  D3DXQUATERNION operator*(const D3DXQUATERNION& q) const;
  D3DXQUATERNION operator*(FLOAT f) const { return D3DXQUATERNION(x * f, y * f, z * f, w * f); }
  D3DXQUATERNION operator/(FLOAT f) const { return D3DXQUATERNION(x / f, y / f, z / f, w / f); }
  friend D3DXQUATERNION operator*(FLOAT f, const D3DXQUATERNION& q) { return q * f; }
  bool operator==(const D3DXQUATERNION& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
  bool operator!=(const D3DXQUATERNION& q) const { return !(*this == q); }
};
typedef D3DXQUATERNION* LPD3DXQUATERNION;

// The plane a*x + b*y + c*z + d*w = 0 (points have w = 1): (a, b, c) is the normal.
struct D3DXPLANE {
  FLOAT a, b, c, d;
  D3DXPLANE() = default;
  D3DXPLANE(const FLOAT* f) : a(f ? f[0] : 0.0f), b(f ? f[1] : 0.0f), c(f ? f[2] : 0.0f), d(f ? f[3] : 0.0f) {}
  D3DXPLANE(FLOAT fa, FLOAT fb, FLOAT fc, FLOAT fd) : a(fa), b(fb), c(fc), d(fd) {}
  operator FLOAT*() { return &a; }
  operator const FLOAT*() const { return &a; }
  D3DXPLANE* operator&() && { return this; }
  D3DXPLANE& operator*=(FLOAT f) {
    a *= f;
    b *= f;
    c *= f;
    d *= f;
    return *this;
  }
  D3DXPLANE& operator/=(FLOAT f) {
    a /= f;
    b /= f;
    c /= f;
    d /= f;
    return *this;
  }
  D3DXPLANE operator+() const { return *this; }
  D3DXPLANE operator-() const { return D3DXPLANE(-a, -b, -c, -d); }
  D3DXPLANE operator*(FLOAT f) const { return D3DXPLANE(a * f, b * f, c * f, d * f); }
  D3DXPLANE operator/(FLOAT f) const { return D3DXPLANE(a / f, b / f, c / f, d / f); }
  friend D3DXPLANE operator*(FLOAT f, const D3DXPLANE& p) { return p * f; }
  bool operator==(const D3DXPLANE& p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }
  bool operator!=(const D3DXPLANE& p) const { return !(*this == p); }
};
typedef D3DXPLANE* LPD3DXPLANE;

// A colour with float channels, nominally 0..1 (not clamped until it becomes a DWORD).
struct D3DXCOLOR {
  FLOAT r, g, b, a;
  D3DXCOLOR() = default;
  D3DXCOLOR(DWORD argb);  // each 8-bit channel / 255
  D3DXCOLOR(const FLOAT* f) : r(f ? f[0] : 0.0f), g(f ? f[1] : 0.0f), b(f ? f[2] : 0.0f), a(f ? f[3] : 0.0f) {}
  D3DXCOLOR(const D3DCOLORVALUE& c) : r(c.r), g(c.g), b(c.b), a(c.a) {}
  D3DXCOLOR(FLOAT fr, FLOAT fg, FLOAT fb, FLOAT fa) : r(fr), g(fg), b(fb), a(fa) {}
  operator DWORD() const;  // 0xAARRGGBB, each channel clamped to 0..1 and rounded
  operator FLOAT*() { return &r; }
  operator const FLOAT*() const { return &r; }
  D3DXCOLOR* operator&() && { return this; }
  operator D3DCOLORVALUE*() { return reinterpret_cast<D3DCOLORVALUE*>(&r); }
  operator const D3DCOLORVALUE*() const { return reinterpret_cast<const D3DCOLORVALUE*>(&r); }
  operator D3DCOLORVALUE&() { return *reinterpret_cast<D3DCOLORVALUE*>(&r); }
  operator const D3DCOLORVALUE&() const { return *reinterpret_cast<const D3DCOLORVALUE*>(&r); }
  D3DXCOLOR& operator+=(const D3DXCOLOR& c) {
    r += c.r;
    g += c.g;
    b += c.b;
    a += c.a;
    return *this;
  }
  D3DXCOLOR& operator-=(const D3DXCOLOR& c) {
    r -= c.r;
    g -= c.g;
    b -= c.b;
    a -= c.a;
    return *this;
  }
  D3DXCOLOR& operator*=(FLOAT f) {
    r *= f;
    g *= f;
    b *= f;
    a *= f;
    return *this;
  }
  D3DXCOLOR& operator/=(FLOAT f) {
    r /= f;
    g /= f;
    b /= f;
    a /= f;
    return *this;
  }
  D3DXCOLOR operator+() const { return *this; }
  D3DXCOLOR operator-() const { return D3DXCOLOR(-r, -g, -b, -a); }
  D3DXCOLOR operator+(const D3DXCOLOR& c) const { return D3DXCOLOR(r + c.r, g + c.g, b + c.b, a + c.a); }
  D3DXCOLOR operator-(const D3DXCOLOR& c) const { return D3DXCOLOR(r - c.r, g - c.g, b - c.b, a - c.a); }
  D3DXCOLOR operator*(FLOAT f) const { return D3DXCOLOR(r * f, g * f, b * f, a * f); }
  D3DXCOLOR operator/(FLOAT f) const { return D3DXCOLOR(r / f, g / f, b / f, a / f); }
  friend D3DXCOLOR operator*(FLOAT f, const D3DXCOLOR& c) { return c * f; }
  bool operator==(const D3DXCOLOR& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
  bool operator!=(const D3DXCOLOR& c) const { return !(*this == c); }
};
typedef D3DXCOLOR* LPD3DXCOLOR;

// A 16-bit float (IEEE 754 half: 1 sign, 5 exponent, 10 mantissa bits).
struct D3DXFLOAT16 {
  WORD value;
  D3DXFLOAT16() = default;
  D3DXFLOAT16(FLOAT f);  // rounded to nearest, ties to even
  D3DXFLOAT16(const D3DXFLOAT16& f) = default;
  D3DXFLOAT16& operator=(const D3DXFLOAT16& f) = default;
  operator FLOAT() const;
  bool operator==(const D3DXFLOAT16& f) const;  // as values: +0 == -0, NaN != NaN
  bool operator!=(const D3DXFLOAT16& f) const { return !(*this == f); }
};
typedef D3DXFLOAT16* LPD3DXFLOAT16;

struct D3DXVECTOR2_16F {
  D3DXFLOAT16 x, y;
};
struct D3DXVECTOR3_16F {
  D3DXFLOAT16 x, y, z;
};
struct D3DXVECTOR4_16F {
  D3DXFLOAT16 x, y, z, w;
};

// >>functions
// Every function returns its output pointer, or NULL (writing nothing) when a required pointer
// is NULL. The output may alias any input. "Optional" pointer arguments may be NULL.

// >>2D vectors
FLOAT WINAPI D3DXVec2Length(const D3DXVECTOR2* pV);
FLOAT WINAPI D3DXVec2LengthSq(const D3DXVECTOR2* pV);
FLOAT WINAPI D3DXVec2Dot(const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2);
// The z of the 3D cross product: x1 * y2 - y1 * x2 (positive when pV2 is counter-clockwise of pV1).
FLOAT WINAPI D3DXVec2CCW(const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2);
D3DXVECTOR2* WINAPI D3DXVec2Add(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2);
D3DXVECTOR2* WINAPI D3DXVec2Subtract(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2);
D3DXVECTOR2* WINAPI D3DXVec2Minimize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2);
D3DXVECTOR2* WINAPI D3DXVec2Maximize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2);
D3DXVECTOR2* WINAPI D3DXVec2Scale(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, FLOAT s);
// pV1 + s * (pV2 - pV1).
D3DXVECTOR2* WINAPI D3DXVec2Lerp(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2, FLOAT s);
D3DXVECTOR2* WINAPI D3DXVec2Normalize(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV);  // zero stays zero
// (2s^3 - 3s^2 + 1) V1 + (s^3 - 2s^2 + s) T1 + (-2s^3 + 3s^2) V2 + (s^3 - s^2) T2.
D3DXVECTOR2* WINAPI D3DXVec2Hermite(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pT1,
                                    const D3DXVECTOR2* pV2, const D3DXVECTOR2* pT2, FLOAT s);
// The Hermite curve from V1 to V2 with tangents (V2 - V0) / 2 and (V3 - V1) / 2.
D3DXVECTOR2* WINAPI D3DXVec2CatmullRom(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV0, const D3DXVECTOR2* pV1,
                                       const D3DXVECTOR2* pV2, const D3DXVECTOR2* pV3, FLOAT s);
// V1 + f (V2 - V1) + g (V3 - V1).
D3DXVECTOR2* WINAPI D3DXVec2BaryCentric(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV1, const D3DXVECTOR2* pV2,
                                        const D3DXVECTOR2* pV3, FLOAT f, FLOAT g);
D3DXVECTOR4* WINAPI D3DXVec2Transform(D3DXVECTOR4* pOut, const D3DXVECTOR2* pV,
                                      const D3DXMATRIX* pM);  // (x, y, 0, 1) M
D3DXVECTOR2* WINAPI D3DXVec2TransformCoord(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM);
D3DXVECTOR2* WINAPI D3DXVec2TransformNormal(D3DXVECTOR2* pOut, const D3DXVECTOR2* pV, const D3DXMATRIX* pM);
// The array forms transform n elements; strides are in bytes.
D3DXVECTOR4* WINAPI D3DXVec2TransformArray(D3DXVECTOR4* pOut, UINT OutStride, const D3DXVECTOR2* pV, UINT VStride,
                                           const D3DXMATRIX* pM, UINT n);
D3DXVECTOR2* WINAPI D3DXVec2TransformCoordArray(D3DXVECTOR2* pOut, UINT OutStride, const D3DXVECTOR2* pV, UINT VStride,
                                                const D3DXMATRIX* pM, UINT n);
D3DXVECTOR2* WINAPI D3DXVec2TransformNormalArray(D3DXVECTOR2* pOut, UINT OutStride, const D3DXVECTOR2* pV, UINT VStride,
                                                 const D3DXMATRIX* pM, UINT n);

// >>3D vectors
FLOAT WINAPI D3DXVec3Length(const D3DXVECTOR3* pV);
FLOAT WINAPI D3DXVec3LengthSq(const D3DXVECTOR3* pV);
FLOAT WINAPI D3DXVec3Dot(const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2);
D3DXVECTOR3* WINAPI D3DXVec3Cross(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2);
D3DXVECTOR3* WINAPI D3DXVec3Add(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2);
D3DXVECTOR3* WINAPI D3DXVec3Subtract(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2);
D3DXVECTOR3* WINAPI D3DXVec3Minimize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2);
D3DXVECTOR3* WINAPI D3DXVec3Maximize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2);
D3DXVECTOR3* WINAPI D3DXVec3Scale(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, FLOAT s);
D3DXVECTOR3* WINAPI D3DXVec3Lerp(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2, FLOAT s);
D3DXVECTOR3* WINAPI D3DXVec3Normalize(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV);  // zero stays zero
D3DXVECTOR3* WINAPI D3DXVec3Hermite(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pT1,
                                    const D3DXVECTOR3* pV2, const D3DXVECTOR3* pT2, FLOAT s);
D3DXVECTOR3* WINAPI D3DXVec3CatmullRom(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV0, const D3DXVECTOR3* pV1,
                                       const D3DXVECTOR3* pV2, const D3DXVECTOR3* pV3, FLOAT s);
D3DXVECTOR3* WINAPI D3DXVec3BaryCentric(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2,
                                        const D3DXVECTOR3* pV3, FLOAT f, FLOAT g);
// (x, y, z, 1) * M as a D3DXVECTOR4, no divide.
D3DXVECTOR4* WINAPI D3DXVec3Transform(D3DXVECTOR4* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM);
// (x, y, z, 1) * M, divided by the resulting w.
D3DXVECTOR3* WINAPI D3DXVec3TransformCoord(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM);
// (x, y, z, 0) * M: directions, no translation.
D3DXVECTOR3* WINAPI D3DXVec3TransformNormal(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DXMATRIX* pM);
D3DXVECTOR4* WINAPI D3DXVec3TransformArray(D3DXVECTOR4* pOut, UINT OutStride, const D3DXVECTOR3* pV, UINT VStride,
                                           const D3DXMATRIX* pM, UINT n);
D3DXVECTOR3* WINAPI D3DXVec3TransformCoordArray(D3DXVECTOR3* pOut, UINT OutStride, const D3DXVECTOR3* pV, UINT VStride,
                                                const D3DXMATRIX* pM, UINT n);
D3DXVECTOR3* WINAPI D3DXVec3TransformNormalArray(D3DXVECTOR3* pOut, UINT OutStride, const D3DXVECTOR3* pV, UINT VStride,
                                                 const D3DXMATRIX* pM, UINT n);
// Object space to screen space: (x, y, z, 1) * World * View * Projection, divided by w, then
// X + (1 + x) W/2, Y + (1 - y) H/2, MinZ + z (MaxZ - MinZ). Any of the optional pointers (the
// viewport and the three matrices) may be NULL: that step is left out.
D3DXVECTOR3* WINAPI D3DXVec3Project(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DVIEWPORT9* pViewport,
                                    const D3DXMATRIX* pProjection, const D3DXMATRIX* pView, const D3DXMATRIX* pWorld);
// The inverse of D3DXVec3Project; NULL when World * View * Projection is singular.
D3DXVECTOR3* WINAPI D3DXVec3Unproject(D3DXVECTOR3* pOut, const D3DXVECTOR3* pV, const D3DVIEWPORT9* pViewport,
                                      const D3DXMATRIX* pProjection, const D3DXMATRIX* pView, const D3DXMATRIX* pWorld);
D3DXVECTOR3* WINAPI D3DXVec3ProjectArray(D3DXVECTOR3* pOut, UINT OutStride, const D3DXVECTOR3* pV, UINT VStride,
                                         const D3DVIEWPORT9* pViewport, const D3DXMATRIX* pProjection,
                                         const D3DXMATRIX* pView, const D3DXMATRIX* pWorld, UINT n);
D3DXVECTOR3* WINAPI D3DXVec3UnprojectArray(D3DXVECTOR3* pOut, UINT OutStride, const D3DXVECTOR3* pV, UINT VStride,
                                           const D3DVIEWPORT9* pViewport, const D3DXMATRIX* pProjection,
                                           const D3DXMATRIX* pView, const D3DXMATRIX* pWorld, UINT n);

// >>4D vectors
FLOAT WINAPI D3DXVec4Length(const D3DXVECTOR4* pV);
FLOAT WINAPI D3DXVec4LengthSq(const D3DXVECTOR4* pV);
FLOAT WINAPI D3DXVec4Dot(const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2);
D3DXVECTOR4* WINAPI D3DXVec4Add(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2);
D3DXVECTOR4* WINAPI D3DXVec4Subtract(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2);
D3DXVECTOR4* WINAPI D3DXVec4Minimize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2);
D3DXVECTOR4* WINAPI D3DXVec4Maximize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2);
D3DXVECTOR4* WINAPI D3DXVec4Scale(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, FLOAT s);
D3DXVECTOR4* WINAPI D3DXVec4Lerp(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2, FLOAT s);
// The vector orthogonal to all three (the determinant expansion, as the 3D cross product).
D3DXVECTOR4* WINAPI D3DXVec4Cross(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2,
                                  const D3DXVECTOR4* pV3);
D3DXVECTOR4* WINAPI D3DXVec4Normalize(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV);  // zero stays zero
D3DXVECTOR4* WINAPI D3DXVec4Hermite(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pT1,
                                    const D3DXVECTOR4* pV2, const D3DXVECTOR4* pT2, FLOAT s);
D3DXVECTOR4* WINAPI D3DXVec4CatmullRom(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV0, const D3DXVECTOR4* pV1,
                                       const D3DXVECTOR4* pV2, const D3DXVECTOR4* pV3, FLOAT s);
D3DXVECTOR4* WINAPI D3DXVec4BaryCentric(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV1, const D3DXVECTOR4* pV2,
                                        const D3DXVECTOR4* pV3, FLOAT f, FLOAT g);
D3DXVECTOR4* WINAPI D3DXVec4Transform(D3DXVECTOR4* pOut, const D3DXVECTOR4* pV, const D3DXMATRIX* pM);
D3DXVECTOR4* WINAPI D3DXVec4TransformArray(D3DXVECTOR4* pOut, UINT OutStride, const D3DXVECTOR4* pV, UINT VStride,
                                           const D3DXMATRIX* pM, UINT n);

// >>matrices
D3DXMATRIX* WINAPI D3DXMatrixIdentity(D3DXMATRIX* pOut);
BOOL WINAPI D3DXMatrixIsIdentity(const D3DXMATRIX* pM);
FLOAT WINAPI D3DXMatrixDeterminant(const D3DXMATRIX* pM);
// Splits an affine M into scaling, then rotation, then translation (M = S * R * T). The scale is
// the length of rows 1-3 (the first negated when M mirrors); fails with D3DERR_INVALIDCALL when a
// row has length 0 (or any pointer is NULL).
HRESULT WINAPI D3DXMatrixDecompose(D3DXVECTOR3* pOutScale, D3DXQUATERNION* pOutRotation, D3DXVECTOR3* pOutTranslation,
                                   const D3DXMATRIX* pM);
D3DXMATRIX* WINAPI D3DXMatrixTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM);
// pOut = pM1 * pM2 (pM1 applies first).
D3DXMATRIX* WINAPI D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2);
D3DXMATRIX* WINAPI D3DXMatrixMultiplyTranspose(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2);
// Returns NULL (and leaves *pOut untouched) when the matrix is singular.
D3DXMATRIX* WINAPI D3DXMatrixInverse(D3DXMATRIX* pOut, FLOAT* pDeterminant, const D3DXMATRIX* pM);
D3DXMATRIX* WINAPI D3DXMatrixScaling(D3DXMATRIX* pOut, FLOAT sx, FLOAT sy, FLOAT sz);
D3DXMATRIX* WINAPI D3DXMatrixTranslation(D3DXMATRIX* pOut, FLOAT x, FLOAT y, FLOAT z);
D3DXMATRIX* WINAPI D3DXMatrixRotationX(D3DXMATRIX* pOut, FLOAT Angle);  // radians
D3DXMATRIX* WINAPI D3DXMatrixRotationY(D3DXMATRIX* pOut, FLOAT Angle);
D3DXMATRIX* WINAPI D3DXMatrixRotationZ(D3DXMATRIX* pOut, FLOAT Angle);
D3DXMATRIX* WINAPI D3DXMatrixRotationAxis(D3DXMATRIX* pOut, const D3DXVECTOR3* pV, FLOAT Angle);
D3DXMATRIX* WINAPI D3DXMatrixRotationQuaternion(D3DXMATRIX* pOut, const D3DXQUATERNION* pQ);
// Roll about z first, then pitch about x, then yaw about y.
D3DXMATRIX* WINAPI D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* pOut, FLOAT Yaw, FLOAT Pitch, FLOAT Roll);
// Msc^-1 * Msr^-1 * Ms * Msr * Msc * Mrc^-1 * Mr * Mrc * Mt: scaling about a centre along rotated
// axes, rotation about a centre, translation. Every argument but pOut is optional.
D3DXMATRIX* WINAPI D3DXMatrixTransformation(D3DXMATRIX* pOut, const D3DXVECTOR3* pScalingCenter,
                                            const D3DXQUATERNION* pScalingRotation, const D3DXVECTOR3* pScaling,
                                            const D3DXVECTOR3* pRotationCenter, const D3DXQUATERNION* pRotation,
                                            const D3DXVECTOR3* pTranslation);
// The same in the xy plane (rotations about z, angles in radians).
D3DXMATRIX* WINAPI D3DXMatrixTransformation2D(D3DXMATRIX* pOut, const D3DXVECTOR2* pScalingCenter,
                                              FLOAT ScalingRotation, const D3DXVECTOR2* pScaling,
                                              const D3DXVECTOR2* pRotationCenter, FLOAT Rotation,
                                              const D3DXVECTOR2* pTranslation);
// Ms * Mrc^-1 * Mr * Mrc * Mt with uniform scaling.
D3DXMATRIX* WINAPI D3DXMatrixAffineTransformation(D3DXMATRIX* pOut, FLOAT Scaling, const D3DXVECTOR3* pRotationCenter,
                                                  const D3DXQUATERNION* pRotation, const D3DXVECTOR3* pTranslation);
D3DXMATRIX* WINAPI D3DXMatrixAffineTransformation2D(D3DXMATRIX* pOut, FLOAT Scaling, const D3DXVECTOR2* pRotationCenter,
                                                    FLOAT Rotation, const D3DXVECTOR2* pTranslation);
D3DXMATRIX* WINAPI D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                                      const D3DXVECTOR3* pUp);
D3DXMATRIX* WINAPI D3DXMatrixLookAtRH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                                      const D3DXVECTOR3* pUp);
// Projections map view depth zn..zf to z/w 0..1; left-handed ones look along +z, right-handed
// ones along -z.
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveLH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf);
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveRH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf);
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT Aspect, FLOAT zn, FLOAT zf);
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveFovRH(D3DXMATRIX* pOut, FLOAT fovy, FLOAT Aspect, FLOAT zn, FLOAT zf);
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveOffCenterLH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                                    FLOAT zf);
D3DXMATRIX* WINAPI D3DXMatrixPerspectiveOffCenterRH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn,
                                                    FLOAT zf);
D3DXMATRIX* WINAPI D3DXMatrixOrthoLH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf);
D3DXMATRIX* WINAPI D3DXMatrixOrthoRH(D3DXMATRIX* pOut, FLOAT w, FLOAT h, FLOAT zn, FLOAT zf);
D3DXMATRIX* WINAPI D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn, FLOAT zf);
D3DXMATRIX* WINAPI D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* pOut, FLOAT l, FLOAT r, FLOAT b, FLOAT t, FLOAT zn, FLOAT zf);
// Flattens geometry onto the plane as seen from the light (w = 0: a direction, 1: a point):
// P = normalize(plane), d = -dot(P, L), entry (i, j) = P_i * L_j, plus d on the diagonal.
D3DXMATRIX* WINAPI D3DXMatrixShadow(D3DXMATRIX* pOut, const D3DXVECTOR4* pLight, const D3DXPLANE* pPlane);
// Mirrors about the plane: P = normalize(plane), rows I - 2 (a, b, c) (P_i), row 4 -2 d (a, b, c).
D3DXMATRIX* WINAPI D3DXMatrixReflect(D3DXMATRIX* pOut, const D3DXPLANE* pPlane);

// >>quaternions
FLOAT WINAPI D3DXQuaternionLength(const D3DXQUATERNION* pQ);
FLOAT WINAPI D3DXQuaternionLengthSq(const D3DXQUATERNION* pQ);
FLOAT WINAPI D3DXQuaternionDot(const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2);
D3DXQUATERNION* WINAPI D3DXQuaternionIdentity(D3DXQUATERNION* pOut);  // (0, 0, 0, 1)
BOOL WINAPI D3DXQuaternionIsIdentity(const D3DXQUATERNION* pQ);
D3DXQUATERNION* WINAPI D3DXQuaternionConjugate(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ);  // (-x, -y, -z, w)
// Axis (x, y, z) as it is and angle 2 acos(w).
void WINAPI D3DXQuaternionToAxisAngle(const D3DXQUATERNION* pQ, D3DXVECTOR3* pAxis, FLOAT* pAngle);
D3DXQUATERNION* WINAPI D3DXQuaternionRotationMatrix(D3DXQUATERNION* pOut, const D3DXMATRIX* pM);
D3DXQUATERNION* WINAPI D3DXQuaternionRotationAxis(D3DXQUATERNION* pOut, const D3DXVECTOR3* pV, FLOAT Angle);
// The rotation of D3DXMatrixRotationYawPitchRoll.
D3DXQUATERNION* WINAPI D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* pOut, FLOAT Yaw, FLOAT Pitch, FLOAT Roll);
// The rotation pQ1 followed by pQ2: the quaternion product pQ2 pQ1.
D3DXQUATERNION* WINAPI D3DXQuaternionMultiply(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                              const D3DXQUATERNION* pQ2);
D3DXQUATERNION* WINAPI D3DXQuaternionNormalize(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ);
// conjugate / |q|^2; a zero quaternion stays zero.
D3DXQUATERNION* WINAPI D3DXQuaternionInverse(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ);
// Of a unit quaternion (cos t, sin t v): (0, t v).
D3DXQUATERNION* WINAPI D3DXQuaternionLn(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ);
// Of a pure quaternion (0, t v) with |v| = 1: (cos t, sin t v).
D3DXQUATERNION* WINAPI D3DXQuaternionExp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ);
// Spherical interpolation along the shorter arc (t = 0: pQ1, t = 1: pQ2).
D3DXQUATERNION* WINAPI D3DXQuaternionSlerp(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2,
                                           FLOAT t);
// Slerp(Slerp(pQ1, pC, t), Slerp(pA, pB, t), 2t(1 - t)).
D3DXQUATERNION* WINAPI D3DXQuaternionSquad(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pA,
                                           const D3DXQUATERNION* pB, const D3DXQUATERNION* pC, FLOAT t);
// The inner points A, B and C for D3DXQuaternionSquad between pQ1 and pQ2.
void WINAPI D3DXQuaternionSquadSetup(D3DXQUATERNION* pAOut, D3DXQUATERNION* pBOut, D3DXQUATERNION* pCOut,
                                     const D3DXQUATERNION* pQ0, const D3DXQUATERNION* pQ1, const D3DXQUATERNION* pQ2,
                                     const D3DXQUATERNION* pQ3);
// Slerp(Slerp(pQ1, pQ2, f + g), Slerp(pQ1, pQ3, f + g), g / (f + g)); pQ1 when f + g = 0.
D3DXQUATERNION* WINAPI D3DXQuaternionBaryCentric(D3DXQUATERNION* pOut, const D3DXQUATERNION* pQ1,
                                                 const D3DXQUATERNION* pQ2, const D3DXQUATERNION* pQ3, FLOAT f,
                                                 FLOAT g);

// >>planes
FLOAT WINAPI D3DXPlaneDot(const D3DXPLANE* pP, const D3DXVECTOR4* pV);        // a x + b y + c z + d w
FLOAT WINAPI D3DXPlaneDotCoord(const D3DXPLANE* pP, const D3DXVECTOR3* pV);   // w = 1
FLOAT WINAPI D3DXPlaneDotNormal(const D3DXPLANE* pP, const D3DXVECTOR3* pV);  // w = 0
D3DXPLANE* WINAPI D3DXPlaneScale(D3DXPLANE* pOut, const D3DXPLANE* pP, FLOAT s);
// Divides all four by |(a, b, c)| (a zero normal gives the zero plane).
D3DXPLANE* WINAPI D3DXPlaneNormalize(D3DXPLANE* pOut, const D3DXPLANE* pP);
// Where the line through pV1 and pV2 meets the plane; NULL when it is parallel to it.
D3DXVECTOR3* WINAPI D3DXPlaneIntersectLine(D3DXVECTOR3* pOut, const D3DXPLANE* pP, const D3DXVECTOR3* pV1,
                                           const D3DXVECTOR3* pV2);
D3DXPLANE* WINAPI D3DXPlaneFromPointNormal(D3DXPLANE* pOut, const D3DXVECTOR3* pPoint, const D3DXVECTOR3* pNormal);
// Normal normalize((V2 - V1) x (V3 - V1)), through V1.
D3DXPLANE* WINAPI D3DXPlaneFromPoints(D3DXPLANE* pOut, const D3DXVECTOR3* pV1, const D3DXVECTOR3* pV2,
                                      const D3DXVECTOR3* pV3);
// (a, b, c, d) * M; to move a plane by a transform, pass the inverse transpose of that transform.
D3DXPLANE* WINAPI D3DXPlaneTransform(D3DXPLANE* pOut, const D3DXPLANE* pP, const D3DXMATRIX* pM);
D3DXPLANE* WINAPI D3DXPlaneTransformArray(D3DXPLANE* pOut, UINT OutStride, const D3DXPLANE* pP, UINT PStride,
                                          const D3DXMATRIX* pM, UINT n);

// >>colours (alpha takes part unless said otherwise)
D3DXCOLOR* WINAPI D3DXColorNegative(D3DXCOLOR* pOut, const D3DXCOLOR* pC);  // 1 - r, 1 - g, 1 - b; alpha kept
D3DXCOLOR* WINAPI D3DXColorAdd(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2);
D3DXCOLOR* WINAPI D3DXColorSubtract(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2);
D3DXCOLOR* WINAPI D3DXColorScale(D3DXCOLOR* pOut, const D3DXCOLOR* pC, FLOAT s);
D3DXCOLOR* WINAPI D3DXColorModulate(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2);
D3DXCOLOR* WINAPI D3DXColorLerp(D3DXCOLOR* pOut, const D3DXCOLOR* pC1, const D3DXCOLOR* pC2, FLOAT s);
// 0.5 + c (x - 0.5) per colour channel; alpha kept.
D3DXCOLOR* WINAPI D3DXColorAdjustContrast(D3DXCOLOR* pOut, const D3DXCOLOR* pC, FLOAT c);
// grey + s (x - grey) with grey = 0.2125 r + 0.7154 g + 0.0721 b; alpha kept.
D3DXCOLOR* WINAPI D3DXColorAdjustSaturation(D3DXCOLOR* pOut, const D3DXCOLOR* pC, FLOAT s);

// >>miscellaneous
// The Fresnel reflectance of unpolarised light for the cosine of the angle of incidence and the
// relative refractive index: 0.5 (g - c)^2 / (g + c)^2 (1 + (c (g + c) - 1)^2 / (c (g - c) + 1)^2)
// with g = sqrt(n^2 + c^2 - 1).
FLOAT WINAPI D3DXFresnelTerm(FLOAT CosTheta, FLOAT RefractionIndex);
// n conversions; both return pOut.
D3DXFLOAT16* WINAPI D3DXFloat32To16Array(D3DXFLOAT16* pOut, const FLOAT* pIn, UINT n);
FLOAT* WINAPI D3DXFloat16To32Array(FLOAT* pOut, const D3DXFLOAT16* pIn, UINT n);

// >>spherical harmonics
// Real orthonormal harmonics with the Condon-Shortley phase: coefficient l*l + l + m holds Y(l,m),
// so Y(0,0) = 0.282095, Y(1,-1) = -0.488603 y, Y(1,0) = 0.488603 z, Y(1,1) = -0.488603 x. Orders run
// from D3DXSH_MINORDER to D3DXSH_MAXORDER (an order of n has n*n coefficients); a function given
// another order, or a NULL pointer, returns NULL (D3DERR_INVALIDCALL for the lights). Rotations
// take a function of the direction d to one of d * M (D3DXVec3TransformNormal), so a light along
// d moves along d * M; D3DXSHRotateZ(Angle) is D3DXSHRotate with D3DXMatrixRotationZ(Angle).
#define D3DXSH_MINORDER 2
#define D3DXSH_MAXORDER 6
FLOAT* WINAPI D3DXSHEvalDirection(FLOAT* pOut, UINT Order, const D3DXVECTOR3* pDir);  // pDir unit length
FLOAT* WINAPI D3DXSHAdd(FLOAT* pOut, UINT Order, const FLOAT* pA, const FLOAT* pB);
FLOAT* WINAPI D3DXSHScale(FLOAT* pOut, UINT Order, const FLOAT* pIn, const FLOAT Scale);
FLOAT WINAPI D3DXSHDot(UINT Order, const FLOAT* pA, const FLOAT* pB);
// The product of two functions of order n, projected back onto order n.
FLOAT* WINAPI D3DXSHMultiply2(FLOAT* pOut, const FLOAT* pF, const FLOAT* pG);
FLOAT* WINAPI D3DXSHMultiply3(FLOAT* pOut, const FLOAT* pF, const FLOAT* pG);
FLOAT* WINAPI D3DXSHMultiply4(FLOAT* pOut, const FLOAT* pF, const FLOAT* pG);
FLOAT* WINAPI D3DXSHMultiply5(FLOAT* pOut, const FLOAT* pF, const FLOAT* pG);
FLOAT* WINAPI D3DXSHMultiply6(FLOAT* pOut, const FLOAT* pF, const FLOAT* pG);
FLOAT* WINAPI D3DXSHRotate(FLOAT* pOut, UINT Order, const D3DXMATRIX* pMatrix, const FLOAT* pIn);
FLOAT* WINAPI D3DXSHRotateZ(FLOAT* pOut, UINT Order, FLOAT Angle, const FLOAT* pIn);
// Lights: pROut is required, pGOut and pBOut may be NULL. The directional, cone and hemisphere
// lights are scaled so that, with intensity 1 (a white top, black bottom), a diffuse surface of
// albedo 1 facing the light has exit radiance 1 at the order evaluated. A cone's Radius is its
// half-angle in radians. The spherical light (a sphere of Radius at pPos, seen from the origin)
// is the intensities as constant radiance over the sphere's disc, not scaled. The hemisphere
// light is linear in the cosine to pDir, Top along pDir and Bottom opposite.
HRESULT WINAPI D3DXSHEvalDirectionalLight(UINT Order, const D3DXVECTOR3* pDir, FLOAT RIntensity, FLOAT GIntensity,
                                          FLOAT BIntensity, FLOAT* pROut, FLOAT* pGOut, FLOAT* pBOut);
HRESULT WINAPI D3DXSHEvalSphericalLight(UINT Order, const D3DXVECTOR3* pPos, FLOAT Radius, FLOAT RIntensity,
                                        FLOAT GIntensity, FLOAT BIntensity, FLOAT* pROut, FLOAT* pGOut, FLOAT* pBOut);
HRESULT WINAPI D3DXSHEvalConeLight(UINT Order, const D3DXVECTOR3* pDir, FLOAT Radius, FLOAT RIntensity,
                                   FLOAT GIntensity, FLOAT BIntensity, FLOAT* pROut, FLOAT* pGOut, FLOAT* pBOut);
HRESULT WINAPI D3DXSHEvalHemisphereLight(UINT Order, const D3DXVECTOR3* pDir, D3DXCOLOR Top, D3DXCOLOR Bottom,
                                         FLOAT* pROut, FLOAT* pGOut, FLOAT* pBOut);

// >>matrix stack
struct ID3DXMatrixStack;
typedef ID3DXMatrixStack* LPD3DXMATRIXSTACK;
DEFINE_GUID(IID_ID3DXMatrixStack, 0xC7885BA7, 0xF990, 0x4FE7, 0x92, 0x2D, 0x85, 0x15, 0xE4, 0x77, 0xDD, 0x85);

// A stack of matrices that starts with one identity. The plain forms multiply on the right
// (top = top * M: M applies after the top); the ...Local forms on the left (top = M * top).
struct ID3DXMatrixStack : IUnknown {
  virtual HRESULT Pop() = 0;   // removes the top; the last matrix is never removed (S_OK all the same)
  virtual HRESULT Push() = 0;  // duplicates the top (E_OUTOFMEMORY when that fails)
  virtual HRESULT LoadIdentity() = 0;
  virtual HRESULT LoadMatrix(const D3DXMATRIX* pM) = 0;
  virtual HRESULT MultMatrix(const D3DXMATRIX* pM) = 0;
  virtual HRESULT MultMatrixLocal(const D3DXMATRIX* pM) = 0;
  virtual HRESULT RotateAxis(const D3DXVECTOR3* pV, FLOAT Angle) = 0;
  virtual HRESULT RotateAxisLocal(const D3DXVECTOR3* pV, FLOAT Angle) = 0;
  virtual HRESULT RotateYawPitchRoll(FLOAT Yaw, FLOAT Pitch, FLOAT Roll) = 0;
  virtual HRESULT RotateYawPitchRollLocal(FLOAT Yaw, FLOAT Pitch, FLOAT Roll) = 0;
  virtual HRESULT Scale(FLOAT x, FLOAT y, FLOAT z) = 0;
  virtual HRESULT ScaleLocal(FLOAT x, FLOAT y, FLOAT z) = 0;
  virtual HRESULT Translate(FLOAT x, FLOAT y, FLOAT z) = 0;
  virtual HRESULT TranslateLocal(FLOAT x, FLOAT y, FLOAT z) = 0;
  virtual D3DXMATRIX* GetTop() = 0;
};

// Flags must be 0.
HRESULT WINAPI D3DXCreateMatrixStack(DWORD Flags, LPD3DXMATRIXSTACK* ppStack);
