// Swizzles, write masks, scalar promotion and constructors.
float4 PS(float4 t : TEXCOORD0) : COLOR
{
    float4 r = t.wzyx;
    r.xy = t.zz;
    r.w = 7;
    float s = t.y;
    float4 fromScalar = s.xxxx;
    float3 rgb = t.rgb;
    float4 built = float4(rgb.bg, 1.5, fromScalar.w);
    return float4(r.x + r.w, built.x, built.z, built.w) + float4(0, 0, 0, rgb.r * 0);
}
technique T { pass { PixelShader = compile ps_2_0 PS(); } }
// run: T 0 ps
// in: TEXCOORD0 = 1 2 3 4
// out: COLOR0 = 10 3 1.5 2
