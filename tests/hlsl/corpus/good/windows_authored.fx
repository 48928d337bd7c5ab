// Effects as Windows tools save and write them: a UTF-8 byte order mark opening the file,
// the effect keywords capitalised (Technique, Pass), and a macro pasting tokens that do not
// join into one (tap##i##.x leaves `tap1` and `.` side by side).
sampler2D Source;
float4 Offsets[2];

#define TAP(i) float4 tap##i = tex2D(Source, uv + Offsets[i].xy); sum += tap##i##.x * Offsets[i].z;

float4 PS(float2 uv : TEXCOORD0) : COLOR
{
    float sum = 0;
    TAP(0)
    TAP(1)
    return sum;
}

Technique Blur
{
    Pass First { PixelShader = compile ps_2_0 PS(); }
}
// run: Blur 0 ps
// set: Offsets = 0 0 0.5 0  0.25 0 1 0
// in: TEXCOORD0 = 0.25 0.5
// out: COLOR0 = 0.625 0.625 0.625 0.625
