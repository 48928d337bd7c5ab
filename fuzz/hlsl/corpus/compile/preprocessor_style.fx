// Effect written with the preprocessor: configuration macros, function-like macros,
// conditional code and a define passed by the caller.
// define: QUALITY=2
#define SCALE(x, k) ((x) * (k))
#ifndef QUALITY
#define QUALITY 0
#endif
#if QUALITY >= 2
#define TAPS 4
#elif QUALITY == 1
#define TAPS 2
#else
#define TAPS 1
#endif
float4 PS(float4 t : TEXCOORD0) : COLOR
{
    float s = 0;
    for (int i = 0; i < TAPS; i++) s += SCALE(t.x, i);
#ifdef UNUSED_FEATURE
    s = 1000;
#endif
    return float4(s, TAPS, QUALITY, 1);
}
technique T { pass { PixelShader = compile ps_2_0 PS(); } }
// run: T 0 ps
// in: TEXCOORD0 = 0.5 0 0 0
// out: COLOR0 = 3 4 2 1
