// What the effect's preshader computes once per draw from parameters alone (the normalised
// light directions, the spot cone's cosines and the reciprocal of their difference) is set
// here as uniforms, so both renderers run the same per-pixel arithmetic.
#include "bench/gl_per_pixel.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>

namespace bench {
namespace {

const char kVertexShader[] = R"(#version 120
uniform mat4 worldMatrix;
uniform mat4 worldInverseTransposeMatrix;
varying vec2 texCoord;
varying vec3 positionWorld;
varying vec3 normalWorld;
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  texCoord = gl_MultiTexCoord0.xy;
  positionWorld = (worldMatrix * gl_Vertex).xyz;
  normalWorld = (worldInverseTransposeMatrix * vec4(gl_Normal, 0.0)).xyz;
}
)";

const char kFragmentShader[] = R"(#version 120
struct Light {
  vec3 pos;
  vec3 ambient;
  vec3 diffuse;
  vec3 specular;
  vec3 attenuation;  // (constant, linear, quadratic)
  float range;
};
uniform Light directionalLight;
uniform Light pointLight;
uniform Light spotLight;
uniform vec3 towardsDirectionalLight;  // -normalize(direction)
uniform vec3 spotAxis;                 // normalize(direction)
uniform float spotCosHalfPhi;
uniform float spotConeScale;           // 1 / max(cos(theta/2) - cos(phi/2), 1e-6)
uniform float spotFalloff;
uniform vec3 eyePosition;
uniform vec3 globalAmbient;
uniform vec3 materialAmbient;
uniform vec4 materialDiffuse;
uniform vec3 materialEmissive;
uniform vec3 materialSpecular;
uniform float materialShininess;
uniform sampler2D colorMap;
varying vec2 texCoord;
varying vec3 positionWorld;
varying vec3 normalWorld;

vec3 ambientSum, diffuseSum, specularSum;

void addLight(Light light, vec3 N, vec3 V, vec3 L, float strength) {
  float NdotL = dot(N, L);
  float NdotH = dot(N, normalize(V + L));
  float facing = (NdotL > 0.0 && NdotH > 0.0) ? 1.0 : 0.0;
  ambientSum += strength * light.ambient;
  diffuseSum += light.diffuse * (max(NdotL, 0.0) * strength);
  specularSum += light.specular * (facing * pow(max(NdotH, 1e-6), materialShininess) * strength);
}

vec3 towardsLight(Light light, vec3 P, out float attenuation) {
  vec3 toLight = light.pos - P;
  float d = length(toLight);
  float inRange = (d <= light.range) ? 1.0 : 0.0;
  attenuation = inRange / dot(light.attenuation, vec3(1.0, d, d * d));
  return toLight / d;
}

float spotFactor(vec3 L) {
  float rho = dot(-spotAxis, L);
  float ratio = clamp((rho - spotCosHalfPhi) * spotConeScale, 0.0, 1.0);
  float insideOuterCone = (rho > spotCosHalfPhi) ? 1.0 : 0.0;
  return insideOuterCone * pow(max(ratio, 1e-6), spotFalloff);
}

void main() {
  vec3 N = normalize(normalWorld);
  vec3 V = normalize(eyePosition - positionWorld);
  ambientSum = vec3(0.0);
  diffuseSum = vec3(0.0);
  specularSum = vec3(0.0);
  addLight(directionalLight, N, V, towardsDirectionalLight, 1.0);
  float attenuation;
  vec3 L = towardsLight(pointLight, positionWorld, attenuation);
  addLight(pointLight, N, V, L, attenuation);
  L = towardsLight(spotLight, positionWorld, attenuation);
  addLight(spotLight, N, V, L, attenuation * spotFactor(L));
  vec3 lit = clamp(materialEmissive + materialAmbient * (globalAmbient + ambientSum) + materialDiffuse.rgb * diffuseSum,
                   0.0, 1.0);
  vec3 specular = clamp(materialSpecular * specularSum, 0.0, 1.0);
  vec4 texel = texture2D(colorMap, texCoord);
  gl_FragColor = vec4(lit * texel.rgb + specular, materialDiffuse.a * texel.a);
}
)";

// Whether a shader compiled or a program linked (`get_status`, `get_log`: the glGet*iv and
// glGet*InfoLog of its kind); on failure *error is `what` and the driver's log.
bool Succeeded(GLuint object, GLenum status, void (*get_status)(GLuint, GLenum, GLint*),
               void (*get_log)(GLuint, GLsizei, GLsizei*, GLchar*), const std::string& what, std::string* error) {
  GLint ok = GL_FALSE;
  get_status(object, status, &ok);
  if (ok) return true;
  char log[2048] = {};
  get_log(object, sizeof log, nullptr, log);
  *error = "GLSL: " + what + ": " + log;
  return false;
}

GLuint CompileShader(GLenum kind, const char* source, std::string* error) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  const std::string what =
      std::string("the ") + (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader does not compile";
  if (Succeeded(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, what, error)) return shader;
  glDeleteShader(shader);
  return 0;
}

GLuint LinkProgram(std::string* error) {
  const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kVertexShader, error);
  if (!vertex) return 0;
  const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader, error);
  if (!fragment) {
    glDeleteShader(vertex);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  glDeleteShader(vertex);  // kept alive by the program until it is deleted
  glDeleteShader(fragment);
  if (Succeeded(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, "the program does not link", error))
    return program;
  glDeleteProgram(program);
  return 0;
}

// Uniform setters by name; a name the linker dropped has location -1, which GL ignores.
struct Uniforms {
  GLuint program;
  GLint At(const std::string& name) const { return glGetUniformLocation(program, name.c_str()); }
  void Vec3(const std::string& name, const float* v) const { glUniform3fv(At(name), 1, v); }
  void Vec3(const std::string& name, const D3DCOLORVALUE& c) const { glUniform3f(At(name), c.r, c.g, c.b); }
  void Float(const std::string& name, float v) const { glUniform1f(At(name), v); }
  void Light(const std::string& name, const D3DLIGHT9& light) const {
    Vec3(name + ".pos", &light.Position.x);
    Vec3(name + ".ambient", light.Ambient);
    Vec3(name + ".diffuse", light.Diffuse);
    Vec3(name + ".specular", light.Specular);
    glUniform3f(At(name + ".attenuation"), light.Attenuation0, light.Attenuation1, light.Attenuation2);
    Float(name + ".range", light.Range);
  }
};

D3DXVECTOR3 Normalized(const D3DVECTOR& v) {
  D3DXVECTOR3 out(v.x, v.y, v.z);
  D3DXVec3Normalize(&out, &out);
  return out;
}

}  // namespace

unsigned UsePerPixelProgram(const Scene& scene, const PerPixelScene& lights, std::string* error) {
  const GLuint program = LinkProgram(error);
  if (!program) return 0;
  glUseProgram(program);
  const Uniforms u{program};
  D3DXMATRIX world_inverse_transpose;
  D3DXMatrixInverse(&world_inverse_transpose, nullptr, &scene.world);
  D3DXMatrixTranspose(&world_inverse_transpose, &world_inverse_transpose);
  // Row-vector matrices loaded column-major: GL's M * v is Direct3D's v * M.
  glUniformMatrix4fv(u.At("worldMatrix"), 1, GL_FALSE, &scene.world._11);
  glUniformMatrix4fv(u.At("worldInverseTransposeMatrix"), 1, GL_FALSE, &world_inverse_transpose._11);
  u.Vec3("eyePosition", &lights.eye.x);
  const D3DXCOLOR ambient(scene.ambient);
  glUniform3f(u.At("globalAmbient"), ambient.r, ambient.g, ambient.b);
  u.Light("directionalLight", lights.directional);
  u.Light("pointLight", lights.point);
  u.Light("spotLight", lights.spot);
  const D3DXVECTOR3 towards_directional = -Normalized(lights.directional.Direction);
  u.Vec3("towardsDirectionalLight", &towards_directional.x);
  const D3DXVECTOR3 spot_axis = Normalized(lights.spot.Direction);
  u.Vec3("spotAxis", &spot_axis.x);
  const float cos_half_theta = std::cos(0.5f * lights.spot.Theta), cos_half_phi = std::cos(0.5f * lights.spot.Phi);
  u.Float("spotCosHalfPhi", cos_half_phi);
  u.Float("spotConeScale", 1.0f / std::max(cos_half_theta - cos_half_phi, 1e-6f));
  u.Float("spotFalloff", lights.spot.Falloff);
  const D3DMATERIAL9& m = lights.material;
  u.Vec3("materialAmbient", m.Ambient);
  glUniform4f(u.At("materialDiffuse"), m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a);
  u.Vec3("materialEmissive", m.Emissive);
  u.Vec3("materialSpecular", m.Specular);
  u.Float("materialShininess", m.Power);
  glUniform1i(u.At("colorMap"), 0);
  return program;
}

}  // namespace bench
