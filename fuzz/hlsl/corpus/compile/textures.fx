// Texture sampling variants. The test texture returns (u, v, 0.5, 1).
texture tex;
sampler2D s2 = sampler_state { Texture = <tex>; };
samplerCUBE sc = sampler_state { Texture = <tex>; };
sampler s3 = sampler_state { Texture = (tex); AddressU = Wrap; };
float4 PS(float4 t : TEXCOORD0) : COLOR
{
    float4 a = tex2D(s2, t.xy);
    float4 b = tex2Dproj(s2, t);             // divides by t.w
    float4 c = texCUBE(sc, t.zyx);
    float4 d = tex2Dbias(s3, t);
    return float4(a.x, b.y, c.x, d.z + a.w);
}
technique T { pass { PixelShader = compile ps_2_0 PS(); } }
// run: T 0 ps
// in: TEXCOORD0 = 0.25 0.5 0.75 2
// out: COLOR0 = 0.25 0.25 0.75 1.5
