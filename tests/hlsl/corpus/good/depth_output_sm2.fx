// A ps_2_0 depth output is written whole from one replicated component (mov oDepth, r.x),
// the only form shader model 2 takes. The test texture returns (u, v, 0.5, 1).
sampler DepthSampler;
void PS(float2 uv : TEXCOORD0, out float depth : DEPTH0, out float4 colour : COLOR0)
{
    depth = tex2D(DepthSampler, uv).g;
    colour = float4(uv, 0, 1);
}
technique T { pass { PixelShader = compile ps_2_0 PS(); } }
// run: T 0 ps
// in: TEXCOORD0 = 0.5 0.25
// out: DEPTH = 0.25
// out: COLOR0 = 0.5 0.25 0 1
