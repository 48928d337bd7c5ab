float4 PS(float2 uv : TEXCOORD0) : COLOR
{
	float4 c = tex2D(missingSampler, uv);
	return c * brightness + Helper(uv);
}
// expect: error X3004 at 3,19
// expect: error X3004 at 4,13
// expect: error X3004 at 4,26
