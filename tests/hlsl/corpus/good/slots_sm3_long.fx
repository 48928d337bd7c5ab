// Shader model 3 programs may be longer than 512 instruction slots (up to 32768; a device
// runs what its caps allow): a 600-step recurrence unrolled as asked compiles for ps_3_0.
float4 PS(float4 t : TEXCOORD0) : COLOR
{
    float4 acc = 0;
    [unroll] for (int i = 0; i < 600; i++)
        acc = acc * t + 1;
    return acc / float4(2, 1, 1, 600);
}
technique T { pass { PixelShader = compile ps_3_0 PS(); } }
// run: T 0 ps
// in: TEXCOORD0 = 0.5 0 -1 1
// out: COLOR0 = 1 1 0 1
// slots: >= 513
