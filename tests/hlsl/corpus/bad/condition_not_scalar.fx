float4 PS(float3 n : TEXCOORD0) : COLOR
{
    if (n) return 1;
    while (n.xy) { }
    return 0;
}
// expect: error X3019 at 3,9
// expect: error X3019 at 4,12
