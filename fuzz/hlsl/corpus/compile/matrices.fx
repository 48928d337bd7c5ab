// Matrix forms: mul(M, v), transpose, element and row access, casts to smaller matrices,
// row_major and column_major parameters side by side, a matrix built in the shader.
row_major float3x3 R;
column_major float4x4 C;

float4 VS(float4 p : POSITION, out float4 a : TEXCOORD0, out float4 b : TEXCOORD1, out float4 c : TEXCOORD2) : POSITION
{
    float3 v = p.xyz;
    a = float4(mul(R, v), R._m01);          // column vector product
    b = float4(mul(v, transpose(R)), C[3].x);
    float3x3 small = (float3x3)C;
    float2x2 m = { 1, 2, 3, 4 };
    float2 q = mul(float2(1, 1), m);
    c = float4(mul(v, small).x, q, C._44);
    return p;
}
technique T { pass { VertexShader = compile vs_2_0 VS(); } }
// run: T 0 vs
// set: R = 1 2 3  4 5 6  7 8 9
// set: C = 1 0 0 0  0 2 0 0  0 0 3 0  7 8 9 10
// in: POSITION = 1 0 1 1
// out: TEXCOORD0 = 4 10 16 2
// out: TEXCOORD1 = 4 10 16 7
// out: TEXCOORD2 = 1 4 6 10
