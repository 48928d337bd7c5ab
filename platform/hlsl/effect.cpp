// Effect building: parameters (type tree, layout, defaults, annotations, sampler states),
// techniques and passes with their state assignments, and the shaders they compile.
#include "effect.h"

#include <algorithm>
#include <cstring>

#include "effect_states.h"
#include "lower.h"

namespace lumaveil::hlsl {

namespace {

ParamType ParamTypeOf(Base b) {
  switch (b) {
    case Base::Bool:
      return ParamType::Bool;
    case Base::Int:
    case Base::Uint:
      return ParamType::Int;
    case Base::Half:
    case Base::Float:
    case Base::Double:
      return ParamType::Float;
    case Base::String:
      return ParamType::String;
    case Base::Texture:
      return ParamType::Texture;
    case Base::Texture1D:
      return ParamType::Texture1D;
    case Base::Texture2D:
      return ParamType::Texture2D;
    case Base::Texture3D:
      return ParamType::Texture3D;
    case Base::TextureCube:
      return ParamType::TextureCube;
    case Base::Sampler:
      return ParamType::Sampler;
    case Base::Sampler1D:
      return ParamType::Sampler1D;
    case Base::Sampler2D:
      return ParamType::Sampler2D;
    case Base::Sampler3D:
      return ParamType::Sampler3D;
    case Base::SamplerCube:
      return ParamType::SamplerCube;
    case Base::VertexShader:
      return ParamType::VertexShader;
    case Base::PixelShader:
      return ParamType::PixelShader;
    default:
      return ParamType::Void;
  }
}

void ScalarBases(const Type& t, std::vector<Base>* out) {
  uint32_t n = t.array ? t.array : 1;
  for (uint32_t e = 0; e < n; ++e) {
    if (t.shape == Shape::Struct) {
      for (const auto& m : t.st->members) ScalarBases(m.type, out);
    } else if (t.shape != Shape::Object) {
      for (int i = 0; i < t.rows * t.cols; ++i) out->push_back(t.base);
    }
  }
}

class Builder {
 public:
  Builder(Ast& a, const CompileOptions& o, Diagnostics& d, EffectDesc* e) : ast_(a), opts_(o), diags_(d), fx_(e) {}
  void Run();
  void BuildParameters();

 private:
  Parameter MakeParameter(const std::string& name, const Type& t);
  void FillDefault(Parameter* p, const Type& t, Expr* init);
  std::vector<Parameter> MakeAnnotations(const std::vector<Annotation>& list);
  bool EvalState(const StateDef& def, Expr* v, const std::string& name, Loc at, StateValue* out);
  bool EvalStateExpression(Expr* v, const Type& t, const std::string& name, Loc at, StateValue* out);
  bool EvalDword(const StateDef& def, Expr* v, double* out, bool* is_float, int depth);
  bool CompileShader(Expr* v, bool vertex, uint32_t* index);
  void ConvertStates(const std::vector<StateAssign*>& in, bool sampler_block, std::vector<StateAssignment>* out);

  Ast& ast_;
  const CompileOptions& opts_;
  Diagnostics& diags_;
  EffectDesc* fx_;
  std::vector<std::pair<const VarDecl*, uint32_t>> shader_vars_;  // compiled shader globals
  std::vector<std::pair<std::string, uint32_t>> compiled_;        // compile statement -> shader
  static std::string ExprKey(const Expr* e, int depth);
};

Parameter Builder::MakeParameter(const std::string& name, const Type& t) {
  Parameter p;
  p.name = name;
  p.elements = t.array;
  Type e = t.Element();
  switch (e.shape) {
    case Shape::Scalar:
      p.cls = ParamClass::Scalar;
      p.rows = 1;
      p.columns = 1;
      break;
    case Shape::Vector:
      p.cls = ParamClass::Vector;
      p.rows = 1;
      p.columns = e.cols;
      break;
    case Shape::Matrix:
      p.cls = e.packing > 0 ? ParamClass::MatrixRows : ParamClass::MatrixColumns;
      p.rows = e.rows;
      p.columns = e.cols;
      break;
    case Shape::Object:
      p.cls = ParamClass::Object;
      break;
    case Shape::Struct:
      p.cls = ParamClass::Struct;
      break;
  }
  p.type = e.shape == Shape::Struct ? ParamType::Void : ParamTypeOf(e.base);
  if (e.shape == Shape::Struct)
    for (const auto& m : e.st->members) {
      Parameter mp = MakeParameter(m.name, m.type);
      mp.semantic = m.semantic;
      p.members.push_back(std::move(mp));
    }
  p.bytes = ScalarCount(t) * 4;
  p.default_value.assign(p.bytes, 0);
  return p;
}

void Builder::FillDefault(Parameter* p, const Type& t, Expr* init) {
  if (!init) return;
  if (t.base == Base::String && !t.IsArray()) {
    if (init->kind == ExprKind::StringLit) p->string_value = init->text;
    return;
  }
  if (t.IsObject() || t.IsSampler() || (t.IsArray() && t.Element().IsObject())) return;
  std::vector<double> values;
  if (!EvalConstant(init, t, diags_, &values)) return;
  std::vector<Base> bases;
  ScalarBases(t, &bases);
  for (size_t i = 0; i < values.size() && i < bases.size() && (i + 1) * 4 <= p->default_value.size(); ++i) {
    uint32_t w;
    if (bases[i] == Base::Bool) {
      w = values[i] != 0 ? 1u : 0u;
    } else if (IsIntegerBase(bases[i])) {
      double v = values[i];
      w = uint32_t(int32_t(v > 2147483647.0 ? 2147483647.0 : v < -2147483648.0 ? -2147483648.0 : v));
    } else {
      float f = float(values[i]);
      std::memcpy(&w, &f, 4);
    }
    std::memcpy(p->default_value.data() + i * 4, &w, 4);
  }
}

std::vector<Parameter> Builder::MakeAnnotations(const std::vector<Annotation>& list) {
  std::vector<Parameter> out;
  for (const Annotation& a : list) {
    Parameter p = MakeParameter(a.name, a.type);
    FillDefault(&p, a.type, a.value);
    out.push_back(std::move(p));
  }
  return out;
}

bool Builder::CompileShader(Expr* v, bool vertex, uint32_t* index) {
  if (v->kind == ExprKind::Name && v->var) {
    const VarDecl* g = v->var;
    for (auto& [var, idx] : shader_vars_)
      if (var == g) {
        *index = idx;
        return true;
      }
    if ((g->type.base == Base::VertexShader || g->type.base == Base::PixelShader) && g->init &&
        g->init->kind == ExprKind::Compile) {
      if (!CompileShader(g->init, vertex, index)) return false;
      shader_vars_.push_back({g, *index});
      return true;
    }
    diags_.Report(DiagId::EffectState, v->loc, "'" + v->text + "' is not a compiled shader");
    return false;
  }
  if (v->kind != ExprKind::Compile) {
    diags_.Report(DiagId::EffectState, v->loc, "shader states take 'compile profile function(...)' or NULL");
    return false;
  }
  bool is_vs = v->profile.size() > 2 && (v->profile[0] == 'v' || v->profile[0] == 'V');
  if (is_vs != vertex) {
    diags_.Report(DiagId::EffectState, v->loc,
                  "'" + v->profile + "' is not a " + (vertex ? "vertex" : "pixel") + " shader target");
    return false;
  }
  // Identical compile statements (same target, function and arguments) share one shader.
  std::string key = v->profile + " " + v->text;
  for (const Expr* a : v->args) {
    key += ',';
    key += ExprKey(a, 0);
  }
  for (auto& [k, idx] : compiled_)
    if (k == key) {
      *index = idx;
      return true;
    }
  ShaderRequest req;
  req.profile = v->profile;
  req.entry = v->text;
  req.args = v->args;
  req.loc = v->loc;
  Shader s;
  if (!CompileShaderFunction(ast_, fx_->parameters, req, opts_.flags, diags_, &s)) return false;
  fx_->shaders.push_back(std::move(s));
  *index = uint32_t(fx_->shaders.size() - 1);
  compiled_.push_back({key, *index});
  return true;
}

// A structural spelling of an expression, equal for equal expressions.
std::string Builder::ExprKey(const Expr* e, int depth) {
  if (!e || depth > 64) return "?";
  std::string k = std::to_string(int(e->kind)) + ":" + e->text + ":" + std::to_string(e->ival) + ":" +
                  std::to_string(e->fval) + ":" + TypeName(e->type) + "(";
  for (const Expr* a : e->args) k += ExprKey(a, depth + 1) + ",";
  return k + ")";
}

bool Builder::EvalDword(const StateDef& def, Expr* v, double* out, bool* is_float, int depth) {
  if (depth > 32) return false;
  switch (v->kind) {
    case ExprKind::IntLit:
      *out = double(v->ival);
      return true;
    case ExprKind::FloatLit:
      *out = v->fval;
      *is_float = true;
      return true;
    case ExprKind::BoolLit:
      *out = v->ival ? 1 : 0;
      return true;
    case ExprKind::Name: {
      uint32_t value;
      if (LookupStateEnum(def.enums, v->text, &value)) {
        *out = value;
        return true;
      }
      std::string up;
      for (char c : v->text) up.push_back(char(std::toupper(static_cast<unsigned char>(c))));
      if (up == "TRUE" || up == "FALSE") {
        *out = up == "TRUE" ? 1 : 0;
        return true;
      }
      return false;
    }
    case ExprKind::Unary:
      if (v->text == "-" && EvalDword(def, v->args[0], out, is_float, depth + 1)) {
        *out = -*out;
        return true;
      }
      return false;
    case ExprKind::Binary: {
      double a, b;
      bool fa = false, fb = false;
      if (v->text != "|" || !EvalDword(def, v->args[0], &a, &fa, depth + 1) ||
          !EvalDword(def, v->args[1], &b, &fb, depth + 1))
        return false;
      *out = double(uint32_t(int64_t(a)) | uint32_t(int64_t(b)));
      return true;
    }
    default:
      return false;
  }
}

// Not constant: computed from the parameters as `t` whenever the pass is applied.
bool Builder::EvalStateExpression(Expr* v, const Type& t, const std::string& name, Loc at, StateValue* out) {
  out->kind = StateValue::Kind::Expression;
  out->expression_scalars = ScalarCount(t);
  Diagnostics expression_diags;
  if (!CompileStateExpression(v, t, fx_->parameters, opts_.flags, expression_diags, &out->expression)) {
    diags_.Report(DiagId::EffectStateValue, at, name);
    return false;
  }
  return true;
}

bool Builder::EvalState(const StateDef& def, Expr* v, const std::string& name, Loc at, StateValue* out) {
  auto bad = [&]() {
    diags_.Report(DiagId::EffectStateValue, at, name);
    return false;
  };
  switch (def.type) {
    case StateValueType::Texture:
    case StateValueType::Sampler: {
      if (v->kind == ExprKind::Null) {
        out->kind = StateValue::Kind::Null;
        return true;
      }
      if ((v->kind == ExprKind::ObjectRef || v->kind == ExprKind::Name) && v->var && v->var->param_index >= 0) {
        bool ok = def.type == StateValueType::Texture ? v->var->type.Element().IsTexture()
                                                      : v->var->type.Element().IsSampler();
        if (!ok) return bad();
        out->kind = StateValue::Kind::Parameter;
        out->parameter = uint32_t(v->var->param_index);
        return true;
      }
      return bad();
    }
    case StateValueType::Shader: {
      if (v->kind == ExprKind::Null) {
        out->kind = StateValue::Kind::Null;
        return true;
      }
      uint32_t idx;
      if (!CompileShader(v, def.kind == StateKind::VertexShader, &idx)) return false;
      out->kind = StateValue::Kind::Shader;
      out->shader = idx;
      return true;
    }
    default:
      break;
  }
  if ((v->kind == ExprKind::Name || v->kind == ExprKind::ObjectRef) && v->var) {
    if (v->var->param_index < 0 || !v->var->type.IsNumeric()) {
      if (v->kind == ExprKind::Name && v->var->param_index < 0 && v->var->init) {
        // a static constant: use its value below
      } else {
        return bad();
      }
    } else {
      out->kind = StateValue::Kind::Parameter;
      out->parameter = uint32_t(v->var->param_index);
      return true;
    }
  }
  out->kind = StateValue::Kind::Constant;
  if (def.type == StateValueType::Float3 || def.type == StateValueType::Float4 || def.type == StateValueType::Matrix) {
    Type t = def.type == StateValueType::Matrix ? Type::Matrix(Base::Float, 4, 4)
                                                : Type::Vector(Base::Float, def.type == StateValueType::Float3 ? 3 : 4);
    std::vector<double> vals;
    Diagnostics scratch;
    if (!EvalConstant(v, t, scratch, &vals)) return EvalStateExpression(v, t, name, at, out);
    for (double d : vals) {
      float f = float(d);
      uint32_t w;
      std::memcpy(&w, &f, 4);
      out->words.push_back(w);
    }
    out->is_float = true;
    return true;
  }
  double d = 0;
  bool is_float = false;
  if (def.type == StateValueType::Dword && !EvalDword(def, v, &d, &is_float, 0)) {
    // A colour given as float4 (FogColor = float4(...)) becomes a D3DCOLOR (A8R8G8B8).
    std::vector<double> rgba;
    Diagnostics scratch;
    const bool colour = v->type.IsVector() && v->type.cols == 4;
    if (colour && EvalConstant(v, Type::Vector(Base::Float, 4), scratch, &rgba) && rgba.size() == 4) {
      auto byte = [](double x) { return uint32_t(std::clamp(x, 0.0, 1.0) * 255.0 + 0.5); };
      out->words.push_back(byte(rgba[3]) << 24 | byte(rgba[0]) << 16 | byte(rgba[1]) << 8 | byte(rgba[2]));
      return true;
    }
    // A colour computed from parameters (BlendFactor = gColor * 0.5) becomes one the same way
    // whenever the pass is applied.
    if (colour) return EvalStateExpression(v, Type::Vector(Base::Float, 4), name, at, out);
  }
  if (!EvalDword(def, v, &d, &is_float, 0)) {
    std::vector<double> vals;
    Diagnostics scratch;
    if (!EvalConstant(v, Type::Scalar(Base::Float), scratch, &vals) || vals.empty())
      return EvalStateExpression(v, Type::Scalar(Base::Float), name, at, out);
    d = vals[0];
    is_float = true;
  }
  uint32_t w;
  if (def.type == StateValueType::Float) {
    float f = float(d);
    std::memcpy(&w, &f, 4);
    out->is_float = true;
  } else if (def.type == StateValueType::Bool) {
    w = d != 0 ? 1u : 0u;
  } else {
    w = d < 0 ? uint32_t(int32_t(d)) : uint32_t(int64_t(d));
  }
  out->words.push_back(w);
  return true;
}

void Builder::ConvertStates(const std::vector<StateAssign*>& in, bool sampler_block,
                            std::vector<StateAssignment>* out) {
  for (StateAssign* s : in) {
    if (!s || !s->value) continue;
    StateDef def;
    if (!LookupState(s->name, sampler_block, &def)) {
      diags_.Report(DiagId::EffectStateName, s->loc, s->name);
      continue;
    }
    StateAssignment a;
    a.kind = def.kind;
    a.state = def.state;
    a.line = s->loc.line;
    if (s->index >= 0) {
      if (!def.indexed) {
        diags_.Report(DiagId::EffectState, s->loc, "state '" + s->name + "' takes no index");
        continue;
      }
      if (def.kind == StateKind::Transform)
        a.state += uint32_t(s->index);
      else
        a.index = uint32_t(s->index);
    }
    if (!EvalState(def, s->value, s->name, s->value_loc, &a.value)) continue;
    out->push_back(std::move(a));
  }
}

void Builder::BuildParameters() {
  int next = 0;
  for (VarDecl* g : ast_.globals) g->param_index = (g->quals & kQualStatic) ? -1 : next++;
  for (VarDecl* g : ast_.globals) {
    if (g->param_index < 0) continue;
    Parameter p = MakeParameter(g->name, g->type);
    p.semantic = g->semantic;
    p.shared = (g->quals & kQualShared) != 0;
    p.annotations = MakeAnnotations(g->annotations);
    FillDefault(&p, g->type, g->init);
    fx_->parameters.push_back(std::move(p));
  }
  // Sampler states refer to other parameters, so fill them once all exist.
  for (VarDecl* g : ast_.globals) {
    if (g->param_index < 0 || !g->init || g->init->kind != ExprKind::SamplerState) continue;
    ConvertStates(g->init->states, true, &fx_->parameters[size_t(g->param_index)].sampler_states);
  }
}

void Builder::Run() {
  BuildParameters();
  for (auto& t : ast_.techniques) {
    Technique tech;
    tech.name = t.name;
    tech.annotations = MakeAnnotations(t.annotations);
    for (auto& p : t.passes) {
      Pass pass;
      pass.name = p.name;
      pass.annotations = MakeAnnotations(p.annotations);
      ConvertStates(p.states, false, &pass.states);
      tech.passes.push_back(std::move(pass));
    }
    fx_->techniques.push_back(std::move(tech));
  }
}

}  // namespace

void BuildEffect(Ast& ast, const CompileOptions& options, Diagnostics& diags, EffectDesc* out) {
  Builder b(ast, options, diags, out);
  b.Run();
}

void BuildParameters(Ast& ast, const CompileOptions& options, Diagnostics& diags, EffectDesc* out) {
  Builder b(ast, options, diags, out);
  b.BuildParameters();
}

}  // namespace lumaveil::hlsl
