// The smallest useful effect: pass-through shaders, one technique, one pass.
float4 VS(float4 p : POSITION) : POSITION { return p; }
float4 PS() : COLOR { return float4(1, 0.5, 0.25, 1); }
technique T { pass P { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
// run: T 0 vs
// in: POSITION = 1 2 3 4
// out: POSITION = 1 2 3 4
// run: T 0 ps
// out: COLOR0 = 1 0.5 0.25 1
