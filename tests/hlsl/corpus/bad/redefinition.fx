float4 tint;
float tint;
struct S { float a; float a; };
float4 F(float x) { return x; }
float4 F(float y) { return y; }
float4 G() : COLOR { float k = 1; float k = 2; return k; }
// expect: error X3003 at 2,7
// expect: error X3003 at 3,27
// expect: error X3003 at 5,8
// expect: error X3003 at 6,41
