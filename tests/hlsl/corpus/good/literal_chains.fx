// A multiply or add by literals of a value that was itself computed with literals folds
// into one instruction: an unpack to -1..1 and a scale are one mad, a run of scales and
// offsets is one mad, also through swizzles, and a negated copy of a chain into an output
// is the chain with negated literals. The literal z and w gathered in ps_2_0, whose
// swizzles cannot pick them out of one register, are one mov of a register holding them in
// place. A saturated value, or one read twice, is kept. The test texture returns (u, v, 0.5, 1).
sampler2D NormalMap;

float4 Unpack(float2 uv : TEXCOORD0) : COLOR
{
    float2 n = 2 * (tex2D(NormalMap, uv).xy - 0.5);
    n.x *= -1.8;
    n.y *= -1.8;
    return float4(n, 0, 1);
}
float4 Scale(float4 v : TEXCOORD1) : COLOR { return ((v * 2) * 3 + 1) * 0.5 - 0.25; }
float4 Swizzled(float4 p : POSITION, float4 v : TEXCOORD1, out float4 o : TEXCOORD0) : POSITION
{
    float4 a = v.yxwz * 2 - 1;
    o = a.wzyx * 3 + float4(1, 2, 3, 4);
    return p;
}
float4 Kept(float4 v : TEXCOORD1) : COLOR
{
    float4 a = v * 2;
    return saturate(v * 2) * 3 + a * 3 + a;
}
// Pixels to clip space with y flipped: the negation folds into y's mad.
float4 Flipped(float3 p : POSITION) : POSITION
{
    float2 q = p.xy;
    q.x = q.x * 2 - 1;
    q.y = -(q.y * 2 - 1);
    return float4(q, p.z, 1);
}

technique UnpackT { pass { PixelShader = compile ps_2_0 Unpack(); } }
technique ScaleT { pass { PixelShader = compile ps_2_0 Scale(); } }
technique SwizzledT { pass { VertexShader = compile vs_2_0 Swizzled(); } }
technique KeptT { pass { PixelShader = compile ps_2_0 Kept(); } }
technique FlippedT { pass { VertexShader = compile vs_2_0 Flipped(); } }

// run: UnpackT 0 ps
// in: TEXCOORD0 = 0.25 0.75
// out: COLOR0 = 0.9 -0.9 0 1
// count: mad == 1
// count: mul == 0
// count: sub == 0
// slots: <= 4

// run: ScaleT 0 ps
// in: TEXCOORD1 = 1 2 0 -1
// out: COLOR0 = 3.25 6.25 0.25 -2.75
// count: mad == 1
// count: mul == 0
// count: add == 0

// run: SwizzledT 0 vs
// in: POSITION = 0 0 0.5 1
// in: TEXCOORD1 = 1 2 0 -1
// out: TEXCOORD0 = -2 -7 6 13
// count: mad == 1
// count: sub == 0

// run: KeptT 0 ps
// in: TEXCOORD1 = 1 2 0 -1
// out: COLOR0 = 11 19 0 -8

// run: FlippedT 0 vs
// in: POSITION = 0.25 0.25 0.5 7
// out: POSITION = -0.5 0.5 0.5 1
// count: mad == 2
// slots: <= 4
