// if/else on per-pixel values (predicated), the ternary operator, early returns in a
// helper and nested conditions.
float Classify(float x)
{
    if (x < 0) return -1;
    if (x == 0) return 0;
    return 1;
}

float4 PS(float4 t : TEXCOORD0) : COLOR
{
    float a = 0;
    if (t.x > 0.5) a = 1; else a = 2;
    float b = t.y > 1 ? 10 : 20;
    float c = 0;
    if (t.z > 0)
    {
        if (t.z > 5) c = 3; else c = 4;
    }
    return float4(a, b, c, Classify(t.w) + Classify(-t.w) * 10);
}
// Both sides of a predicated assignment are evaluated: the unselected 1/0 must not leak.
float4 VS(float4 p : POSITION, out float4 o : TEXCOORD0) : POSITION
{
    float2 inv = 0;
    if (p.x != 0) inv.x = 1 / p.x;
    inv.y = p.y != 0 ? 1 / p.y : 0;
    o = float4(inv, 0, 1);
    return p;
}
technique T { pass { PixelShader = compile ps_2_0 PS(); } pass { VertexShader = compile vs_2_0 VS(); } }
// run: T 0 ps
// in: TEXCOORD0 = 1 0 2 3
// out: COLOR0 = 1 20 4 -9
// run: T 0 ps
// in: TEXCOORD0 = 0 5 9 0
// out: COLOR0 = 2 10 3 0
// run: T 1 vs
// in: POSITION = 0 2 0 1
// out: TEXCOORD0 = 0 0.5 0 1
