// Integer and boolean arithmetic: truncating division and modulo, casts, logic operators.
float4 PS(float4 t : TEXCOORD0) : COLOR
{
    int a = (int)t.x;         // 7
    int b = (int)t.y;         // -2
    int q = a / b;            // -3 (toward zero)
    int r = a % 3;            // 1
    bool both = t.x > 1 && t.y < 0;
    bool either = t.z > 100 || !(t.w > 0);
    float f = (float)(a / 2); // 3
    return float4(q, r + f, both ? 1 : 0, either);
}
technique T { pass { PixelShader = compile ps_2_0 PS(); } }
// run: T 0 ps
// in: TEXCOORD0 = 7.9 -2.5 0 1
// out: COLOR0 = -3 4 1 0
