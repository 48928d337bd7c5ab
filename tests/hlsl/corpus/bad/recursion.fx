float Fact(float x) { return x <= 1 ? 1 : x * Fact(x - 1); }
float4 PS(float x : TEXCOORD0) : COLOR { return Fact(x); }
technique T { pass { PixelShader = compile ps_2_0 PS(); } }
// expect: error X3500 at 1,47
