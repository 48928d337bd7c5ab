// The HLSL effect compiler: turns fx_2_0 effect source into an EffectDesc that the effect
// runtime (platform/d3dx9) turns into an ID3DXEffect without parsing anything itself.
//
// This library knows nothing of d3d9.h / d3dx9.h: where the output carries a Direct3D
// enumeration (render-state numbers, parameter classes, ...) it holds the documented
// numeric value, named in a comment.
//
// Compiled shaders are bytecode for platform/shader (see bytecode.h there).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumaveil::hlsl {

// >>inputs

// A preprocessor definition, as D3DXMACRO: `#define name definition`.
struct Macro {
  std::string name;
  std::string definition;
};

// Resolves #include. The effect runtime adapts ID3DXInclude to this.
class IncludeHandler {
 public:
  virtual ~IncludeHandler() = default;
  // system: true for #include <x>, false for #include "x". includingFile: the name of the
  // file holding the directive (CompileOptions::fileName for the top file). Returns false
  // when the file cannot be opened; otherwise fills *contents with the whole file.
  virtual bool Open(bool system, const std::string& fileName, const std::string& includingFile,
                    std::string* contents) = 0;
};

// The largest source file the compiler takes (the top file and each included one); a larger
// one is an error ("source file too large").
constexpr size_t kMaxSourceFileBytes = 4u << 20;

// Reads the file at `path` for compiling: false with the reason in *why when it is not a
// readable regular file (a directory, a device, a pipe). Reads at most kMaxSourceFileBytes + 1
// bytes, so a larger file arrives as one byte too many and never whole.
bool ReadSourceFile(const std::string& path, std::string* contents, std::string* why);

// Reads an included file as ReadSourceFile does. Effects written on Windows name their
// includes without regard to letter case, so when `path` does not exist the file whose
// path matches it with case ignored in every component is read instead. *opened: the path
// read. *why: the reason `path` itself could not be read.
bool ReadIncludedFile(const std::string& path, std::string* contents, std::string* opened, std::string* why);

// D3DXSHADER_* bits the compiler looks at (others are accepted and ignored).
constexpr uint32_t kFlagPackMatrixRowMajor = 0x8;      // D3DXSHADER_PACKMATRIX_ROWMAJOR
constexpr uint32_t kFlagPackMatrixColumnMajor = 0x10;  // D3DXSHADER_PACKMATRIX_COLUMNMAJOR
// D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY: writes to non-static globals (each shader then
// works on its own copy of the parameter) and ps_1_x targets compiled as ps_2_0.
constexpr uint32_t kFlagBackwardsCompatibility = 0x1000;
// D3DXSHADER_NO_PRESHADER: keep math on uniform parameters in the shader (Shader::preshader
// stays empty), for shaders used without the effect framework.
constexpr uint32_t kFlagNoPreshader = 0x100;

struct CompileOptions {
  // Name used in messages and as the base for relative includes: as passed by the caller;
  // "memory" for source that came from memory.
  std::string fileName = "memory";
  std::vector<Macro> macros;
  // Resolves #include; null: "x" is opened relative to the including file's directory on
  // disk (<x> likewise).
  IncludeHandler* include = nullptr;
  uint32_t flags = 0;  // D3DXSHADER_* / D3DXFX_* bits
};

// >>parameters

// D3DXPARAMETER_CLASS values.
enum class ParamClass : uint32_t {
  Scalar = 0,         // D3DXPC_SCALAR
  Vector = 1,         // D3DXPC_VECTOR
  MatrixRows = 2,     // D3DXPC_MATRIX_ROWS (row_major)
  MatrixColumns = 3,  // D3DXPC_MATRIX_COLUMNS (column_major, the default)
  Object = 4,         // D3DXPC_OBJECT (textures, samplers, strings, shaders)
  Struct = 5,         // D3DXPC_STRUCT
};

// D3DXPARAMETER_TYPE values.
enum class ParamType : uint32_t {
  Void = 0,
  Bool = 1,
  Int = 2,
  Float = 3,
  String = 4,
  Texture = 5,
  Texture1D = 6,
  Texture2D = 7,
  Texture3D = 8,
  TextureCube = 9,
  Sampler = 10,
  Sampler1D = 11,
  Sampler2D = 12,
  Sampler3D = 13,
  SamplerCube = 14,
  PixelShader = 15,
  VertexShader = 16,
};

struct StateAssignment;

// A parameter, a struct member or an annotation (annotations are parameters too, so
// GetAnnotationByName can hand out the same kind of description).
//
// Value layout (what SetValue/GetValue copy, and default_value holds): consecutive 4-byte
// scalars with no register padding; bool is a 4-byte 0/1, int a 4-byte two's complement,
// float IEEE single. A matrix is rows*columns scalars in row-major order whatever its
// packing (a float4x4 is 64 bytes, laid out as D3DXMATRIX). Arrays are `elements` copies of
// the element back to back; struct members follow each other in declaration order. Object
// parameters (textures, samplers, shaders, strings) have no value bytes (bytes == 0).
struct Parameter {
  std::string name;
  std::string semantic;  // as written, "" when none
  ParamClass cls = ParamClass::Scalar;
  ParamType type = ParamType::Void;
  uint32_t rows = 0;               // 1 for scalars and vectors; 0 for objects/structs
  uint32_t columns = 0;            // vector length, matrix columns; 0 for objects/structs
  uint32_t elements = 0;           // array length; 0 = not an array
  uint32_t bytes = 0;              // size of the whole value (all elements)
  bool shared = false;             // declared `shared`
  std::vector<Parameter> members;  // struct members (of one element)
  std::vector<Parameter> annotations;
  std::vector<uint8_t> default_value;  // `bytes` bytes: the initialiser, zeros when none
  std::string string_value;            // String type: the initialiser text (one element)
  // Samplers: the sampler_state block (kinds SamplerState and Texture), in source order.
  std::vector<StateAssignment> sampler_states;
};

// Where a name found by FindParameter lives.
struct ParameterLocation {
  const Parameter* param = nullptr;  // the parameter, member or array whose element it is
  bool is_element = false;           // an element of param (arr[2]): one element of it
  uint32_t top_level = 0;            // index into EffectDesc::parameters
  uint32_t byte_offset = 0;          // offset of the value in the top-level value bytes
  uint32_t byte_size = 0;            // size of the addressed value
};

// >>shaders

enum class RegisterSet : uint32_t {
  Bool = 0,     // b#: one register per bool
  Int4 = 1,     // i#
  Float4 = 2,   // c#
  Sampler = 3,  // s#
};

// How a parameter's bytes feed a register range of one shader.
//
// For element e in [0, elements) and register k in [0, registers_per_element):
//   register first_register + e * registers_per_element + k receives, component j:
//     row packing (transpose == false): value[row = k][col = j]   for j < columns
//     column packing (transpose == true): value[row = j][col = k] for j < rows
//   where value[r][c] is the 4-byte scalar at
//     byte_offset + e * element_stride + (r * columns + c) * 4
//   of the top-level parameter's value bytes. Components past the value are 0.
// Float4 registers take floats (ints converted, bools 0/1), Int4 ints, Bool one 0/1 word.
// ExpandBinding performs exactly this.
struct ConstantBinding {
  uint32_t parameter = 0;                 // index into EffectDesc::parameters
  std::string path;                       // dotted name of the leaf, e.g. "light.dir", "arr[2]"
  uint32_t byte_offset = 0;               // of the leaf (first element) in the top-level value
  RegisterSet set = RegisterSet::Float4;  // uniforms of every scalar type live in c# registers
  uint32_t first_register = 0;
  uint32_t register_count = 0;  // up to elements * registers_per_element: the ones read
  uint32_t registers_per_element = 1;
  uint32_t elements = 1;
  uint32_t element_stride = 0;        // bytes between elements in the value
  uint32_t rows = 1, columns = 1;     // of one element (scalar 1x1, vector 1xN, matrix RxC)
  bool transpose = false;             // column_major matrix: register k holds column k
  ParamType type = ParamType::Float;  // scalar type of the value bytes (Bool, Int, Float)
};

// Writes register_count registers (4 words each; one word each for RegisterSet::Bool) from
// the top-level value bytes `value` of size value_bytes. Never reads past value_bytes.
void ExpandBinding(const ConstantBinding& binding, const uint8_t* value, size_t value_bytes, uint32_t* out_words);

struct SamplerBinding {
  uint32_t parameter = 0;         // index of the sampler parameter in EffectDesc::parameters
  uint32_t element = 0;           // element of a sampler array
  uint32_t sampler_register = 0;  // s#: apply that parameter's sampler_states there
  ParamType type = ParamType::Sampler2D;
};

// A literal constant that the bytecode itself defines (def/defi/defb): informational, the
// device applies them from the bytecode.
struct LiteralConstant {
  RegisterSet set = RegisterSet::Float4;
  uint32_t reg = 0;
  uint32_t words[4] = {};
};

enum class ShaderStage : uint32_t { Vertex, Pixel };

// The part of a shader that depends only on uniform parameters and literals, hoisted out
// by the compiler and run by the effect framework on the CPU whenever the shader's
// constants are sent (BeginPass, CommitChanges), so it follows every parameter change.
//
// `bytecode` is a program for platform/shader (vs_3_0, or ps_3_0 for pixel-shader math that
// needs pixel-shader instructions) with no inputs. Its float constants c# are filled by `inputs` exactly as a
// shader's are by its constants (ExpandBinding), plus its own def literals. Run once on one
// lane, its output register k (vs_3_0 o#k, ps_3_0 oC#k) holds the float4 that the shader
// reads from float register `outputs[k]` (values of one component may share a register). The shader's instructions
// would have computed the same float operations, so the interpreter gives exactly the shader's values. Empty bytecode:
// no preshader.
constexpr uint32_t kPreshaderUnread = 0xFFFFFFFFu;  // an output the shader no longer reads
struct Preshader {
  std::vector<uint32_t> bytecode;
  std::vector<ConstantBinding> inputs;
  std::vector<uint32_t> outputs;  // shader c# fed by output k, or kPreshaderUnread
};

struct Shader {
  ShaderStage stage = ShaderStage::Vertex;
  std::string profile;             // the compile target ("vs_2_a", "ps_3_0", ...; ps_1_x targets
                                   // compiled under backwards compatibility say "ps_2_0")
  std::string entry;               // entry function name
  std::vector<uint32_t> bytecode;  // starts with the version token, ends with 0x0000FFFF
  std::vector<ConstantBinding> constants;
  std::vector<SamplerBinding> samplers;
  std::vector<LiteralConstant> literals;
  uint32_t instruction_slots = 0;  // slots counted against the profile's limit
  Preshader preshader;
};

// >>states

enum class StateKind : uint32_t {
  RenderState,   // state = D3DRS_* number
  SamplerState,  // state = D3DSAMP_* number, index = sampler register (Sampler states in
                 // passes, e.g. MinFilter[0]); in a sampler_state block index is unused
  TextureStage,  // state = D3DTSS_* number, index = stage
  Texture,       // index = texture stage / sampler register; value references a texture
                 // parameter or is Null. In sampler_state blocks: the sampler's texture.
  Sampler,       // Sampler[index] = (sampler parameter): apply that sampler's states there
  VertexShader,  // value: Shader (index into EffectDesc::shaders) or Null
  PixelShader,
  Transform,    // state = D3DTRANSFORMSTATETYPE (VIEW 2, PROJECTION 3, TEXTURE0+n 16+n,
                // WORLDMATRIX(n) 256+n); value: 16 floats or a float4x4 parameter
  LightEnable,  // index = light; value bool
  Light,        // index = light; state = LightProperty
  Material,     // state = MaterialProperty
};

enum class LightProperty : uint32_t {
  Type = 0,           // D3DLIGHTTYPE: POINT 1, SPOT 2, DIRECTIONAL 3
  Diffuse = 1,        // float4 colour
  Specular = 2,       // float4 colour
  Ambient = 3,        // float4 colour
  Position = 4,       // float3
  Direction = 5,      // float3
  Range = 6,          // float
  Falloff = 7,        // float
  Attenuation0 = 8,   // float
  Attenuation1 = 9,   // float
  Attenuation2 = 10,  // float
  Theta = 11,         // float, radians
  Phi = 12,           // float, radians
};

enum class MaterialProperty : uint32_t {
  Diffuse = 0,
  Ambient = 1,
  Specular = 2,
  Emissive = 3,  // float4 colours
  Power = 4,     // float
};

struct StateValue {
  enum class Kind : uint32_t {
    Constant,    // words: the value; for render/sampler/stage states one DWORD as the device
                 // takes it (enums and ints as integers, booleans 0/1, float states such as
                 // FogDensity as the float's bit pattern); colours/vectors/matrices as floats
    Parameter,   // the value of EffectDesc::parameters[parameter] (read at BeginPass /
                 // CommitChanges; a float parameter feeding a DWORD state is converted as the
                 // state expects: float states take its bits, others its integer value)
    Shader,      // index into EffectDesc::shaders
    Null,        // NULL: no shader / no texture
    Expression,  // computed from parameters at BeginPass / CommitChanges by `expression`:
                 // `expression_scalars` floats, output k holding row k (one row for a
                 // scalar or vector, four for a matrix). DWORD, bool and float states take
                 // output 0's x, converted as for Parameter; a DWORD state given a float4
                 // takes it as a colour (D3DCOLOR)
  };
  Kind kind = Kind::Constant;
  std::vector<uint32_t> words;  // Constant: DWORDs (floats as bits)
  bool is_float = false;        // Constant: words hold float bits
  uint32_t parameter = 0;       // Parameter: index into EffectDesc::parameters
  uint32_t shader = 0;          // Shader: index into EffectDesc::shaders
  Preshader expression;         // Expression
  uint32_t expression_scalars = 1;  // Expression: 1, 3, 4 or 16
};

struct StateAssignment {
  StateKind kind = StateKind::RenderState;
  uint32_t state = 0;  // meaning depends on kind (see StateKind)
  uint32_t index = 0;  // stage / sampler / light index, 0 when not indexed
  StateValue value;
  uint32_t line = 0;  // source line of the assignment (for messages)
};

// >>techniques

struct Pass {
  std::string name;  // "" when unnamed
  std::vector<Parameter> annotations;
  std::vector<StateAssignment> states;  // in source order
};

struct Technique {
  std::string name;
  std::vector<Parameter> annotations;
  std::vector<Pass> passes;
};

struct EffectDesc {
  std::vector<Parameter> parameters;  // top-level parameters in declaration order
  std::vector<Technique> techniques;  // in declaration order
  std::vector<Shader> shaders;        // referenced by StateValue::shader
};

// Finds a parameter by name: "name", dotted struct members "light.dir" and array elements
// "arr[2]", combinable ("lights[1].color"). Returns false when nothing matches.
bool FindParameter(const EffectDesc& effect, std::string_view name, ParameterLocation* out);

// >>compile

struct CompileResult {
  bool ok = false;
  // The text for the D3DX error buffer: `file(line,col): error Xnnnn: message` lines (warnings
  // as `warning Xnnnn`), joined by '\n' with no trailing newline; empty when clean.
  std::string messages;
  EffectDesc effect;  // valid when ok
};

// Compiles fx_2_0 effect source. Never throws for bad source; every failure is a message.
CompileResult CompileEffect(std::string_view source, const CompileOptions& options);

// Compiles one function of the source for one target, as D3DXCompileShader does: the result
// holds the global parameters (effect.parameters, no techniques) and the one shader
// (effect.shaders[0]) whose bindings refer to them. Techniques in the source are ignored.
CompileResult CompileFunction(std::string_view source, const std::string& entry, const std::string& profile,
                              const CompileOptions& options);

}  // namespace lumaveil::hlsl
