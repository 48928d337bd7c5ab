// Exponentials, logarithms, roots and powers of per-vertex values; modf and frexp.
float4 VS(float4 p : POSITION, out float4 a : TEXCOORD0, out float4 b : TEXCOORD1, out float4 c : TEXCOORD2) : POSITION
{
    float x = p.x;                                    // 4
    a = float4(exp2(x), log2(x), sqrt(x), rsqrt(x));
    b = float4(pow(x, 1.5), exp(0) + log(exp(2.0)), log10(100.0), pow(x, 0.0));
    float whole, e;
    float f = modf(p.y, whole);                       // -2.75 -> -0.75, -2
    float m = frexp(p.z, e);                          // 12 -> 0.75 * 2^4
    c = float4(f, whole, m, e);
    return p;
}
technique T { pass { VertexShader = compile vs_2_0 VS(); } }
// run: T 0 vs
// in: POSITION = 4 -2.75 12 1
// out: TEXCOORD0 = 16 2 2 0.5
// out: TEXCOORD1 = 8 3 2 1
// out: TEXCOORD2 = -0.75 -2 0.75 4
