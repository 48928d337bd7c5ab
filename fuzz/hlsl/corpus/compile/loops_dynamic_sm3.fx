// A loop whose trip count comes from a uniform runs as a real loop on vs_3_0, with a
// conditional break depending on the vertex.
int count = 5;
float step = 0.5;

float4 VS(float4 p : POSITION, float limit : TEXCOORD0, out float4 o : TEXCOORD1) : POSITION
{
    float acc = 0;
    int iterations = 0;
    for (int i = 0; i < count; i++)
    {
        if (acc >= limit) break;
        acc += step;
        iterations++;
    }
    o = float4(acc, iterations, 0, 1);
    return p;
}
technique T { pass { VertexShader = compile vs_3_0 VS(); } }
// run: T 0 vs
// in: POSITION = 0 0 0 1
// in: TEXCOORD0 = 100
// out: TEXCOORD1 = 2.5 5 0 1
// run: T 0 vs
// in: POSITION = 0 0 0 1
// in: TEXCOORD0 = 1
// out: TEXCOORD1 = 1 2 0 1
// run: T 0 vs
// set: count = 8
// in: POSITION = 0 0 0 1
// in: TEXCOORD0 = 100
// out: TEXCOORD1 = 4 8 0 1
