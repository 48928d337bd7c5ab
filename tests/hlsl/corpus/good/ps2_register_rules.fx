// ps_2_0 register rules the allocator keeps. A blur of eight taps computes every coordinate
// in an r# and accumulates the reads: no read may land in, or read coordinates from, a register
// that held an earlier read's result, or the reads become dependent past third order. crs may
// not write a register it reads, even when that source is last read there. texld reads its
// coordinates from a t# or r# as they are, also in ps_2_a, whose other instructions swizzle
// freely: two reads at one coordinate pair (the second into the register holding it) keep it
// unswizzled.
float2 Off[4];
float W[4];
sampler S;
float4 Blur(float2 uv : TEXCOORD0) : COLOR
{
    float4 c = 0;
    for (int i = 0; i < 4; ++i) c += tex2D(S, uv + Off[i]) * W[i];
    for (int j = 0; j < 4; ++j) c += tex2D(S, uv - Off[j]) * W[j];
    return c;
}
float4 Cross(float3 a : TEXCOORD0, float3 b : TEXCOORD1) : COLOR
{
    float3 twice = a * 2;
    return float4(cross(twice, b), 1);
}
float F;
sampler S1, S2;
float4 Twice(float2 uv : TEXCOORD0) : COLOR
{
    float b = (1 - tex2D(S, uv).a - 0.5f) * 2.0f + 0.5f;
    return float4(lerp(tex2D(S1, uv * F).r, tex2D(S2, uv * F).g, b), b, 0, 1);
}
technique T
{
    pass { PixelShader = compile ps_2_0 Blur(); }
    pass { PixelShader = compile ps_2_0 Cross(); }
    pass { PixelShader = compile ps_2_a Twice(); }
}
// run: T 0 ps
// set: Off = 0.125 0 0 0.125 0.25 0 0 0.25
// set: W = 0.125 0.125 0.125 0.125
// in: TEXCOORD0 = 0.5 0.5
// out: COLOR0 = 0.5 0.5 0.5 1
// count: texld == 8
// run: T 1 ps
// in: TEXCOORD0 = 1 0 0
// in: TEXCOORD1 = 0 1 0
// out: COLOR0 = 0 0 2 1
// run: T 2 ps
// set: F = 2
// in: TEXCOORD0 = 0.25 0.125
// out: COLOR0 = 0.625 -0.5 0 1
