// vs_1_1 lacks abs, crs, lrp, nrm, pow, sgn, sincos and mova, and its frc writes .y or .xy
// only: each comes out of vs_1_1's own instructions (the program carries version 1_1), and a
// palette read loads a0.x with mov.
float4x4 WorldViewProj;
float4 Palette[4];
float Blend;

struct Out
{
    float4 pos : POSITION;
    float4 a : TEXCOORD0;
    float4 b : TEXCOORD1;
    float4 c : TEXCOORD2;
    float4 d : TEXCOORD3;
};

Out VS(float4 p : POSITION, float3 n : NORMAL, float4 t : TEXCOORD0, float i : BLENDINDICES)
{
    Out o;
    o.pos = mul(p, WorldViewProj);
    o.a = float4(abs(t.x), sign(t.y), pow(t.z, 3), frac(t.w));
    o.b = float4(normalize(n), length(n));
    o.c = float4(cross(n, float3(0, 0, 1)), lerp(t.x, t.y, Blend));
    o.d = float4(sin(t.x), cos(t.x), saturate(t.z), Palette[i].y);
    return o;
}

technique T { pass { VertexShader = compile vs_1_1 VS(); } }
// run: T 0 vs
// set: WorldViewProj = 2 0 0 0 0 2 0 0 0 0 2 0 0 0 0 1
// set: Palette = 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16
// set: Blend = 0.25
// in: POSITION = 1 2 3 1
// in: NORMAL = 3 0 4
// in: TEXCOORD0 = -0.5 -2 2 -1.25
// in: BLENDINDICES = 2
// out: POSITION = 2 4 6 1
// out: TEXCOORD0 = 0.5 -1 8 0.75
// out: TEXCOORD1 = 0.6 0 0.8 5
// out: TEXCOORD2 = 0 -3 0 -0.875
// out: TEXCOORD3 = -0.4794255 0.8775826 1 10
// slots: <= 128
