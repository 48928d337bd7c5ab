// Unrolling a billion empty iterations must stop with a message, not hang.
float4 PS() : COLOR
{
    float s = 0;
    for (int i = 0; i < 1000; i++)
        for (int j = 0; j < 1000; j++)
            for (int k = 0; k < 1000; k++) { }
    return s;
}
technique T { pass { PixelShader = compile ps_3_0 PS(); } }
// expect: error X1006 at 7,29
