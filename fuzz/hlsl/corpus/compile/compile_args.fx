// Compile-time arguments bound to uniform parameters, shader variables assigned to passes,
// static constants and a global initialised from them.
static const float kBase = 0.25;
static const float3 kAxis = float3(0, 1, 0);
float gain = 2;
VertexShader vsHalf = compile vs_2_0 VS(0.5, kAxis);

float4 VS(float4 p : POSITION, uniform float k, uniform float3 axis) : POSITION
{
    return float4(p.xyz * k + axis * gain, 1);
}
float4 PS(uniform float4 c) : COLOR { return c + kBase; }
technique Bound
{
    pass { VertexShader = (vsHalf); PixelShader = compile ps_2_0 PS(float4(0, 0.25, 0.5, 0.75)); }
    pass { VertexShader = compile vs_2_0 VS(kBase, float3(1, 0, 0)); }
}
// run: Bound 0 vs
// in: POSITION = 2 4 6 1
// out: POSITION = 1 4 3 1
// run: Bound 0 ps
// out: COLOR0 = 0.25 0.5 0.75 1
// run: Bound 1 vs
// in: POSITION = 4 4 4 1
// out: POSITION = 3 1 1 1
