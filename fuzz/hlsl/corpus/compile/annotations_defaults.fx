// Parameters with semantics, annotations and initialisers; the shader runs on the defaults.
float4 Color : DIFFUSE < string UIName = "Colour"; string UIWidget = "Color"; > = float4(0.2, 0.4, 0.6, 1.0);
float Scale < float UIMin = 0.0; float UIMax = 10.0; int Steps = 5; bool Visible = true; > = 2.5;
float3 Offset = { 0.5, -0.5, 0.25 };
half Half = 0.5h;
int Count = 2;
bool Enabled = true;
float Values[3] = { 1, 2, 3 };

float4 PS() : COLOR
{
    float4 c = Color * Scale;
    c.xyz += Offset;
    if (Enabled) c.w = Values[Count] + Half;
    return c;
}
technique Defaults < string Author = "corpus"; > { pass Only < int Index = 0; > { PixelShader = compile ps_2_0 PS(); } }
// run: Defaults 0 ps
// out: COLOR0 = 1 0.5 1.75 3.5
