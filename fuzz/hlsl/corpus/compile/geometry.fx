// Vector geometry intrinsics: dot, cross, normalize, length, distance, reflect, refract,
// faceforward and lit.
float4 VS(float4 p : POSITION, float3 n : NORMAL, out float4 a : TEXCOORD0, out float4 b : TEXCOORD1,
          out float4 c : TEXCOORD2, out float4 d : TEXCOORD3) : POSITION
{
    float3 v = p.xyz;                                  // (3, 0, 4)
    a = float4(normalize(v), length(v));
    b = float4(cross(v, n), dot(v, n) + distance(v, float3(0, 0, 0)));
    c = float4(reflect(float3(1, -1, 0), n), faceforward(n, float3(0, 1, 0), n).y);
    d = lit(0.5, 0.5, 2) + float4(0, 0, 0, refract(float3(0, -1, 0), n, 1.0).y);
    return p;
}
technique T { pass { VertexShader = compile vs_2_0 VS(); } }
// run: T 0 vs
// in: POSITION = 3 0 4 1
// in: NORMAL = 0 1 0
// out: TEXCOORD0 = 0.6 0 0.8 5
// out: TEXCOORD1 = -4 0 3 5
// out: TEXCOORD2 = 1 1 0 -1
// out: TEXCOORD3 = 1 0.5 0.25 0
