// An array of light structures, walked by an unrolled loop with a uniform light count
// folded at compile time through a static constant.
struct PointLight { float3 pos; float4 color; float range; };
static const int kLights = 3;
PointLight lights[kLights];
float4x4 wvp : WORLDVIEWPROJECTION;

struct VSOut { float4 pos : POSITION; float4 color : COLOR0; };

float Falloff(PointLight l, float3 p)
{
    float d = distance(l.pos, p);
    return saturate(1 - d / l.range);
}

VSOut VS(float3 p : POSITION)
{
    VSOut o;
    o.pos = mul(float4(p, 1), wvp);
    o.color = 0;
    for (int i = 0; i < kLights; ++i)
        o.color += lights[i].color * Falloff(lights[i], p);
    return o;
}
technique T { pass { VertexShader = compile vs_2_0 VS(); } }
// run: T 0 vs
// set: wvp = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
// set: lights[0].pos = 1 0 0
// set: lights[0].color = 1 0 0 1
// set: lights[0].range = 2
// set: lights[1].pos = 0 3 0
// set: lights[1].color = 0 1 0 1
// set: lights[1].range = 4
// set: lights[2].pos = 0 0 0
// set: lights[2].color = 0 0 1 0
// set: lights[2].range = 0.5
// in: POSITION = 0 0 0
// out: POSITION = 0 0 0 1
// out: COLOR0 = 0.5 0.25 1 0.75
