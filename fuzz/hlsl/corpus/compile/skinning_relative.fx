// Matrix palette skinning: a bone array indexed per vertex (relative addressing through a0
// in vs_2_0) with two weighted bones, plus a float4 array indexed by a weight.
// D3DCOLORtoUBYTE4 swaps x and z, so BLENDINDICES.z picks the first bone.
row_major float4x3 bones[20];
float4 offsets[30];

struct VSIn { float4 pos : POSITION; float4 weights : BLENDWEIGHT; float4 indices : BLENDINDICES; };
struct VSOut { float4 pos : POSITION; float4 extra : TEXCOORD0; };

VSOut VS(VSIn i)
{
    VSOut o;
    int4 idx = D3DCOLORtoUBYTE4(i.indices);
    float3 p = mul(i.pos, bones[idx.x]) * i.weights.x + mul(i.pos, bones[idx.y]) * i.weights.y;
    o.pos = float4(p, 1);
    o.extra = offsets[(int)i.weights.z];
    return o;
}
technique T { pass { VertexShader = compile vs_2_0 VS(); } }
// run: T 0 vs
// set: bones[2] = 1 0 0  0 1 0  0 0 1  10 20 30
// set: bones[5] = 2 0 0  0 2 0  0 0 2  0 0 0
// set: offsets[29] = 7 8 9 10
// in: POSITION = 1 1 1 1
// in: BLENDWEIGHT = 0.5 0.5 29 0
// in: BLENDINDICES = 0 0.019608 0.007844 0
// out: POSITION = 6.5 11.5 16.5 1
// out: TEXCOORD0 = 7 8 9 10
