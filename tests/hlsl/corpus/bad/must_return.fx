float Brightness(float x) { if (x > 0) return x; }
float4 PS(float x : TEXCOORD0) : COLOR
{
    return Brightness(x);
}
// expect: error X3080 at 1,7
