// Several techniques and passes with render states; each pass has its own pixel shader.
float4 tint = { 0.5, 0.25, 1, 1 };
float4 Solid(uniform float k) : COLOR { return tint * k; }
technique Glow < string Purpose = "two passes"; >
{
    pass Base
    {
        PixelShader = compile ps_2_0 Solid(1);
        AlphaBlendEnable = false;
        ZWriteEnable = true;
        CullMode = None;
    }
    pass Add
    {
        PixelShader = compile ps_2_0 Solid(0.5);
        AlphaBlendEnable = true;
        SrcBlend = One;
        DestBlend = One;
        ZWriteEnable = false;
    }
}
technique Plain { pass { PixelShader = compile ps_2_0 Solid(2); FillMode = Wireframe; } }
// run: Glow 0 ps
// out: COLOR0 = 0.5 0.25 1 1
// run: Glow 1 ps
// out: COLOR0 = 0.25 0.125 0.5 0.5
// run: Plain 0 ps
// set: tint = 1 0 0 0.25
// out: COLOR0 = 2 0 0 0.5
