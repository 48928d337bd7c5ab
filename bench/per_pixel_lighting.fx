//-----------------------------------------------------------------------------
// per_pixel_lighting.fx
//
// The benchmark's per-pixel frame: the demo's textured cube lit in every pixel by three
// lights at once (a directional, a point and a spot light) with Direct3D 9's fixed-function
// lighting equations, then modulated by an anisotropic sample of the colour map and given
// the specular sum, as the fixed pipeline's texture stage 0 and specular add would:
//
//   diffuse  = saturate(Me + Ma * (Ga + sum(Atten * Spot * La))
//                       + Md * sum(Ld * max(0, N.L) * Atten * Spot))
//   specular = saturate(Ms * sum(Ls * (N.H)^P * Atten * Spot))   (0 where N.L or N.H <= 0)
//   Atten    = 1 / (a0 + a1 d + a2 d^2), 0 beyond the range (1 for the directional light)
//   Spot     = 1 inside theta/2, 0 outside phi/2, ((rho - cos(phi/2)) / (cos(theta/2) -
//              cos(phi/2)))^falloff between
//
// Lighting happens in world space (for the cube's rigid world matrix the same as the fixed
// pipeline's camera space) with the local viewer: H = normalize(normalize(eye - P) + L).
// Everything that depends on parameters alone (normalised directions, the cone cosines)
// is left to the preshader. The GLSL in bench/per_pixel_glsl.cpp is the same math.
//
// Matrices are set with ID3DXEffect::SetMatrix from row-major D3DX matrices used with row
// vectors, so every transform here is mul(rowVector, matrix).
//-----------------------------------------------------------------------------

float4x4 worldViewProjectionMatrix : WORLDVIEWPROJECTION;
float4x4 worldMatrix : WORLD;
float4x4 worldInverseTransposeMatrix : WORLDINVERSETRANSPOSE;
float3 eyePosition;  // world space

// D3DRS_AMBIENT as a colour.
float4 globalAmbient = {0.0f, 0.0f, 0.0f, 0.0f};

// One light, as D3DLIGHT9 describes it (direction and position in world space).
struct Light
{
    float3 dir;          // where the light points (directional and spot lights)
    float3 pos;          // where the light is (point and spot lights)
    float4 ambient;
    float4 diffuse;
    float4 specular;
    float3 attenuation;  // (constant, linear, quadratic)
    float range;         // no light beyond this distance
    float falloff;       // spot falloff exponent between the inner and outer cone
    float theta;         // spot inner cone, full angle in radians
    float phi;           // spot outer cone, full angle in radians
};

// One material, as D3DMATERIAL9 describes it.
struct Material
{
    float4 ambient;
    float4 diffuse;
    float4 emissive;
    float4 specular;
    float shininess;     // the specular power P
};

Light directionalLight;
Light pointLight;
Light spotLight;
Material material;

texture colorMapTexture;

// The fixed-function frame's sampling: anisotropic, 16 taps at most, linear mips.
sampler2D colorMapSampler = sampler_state
{
    Texture = <colorMapTexture>;
    MinFilter = Anisotropic;
    MagFilter = Linear;
    MipFilter = Linear;
    MaxAnisotropy = 16;
    AddressU = Wrap;
    AddressV = Wrap;
};

struct VS_INPUT
{
    float3 position : POSITION;   // object space
    float2 texCoord : TEXCOORD0;
    float3 normal : NORMAL;       // object space
};

struct VS_OUTPUT
{
    float4 position : POSITION;
    float2 texCoord : TEXCOORD0;
    float3 positionWorld : TEXCOORD1;
    float3 normalWorld : TEXCOORD2;
};

VS_OUTPUT VS_PerPixel(VS_INPUT input)
{
    VS_OUTPUT output;
    output.position = mul(float4(input.position, 1.0f), worldViewProjectionMatrix);
    output.texCoord = input.texCoord;
    output.positionWorld = mul(float4(input.position, 1.0f), worldMatrix).xyz;
    output.normalWorld = mul(float4(input.normal, 0.0f), worldInverseTransposeMatrix).xyz;
    return output;
}

// The sums of one pixel's lights before the material is applied.
struct LightSums
{
    float3 ambient;
    float3 diffuse;
    float3 specular;
};

// Adds one light whose unit direction towards the pixel's light is L and whose attenuation
// times spot factor is strength.
void AddLight(inout LightSums sums, Light light, float3 N, float3 V, float3 L, float strength)
{
    float NdotL = dot(N, L);
    float NdotH = dot(N, normalize(V + L));
    float facing = (NdotL > 0.0f && NdotH > 0.0f) ? 1.0f : 0.0f;
    sums.ambient += strength * light.ambient.rgb;
    sums.diffuse += light.diffuse.rgb * (max(NdotL, 0.0f) * strength);
    sums.specular += light.specular.rgb * (facing * pow(max(NdotH, 1e-6f), material.shininess) * strength);
}

// Unit vector from P towards a positioned light, and its attenuation (0 beyond the range).
float3 TowardsLight(Light light, float3 P, out float attenuation)
{
    float3 toLight = light.pos - P;
    float d = length(toLight);
    float inRange = (d <= light.range) ? 1.0f : 0.0f;
    attenuation = inRange / dot(light.attenuation, float3(1.0f, d, d * d));
    return toLight / d;
}

float SpotFactor(Light light, float3 L)
{
    float rho = dot(-normalize(light.dir), L);
    float cosHalfTheta = cos(0.5f * light.theta);
    float cosHalfPhi = cos(0.5f * light.phi);
    // The ratio saturates to 1 inside the inner cone; the max() keeps pow() away from 0^0
    // and the division away from 0 when both cones are the same.
    float ratio = saturate((rho - cosHalfPhi) / max(cosHalfTheta - cosHalfPhi, 1e-6f));
    float insideOuterCone = (rho > cosHalfPhi) ? 1.0f : 0.0f;
    return insideOuterCone * pow(max(ratio, 1e-6f), light.falloff);
}

float4 PS_PerPixel(float2 texCoord : TEXCOORD0, float3 positionWorld : TEXCOORD1,
                   float3 normalWorld : TEXCOORD2) : COLOR0
{
    float3 N = normalize(normalWorld);
    float3 V = normalize(eyePosition - positionWorld);
    LightSums sums;
    sums.ambient = float3(0.0f, 0.0f, 0.0f);
    sums.diffuse = float3(0.0f, 0.0f, 0.0f);
    sums.specular = float3(0.0f, 0.0f, 0.0f);

    AddLight(sums, directionalLight, N, V, -normalize(directionalLight.dir), 1.0f);

    float attenuation;
    float3 L = TowardsLight(pointLight, positionWorld, attenuation);
    AddLight(sums, pointLight, N, V, L, attenuation);

    L = TowardsLight(spotLight, positionWorld, attenuation);
    AddLight(sums, spotLight, N, V, L, attenuation * SpotFactor(spotLight, L));

    float3 lit = saturate(material.emissive.rgb + material.ambient.rgb * (globalAmbient.rgb + sums.ambient) +
                          material.diffuse.rgb * sums.diffuse);
    float3 specular = saturate(material.specular.rgb * sums.specular);
    float4 texel = tex2D(colorMapSampler, texCoord);
    return float4(lit * texel.rgb + specular, material.diffuse.a * texel.a);
}

technique PerPixelThreeLights
{
    pass
    {
        VertexShader = compile vs_3_0 VS_PerPixel();
        PixelShader = compile ps_3_0 PS_PerPixel();
    }
}
