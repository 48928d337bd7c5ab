// Loops with constant bounds are unrolled: for, while, do-while, break, continue, nesting.
float4 weights[4];

float4 PS(float4 t : TEXCOORD0) : COLOR
{
    float sum = 0;
    for (int i = 0; i < 4; i++)
        sum += weights[i].x * t[i];
    int n = 0;
    float w = 0;
    while (n < 3) { w += n; n++; }
    float d = 1;
    do { d *= 2; } while (d < 10);
    float skip = 0;
    [unroll] for (int k = 0; k < 6; ++k)
    {
        if (k == 1) continue;
        if (k == 4) break;
        skip += k;
    }
    float nested = 0;
    for (int a = 0; a < 3; a++)
        for (int b = a; b < 3; b++)
            nested += 1;
    return float4(sum, w + d, skip, nested);
}
technique T { pass { PixelShader = compile ps_2_0 PS(); } }
// run: T 0 ps
// set: weights = 1 0 0 0  2 0 0 0  3 0 0 0  4 0 0 0
// in: TEXCOORD0 = 1 1 1 2
// out: COLOR0 = 14 19 5 6
