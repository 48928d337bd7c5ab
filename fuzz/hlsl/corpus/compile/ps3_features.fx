// ps_3_0: VPOS and VFACE inputs, derivatives, sampling with explicit gradients, a loop
// with a uniform bound. The test texture returns (u, v, 0.5, 1).
int taps = 3;
texture tex;
sampler2D ts = sampler_state { Texture = <tex>; };
struct PSIn { float2 uv : TEXCOORD0; float face : VFACE; float2 screen : VPOS; };
float4 PS(PSIn i) : COLOR
{
    float2 g = ddx(i.uv) + ddy(i.uv);
    float acc = 0;
    for (int k = 0; k < taps; k++) acc += 0.25;
    float4 t = tex2D(ts, i.uv, float2(1, 0), float2(0, 1)) + tex2Dgrad(ts, i.uv, 0, 0);
    return float4(g.x, acc, i.face > 0 ? 1 : -1, t.y);
}
technique T { pass { PixelShader = compile ps_3_0 PS(); } }
// run: T 0 ps
// in: TEXCOORD0 = 0.5 0.5
// in: VFACE = -1
// out: COLOR0 = 0 0.75 -1 1
