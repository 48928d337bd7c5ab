float4 PS() : COLOR
{
    float3 a = float3(1, 2);
    float2x2 m = float2x2(1, 2, 3);
    return float4(a, 1);
}
// expect: error X3014 at 3,16
// expect: error X3014 at 4,18
