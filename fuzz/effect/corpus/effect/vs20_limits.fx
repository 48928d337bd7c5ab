float4x4 m;
float4 table[300];
int index;
float4 VS(float4 p : POSITION) : POSITION
{
    float4 r = mul(p, m) + table[index];
    for (int i = 0; i < 300; ++i) r = sin(r) * 0.5f + r.yzwx;
    return r;
}
technique T { pass { VertexShader = compile vs_2_0 VS(); } }
