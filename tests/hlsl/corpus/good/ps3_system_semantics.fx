// Shader model 4 system-value names in a ps_3_0 effect: a pixel input SV_Position is the
// pixel's position on the target (VPOS), SV_Target the colour output.
float4 PS(float2 uv : TEXCOORD0, float4 screen : SV_Position) : SV_Target
{
    return float4(screen.xy / 96, uv);
}
technique T { pass { PixelShader = compile ps_3_0 PS(); } }
// run: T 0 ps
// in: TEXCOORD0 = 0.25 0.75
// in: POSITION = 48 48
// out: COLOR0 = 0.5 0.5 0.25 0.75
