// Per-vertex lighting in the style of the demo: three techniques (directional, point,
// spot), structure parameters, a texture and helper functions.
float4x4 worldViewProjectionMatrix;
float4x4 worldViewMatrix;
float4x4 worldViewInverseTransposeMatrix;
float4x4 viewMatrix;
float4 globalAmbient;

struct Light
{
    float3 dir;
    float3 pos;
    float4 ambient;
    float4 diffuse;
    float4 specular;
    float3 attenuation;
    float falloff;
    float theta;
    float phi;
};

struct Material
{
    float4 ambient;
    float4 diffuse;
    float4 emissive;
    float4 specular;
    float shininess;
};

Light light;
Material material;

texture colorMapTexture;

sampler2D colorMap = sampler_state
{
    Texture = <colorMapTexture>;
    MagFilter = Linear;
    MinFilter = Anisotropic;
    MipFilter = Linear;
    MaxAnisotropy = 16;
};

struct VS_INPUT
{
    float3 position : POSITION;
    float2 texCoord : TEXCOORD0;
    float3 normal : NORMAL;
};

struct VS_OUTPUT
{
    float4 position : POSITION;
    float2 texCoord : TEXCOORD0;
    float4 diffuse : COLOR0;
    float4 specular : COLOR1;
};

float4 Shade(float3 n, float3 l, float3 v, float atten)
{
    float3 h = normalize(l + v);
    float nDotL = saturate(dot(n, l));
    float nDotH = saturate(dot(n, h));
    float power = (nDotL == 0.0f) ? 0.0f : pow(nDotH, material.shininess);
    return atten * (material.diffuse * light.diffuse * nDotL);
}

VS_OUTPUT VS_DirectionalLighting(VS_INPUT IN)
{
    VS_OUTPUT OUT;
    float3 worldPos = mul(float4(IN.position, 1.0f), worldViewMatrix).xyz;
    float3 viewDir = -normalize(worldPos);
    float3 lightDir = -normalize(mul(light.dir, (float3x3)viewMatrix));
    float3 normal = normalize(mul(IN.normal, (float3x3)worldViewInverseTransposeMatrix));
    float3 halfVector = normalize(lightDir + viewDir);
    float nDotL = saturate(dot(normal, lightDir));
    float nDotH = saturate(dot(normal, halfVector));
    float power = (nDotL == 0.0f) ? 0.0f : pow(nDotH, material.shininess);

    OUT.position = mul(float4(IN.position, 1.0f), worldViewProjectionMatrix);
    OUT.texCoord = IN.texCoord;
    OUT.diffuse = (material.ambient * (globalAmbient + light.ambient)) +
                  (material.diffuse * light.diffuse * nDotL) + material.emissive;
    OUT.specular = material.specular * light.specular * power;
    return OUT;
}

VS_OUTPUT VS_PointLighting(VS_INPUT IN)
{
    VS_OUTPUT OUT;
    float3 worldPos = mul(float4(IN.position, 1.0f), worldViewMatrix).xyz;
    float3 viewDir = -normalize(worldPos);
    float3 lightPos = mul(float4(light.pos, 1.0f), viewMatrix).xyz;
    float3 lightDir = lightPos - worldPos;
    float d = length(lightDir);
    lightDir /= d;
    float atten = 1.0f / (light.attenuation.x + light.attenuation.y * d + light.attenuation.z * d * d);
    float3 normal = normalize(mul(IN.normal, (float3x3)worldViewInverseTransposeMatrix));
    float3 halfVector = normalize(lightDir + viewDir);
    float nDotL = saturate(dot(normal, lightDir));
    float nDotH = saturate(dot(normal, halfVector));
    float power = (nDotL == 0.0f) ? 0.0f : pow(nDotH, material.shininess);

    OUT.position = mul(float4(IN.position, 1.0f), worldViewProjectionMatrix);
    OUT.texCoord = IN.texCoord;
    OUT.diffuse = (material.ambient * (globalAmbient + (atten * light.ambient))) +
                  (material.diffuse * light.diffuse * nDotL * atten) + material.emissive;
    OUT.specular = material.specular * light.specular * power * atten;
    return OUT;
}

VS_OUTPUT VS_SpotLighting(VS_INPUT IN)
{
    VS_OUTPUT OUT;
    float3 worldPos = mul(float4(IN.position, 1.0f), worldViewMatrix).xyz;
    float3 viewDir = -normalize(worldPos);
    float3 lightPos = mul(float4(light.pos, 1.0f), viewMatrix).xyz;
    float3 lightDir = lightPos - worldPos;
    float d = length(lightDir);
    lightDir /= d;
    float3 spotDir = normalize(mul(light.dir, (float3x3)viewMatrix));
    float cosAlpha = dot(-lightDir, spotDir);
    float cosHalfTheta = cos(light.theta * 0.5f);
    float cosHalfPhi = cos(light.phi * 0.5f);
    float spot = 0.0f;
    if (cosAlpha > cosHalfTheta)
        spot = 1.0f;
    else if (cosAlpha > cosHalfPhi)
        spot = pow(saturate((cosAlpha - cosHalfPhi) / (cosHalfTheta - cosHalfPhi)), light.falloff);
    float atten = spot / (light.attenuation.x + light.attenuation.y * d + light.attenuation.z * d * d);
    float3 normal = normalize(mul(IN.normal, (float3x3)worldViewInverseTransposeMatrix));
    float3 halfVector = normalize(lightDir + viewDir);
    float nDotL = saturate(dot(normal, lightDir));
    float nDotH = saturate(dot(normal, halfVector));
    float power = (nDotL == 0.0f) ? 0.0f : pow(nDotH, material.shininess);

    OUT.position = mul(float4(IN.position, 1.0f), worldViewProjectionMatrix);
    OUT.texCoord = IN.texCoord;
    OUT.diffuse = (material.ambient * (globalAmbient + (atten * light.ambient))) +
                  (material.diffuse * light.diffuse * nDotL * atten) + material.emissive;
    OUT.specular = material.specular * light.specular * power * atten;
    return OUT;
}

float4 PS(VS_OUTPUT IN) : COLOR
{
    return saturate(IN.diffuse * tex2D(colorMap, IN.texCoord) + IN.specular);
}

technique PerVertexDirectionalLighting
{
    pass
    {
        VertexShader = compile vs_2_0 VS_DirectionalLighting();
        PixelShader = compile ps_2_0 PS();
    }
}

technique PerVertexPointLighting
{
    pass
    {
        VertexShader = compile vs_2_0 VS_PointLighting();
        PixelShader = compile ps_2_0 PS();
    }
}

technique PerVertexSpotLighting
{
    pass
    {
        VertexShader = compile vs_2_0 VS_SpotLighting();
        PixelShader = compile ps_2_0 PS();
    }
}

// run: PerVertexDirectionalLighting 0 ps
// in: COLOR0 = 0.5 0.5 0.5 1
// in: COLOR1 = 0.1 0 0 0
// in: TEXCOORD0 = 0.25 0.75
// out: COLOR0 = 0.225 0.375 0.25 1
// run: PerVertexPointLighting 0 vs
// set: worldViewProjectionMatrix = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
// set: worldViewMatrix = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
// set: worldViewInverseTransposeMatrix = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
// set: viewMatrix = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
// set: light.pos = 0 0 -2
// set: light.attenuation = 1 0 0
// set: light.diffuse = 1 1 1 1
// set: material.diffuse = 1 0.5 0.25 1
// in: POSITION = 0 0 0
// in: NORMAL = 0 0 -1
// in: TEXCOORD0 = 0.5 0.125
// out: POSITION = 0 0 0 1
// out: COLOR0 = 1 0.5 0.25
// out: TEXCOORD0 = 0.5 0.125
