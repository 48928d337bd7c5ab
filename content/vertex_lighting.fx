//-----------------------------------------------------------------------------
// vertex_lighting.fx
//
// Per-vertex lighting that reproduces Direct3D 9's fixed-function lighting, for one
// directional, point or spot light. The demo switches between this effect and the fixed
// pipeline; both must give the same picture, so every formula below is the fixed
// pipeline's own:
//
//   diffuse colour  = saturate(Me + Ma * (Ga + Atten * Spot * La)
//                              + Md * Ld * max(0, N.L) * Atten * Spot),  alpha = Md.a
//   specular colour = saturate(Ms * Ls * (N.H)^P * Atten * Spot)   (0 where N.L or N.H <= 0)
//
// Lighting happens in camera (view) space, as in the fixed pipeline: positions and normals
// are taken there with worldViewMatrix / worldViewInverseTransposeMatrix, and the light,
// which the application gives in world space, is moved there with viewMatrix. The half
// vector uses the local viewer: H = normalize(normalize(-V) + L), the camera at the origin.
// Normals are normalised after the transform, as the fixed pipeline does with
// D3DRS_NORMALIZENORMALS (for a rigid world matrix, as the demo's, both agree either way).
//
// All matrices are set with ID3DXEffect::SetMatrix from row-major D3DX matrices used with
// row vectors, so every transform here is mul(rowVector, matrix).
//-----------------------------------------------------------------------------

//-----------------------------------------------------------------------------
// Parameters
//-----------------------------------------------------------------------------

float4x4 worldViewProjectionMatrix : WORLDVIEWPROJECTION;
float4x4 worldViewMatrix : WORLDVIEW;
float4x4 worldViewInverseTransposeMatrix : WORLDVIEWINVERSETRANSPOSE;
float4x4 viewMatrix : VIEW;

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
    float3 attenuation;  // (constant, linear, quadratic): 1 / (a0 + a1 d + a2 d^2)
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

Light light;
Material material;

texture colorMapTexture;

// The same sampling as the fixed-function path sets up on sampler 0 (bound there by the
// passes below).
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

//-----------------------------------------------------------------------------
// Vertex shader input and output
//-----------------------------------------------------------------------------

struct VS_INPUT
{
    float3 position : POSITION;   // object space
    float2 texCoord : TEXCOORD0;
    float3 normal : NORMAL;       // object space
};

struct VS_OUTPUT
{
    float4 position : POSITION;
    float4 diffuse : COLOR0;
    float4 specular : COLOR1;
    float2 texCoord : TEXCOORD0;
};

// What one light gives one vertex before the material is applied.
struct LightTerms
{
    float3 L;            // unit vector from the vertex towards the light (camera space)
    float strength;      // Atten * Spot
};

//-----------------------------------------------------------------------------
// Lighting helpers
//-----------------------------------------------------------------------------

// Directional light: no attenuation, L points back along the light's direction.
LightTerms DirectionalLight()
{
    LightTerms terms;
    float3 dirView = mul(float4(light.dir, 0.0f), viewMatrix).xyz;
    terms.L = -normalize(dirView);
    terms.strength = 1.0f;
    return terms;
}

// Point light at light.pos with distance attenuation.
LightTerms PointLight(float3 positionView)
{
    LightTerms terms;
    float3 lightPosView = mul(float4(light.pos, 1.0f), viewMatrix).xyz;
    float3 toLight = lightPosView - positionView;
    float d = length(toLight);
    terms.L = toLight / d;
    terms.strength = 1.0f / dot(light.attenuation, float3(1.0f, d, d * d));
    return terms;
}

// Spot cone factor for the unit vector L from the vertex towards the light. rho is the
// cosine of the angle between the spot axis and the light-to-vertex direction; the cones
// compare against half angles:
//   rho >  cos(theta/2): 1      rho <= cos(phi/2): 0
//   otherwise:           ((rho - cos(phi/2)) / (cos(theta/2) - cos(phi/2)))^falloff
// A spot light is a point light whose strength is multiplied by this factor.
float SpotFactor(float3 L)
{
    float3 axisView = normalize(mul(float4(light.dir, 0.0f), viewMatrix).xyz);
    float rho = dot(-axisView, L);
    float cosHalfTheta = cos(0.5f * light.theta);
    float cosHalfPhi = cos(0.5f * light.phi);
    // The ratio saturates to 1 inside the inner cone; the max() keeps pow() away from 0^0
    // and the division away from 0 when both cones are the same.
    float ratio = saturate((rho - cosHalfPhi) / max(cosHalfTheta - cosHalfPhi, 1e-6f));
    float insideOuterCone = (rho > cosHalfPhi) ? 1.0f : 0.0f;
    return insideOuterCone * pow(max(ratio, 1e-6f), light.falloff);
}

// Camera-space position and unit normal of a vertex.
struct ViewVertex
{
    float3 position;
    float3 normal;
};

ViewVertex ToViewSpace(VS_INPUT input)
{
    ViewVertex v;
    v.position = mul(float4(input.position, 1.0f), worldViewMatrix).xyz;
    v.normal = normalize(mul(float4(input.normal, 0.0f), worldViewInverseTransposeMatrix).xyz);
    return v;
}

// Applies the material to one light's terms, adds the global ambient and emissive parts,
// and clamps as the fixed pipeline does (after the sum).
VS_OUTPUT Shade(VS_INPUT input, ViewVertex v, LightTerms terms)
{
    VS_OUTPUT output;
    output.position = mul(float4(input.position, 1.0f), worldViewProjectionMatrix);
    output.texCoord = input.texCoord;

    float NdotL = dot(v.normal, terms.L);
    float3 H = normalize(normalize(-v.position) + terms.L);
    float NdotH = dot(v.normal, H);

    float3 ambient = material.ambient.rgb * (globalAmbient.rgb + terms.strength * light.ambient.rgb);
    float3 diffuse = material.diffuse.rgb * light.diffuse.rgb * max(NdotL, 0.0f) * terms.strength;
    float facing = (NdotL > 0.0f && NdotH > 0.0f) ? 1.0f : 0.0f;
    float highlight = facing * pow(max(NdotH, 1e-6f), material.shininess);
    float3 specular = material.specular.rgb * light.specular.rgb * highlight * terms.strength;

    output.diffuse = float4(saturate(material.emissive.rgb + ambient + diffuse), material.diffuse.a);
    output.specular = float4(saturate(specular), 0.0f);
    return output;
}

//-----------------------------------------------------------------------------
// Vertex shaders, one per light type
//-----------------------------------------------------------------------------

VS_OUTPUT VS_DirectionalLighting(VS_INPUT input)
{
    ViewVertex v = ToViewSpace(input);
    return Shade(input, v, DirectionalLight());
}

VS_OUTPUT VS_PointLighting(VS_INPUT input)
{
    ViewVertex v = ToViewSpace(input);
    return Shade(input, v, PointLight(v.position));
}

VS_OUTPUT VS_SpotLighting(VS_INPUT input)
{
    ViewVertex v = ToViewSpace(input);
    LightTerms terms = PointLight(v.position);
    terms.strength *= SpotFactor(terms.L);
    return Shade(input, v, terms);
}

//-----------------------------------------------------------------------------
// Techniques
//
// The pixels are left to the fixed-function texture stages (no pixel shader): stage 0
// modulates the colour map by the diffuse colour and, with D3DRS_SPECULARENABLE, the
// specular colour is added, so the texture is sampled exactly as on the fixed-function path.
//-----------------------------------------------------------------------------

technique PerVertexDirectionalLighting
{
    pass
    {
        VertexShader = compile vs_2_0 VS_DirectionalLighting();
        PixelShader = NULL;
        Sampler[0] = (colorMapSampler);
    }
}

technique PerVertexPointLighting
{
    pass
    {
        VertexShader = compile vs_2_0 VS_PointLighting();
        PixelShader = NULL;
        Sampler[0] = (colorMapSampler);
    }
}

technique PerVertexSpotLighting
{
    pass
    {
        VertexShader = compile vs_2_0 VS_SpotLighting();
        PixelShader = NULL;
        Sampler[0] = (colorMapSampler);
    }
}
