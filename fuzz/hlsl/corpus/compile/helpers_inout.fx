// Helper functions: in/out/inout parameters, overloads chosen by argument type, defaults.
float Twice(float x) { return 2 * x; }
float3 Twice(float3 v) { return v * 3; }      // a different rule, to see which one is taken
void Split(float4 v, out float2 a, out float2 b) { a = v.xy; b = v.zw; }
void Bump(inout float x, float by = 10) { x += by; }

float4 PS(float4 t : TEXCOORD0) : COLOR
{
    float2 a, b;
    Split(t, a, b);
    float s = Twice(t.x);
    float3 v = Twice(t.xyz);
    Bump(s);
    Bump(s, 0.5);
    return float4(a.y + b.x, s, v.z, b.y);
}
technique T { pass { PixelShader = compile ps_2_0 PS(); } }
// run: T 0 ps
// in: TEXCOORD0 = 1 2 3 4
// out: COLOR0 = 5 12.5 9 4
