// Nine reads whose coordinates are built component by component from the input and two
// parameters: none depends on another, but the scalars they are built from share registers
// with the running sum of earlier reads, and a register's read order is that of everything
// written into it. The test texture returns (u, v, 0.5, 1).
sampler S;
float du, dv;
float4 NineTaps(float4 uv : TEXCOORD0) : COLOR
{
    float4 first = tex2D(S, float2(uv.x + du, uv.y - dv));
    float p = first.r + tex2D(S, float2(uv.x + du, uv.y)).r + tex2D(S, float2(uv.x + du, uv.y + dv)).r +
              tex2D(S, float2(uv.x, uv.y - dv)).r + tex2D(S, float2(uv.x, uv.y)).r +
              tex2D(S, float2(uv.x, uv.y + dv)).r + tex2D(S, float2(uv.x - du, uv.y - dv)).r +
              tex2D(S, float2(uv.x - du, uv.y)).r + tex2D(S, float2(uv.x - du, uv.y + dv)).r;
    return float4(p / 9, first.g, 0, 1);
}
technique T { pass { PixelShader = compile ps_2_0 NineTaps(); } }
// run: T 0 ps
// set: du = 0.1
// set: dv = 0.2
// in: TEXCOORD0 = 0.5 0.5 0 0
// out: COLOR0 = 0.5 0.3 0 1
// count: texld == 9
