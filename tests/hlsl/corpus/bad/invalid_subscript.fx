struct Light { float3 dir; float4 color; };
Light light;
float4 PS(float3 n : TEXCOORD0) : COLOR
{
    float w = n.w;
    float4 c = light.colour;
    float bad = n.xr;
    return c * w * bad;
}
// expect: error X3018 at 5,17
// expect: error X3018 at 6,22
// expect: error X3018 at 7,19
