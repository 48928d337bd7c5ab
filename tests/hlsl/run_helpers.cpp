#include "run_helpers.h"

#include <cctype>
#include <cstring>

#include "effect/preshader.h"

namespace lumaveil::hlsl::test {

Values::Values(const EffectDesc& fx) {
  for (const Parameter& p : fx.parameters) bytes.push_back(p.default_value);
}

bool Values::Set(const EffectDesc& fx, const std::string& path, const std::vector<float>& v) {
  ParameterLocation loc;
  if (!FindParameter(fx, path, &loc)) return false;
  std::vector<uint8_t>& b = bytes[loc.top_level];
  for (size_t i = 0; i < v.size() && (i + 1) * 4 <= loc.byte_size; ++i) {
    uint32_t w;
    if (loc.param->type == ParamType::Int) {
      int32_t n = int32_t(v[i]);
      std::memcpy(&w, &n, 4);
    } else if (loc.param->type == ParamType::Bool) {
      w = v[i] != 0;
    } else {
      std::memcpy(&w, &v[i], 4);
    }
    std::memcpy(b.data() + loc.byte_offset + i * 4, &w, 4);
  }
  return true;
}

void CoordinateTexture::Sample(const shader::SampleRequest& r) {
  for (int l = 0; l < shader::kLanes; ++l) {
    r.out[0][l] = r.coord[0][l];
    r.out[1][l] = r.coord[1][l];
    r.out[2][l] = 0.5f;
    r.out[3][l] = 1.0f;
  }
}

namespace {

const std::pair<const char*, shader::Usage> kSemanticNames[] = {{"POSITION", shader::Usage::Position},
                                                                {"NORMAL", shader::Usage::Normal},
                                                                {"TEXCOORD", shader::Usage::TexCoord},
                                                                {"COLOR", shader::Usage::Color},
                                                                {"TANGENT", shader::Usage::Tangent},
                                                                {"BINORMAL", shader::Usage::Binormal},
                                                                {"BLENDWEIGHT", shader::Usage::BlendWeight},
                                                                {"BLENDINDICES", shader::Usage::BlendIndices},
                                                                {"PSIZE", shader::Usage::PointSize},
                                                                {"FOG", shader::Usage::Fog},
                                                                {"DEPTH", shader::Usage::Depth},
                                                                {"VFACE", shader::Usage::Sample}};

}  // namespace

bool ParseSemantic(const std::string& text, SemanticKey* out) {
  size_t end = text.size();
  while (end > 0 && std::isdigit(static_cast<unsigned char>(text[end - 1]))) --end;
  std::string name = text.substr(0, end);
  uint32_t index = end < text.size() ? uint32_t(std::stoul(text.substr(end))) : 0;
  for (auto& [n, u] : kSemanticNames)
    if (name == n) {
      *out = {u, index};
      return true;
    }
  return false;
}

std::string SemanticName(const SemanticKey& key) {
  for (auto& [n, u] : kSemanticNames)
    if (u == key.first && u != shader::Usage::Sample) return n + std::to_string(key.second);
  return "";
}

std::map<SemanticKey, Float4> RunShader(const EffectDesc&, const Shader& s, const Values& values,
                                        const std::map<SemanticKey, Float4>& inputs, std::string* error) {
  std::vector<float> c(256 * 4, 0.0f);
  for (const ConstantBinding& b : s.constants) {
    std::vector<uint32_t> words(b.register_count * 4);
    const auto& v = values.bytes[b.parameter];
    ExpandBinding(b, v.data(), v.size(), words.data());
    std::memcpy(c.data() + b.first_register * 4, words.data(), words.size() * 4);
  }
  if (!s.preshader.bytecode.empty()) {  // as the effect framework feeds its registers
    d3dx9::PreshaderEvaluator pre;
    if (!pre.Load(s.preshader, error)) return {};
    pre.Evaluate(values.bytes);
    for (size_t k = 0; k < s.preshader.outputs.size(); ++k)
      if (s.preshader.outputs[k] != kPreshaderUnread)
        std::memcpy(c.data() + s.preshader.outputs[k] * 4, pre.Output(k), 16);
  }
  shader::ConstantSet k;
  k.f = c.data();
  k.f_count = 256;
  return RunProgram(s.bytecode.data(), s.bytecode.size(), k, inputs, error);
}

std::map<SemanticKey, Float4> RunProgram(const uint32_t* words, size_t word_count, const shader::ConstantSet& k,
                                         const std::map<SemanticKey, Float4>& inputs, std::string* error) {
  std::map<SemanticKey, Float4> result;
  shader::Program p;
  if (!shader::Program::Decode(words, word_count, &p, error)) return result;
  std::vector<shader::LaneVec> in(p.inputs().size() + 1), out(p.outputs().size() + 1);
  for (size_t i = 0; i < p.inputs().size(); ++i) {
    const auto& slot = p.inputs()[i];
    Float4 v = {0, 0, 0, 1};
    auto it = inputs.find({slot.usage, slot.usage_index});
    if (it != inputs.end()) v = it->second;
    for (int comp = 0; comp < 4; ++comp)
      for (int l = 0; l < shader::kLanes; ++l) in[i].v[comp][l] = v[size_t(comp)];
  }
  CoordinateTexture tex;
  shader::Executor ex;
  ex.Bind(&p, k, &tex);
  uint32_t alive = ex.Run(in.data(), out.data(), shader::kAllLanes);
  for (size_t i = 0; i < p.outputs().size(); ++i) {
    const auto& slot = p.outputs()[i];
    result[{slot.usage, slot.usage_index}] = {out[i].v[0][0], out[i].v[1][0], out[i].v[2][0], out[i].v[3][0]};
  }
  if (!(alive & 1u)) result[kKilled] = {1, 1, 1, 1};
  return result;
}

}  // namespace lumaveil::hlsl::test
