// vs_3_0: vertex texture fetch with tex2Dlod and semantics on o# registers.
texture heights;
sampler2D hs = sampler_state { Texture = <heights>; MinFilter = Point; };
struct VSOut { float4 pos : POSITION; float4 uv : TEXCOORD3; float fog : FOG; };
VSOut VS(float4 p : POSITION, float2 uv : TEXCOORD0)
{
    VSOut o;
    float4 h = tex2Dlod(hs, float4(uv, 0, 0));
    o.pos = p + float4(0, h.y, 0, 0);
    o.uv = float4(uv, h.zw);
    o.fog = 0.5;
    return o;
}
technique T { pass { VertexShader = compile vs_3_0 VS(); } }
// run: T 0 vs
// in: POSITION = 1 1 1 1
// in: TEXCOORD0 = 0.25 0.75
// out: POSITION = 1 1.75 1 1
// out: TEXCOORD3 = 0.25 0.75 0.5 1
// out: FOG0 = 0.5
