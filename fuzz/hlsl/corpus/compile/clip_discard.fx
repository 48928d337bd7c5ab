// clip() and discard kill pixels; survivors keep their colour.
float threshold = 0.5;
float4 PS(float4 t : TEXCOORD0) : COLOR
{
    clip(t.x - threshold);
    if (t.y > 2) discard;
    return t;
}
technique T { pass { PixelShader = compile ps_2_0 PS(); } }
// run: T 0 ps
// in: TEXCOORD0 = 0.25 0 0 1
// killed
// run: T 0 ps
// in: TEXCOORD0 = 0.75 3 0 1
// killed
// run: T 0 ps
// in: TEXCOORD0 = 0.75 1 0 1
// out: COLOR0 = 0.75 1 0 1
