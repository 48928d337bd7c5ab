float4 palette[40];
float4 PS(float4 t : TEXCOORD0) : COLOR { return palette[39] * t; }
technique T { pass { PixelShader = compile ps_2_0 PS(); } }
// expect: error X5589 at 1,8
