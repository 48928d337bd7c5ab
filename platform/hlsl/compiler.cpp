// The driver: runs the stages in order (preprocess, parse, check, build the effect with
// its shaders) and the helpers the effect runtime uses on the result.
#include <cstring>

#include "ast.h"
#include "effect.h"
#include "hlsl.h"
#include "lower.h"
#include "preprocess.h"
#include "sema.h"

namespace lumaveil::hlsl {

namespace {

// Preprocesses, parses and checks; false when any of it reported an error.
bool Analyse(std::string_view source, const CompileOptions& options, Diagnostics& diags, Ast* ast) {
  std::vector<Token> tokens = Preprocess(source, options, diags);
  if (!diags.has_errors()) {
    // Checking runs after syntax errors too, on what parsed, so one run reports both kinds.
    Parse(tokens, options.flags, ast, diags);
    CheckAst(*ast, diags, options.flags);
  }
  return !diags.has_errors();
}

// A shader compiled on its own has no compile statement to bind the entry point's uniform
// parameters: each becomes a constant of its own, a global named "$" and the parameter's name
// (the name the constant table gives it).
void PromoteUniformParameters(Ast* ast, const std::string& entry) {
  for (const FuncDecl* f : ast->functions) {
    if (f->name != entry || !f->body) continue;
    for (const VarDecl* p : f->params) {
      if (!(p->quals & kQualUniform)) continue;
      VarDecl* global = ast->NewVar();
      *global = *p;
      global->name = "$" + p->name;
      global->global = true;
      global->param = false;
      global->owner = nullptr;
      ast->globals.push_back(global);
    }
    return;
  }
}

}  // namespace

CompileResult CompileEffect(std::string_view source, const CompileOptions& options) {
  CompileResult result;
  Diagnostics diags;
  Ast ast;
  EffectDesc effect;
  if (Analyse(source, options, diags, &ast)) BuildEffect(ast, options, diags, &effect);
  result.ok = !diags.has_errors();
  result.messages = diags.Text();
  if (result.ok) result.effect = std::move(effect);
  return result;
}

CompileResult CompileFunction(std::string_view source, const std::string& entry, const std::string& profile,
                              const CompileOptions& options) {
  CompileResult result;
  Diagnostics diags;
  Ast ast;
  EffectDesc effect;
  if (Analyse(source, options, diags, &ast)) {
    PromoteUniformParameters(&ast, entry);
    BuildParameters(ast, options, diags, &effect);
    ShaderRequest request;
    request.profile = profile;
    request.entry = entry;
    request.loc.file = diags.AddFile(options.fileName);
    Shader shader;
    // Nothing runs a preshader for a shader used on its own: uniform math stays in the shader.
    const uint32_t flags = options.flags | kFlagNoPreshader;
    if (!diags.has_errors() && CompileShaderFunction(ast, effect.parameters, request, flags, diags, &shader))
      effect.shaders.push_back(std::move(shader));
  }
  result.ok = !diags.has_errors();
  result.messages = diags.Text();
  if (result.ok) result.effect = std::move(effect);
  return result;
}

bool FindParameter(const EffectDesc& effect, std::string_view name, ParameterLocation* out) {
  size_t i = 0;
  auto ident = [&]() {
    size_t start = i;
    while (i < name.size() && name[i] != '.' && name[i] != '[') ++i;
    return name.substr(start, i - start);
  };
  std::string_view top = ident();
  if (top.empty()) return false;
  ParameterLocation loc;
  for (uint32_t k = 0; k < effect.parameters.size(); ++k)
    if (effect.parameters[k].name == top) {
      loc.param = &effect.parameters[k];
      loc.top_level = k;
      break;
    }
  if (!loc.param) return false;
  loc.byte_size = loc.param->bytes;
  while (i < name.size()) {
    const Parameter* p = loc.param;
    if (name[i] == '[') {
      size_t close = name.find(']', i);
      if (close == std::string_view::npos || close == i + 1 || loc.is_element || p->elements == 0) return false;
      uint32_t index = 0;
      for (size_t k = i + 1; k < close; ++k) {
        if (name[k] < '0' || name[k] > '9' || index > 100000) return false;
        index = index * 10 + uint32_t(name[k] - '0');
      }
      if (index >= p->elements) return false;
      uint32_t elem = p->bytes / p->elements;
      loc.byte_offset += index * elem;
      loc.byte_size = elem;
      loc.is_element = true;
      i = close + 1;
      continue;
    }
    ++i;  // '.'
    std::string_view member = ident();
    if (member.empty() || (p->elements && !loc.is_element) || p->cls != ParamClass::Struct) return false;
    uint32_t offset = 0;
    const Parameter* found = nullptr;
    for (const Parameter& m : p->members) {
      if (m.name == member) {
        found = &m;
        break;
      }
      offset += m.bytes;
    }
    if (!found) return false;
    loc.param = found;
    loc.byte_offset += offset;
    loc.byte_size = found->bytes;
    loc.is_element = false;
  }
  *out = loc;
  return true;
}

void ExpandBinding(const ConstantBinding& b, const uint8_t* value, size_t value_bytes, uint32_t* out) {
  const bool bools = b.set == RegisterSet::Bool;
  const uint32_t per_reg = bools ? 1 : 4;
  std::memset(out, 0, size_t(b.register_count) * per_reg * 4);
  auto scalar = [&](uint32_t e, uint32_t r, uint32_t c, uint32_t* word) -> bool {
    size_t at = size_t(b.byte_offset) + size_t(e) * b.element_stride + (size_t(r) * b.columns + c) * 4;
    if (!value || at + 4 > value_bytes) return false;
    std::memcpy(word, value + at, 4);
    return true;
  };
  auto convert = [&](uint32_t raw) -> uint32_t {
    float f;
    switch (b.set) {
      case RegisterSet::Float4:
        if (b.type == ParamType::Float) return raw;
        f = b.type == ParamType::Bool ? (raw ? 1.0f : 0.0f) : float(int32_t(raw));
        std::memcpy(&raw, &f, 4);
        return raw;
      case RegisterSet::Int4:
        if (b.type == ParamType::Float) {
          std::memcpy(&f, &raw, 4);
          return uint32_t(int32_t(f));
        }
        return b.type == ParamType::Bool ? (raw ? 1u : 0u) : raw;
      case RegisterSet::Bool:
        if (b.type == ParamType::Float) {
          std::memcpy(&f, &raw, 4);
          return f != 0.0f ? 1u : 0u;
        }
        return raw ? 1u : 0u;
      default:
        return raw;
    }
  };
  for (uint32_t e = 0; e < b.elements; ++e) {
    for (uint32_t k = 0; k < b.registers_per_element; ++k) {
      uint32_t reg = e * b.registers_per_element + k;
      if (reg >= b.register_count) return;
      for (uint32_t j = 0; j < per_reg; ++j) {
        uint32_t r = b.transpose ? j : k, c = b.transpose ? k : j;
        if (r >= b.rows || c >= b.columns) continue;
        uint32_t raw;
        if (scalar(e, r, c, &raw)) out[reg * per_reg + j] = convert(raw);
      }
    }
  }
}

}  // namespace lumaveil::hlsl
