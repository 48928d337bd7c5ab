// Uniforms bound with register(c#) keep their registers even when a uniform without a
// binding is read first: the unbound one goes elsewhere.
float4 Tint;
float4x4 WorldViewProj : register(c0);
float4 Offset : register(c4);
float4 VS(float4 p : POSITION, out float4 o : TEXCOORD0) : POSITION
{
    o = Tint + Offset;
    return mul(p, WorldViewProj);
}
technique T { pass { VertexShader = compile vs_2_0 VS(); } }
// run: T 0 vs
// set: Tint = 1 2 3 4
// set: Offset = 0.5 0.5 0.5 0.5
// set: WorldViewProj = 2 0 0 0  0 2 0 0  0 0 2 0  0 0 0 1
// in: POSITION = 0.25 0.125 0.5 1
// out: TEXCOORD0 = 1.5 2.5 3.5 4.5
// out: POSITION = 0.5 0.25 1 1
