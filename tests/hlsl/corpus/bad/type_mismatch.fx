float3x3 rotation;
float4 PS(float4 v : TEXCOORD0) : COLOR
{
    float4 r = rotation * v;
    return v > 0 ? r : rotation;
}
// expect: error X3020 at 4,25
// expect: error X3020 at 5,18
