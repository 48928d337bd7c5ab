// A pixel shader with more uniform values than four registers: each tap's weight (a power
// of the decay times the weight) is computed once on the CPU, and values of one component
// share registers, four to a register. A choice between parameters (a pixel shader's cmp)
// is made on the CPU as well. The test texture returns (u, v, 0.5, 1).
float density;
float decay;
float weight;
float2 lightPos;
sampler2D S;

float4 Rays(float2 uv : TEXCOORD0) : COLOR
{
    float2 delta = (uv - lightPos) * (density / 8);
    float4 colour = 0;
    float fall = 1;
    for (int i = 0; i < 8; i++)
    {
        uv -= delta;
        colour += tex2D(S, uv) * (fall * weight);
        fall *= decay;
    }
    return colour;
}
float4 Pick(float2 uv : TEXCOORD0) : COLOR { return tex2D(S, uv) * (density > 0.5 ? decay : weight); }

technique T { pass { PixelShader = compile ps_2_0 Rays(); } }
technique PickT { pass { PixelShader = compile ps_2_0 Pick(); } }
// run: T 0 ps
// set: density = 1
// set: decay = 0.5
// set: weight = 1
// set: lightPos = 0 0
// in: TEXCOORD0 = 0.5 0.25
// out: COLOR0 = 0.7509765625 0.37548828125 0.99609375 1.9921875
// count: texld == 8
// count: mul <= 2
// slots: <= 27

// run: PickT 0 ps
// in: TEXCOORD0 = 0.5 0.25
// out: COLOR0 = 0.25 0.125 0.25 0.5
// count: cmp == 0
// slots: <= 3
