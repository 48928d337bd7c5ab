// Semantic checks. Walks every declaration and function body once, giving each expression
// its type and resolving names, swizzles, struct members and calls (user overloads first,
// then intrinsics). Errors carry the codes of the diagnostics table.
#include "sema.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

#include "hlsl.h"

namespace lumaveil::hlsl {

namespace {

struct IntrinsicInfo {
  const char* name;
  int min_args, max_args;
};

constexpr IntrinsicInfo kIntrinsics[] = {
    {"abs", 1, 1},         {"acos", 1, 1},
    {"all", 1, 1},         {"any", 1, 1},
    {"asin", 1, 1},        {"atan", 1, 1},
    {"atan2", 2, 2},       {"ceil", 1, 1},
    {"clamp", 3, 3},       {"clip", 1, 1},
    {"cos", 1, 1},         {"cosh", 1, 1},
    {"cross", 2, 2},       {"D3DCOLORtoUBYTE4", 1, 1},
    {"ddx", 1, 1},         {"ddy", 1, 1},
    {"degrees", 1, 1},     {"determinant", 1, 1},
    {"distance", 2, 2},    {"dot", 2, 2},
    {"exp", 1, 1},         {"exp2", 1, 1},
    {"faceforward", 3, 3}, {"floor", 1, 1},
    {"fmod", 2, 2},        {"frac", 1, 1},
    {"fwidth", 1, 1},      {"isfinite", 1, 1},
    {"isinf", 1, 1},       {"isnan", 1, 1},
    {"ldexp", 2, 2},       {"length", 1, 1},
    {"lerp", 3, 3},        {"lit", 3, 3},
    {"log", 1, 1},         {"log10", 1, 1},
    {"log2", 1, 1},        {"max", 2, 2},
    {"min", 2, 2},         {"mul", 2, 2},
    {"normalize", 1, 1},   {"pow", 2, 2},
    {"radians", 1, 1},     {"reflect", 2, 2},
    {"refract", 3, 3},     {"round", 1, 1},
    {"rsqrt", 1, 1},       {"saturate", 1, 1},
    {"sign", 1, 1},        {"sin", 1, 1},
    {"sincos", 3, 3},      {"sinh", 1, 1},
    {"smoothstep", 3, 3},  {"sqrt", 1, 1},
    {"step", 2, 2},        {"tan", 1, 1},
    {"tanh", 1, 1},        {"transpose", 1, 1},
    {"trunc", 1, 1},       {"modf", 2, 2},
    {"frexp", 2, 2},       {"mad", 3, 3},
    {"tex1D", 2, 4},       {"tex1Dbias", 2, 2},
    {"tex1Dgrad", 4, 4},   {"tex1Dlod", 2, 2},
    {"tex1Dproj", 2, 2},   {"tex2D", 2, 4},
    {"tex2Dbias", 2, 2},   {"tex2Dgrad", 4, 4},
    {"tex2Dlod", 2, 2},    {"tex2Dproj", 2, 2},
    {"tex3D", 2, 4},       {"tex3Dbias", 2, 2},
    {"tex3Dgrad", 4, 4},   {"tex3Dlod", 2, 2},
    {"tex3Dproj", 2, 2},   {"texCUBE", 2, 4},
    {"texCUBEbias", 2, 2}, {"texCUBEgrad", 4, 4},
    {"texCUBElod", 2, 2},  {"texCUBEproj", 2, 2},
};
static_assert(sizeof(kIntrinsics) / sizeof(kIntrinsics[0]) == size_t(Intrinsic::Count));

int FindIntrinsic(const std::string& name) {
  for (int i = 0; i < int(Intrinsic::Count); ++i)
    if (name == kIntrinsics[i].name) return i;
  return -1;
}

// Where an expression starts (its leftmost token), for messages about the whole expression.
Loc StartLoc(const Expr* e) {
  while ((e->kind == ExprKind::Member || e->kind == ExprKind::Index || e->kind == ExprKind::Binary ||
          e->kind == ExprKind::Postfix || e->kind == ExprKind::Ternary || e->kind == ExprKind::Assign ||
          e->kind == ExprKind::Comma) &&
         !e->args.empty())
    e = e->args[0];
  return e->loc;
}

}  // namespace

const char* IntrinsicName(Intrinsic i) { return kIntrinsics[int(i)].name; }

namespace {

// Whether the operator tree of a state value has only literals, names that resolved to
// variables and ordinary expressions at its leaves; *named: a leaf is not a literal (it
// names a variable or is an expression such as gColor.xyz).
bool OperandsResolved(const Expr* v, bool* named) {
  switch (v->kind) {
    case ExprKind::Name:
      if (!v->var) return false;  // an enumeration name
      *named = true;
      return true;
    case ExprKind::Binary:
    case ExprKind::Unary:
      for (const Expr* a : v->args)
        if (!a || !OperandsResolved(a, named)) return false;
      return true;
    case ExprKind::IntLit:
    case ExprKind::FloatLit:
    case ExprKind::BoolLit:
    case ExprKind::StringLit:
      return true;
    default:
      *named = true;
      return true;
  }
}

bool OverVariables(const Expr* v) {
  bool named = false;
  return OperandsResolved(v, &named) && named;
}

class Checker {
 public:
  Checker(Ast& a, Diagnostics& d, uint32_t flags) : ast_(a), diags_(d), flags_(flags) {}
  void Run();

 private:
  using Scope = std::map<std::string, VarDecl*>;

  VarDecl* Lookup(const std::string& name) {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      auto f = it->find(name);
      if (f != it->end()) return f->second;
    }
    auto g = globals_.find(name);
    return g == globals_.end() ? nullptr : g->second;
  }
  void Declare(VarDecl* v) {
    Scope& s = scopes_.empty() ? globals_ : scopes_.back();
    if (for_init_ && s.count(v->name)) {
      diags_.Report(DiagId::LoopVariableConflict, v->loc, v->name);
      s[v->name] = v;
      return;
    }
    if (s.count(v->name) || (scopes_.empty() && functions_.count(v->name))) {
      diags_.Report(DiagId::Redefinition, v->loc, v->name);
      return;
    }
    s[v->name] = v;
  }
  void CheckVarDecl(VarDecl* v);
  void CheckAnnotationTypes(std::vector<Annotation>& list);
  void CheckInitializer(const Type& t, Expr* init);
  int CountInitScalars(Expr* e, bool* ok);
  void CheckFunction(FuncDecl* f);
  void CheckStmt(Stmt* s);
  bool Returns(const Stmt* s) const;
  Type CheckExpr(Expr* e);
  Type CheckCall(Expr* e);
  Type CheckIntrinsic(Expr* e, int id, const std::vector<Type>& args);
  Type CheckMember(Expr* e);
  void RequireConvert(const Type& from, const Type& to, Loc loc, bool is_literal = false);
  bool CheckLValue(Expr* e, Loc loc);
  Type Error() { return Type::Void(); }

  Ast& ast_;
  Diagnostics& diags_;
  uint32_t flags_;
  Scope globals_;
  std::map<std::string, std::vector<FuncDecl*>> functions_;
  std::vector<Scope> scopes_;
  FuncDecl* current_ = nullptr;
  int loop_depth_ = 0;
  bool for_init_ = false;  // declaring a for-init variable
};

void Checker::RequireConvert(const Type& from, const Type& to, Loc loc, bool is_literal) {
  if (from.IsVoid() && !to.IsVoid()) {
    diags_.Report(DiagId::CannotConvert, loc, "void", TypeName(to), "implicitly ");
    return;
  }
  bool trunc = false;
  int cost = 0;
  if (!Convertible(from, to, false, &trunc, &cost)) {
    diags_.Report(DiagId::CannotConvert, loc, TypeName(from), TypeName(to), "implicitly ");
    return;
  }
  if (trunc && from.IsNumeric() && !from.IsScalar())
    diags_.Report(DiagId::TruncationVector, loc);
  else if (!is_literal && from.IsNumeric() && to.IsNumeric() && IsFloatBase(from.base) && IsIntegerBase(to.base))
    diags_.Report(DiagId::PrecisionLoss, loc);
}

int Checker::CountInitScalars(Expr* e, bool* ok) {
  if (e->kind == ExprKind::InitList) {
    int n = 0;
    for (Expr* a : e->args) n += CountInitScalars(a, ok);
    return n;
  }
  Type t = CheckExpr(e);
  if (!t.IsNumeric() && !(t.IsArray() && t.Element().IsNumeric()) && !t.IsStruct()) {
    if (!t.IsVoid()) diags_.Report(DiagId::CannotConvert, e->loc, TypeName(t), "numeric initializer", "");
    *ok = false;
    return 0;
  }
  return int(ScalarCount(t));
}

void Checker::CheckInitializer(const Type& t, Expr* init) {
  if (!init) return;
  if (init->kind == ExprKind::SamplerState) {
    if (!t.IsSampler()) diags_.Report(DiagId::CannotConvert, init->loc, "sampler_state", TypeName(t), "");
    return;
  }
  if (init->kind == ExprKind::Compile) {
    if (t.base != Base::VertexShader && t.base != Base::PixelShader)
      diags_.Report(DiagId::CannotConvert, init->loc, "compiled shader", TypeName(t), "");
    return;
  }
  if (init->kind == ExprKind::InitList) {
    bool ok = true;
    int n = CountInitScalars(init, &ok);
    if (!ok) return;
    int want = int(ScalarCount(t));
    if (t.IsObject() || want == 0) {
      diags_.Report(DiagId::CannotConvert, init->loc, "initializer list", TypeName(t), "");
    } else if (n != want) {
      diags_.Report(DiagId::CannotConvert, init->loc, "initializer list of " + std::to_string(n) + " values",
                    TypeName(t), "");
    }
    return;
  }
  Type it = CheckExpr(init);
  if (it.IsVoid()) return;
  if (t.base == Base::String) {
    if (init->kind != ExprKind::StringLit) diags_.Report(DiagId::CannotConvert, init->loc, TypeName(it), "string", "");
    return;
  }
  // A flat initializer of exactly the right size (float4 v = float4(...)) or a convertible value.
  bool trunc;
  int cost;
  if (!Convertible(it, t, false, &trunc, &cost) &&
      !(it.IsNumeric() && ScalarCount(it) == ScalarCount(t) && !t.IsObject())) {
    diags_.Report(DiagId::CannotConvert, init->loc, TypeName(it), TypeName(t), "implicitly ");
    return;
  }
  RequireConvert(it, t, StartLoc(init), init->kind == ExprKind::IntLit || init->kind == ExprKind::FloatLit);
}

void Checker::CheckVarDecl(VarDecl* v) {
  if (TypeTooLarge(v->type)) {
    diags_.Report(DiagId::Declaration, v->loc, "'" + v->name + "': type is too large");
    v->type = Type::Scalar(Base::Float);
    return;
  }
  if (v->type.IsVoid()) {
    diags_.Report(DiagId::Declaration, v->loc, "'" + v->name + "': void variables are not allowed");
    return;
  }
  CheckAnnotationTypes(v->annotations);
  for (auto& a : v->annotations) {
    if (a.value && a.value->kind != ExprKind::InitList) CheckExpr(a.value);
  }
  CheckInitializer(v->type, v->init);
}

void Checker::CheckAnnotationTypes(std::vector<Annotation>& list) {
  for (auto& a : list) {
    if (!TypeTooLarge(a.type)) continue;
    diags_.Report(DiagId::Declaration, a.loc, "'" + a.name + "': type is too large");
    a.type = Type::Scalar(Base::Float);
  }
}

void Checker::Run() {
  // Globals and functions in declaration order, so uses must follow declarations.
  // The parser keeps globals and functions in separate lists; merge them in source order.
  struct Item {
    uint32_t order;
    VarDecl* v;
    FuncDecl* f;
  };
  std::vector<Item> items;
  for (VarDecl* v : ast_.globals) items.push_back({v->order, v, nullptr});
  for (FuncDecl* f : ast_.functions) items.push_back({f->order, nullptr, f});
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });
  for (auto& it : items) {
    if (it.v) {
      CheckVarDecl(it.v);
      if (globals_.count(it.v->name) || functions_.count(it.v->name)) {
        diags_.Report(DiagId::Redefinition, it.v->loc, it.v->name);
      } else {
        globals_[it.v->name] = it.v;
      }
    } else {
      FuncDecl* f = it.f;
      if (globals_.count(f->name)) diags_.Report(DiagId::Redefinition, f->loc, f->name);
      auto& list = functions_[f->name];
      FuncDecl* prototype = nullptr;
      for (FuncDecl* g : list) {
        bool same = g->params.size() == f->params.size();
        for (size_t i = 0; same && i < f->params.size(); ++i) same = g->params[i]->type.SameAs(f->params[i]->type);
        if (!same) continue;
        if (g->body && f->body)
          diags_.Report(DiagId::Redefinition, f->loc, f->name);
        else
          prototype = g;
      }
      if (prototype && f->body && !prototype->body) {
        // The definition replaces its prototype.
        for (auto& g : list)
          if (g == prototype) g = f;
      } else if (!prototype) {
        list.push_back(f);
      }
      CheckFunction(f);
    }
  }
  // Effect-level expressions: compile arguments are typed in global scope; a name in a
  // state value resolves to a parameter when it names one, else it is an enumeration name.
  std::function<void(Expr*)> state_value = [&](Expr* v) {
    if (!v) return;
    switch (v->kind) {
      case ExprKind::Compile:
        for (Expr* a : v->args) CheckExpr(a);
        break;
      case ExprKind::ObjectRef: {
        auto g = globals_.find(v->text);
        if (g == globals_.end())
          diags_.Report(DiagId::Undeclared, v->loc, v->text);
        else
          v->var = g->second;
        break;
      }
      case ExprKind::Name: {
        auto g = globals_.find(v->text);
        if (g != globals_.end()) {
          v->var = g->second;
          v->type = g->second->type;
        }
        break;
      }
      case ExprKind::Binary:
      case ExprKind::Unary:
        for (Expr* a : v->args) state_value(a);
        // Operators over variables and literals (no enumeration names) are an ordinary
        // expression: constant, or evaluated from the parameters when the state is applied.
        if (OverVariables(v)) CheckExpr(v);
        break;
      case ExprKind::InitList: {
        bool ok = true;
        CountInitScalars(v, &ok);
        break;
      }
      case ExprKind::Null:
      case ExprKind::SamplerState:
        break;
      default:
        CheckExpr(v);
        break;
    }
  };
  for (VarDecl* g : ast_.globals) {
    if (g->init && g->init->kind == ExprKind::SamplerState)
      for (StateAssign* st : g->init->states)
        if (st) state_value(st->value);
    if (g->init && g->init->kind == ExprKind::Compile) state_value(g->init);
  }
  for (auto& t : ast_.techniques) {
    CheckAnnotationTypes(t.annotations);
    for (auto& p : t.passes) {
      CheckAnnotationTypes(p.annotations);
      for (StateAssign* st : p.states) state_value(st->value);
    }
  }
}

bool Checker::Returns(const Stmt* s) const {
  if (!s) return false;
  switch (s->kind) {
    case StmtKind::Return:
    case StmtKind::Discard:
      return true;
    case StmtKind::Block:
      for (const Stmt* c : s->body)
        if (Returns(c)) return true;
      return false;
    case StmtKind::If:
      return Returns(s->then) && Returns(s->els);
    case StmtKind::Do:
      return Returns(s->then);
    default:
      return false;
  }
}

void Checker::CheckFunction(FuncDecl* f) {
  if (TypeTooLarge(f->ret)) {
    diags_.Report(DiagId::Declaration, f->loc, "'" + f->name + "': return type is too large");
    f->ret = Type::Scalar(Base::Float);
  }
  current_ = f;
  scopes_.emplace_back();
  for (VarDecl* p : f->params) {
    if (TypeTooLarge(p->type)) {
      diags_.Report(DiagId::Declaration, p->loc, "'" + p->name + "': type is too large");
      p->type = Type::Scalar(Base::Float);
    }
    if (p->type.IsVoid())
      diags_.Report(DiagId::Declaration, p->loc, "'" + p->name + "': void parameters are not allowed");
    if (scopes_.back().count(p->name)) diags_.Report(DiagId::Redefinition, p->loc, p->name);
    scopes_.back()[p->name] = p;
    if (p->init) CheckInitializer(p->type, p->init);
  }
  if (f->body) {
    CheckStmt(f->body);
    if (!f->ret.IsVoid() && !f->syntax_error && !Returns(f->body))
      diags_.Report(DiagId::MustReturnValue, f->loc, f->name);
  }
  scopes_.pop_back();
  current_ = nullptr;
}

void Checker::CheckStmt(Stmt* s) {
  if (!s) return;
  auto check_cond = [&](Expr* e, const char* what) {
    Type t = CheckExpr(e);
    if (t.IsVoid()) return;
    if (!t.IsScalar()) {
      if (t.IsNumeric() && t.Components() == 1) return;
      // Point at the start of the condition, not at an operator or member inside it.
      const Expr* first = e;
      while ((first->kind == ExprKind::Member || first->kind == ExprKind::Index || first->kind == ExprKind::Binary ||
              first->kind == ExprKind::Postfix || first->kind == ExprKind::Ternary ||
              first->kind == ExprKind::Assign) &&
             !first->args.empty())
        first = first->args[0];
      diags_.Report(DiagId::ConditionNotScalar, first->loc, what);
    }
  };
  switch (s->kind) {
    case StmtKind::Block:
      scopes_.emplace_back();
      for (Stmt* c : s->body) CheckStmt(c);
      scopes_.pop_back();
      break;
    case StmtKind::Decl:
      for (VarDecl* v : s->vars) {
        // Local samplers and textures name a global one (`sampler2D s = g_Main;`); lowering
        // resolves them at compile time.
        CheckVarDecl(v);
        Declare(v);
      }
      break;
    case StmtKind::ExprStmt:
      CheckExpr(s->expr);
      break;
    case StmtKind::If:
      check_cond(s->expr, "if");
      scopes_.emplace_back();
      CheckStmt(s->then);
      scopes_.pop_back();
      scopes_.emplace_back();
      CheckStmt(s->els);
      scopes_.pop_back();
      break;
    case StmtKind::For:
      // The for-init variable belongs to the enclosing scope and stays visible after the
      // loop, as in the original HLSL; declaring it again there warns (X3078).
      for_init_ = true;
      CheckStmt(s->init);
      for_init_ = false;
      if (s->expr) check_cond(s->expr, "for");
      if (s->step) CheckExpr(s->step);
      ++loop_depth_;
      scopes_.emplace_back();
      CheckStmt(s->then);
      scopes_.pop_back();
      --loop_depth_;
      break;
    case StmtKind::While:
    case StmtKind::Do:
      check_cond(s->expr, s->kind == StmtKind::While ? "while" : "do");
      ++loop_depth_;
      scopes_.emplace_back();
      CheckStmt(s->then);
      scopes_.pop_back();
      --loop_depth_;
      break;
    case StmtKind::Return: {
      if (!current_) break;
      if (s->expr) {
        Type t = CheckExpr(s->expr);
        if (current_->ret.IsVoid()) {
          if (!t.IsVoid()) diags_.Report(DiagId::CannotConvert, s->expr->loc, TypeName(t), "void", "implicitly ");
        } else if (!t.IsVoid()) {
          RequireConvert(t, current_->ret, StartLoc(s->expr),
                         s->expr->kind == ExprKind::IntLit || s->expr->kind == ExprKind::FloatLit);
        }
      } else if (!current_->ret.IsVoid()) {
        diags_.Report(DiagId::MustReturnValue, s->loc, current_->name);
      }
      break;
    }
    case StmtKind::Break:
    case StmtKind::Continue:
      if (loop_depth_ == 0)
        diags_.Report(DiagId::Syntax, s->loc,
                      std::string(s->kind == StmtKind::Break ? "'break'" : "'continue'") + " outside a loop");
      break;
    case StmtKind::Discard:
    case StmtKind::Empty:
      break;
  }
}

bool Checker::CheckLValue(Expr* e, Loc loc) {
  switch (e->kind) {
    case ExprKind::Name: {
      VarDecl* v = e->var;
      if (!v) return false;
      if ((v->quals & kQualConst) || (v->param && (v->quals & kQualUniform))) {
        diags_.Report(DiagId::ConstLValue, loc);
        return false;
      }
      // Non-static globals are parameters; the compatibility mode gives each shader a copy
      // it may write.
      if (v->global && !(v->quals & kQualStatic) && !(flags_ & kFlagBackwardsCompatibility)) {
        diags_.Report(DiagId::GlobalConst, loc);
        return false;
      }
      return true;
    }
    case ExprKind::Member:
      if (e->is_swizzle) {
        for (int i = 0; i < e->swizzle_count; ++i)
          for (int j = 0; j < i; ++j)
            if (e->swizzle[i] == e->swizzle[j]) {
              diags_.Report(DiagId::NotLValue, loc, "swizzle with repeated components");
              return false;
            }
      }
      return CheckLValue(e->args[0], loc);
    case ExprKind::Index:
      return CheckLValue(e->args[0], loc);
    default:
      diags_.Report(DiagId::NotLValue, loc, "expression");
      return false;
  }
}

Type Checker::CheckMember(Expr* e) {
  Type base = CheckExpr(e->args[0]);
  if (base.IsVoid()) return Error();
  const std::string& m = e->text;
  if (base.IsStruct()) {
    int idx = base.st->FindMember(m);
    if (idx < 0) {
      diags_.Report(DiagId::InvalidSubscript, e->loc, m);
      return Error();
    }
    e->member = idx;
    return base.st->members[size_t(idx)].type;
  }
  if (base.IsScalar() || base.IsVector()) {
    if (m.size() > 4) {
      diags_.Report(DiagId::InvalidSubscript, e->loc, m);
      return Error();
    }
    int set = -1;
    for (size_t i = 0; i < m.size(); ++i) {
      const char* xyzw = "xyzw";
      const char* rgba = "rgba";
      const char* p = nullptr;
      int which = -1;
      if ((p = std::strchr(xyzw, m[i])) && m[i])
        which = 0;
      else if ((p = std::strchr(rgba, m[i])) && m[i])
        which = 1;
      int comp = which == 0 ? int(p - xyzw) : which == 1 ? int(p - rgba) : -1;
      if (which < 0 || comp >= base.cols || (set >= 0 && which != set)) {
        diags_.Report(DiagId::InvalidSubscript, e->loc, m);
        return Error();
      }
      set = which;
      e->swizzle[i] = comp;
    }
    e->swizzle_count = int(m.size());
    e->is_swizzle = true;
    return Type::Vector(base.base, int(m.size()));
  }
  if (base.IsMatrix()) {
    // _m00 (zero-based) or _11 (one-based) groups
    size_t i = 0;
    int n = 0;
    while (i < m.size()) {
      if (m[i] != '_' || n >= 4) break;
      ++i;
      int r, c;
      if (i < m.size() && m[i] == 'm') {
        if (i + 2 >= m.size()) break;
        r = m[i + 1] - '0';
        c = m[i + 2] - '0';
        i += 3;
      } else {
        if (i + 1 >= m.size()) break;
        r = m[i] - '1';
        c = m[i + 1] - '1';
        i += 2;
      }
      if (r < 0 || r >= base.rows || c < 0 || c >= base.cols) {
        n = -1;
        break;
      }
      e->swizzle[n++] = r * base.cols + c;
    }
    if (n <= 0 || i != m.size()) {
      diags_.Report(DiagId::InvalidSubscript, e->loc, m);
      return Error();
    }
    e->swizzle_count = n;
    e->is_swizzle = true;
    return Type::Vector(base.base, n);
  }
  diags_.Report(DiagId::InvalidSubscript, e->loc, m);
  return Error();
}

Type Checker::CheckIntrinsic(Expr* e, int id, const std::vector<Type>& a) {
  const Intrinsic in = Intrinsic(id);
  const std::string name = kIntrinsics[id].name;
  auto no_match = [&]() {
    diags_.Report(DiagId::NoMatchingFunction, e->loc, name, std::to_string(a.size()), "intrinsic function");
    return Error();
  };
  for (const Type& t : a)
    if (t.IsVoid()) return Error();
  auto numeric = [&](size_t i) { return a[i].IsNumeric(); };
  auto floaty = [&](const Type& t) {
    Type r = t.WithBase(FloatOf(t.base));
    r.packing = 0;
    return r;
  };
  switch (in) {
    case Intrinsic::Abs:
    case Intrinsic::Sign:
    case Intrinsic::Saturate:
      if (!numeric(0)) return no_match();
      return in == Intrinsic::Saturate ? floaty(a[0]) : [&] {
        Type r = a[0];
        r.packing = 0;
        return r;
      }();
    case Intrinsic::Acos:
    case Intrinsic::Asin:
    case Intrinsic::Atan:
    case Intrinsic::Ceil:
    case Intrinsic::Cos:
    case Intrinsic::Cosh:
    case Intrinsic::Degrees:
    case Intrinsic::Exp:
    case Intrinsic::Exp2:
    case Intrinsic::Floor:
    case Intrinsic::Frac:
    case Intrinsic::Log:
    case Intrinsic::Log10:
    case Intrinsic::Log2:
    case Intrinsic::Radians:
    case Intrinsic::Round:
    case Intrinsic::Rsqrt:
    case Intrinsic::Sin:
    case Intrinsic::Sinh:
    case Intrinsic::Sqrt:
    case Intrinsic::Tan:
    case Intrinsic::Tanh:
    case Intrinsic::Trunc:
    case Intrinsic::Ddx:
    case Intrinsic::Ddy:
    case Intrinsic::Fwidth:
      if (!numeric(0)) return no_match();
      return floaty(a[0]);
    case Intrinsic::IsFinite:
    case Intrinsic::IsInf:
    case Intrinsic::IsNan: {
      if (!numeric(0)) return no_match();
      Type r = a[0].WithBase(Base::Bool);
      r.packing = 0;
      return r;
    }
    case Intrinsic::All:
    case Intrinsic::Any:
      if (!numeric(0)) return no_match();
      return Type::Scalar(Base::Bool);
    case Intrinsic::Clip:
      if (!numeric(0)) return no_match();
      return Type::Void();
    case Intrinsic::Atan2:
    case Intrinsic::Fmod:
    case Intrinsic::Pow:
    case Intrinsic::Step:
    case Intrinsic::Min:
    case Intrinsic::Max:
    case Intrinsic::Ldexp: {
      Type r;
      bool trunc;
      if (!ArithmeticType(a[0], a[1], &r, &trunc)) return no_match();
      if (trunc) diags_.Report(DiagId::TruncationVector, e->loc);
      if (in == Intrinsic::Min || in == Intrinsic::Max) return r;
      return floaty(r);
    }
    case Intrinsic::Clamp:
    case Intrinsic::Lerp:
    case Intrinsic::SmoothStep:
    case Intrinsic::FaceForward:
    case Intrinsic::Mad: {
      Type r, r2;
      bool t1, t2;
      if (!ArithmeticType(a[0], a[1], &r, &t1) || !ArithmeticType(r, a[2], &r2, &t2)) return no_match();
      if (t1 || t2) diags_.Report(DiagId::TruncationVector, e->loc);
      return in == Intrinsic::Clamp || in == Intrinsic::Mad ? r2 : floaty(r2);
    }
    case Intrinsic::Cross:
      if (!numeric(0) || !numeric(1) || a[0].Components() < 3 || a[1].Components() < 3 || a[0].IsMatrix() ||
          a[1].IsMatrix())
        return no_match();
      if (a[0].Components() > 3 || a[1].Components() > 3) diags_.Report(DiagId::TruncationVector, e->loc);
      return Type::Vector(Base::Float, 3);
    case Intrinsic::Dot: {
      if (!numeric(0) || !numeric(1) || a[0].IsMatrix() || a[1].IsMatrix()) return no_match();
      if (!a[0].IsScalar() && !a[1].IsScalar() && a[0].cols != a[1].cols)
        diags_.Report(DiagId::TruncationVector, e->loc);
      return Type::Scalar(ArithBase(a[0].base, a[1].base));
    }
    case Intrinsic::Distance: {
      if (!numeric(0) || !numeric(1) || a[0].IsMatrix() || a[1].IsMatrix()) return no_match();
      if (a[0].cols != a[1].cols && !a[0].IsScalar() && !a[1].IsScalar())
        diags_.Report(DiagId::TruncationVector, e->loc);
      return Type::Scalar(Base::Float);
    }
    case Intrinsic::Length:
      if (!numeric(0) || a[0].IsMatrix()) return no_match();
      return Type::Scalar(Base::Float);
    case Intrinsic::Normalize:
      if (!numeric(0) || a[0].IsMatrix()) return no_match();
      return floaty(a[0]);
    case Intrinsic::Reflect:
    case Intrinsic::Refract: {
      if (!numeric(0) || !numeric(1) || a[0].IsMatrix() || a[1].IsMatrix()) return no_match();
      if (in == Intrinsic::Refract && !a[2].IsScalar()) return no_match();
      Type r;
      bool trunc;
      if (!ArithmeticType(a[0], a[1], &r, &trunc)) return no_match();
      if (trunc) diags_.Report(DiagId::TruncationVector, e->loc);
      return floaty(r);
    }
    case Intrinsic::Lit:
      for (size_t i = 0; i < 3; ++i)
        if (!a[i].IsScalar()) return no_match();
      return Type::Vector(Base::Float, 4);
    case Intrinsic::Determinant:
      if (!a[0].IsMatrix() || a[0].rows != a[0].cols) return no_match();
      return Type::Scalar(FloatOf(a[0].base));
    case Intrinsic::Transpose:
      if (!a[0].IsMatrix()) return no_match();
      return Type::Matrix(a[0].base, a[0].cols, a[0].rows);
    case Intrinsic::Mul: {
      const Type &x = a[0], &y = a[1];
      if (!x.IsNumeric() || !y.IsNumeric()) return no_match();
      Base b = ArithBase(x.base, y.base);
      if (x.IsScalar()) {
        Type r = y.WithBase(b);
        r.packing = 0;
        return r;
      }
      if (y.IsScalar()) {
        Type r = x.WithBase(b);
        r.packing = 0;
        return r;
      }
      if (x.IsVector() && y.IsVector()) {
        if (x.cols != y.cols) diags_.Report(DiagId::TruncationVector, e->loc);
        return Type::Scalar(b);
      }
      // Mismatched inner dimensions are both cut to the smaller one (warning X3206):
      // mul(float3, float4x4) uses the matrix's first three rows.
      int inner_a = x.cols, inner_b = y.IsVector() ? y.cols : y.rows;
      if (inner_a != inner_b) diags_.Report(DiagId::TruncationVector, e->loc);
      if (x.IsVector() && y.IsMatrix()) return Type::Vector(b, y.cols);
      if (x.IsMatrix() && y.IsVector()) return Type::Vector(b, x.rows);
      if (x.rows == 1 && y.cols == 1) return Type::Scalar(b);
      return Type::Matrix(b, x.rows, y.cols);
    }
    case Intrinsic::Modf:
    case Intrinsic::Frexp:
      if (!numeric(0) || !a[1].IsNumeric()) return no_match();
      if (!CheckLValue(e->args[1], e->args[1]->loc)) return Error();
      return floaty(a[0]);
    case Intrinsic::SinCos:
      if (!numeric(0)) return no_match();
      if (!CheckLValue(e->args[1], e->args[1]->loc) || !CheckLValue(e->args[2], e->args[2]->loc)) return Error();
      return Type::Void();
    case Intrinsic::ColorToUbyte4:
      if (!numeric(0) || a[0].Components() != 4) return no_match();
      return Type::Vector(Base::Int, 4);
    default: {
      // Texture sampling: sampler, coordinates [, ddx, ddy]
      if (!a[0].IsSampler()) return no_match();
      for (size_t i = 1; i < a.size(); ++i)
        if (!a[i].IsNumeric() || a[i].IsMatrix()) return no_match();
      int group = (id - int(Intrinsic::Tex1D)) / 5;          // 0 1D, 1 2D, 2 3D, 3 cube
      int variant = (id - int(Intrinsic::Tex1D)) % 5;        // plain, bias, grad, lod, proj
      if (variant == 0 && a.size() == 3) return no_match();  // tex2D(s, t) or tex2D(s, t, ddx, ddy)
      Base want = group == 0   ? Base::Sampler1D
                  : group == 1 ? Base::Sampler2D
                  : group == 2 ? Base::Sampler3D
                               : Base::SamplerCube;
      if (a[0].base != Base::Sampler && a[0].base != want) return no_match();
      int need = (variant == 1 || variant == 3 || variant == 4) ? 4 : (group == 0 ? 1 : group == 1 ? 2 : 3);
      if (a[1].Components() < need && !(a[1].IsScalar())) return no_match();
      return Type::Vector(Base::Float, 4);
    }
  }
}

Type Checker::CheckCall(Expr* e) {
  std::vector<Type> args;
  for (Expr* a : e->args) args.push_back(CheckExpr(a));
  for (const Type& t : args)
    if (t.IsVoid()) return Error();
  auto it = functions_.find(e->text);
  if (it != functions_.end()) {
    FuncDecl* best = nullptr;
    int best_cost = 1 << 30;
    bool ambiguous = false;
    bool any_count = false;
    for (FuncDecl* f : it->second) {
      size_t required = 0;
      for (VarDecl* p : f->params)
        if (!p->init) ++required;
      if (args.size() < required || args.size() > f->params.size()) continue;
      any_count = true;
      int total = 0;
      bool ok = true;
      for (size_t i = 0; i < args.size() && ok; ++i) {
        bool trunc;
        int cost;
        const Type& pt = f->params[i]->type;
        if (f->params[i]->quals & (kQualOut | kQualInOut))
          ok = Convertible(pt, args[i], false, &trunc, &cost) && Convertible(args[i], pt, false, &trunc, &cost);
        else
          ok = Convertible(args[i], pt, false, &trunc, &cost);
        total += cost;
      }
      if (!ok) continue;
      if (total < best_cost) {
        best = f;
        best_cost = total;
        ambiguous = false;
      } else if (total == best_cost) {
        ambiguous = true;
      }
    }
    if (!best) {
      if (!any_count)
        diags_.Report(DiagId::NoMatchingFunction, e->loc, e->text, std::to_string(args.size()), "function");
      else
        diags_.Report(DiagId::NoMatchingFunction, e->loc, e->text, std::to_string(args.size()), "function");
      return Error();
    }
    if (ambiguous) {
      diags_.Report(DiagId::TypeMismatch, e->loc, ": ambiguous call to '" + e->text + "'");
      return Error();
    }
    for (size_t i = 0; i < args.size(); ++i) {
      VarDecl* p = best->params[i];
      if (p->quals & (kQualOut | kQualInOut))
        CheckLValue(e->args[i], e->args[i]->loc);
      else
        RequireConvert(args[i], p->type, StartLoc(e->args[i]),
                       e->args[i]->kind == ExprKind::IntLit || e->args[i]->kind == ExprKind::FloatLit);
    }
    e->callee = best;
    Type r = best->ret;
    r.packing = 0;
    return r;
  }
  int id = FindIntrinsic(e->text);
  if (id < 0) {
    diags_.Report(DiagId::Undeclared, e->loc, e->text);
    return Error();
  }
  const IntrinsicInfo& info = kIntrinsics[id];
  if (int(args.size()) < info.min_args || int(args.size()) > info.max_args) {
    diags_.Report(DiagId::NoMatchingFunction, e->loc, e->text, std::to_string(args.size()), "intrinsic function");
    return Error();
  }
  e->intrinsic = id;
  return CheckIntrinsic(e, id, args);
}

Type Checker::CheckExpr(Expr* e) {
  Type t;
  switch (e->kind) {
    case ExprKind::IntLit:
      t = Type::Scalar(Base::Int);
      break;
    case ExprKind::FloatLit:
      t = Type::Scalar(e->half_literal ? Base::Half : Base::Float);
      break;
    case ExprKind::BoolLit:
      t = Type::Scalar(Base::Bool);
      break;
    case ExprKind::StringLit:
      t = Type::Object(Base::String);
      break;
    case ExprKind::Name: {
      VarDecl* v = Lookup(e->text);
      if (!v) {
        diags_.Report(DiagId::Undeclared, e->loc, e->text);
        return e->type = Error();
      }
      e->var = v;
      t = v->type;
      break;
    }
    case ExprKind::Member:
      t = CheckMember(e);
      break;
    case ExprKind::Index: {
      Type b = CheckExpr(e->args[0]);
      Type i = CheckExpr(e->args[1]);
      if (b.IsVoid() || i.IsVoid()) return e->type = Error();
      if (!i.IsScalar() || !(i.IsNumeric())) {
        diags_.Report(DiagId::TypeMismatch, e->args[1]->loc, ": array index must be a scalar");
        return e->type = Error();
      }
      if (b.IsArray() || b.IsMatrix() || b.IsVector())
        t = SubscriptType(b);
      else {
        diags_.Report(DiagId::TypeMismatch, e->loc, ": subscript requires an array, vector or matrix");
        return e->type = Error();
      }
      if (e->args[1]->kind == ExprKind::IntLit) {
        int64_t n = e->args[1]->ival;
        int64_t limit = SubscriptCount(b);
        if (n < 0 || n >= limit) {
          diags_.Report(DiagId::TypeMismatch, e->args[1]->loc, ": array index out of bounds");
          return e->type = Error();
        }
      }
      break;
    }
    case ExprKind::Call:
      t = CheckCall(e);
      break;
    case ExprKind::Construct: {
      Type target = e->type;
      std::vector<Type> args;
      for (Expr* a : e->args) args.push_back(CheckExpr(a));
      for (auto& a : args)
        if (a.IsVoid()) return e->type = Error();
      if (!target.IsNumeric()) {
        diags_.Report(DiagId::ConstructorBaseType, e->loc);
        return e->type = Error();
      }
      int n = 0;
      for (size_t i = 0; i < args.size(); ++i) {
        if (!args[i].IsNumeric()) {
          diags_.Report(DiagId::CannotConvert, e->args[i]->loc, TypeName(args[i]), TypeName(target), "");
          return e->type = Error();
        }
        n += args[i].Components();
      }
      if (n != target.Components() && !(args.size() == 1 && args[0].IsScalar())) {
        diags_.Report(DiagId::ConstructorArgs, e->loc);
        return e->type = Error();
      }
      t = target;
      break;
    }
    case ExprKind::Cast: {
      Type from = CheckExpr(e->args[0]);
      if (from.IsVoid()) return e->type = Error();
      if (TypeTooLarge(e->type)) {
        diags_.Report(DiagId::Declaration, e->loc, "cast to a type that is too large");
        return e->type = Error();
      }
      bool trunc;
      int cost;
      if (!Convertible(from, e->type, true, &trunc, &cost)) {
        diags_.Report(DiagId::CannotConvert, e->loc, TypeName(from), TypeName(e->type), "");
        return e->type = Error();
      }
      t = e->type;
      break;
    }
    case ExprKind::Unary:
    case ExprKind::Postfix: {
      Type a = CheckExpr(e->args[0]);
      if (a.IsVoid()) return e->type = Error();
      if (!a.IsNumeric()) {
        diags_.Report(DiagId::TypeMismatch, e->loc, ": operator '" + e->text + "' needs a numeric operand");
        return e->type = Error();
      }
      if (e->text == "++" || e->text == "--") CheckLValue(e->args[0], e->loc);
      if (e->text == "~") {
        diags_.Report(DiagId::Unsupported, e->loc, "bitwise operations are not supported by shader model 2/3 targets");
        return e->type = Error();
      }
      t = e->text == "!" ? a.WithBase(Base::Bool)
                         : (e->text == "-" && a.base == Base::Bool ? a.WithBase(Base::Int) : a);
      t.packing = 0;
      break;
    }
    case ExprKind::Binary: {
      Type a = CheckExpr(e->args[0]);
      Type b = CheckExpr(e->args[1]);
      if (a.IsVoid() || b.IsVoid()) return e->type = Error();
      const std::string& op = e->text;
      if (op == "&" || op == "|" || op == "^" || op == "<<" || op == ">>") {
        diags_.Report(DiagId::Unsupported, e->loc, "bitwise operations are not supported by shader model 2/3 targets");
        return e->type = Error();
      }
      bool trunc;
      if (!ArithmeticType(a, b, &t, &trunc)) {
        diags_.Report(DiagId::TypeMismatch, e->loc, "");
        return e->type = Error();
      }
      if (trunc) diags_.Report(DiagId::TruncationVector, e->loc);
      if (op == "<" || op == ">" || op == "<=" || op == ">=" || op == "==" || op == "!=" || op == "&&" || op == "||")
        t = t.WithBase(Base::Bool);
      else if (t.base == Base::Bool)
        t = t.WithBase(Base::Int);
      break;
    }
    case ExprKind::Assign: {
      Type l = CheckExpr(e->args[0]);
      Type r = CheckExpr(e->args[1]);
      if (l.IsVoid() || r.IsVoid()) return e->type = Error();
      if (e->args[0]->kind == ExprKind::Construct && e->text == "=") {
        // float4(a, b) = v: older compilers assign v's components to a and b in turn.
        for (Expr* part : e->args[0]->args) CheckLValue(part, e->loc);
      } else {
        CheckLValue(e->args[0], e->loc);
      }
      if (e->text != "=") {
        Type tmp;
        bool trunc;
        if (e->text != "+=" && e->text != "-=" && e->text != "*=" && e->text != "/=" && e->text != "%=") {
          diags_.Report(DiagId::Unsupported, e->loc,
                        "bitwise operations are not supported by shader model 2/3 targets");
          return e->type = Error();
        }
        if (!ArithmeticType(l, r, &tmp, &trunc)) {
          diags_.Report(DiagId::TypeMismatch, e->loc, "");
          return e->type = Error();
        }
      }
      RequireConvert(r, l, StartLoc(e->args[1]),
                     e->args[1]->kind == ExprKind::IntLit || e->args[1]->kind == ExprKind::FloatLit);
      t = l;
      break;
    }
    case ExprKind::Ternary: {
      Type c = CheckExpr(e->args[0]);
      Type a = CheckExpr(e->args[1]);
      Type b = CheckExpr(e->args[2]);
      if (c.IsVoid() || a.IsVoid() || b.IsVoid()) return e->type = Error();
      if (!c.IsNumeric()) {
        diags_.Report(DiagId::TypeMismatch, e->args[0]->loc, "");
        return e->type = Error();
      }
      if (a.IsStruct() || b.IsStruct() || a.IsObject() || b.IsObject()) {
        if (!a.SameAs(b)) {
          diags_.Report(DiagId::TypeMismatch, e->loc, "");
          return e->type = Error();
        }
        t = a;
        break;
      }
      bool trunc;
      if (!ArithmeticType(a, b, &t, &trunc)) {
        diags_.Report(DiagId::TypeMismatch, e->loc, "");
        return e->type = Error();
      }
      if (trunc) diags_.Report(DiagId::TruncationVector, e->loc);
      if (!c.IsScalar()) {
        Type t2;
        if (!ArithmeticType(c, t, &t2, &trunc)) {
          diags_.Report(DiagId::TypeMismatch, e->loc, "");
          return e->type = Error();
        }
        t = t2.WithBase(t.base);
      }
      break;
    }
    case ExprKind::Comma:
      CheckExpr(e->args[0]);
      t = CheckExpr(e->args[1]);
      break;
    case ExprKind::InitList:
      diags_.Report(DiagId::Syntax, e->loc, "unexpected token '{'");
      return e->type = Error();
    case ExprKind::SamplerState:
    case ExprKind::Compile:
    case ExprKind::ObjectRef:
    case ExprKind::Null:
      diags_.Report(DiagId::Syntax, e->loc, "unexpected effect expression");
      return e->type = Error();
  }
  e->type = t;
  return t;
}

}  // namespace

bool CheckAst(Ast& ast, Diagnostics& diags, uint32_t flags) {
  uint32_t before = diags.error_count();
  Checker c(ast, diags, flags);
  c.Run();
  return diags.error_count() == before;
}

}  // namespace lumaveil::hlsl
