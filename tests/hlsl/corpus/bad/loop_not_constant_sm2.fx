int count;
float4 PS(float4 t : TEXCOORD0) : COLOR
{
    float4 sum = 0;
    for (int i = 0; i < count; i++)
        sum += t;
    return sum;
}
technique T { pass { PixelShader = compile ps_2_0 PS(); } }
// expect: error X3511 at 5,5
