float4 PS(float4 t : TEXCOORD0) : COLOR
{
    float4 acc = t;
    for (int i = 0; i < 40; i++)
        acc = acc * t + sin(acc);
    return acc;
}
technique T { pass { PixelShader = compile ps_2_0 PS(); } }
// expect: error X5608 at 1,8
