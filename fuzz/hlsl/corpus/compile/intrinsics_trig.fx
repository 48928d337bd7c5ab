// Trigonometry, including the functions expanded from polynomials.
float4 PS(float4 t : TEXCOORD0) : COLOR
{
    float a = sin(t.x) + cos(t.y);          // sin(pi/6) + cos(0)
    float b = tan(t.z) + atan(1.0) * 4;     // tan(pi/4) + pi
    float c = asin(0.5) * 6 + acos(0.5) * 3;  // pi + pi
    float d = atan2(-1, -1) + degrees(radians(30));
    return float4(a, b, c, d);
}
technique T { pass { PixelShader = compile ps_3_0 PS(); } }
// run: T 0 ps
// in: TEXCOORD0 = 0.523598776 0 0.785398163 0
// out: COLOR0 = 1.5 4.14159265 6.28318531 27.6438055
