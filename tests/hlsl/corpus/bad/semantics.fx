struct VSOut { float4 pos : POSITION; float3 normal : NORMAL; };
VSOut VS(float4 p : POSITION) { VSOut o; o.pos = p; o.normal = p.xyz; return o; }
float4 PS(float4 p : POSITION) : COLOR { return p; }
technique T { pass { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }
// expect: error X4502 at 1,46
// expect: error X4502 at 3,18
