// Several independent faults, each reported once, plus a warning.
float4 a = ;
float3 b;
float4 PS(float4 c : COLOR0) : COLOR
{
    float3 t = c;
    float x = y;
    return c +;
}
// expect: error X3000 at 2,12
// expect: warning X3206 at 6,16
// expect: error X3004 at 7,15
// expect: error X3000 at 8,15
