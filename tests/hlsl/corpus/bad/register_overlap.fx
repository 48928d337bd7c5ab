float4x4 World : register(c0);
float4 Tint : register(c2);
float4 VS(float4 p : POSITION) : POSITION { return mul(p, World) + Tint; }
technique T { pass { VertexShader = compile vs_2_0 VS(); } }
// expect: error X3089 at 2,8
