// Indexing a uniform array and a vector with a value computed per pixel.
float4 palette[4] = { 1, 0, 0, 1,  0, 1, 0, 1,  0, 0, 1, 1,  1, 1, 1, 1 };

float4 PS(float4 t : TEXCOORD0) : COLOR
{
    int i = (int)t.x;
    float4 c = palette[i];
    float pick = t[(int)t.y];
    return float4(c.xyz, pick);
}
technique T { pass { PixelShader = compile ps_2_0 PS(); } }
// run: T 0 ps
// in: TEXCOORD0 = 2.7 3 0 0.125
// out: COLOR0 = 0 0 1 0.125
// run: T 0 ps
// in: TEXCOORD0 = 1 2 0.75 0
// out: COLOR0 = 0 1 0 0.75
