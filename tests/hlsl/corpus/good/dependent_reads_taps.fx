// Sixteen reads from coordinates computed from a parameter: none depends on another, but
// ps_2_0 counts a read into, or with coordinates gathered into, part of a register that an
// earlier read wrote as dependent on it; registers are chosen so no read goes past the
// limit. The test texture returns (u, v, 0.5, 1).
sampler S;
float2 Texel;
static const float K[4] = {-3, -1, 1, 3};
float4 Box(float2 uv : TEXCOORD0) : COLOR
{
    float4 c = 0;
    for (int x = 0; x < 4; x++)
        for (int y = 0; y < 4; y++)
            c += tex2D(S, uv + float2(K[x], K[y]) * Texel);
    return c / 16;
}
technique T { pass { PixelShader = compile ps_2_0 Box(); } }
// run: T 0 ps
// set: Texel = 0.01 0.02
// in: TEXCOORD0 = 0.5 0.5
// out: COLOR0 = 0.5 0.5 0.5 1
// count: texld == 16
