// Components an instruction computes from literals alone are computed when compiling: the
// z of `float3(uv, 0) - float3(P, -0.5)` is the literal 0.5, so neither operand is gathered
// into a register of its own, and the literal components of the result arrive in one move.
float2 P;
float4 Lanes(float2 uv : TEXCOORD0) : COLOR
{
    float3 d = float3(uv, 0) - float3(P, -0.5);
    return float4(d * float3(2, 2, 3), 1);
}
technique T { pass { PixelShader = compile ps_2_0 Lanes(); } }
// run: T 0 ps
// set: P = 0.25 0.5
// in: TEXCOORD0 = 0.5 0.25
// out: COLOR0 = 0.5 -0.5 1.5 1
// slots: <= 4
// count: mov <= 2
// count: sub == 1
