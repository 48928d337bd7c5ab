float4x4 world;
float4 PS(float3 n : TEXCOORD0) : COLOR
{
    float4x4 m = n;
    float4 v = n;
    return v;
}
// expect: error X3017 at 4,18
// expect: error X3017 at 5,16
