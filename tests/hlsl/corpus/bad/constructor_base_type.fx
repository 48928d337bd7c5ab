float4 PS() : COLOR
{
    float4 c = sampler2D(1);
    return c;
}
// expect: error X3037 at 3,16
