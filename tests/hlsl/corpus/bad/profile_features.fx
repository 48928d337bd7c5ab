sampler2D s;
float4 PS(float2 uv : TEXCOORD0) : COLOR { return ddx(uv.x) + tex2Dlod(s, float4(uv, 0, 0)); }
float4 VS(float4 p : POSITION) : POSITION { return p + tex2D(s, p.xy); }
technique T { pass { PixelShader = compile ps_2_0 PS(); VertexShader = compile vs_2_0 VS(); } }
// expect: error X4500 at 2,51
// expect: error X4500 at 2,63
// expect: error X4500 at 3,56
