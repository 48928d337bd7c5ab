// A vector gathered from an input and literals is one mad selecting the input's components
// and adding the literals: `float4(p, 1)` before a transform, and a direction with w = 0
// scaled per component.
float4x4 WorldViewProj;
float4 Scale;

float4 Transform(float3 p : POSITION) : POSITION { return mul(float4(p, 1), WorldViewProj); }
float4 Direction(float3 n : NORMAL, float4 p : POSITION) : POSITION { return p + float4(n, 0.5) * Scale; }

technique TransformT { pass { VertexShader = compile vs_2_0 Transform(); } }
technique DirectionT { pass { VertexShader = compile vs_2_0 Direction(); } }

// run: TransformT 0 vs
// set: WorldViewProj = 1 0 0 0  0 2 0 0  0 0 3 0  4 5 6 1
// in: POSITION = 1 2 3 9
// out: POSITION = 5 9 15 1
// count: mad == 1
// count: mov == 0
// slots: <= 5

// run: DirectionT 0 vs
// set: Scale = 2 3 4 8
// in: NORMAL = 1 -1 0.5 7
// in: POSITION = 1 1 1 1
// out: POSITION = 3 -2 3 5
// slots: <= 2
