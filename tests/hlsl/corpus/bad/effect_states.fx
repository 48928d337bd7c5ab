float4 PS() : COLOR { return 1; }
technique T
{
    pass
    {
        PixelShader = compile ps_2_0 PS();
        CullMode = Sideways;
        Frobnicate = 1;
        PixelShader = compile vs_2_0 PS();
        ZEnable = 1 + undeclaredThing;
    }
}
// expect: error X3089 at 7,20
// expect: error X3089 at 8,9
// expect: error X3089 at 9,38
// expect: error X3089 at 10,19
