float4 tint;
static const float kScale = 2;
float4 PS(float4 c : COLOR0) : COLOR
{
    tint = c;
    kScale = 3;
    float4 r = c;
    r.xx = 1;
    return r;
}
// expect: error X3025 at 5,10
// expect: error X3025 at 6,12
// expect: error X3025 at 8,10
