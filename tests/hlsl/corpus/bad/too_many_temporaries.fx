sampler2D s;
float4 PS(float2 uv : TEXCOORD0) : COLOR
{
    float4 a0 = tex2D(s, uv + 0.01); float4 a1 = tex2D(s, uv + 0.02); float4 a2 = tex2D(s, uv + 0.03);
    float4 a3 = tex2D(s, uv + 0.04); float4 a4 = tex2D(s, uv + 0.05); float4 a5 = tex2D(s, uv + 0.06);
    float4 a6 = tex2D(s, uv + 0.07); float4 a7 = tex2D(s, uv + 0.08); float4 a8 = tex2D(s, uv + 0.09);
    float4 a9 = tex2D(s, uv + 0.10); float4 b0 = tex2D(s, uv + 0.11); float4 b1 = tex2D(s, uv + 0.12);
    float4 b2 = tex2D(s, uv + 0.13);
    return b2 * (b1 * (b0 * (a9 * (a8 * (a7 * (a6 * (a5 * (a4 * (a3 * (a2 * (a1 * a0)))))))))));
}
technique T { pass { PixelShader = compile ps_2_0 PS(); } }
// expect: error X5575 at 2,8
