// Component-wise intrinsics on per-pixel values.
float4 PS(float4 t : TEXCOORD0, float4 u : TEXCOORD1) : COLOR0
{
    float4 r0 = abs(t) + sign(t);                       // t = (-1.5, 0.25, 2, -3)
    float4 r1 = clamp(t, -1, 1) + saturate(t);
    float4 r2 = lerp(t, u, 0.25) + step(0, t);
    float4 r3 = frac(t) + floor(t) * 10 + ceil(t) * 100;
    float4 r4 = fmod(t, 1.5) + round(u) + trunc(t) * 1000;
    float4 r5 = min(t, u) + max(t, u) * 2;
    float r6 = smoothstep(0, 1, 0.25);
    return float4(r0.x + r1.x * 10, r2.y + r3.x, r4.w + r5.z, r6) + float4(0, 0, 0, r3.y + r4.x);
}
technique T { pass { PixelShader = compile ps_2_0 PS(); } }
// run: T 0 ps
// in: TEXCOORD0 = -1.5 0.25 2 -3
// in: TEXCOORD1 = 0.5 4.25 1 2.5
// out: COLOR0 = -9.5 -117.25 -2992 -898.59375
