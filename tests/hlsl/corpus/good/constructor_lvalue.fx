// A constructor of variables as the target of an assignment, as older compilers take it:
// float4(a, b) = v gives a the first components of v and b the rest.
float4 PS(float2 uv : TEXCOORD0) : COLOR
{
    float2 a, b;
    float4(a, b) = float4(uv, uv * 2);
    float3 c;
    float d;
    float4(c, d) = float4(uv.yx, 0.5, 0.25);
    return float4(a + b, c.x + c.z, d);
}
technique T { pass { PixelShader = compile ps_3_0 PS(); } }
// run: T 0 ps
// in: TEXCOORD0 = 0.25 0.125
// out: COLOR0 = 0.75 0.375 0.625 0.25
