// Uniform math in shaders with real loops still runs once per parameter change: what
// depends only on parameters leaves the shader, what the loop counter feeds stays in it.
// The test texture returns (u, v, 0.5, 1) (coordinates stay inside 0..1, where a texture
// that wraps agrees).
float inv;
float Time;
int taps = 3;
sampler2D S;

float4 Blur(float2 uv : TEXCOORD0) : COLOR
{
    float4 acc = 0;
    for (int i = 0; i < taps; i++)
        acc += tex2D(S, uv + i * (inv * sin(Time * 3)));
    return acc / taps;
}

float4 Sum(float4 p : POSITION, float4 a : TEXCOORD0, out float4 o : TEXCOORD1) : POSITION
{
    float4 acc = 0;
    for (int i = 0; i < taps; i++)
        acc += a * (inv * cos(Time)) + i;
    o = acc;
    return p;
}

technique BlurT { pass { PixelShader = compile ps_3_0 Blur(); } }
technique SumT { pass { VertexShader = compile vs_3_0 Sum(); } }

// run: BlurT 0 ps
// set: inv = 0.25
// set: Time = 0.5235988
// in: TEXCOORD0 = 0.25 0.125
// out: COLOR0 = 0.5 0.375 0.5 1
// count: sincos == 0
// count: rcp == 0
// count: rep == 1

// run: SumT 0 vs
// set: inv = 0.5
// set: Time = 0
// in: POSITION = 0 0 0.5 1
// in: TEXCOORD0 = 1 2 0 -2
// out: TEXCOORD1 = 4.5 6 3 0
// count: sincos == 0
// count: rep == 1
