float4 PS() : COLOR { return 1; }
technique T
{
    pass P0 { VertexShader = compile vs_2_0 MainVS(); PixelShader = compile ps_2_0 PS(); }
}
// expect: error X3501 at 4,45
