// A read from computed coordinates is already a dependent one: three more reads chained on
// it go past ps_2_0's limit.
sampler s;
float4 Chain(float2 uv : TEXCOORD0) : COLOR
{
    float4 a = tex2D(s, uv * 2);
    float4 b = tex2D(s, a.xy);
    float4 c = tex2D(s, b.xy);
    return tex2D(s, c.xy);
}
technique T { pass { PixelShader = compile ps_2_0 Chain(); } }
// expect: error X4500 at 4,8
