// Test helpers: compile an effect, set parameter values the way ID3DXEffect::SetValue does,
// and run one of its shaders through the interpreter with inputs bound by semantic.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hlsl.h"
#include "interpreter.h"

namespace lumaveil::hlsl::test {

using Float4 = std::array<float, 4>;
using SemanticKey = std::pair<shader::Usage, uint32_t>;

// Parameter values, one byte vector per top-level parameter (starting at the defaults).
struct Values {
  std::vector<std::vector<uint8_t>> bytes;
  explicit Values(const EffectDesc& fx);
  // Writes floats at a dotted path; ints and bools are converted to their 4-byte form.
  bool Set(const EffectDesc& fx, const std::string& path, const std::vector<float>& v);
};

// Texture stand-in: returns (u, v, 0.5, 1) for every lookup.
struct CoordinateTexture : shader::TextureSampler {
  void Sample(const shader::SampleRequest& r) override;
};

// The output key that marks a killed pixel.
inline constexpr SemanticKey kKilled = {shader::Usage::Sample, 99};

// Runs `shader` for one vertex/pixel (all lanes get the same inputs). Returns the outputs by
// semantic; *error is set when the bytecode is rejected.
std::map<SemanticKey, Float4> RunShader(const EffectDesc& fx, const Shader& s, const Values& values,
                                        const std::map<SemanticKey, Float4>& inputs, std::string* error);

// Runs shader bytecode with the given constants, as RunShader does.
std::map<SemanticKey, Float4> RunProgram(const uint32_t* words, size_t word_count, const shader::ConstantSet& constants,
                                         const std::map<SemanticKey, Float4>& inputs, std::string* error);

bool ParseSemantic(const std::string& text, SemanticKey* out);
// The HLSL spelling of an input or output semantic ("TEXCOORD1"); "" for VFACE and
// semantics without a name here.
std::string SemanticName(const SemanticKey& key);

}  // namespace lumaveil::hlsl::test
