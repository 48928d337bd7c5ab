// Parser: recursive descent over the preprocessed tokens, building the Ast. Each parse
// function has its grammar rule above it. Errors: X3000 "syntax error: unexpected ..." and
// panic-mode recovery (skip to the next ';' or the '}' closing the current block).
#include <strings.h>

#include <cstdlib>
#include <map>

#include "ast.h"
#include "hlsl.h"
#include "lexer.h"

namespace lumaveil::hlsl {

namespace {

constexpr int kMaxNesting = 200;  // expression / statement nesting depth

struct ParseError {};

// Binary operator precedence, loosest first (assignment, ternary and comma are handled apart).
int BinaryPrecedence(const Token& t) {
  if (t.kind != TokKind::Punct) return 0;
  static const std::pair<const char*, int> kTable[] = {{"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4},  {"&", 5},  {"==", 6},
                                                       {"!=", 6}, {"<", 7},  {">", 7}, {"<=", 7}, {">=", 7}, {"<<", 8},
                                                       {">>", 8}, {"+", 9},  {"-", 9}, {"*", 10}, {"/", 10}, {"%", 10}};
  for (auto& [s, p] : kTable)
    if (t.text == s) return p;
  return 0;
}

bool IsAssignOp(const Token& t) {
  if (t.kind != TokKind::Punct) return false;
  static const char* const kOps[] = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="};
  for (const char* o : kOps)
    if (t.text == o) return true;
  return false;
}

class Parser {
 public:
  Parser(const std::vector<Token>& t, uint32_t flags, Ast* ast, Diagnostics& d)
      : toks_(t), ast_(ast), diags_(d), row_major_default_((flags & kFlagPackMatrixRowMajor) != 0) {}

  void Run();

 private:
  const Token& Peek(size_t k = 0) const {
    size_t i = pos_ + k;
    return i < toks_.size() ? toks_[i] : toks_.back();
  }
  const Token& Next() {
    const Token& t = Peek();
    if (pos_ < toks_.size() - 1) ++pos_;
    return t;
  }
  bool Accept(const char* s) {
    if (Peek().kind == TokKind::Punct && Peek().text == s) {
      Next();
      return true;
    }
    return false;
  }
  bool AcceptIdent(const char* s) {
    if (Peek().kind == TokKind::Ident && Peek().text == s) {
      Next();
      return true;
    }
    return false;
  }
  // Inside a technique the effect compiler takes `pass` in any case (`Pass P0 { ... }`).
  static bool IsPassKeyword(const Token& t) {
    return t.kind == TokKind::Ident && strcasecmp(t.text.c_str(), "pass") == 0;
  }
  [[noreturn]] void Unexpected() {
    const Token& t = Peek();
    std::string what;
    switch (t.kind) {
      case TokKind::Eof:
        what = "unexpected end of file";
        break;
      case TokKind::Int:
        what = "unexpected integer constant";
        break;
      case TokKind::Float:
        what = "unexpected float constant";
        break;
      case TokKind::String:
        what = "unexpected string constant";
        break;
      default:
        what = "unexpected token '" + t.text + "'";
        break;
    }
    diags_.Report(DiagId::Syntax, t.loc, what);
    throw ParseError{};
  }
  void Expect(const char* s) {
    if (!Accept(s)) Unexpected();
  }
  std::string ExpectIdent() {
    if (Peek().kind != TokKind::Ident) Unexpected();
    return Next().text;
  }
  // Skips to just after the next ';' at this brace level, or to a '}' closing it.
  void Synchronize(bool stop_at_close_brace);

  bool IsTypeStart(size_t k = 0) const;
  bool ParseType(Type* out);
  uint32_t ParseQualifiers();
  void ApplyPacking(Type* t, uint32_t quals) const;
  void ParseTopLevel();
  void ParseStruct(Type* out);
  void ParseDeclaratorSuffix(VarDecl* v);
  std::vector<Annotation> ParseAnnotations();
  void ParseTechnique();
  StateAssign* ParseStateAssignment();
  FuncDecl* ParseFunctionRest(const Type& ret, const std::string& name, Loc loc);
  VarDecl* ParseParam(int index);

  Stmt* ParseStatement();
  Stmt* ParseBlock();
  Stmt* ParseDeclStatement();
  Expr* ParseExpr();
  Expr* ParseAssign();
  Expr* ParseTernary();
  Expr* ParseBinary(int min_prec);
  Expr* ParseUnary();
  Expr* ParsePostfix(Expr* e);
  Expr* ParsePrimary();
  Expr* ParseInitializer();
  void Enter() {
    if (++depth_ > kMaxNesting) {
      diags_.Report(DiagId::TooComplex, Peek().loc, "expression or statement nested too deeply");
      throw ParseError{};
    }
  }
  void Leave() { --depth_; }
  // X1006 for structures nested past kMaxTypeNesting, once per effect.
  void ReportTypeNesting(Loc loc) {
    if (!type_nesting_reported_) diags_.Report(DiagId::TooComplex, loc, "structures nested too deeply");
    type_nesting_reported_ = true;
  }

  const std::vector<Token>& toks_;
  size_t pos_ = 0;
  Ast* ast_;
  Diagnostics& diags_;
  bool row_major_default_;
  std::map<std::string, Type> typedefs_;  // struct names and typedefs
  int depth_ = 0;
  int struct_nesting_ = 0;  // structure definitions being parsed, one inside the next
  bool type_nesting_reported_ = false;
  uint32_t next_order_ = 0;
  std::map<std::string, int64_t> int_constants_;  // static const ints usable as array sizes
};

void Parser::Synchronize(bool stop_at_close_brace) {
  int depth = 0;
  for (;;) {
    const Token& t = Peek();
    if (t.kind == TokKind::Eof) return;
    if (t.kind == TokKind::Punct) {
      if (t.text == "{")
        ++depth;
      else if (t.text == "}") {
        if (depth == 0) {
          if (!stop_at_close_brace) Next();
          return;
        }
        --depth;
        if (depth == 0 && !stop_at_close_brace) {
          Next();
          if (Peek().Is(";")) Next();
          return;
        }
      } else if (t.text == ";" && depth == 0) {
        Next();
        return;
      }
    }
    Next();
  }
}

bool Parser::IsTypeStart(size_t k) const {
  const Token& t = Peek(k);
  if (t.kind != TokKind::Ident) return false;
  static const char* const kWords[] = {"void",         "bool",        "int",          "uint",          "dword",
                                       "half",         "float",       "double",       "vector",        "matrix",
                                       "string",       "texture",     "texture1D",    "texture2D",     "texture3D",
                                       "textureCUBE",  "Texture",     "Texture1D",    "Texture2D",     "Texture3D",
                                       "TextureCube",  "TextureCUBE", "sampler",      "sampler1D",     "sampler2D",
                                       "sampler3D",    "samplerCUBE", "SamplerState", "sampler_state", "struct",
                                       "VertexShader", "PixelShader", "vertexshader", "pixelshader",   "min16float",
                                       "snorm",        "unorm"};
  // Object type names that programs also use as variable names (`float4 Texture;`,
  // `Texture = (Texture);`): a type only where a declarator name follows.
  static const char* const kContextual[] = {"Texture",     "Texture1D",    "Texture2D",    "Texture3D",
                                            "TextureCube", "TextureCUBE",  "SamplerState", "VertexShader",
                                            "PixelShader", "vertexshader", "pixelshader"};
  for (const char* w : kContextual)
    if (t.text == w) return Peek(k + 1).kind == TokKind::Ident;
  for (const char* w : kWords)
    if (t.text == w) return t.text != "sampler_state";
  if (typedefs_.count(t.text)) return true;
  // floatN, floatNxM, intN, boolN, halfN, uintN, doubleN
  static const char* const kBases[] = {"float", "int", "bool", "half", "uint", "double", "dword"};
  for (const char* b : kBases) {
    std::string s = b;
    if (t.text.size() > s.size() && t.text.compare(0, s.size(), s) == 0) {
      std::string rest = t.text.substr(s.size());
      if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') return true;
      if (rest.size() == 3 && rest[0] >= '1' && rest[0] <= '4' && rest[1] == 'x' && rest[2] >= '1' && rest[2] <= '4')
        return true;
    }
  }
  return false;
}

// qualifiers = ("static" | "const" | "uniform" | "extern" | "shared" | "in" | "out" | "inout"
//               | "row_major" | "column_major" | "volatile" | interpolation)*
uint32_t Parser::ParseQualifiers() {
  uint32_t q = 0;
  for (;;) {
    const Token& t = Peek();
    if (t.kind != TokKind::Ident) return q;
    const std::string& s = t.text;
    uint32_t bit = s == "static"         ? kQualStatic
                   : s == "const"        ? kQualConst
                   : s == "uniform"      ? kQualUniform
                   : s == "extern"       ? kQualExtern
                   : s == "shared"       ? kQualShared
                   : s == "in"           ? kQualIn
                   : s == "out"          ? kQualOut
                   : s == "inout"        ? kQualInOut
                   : s == "row_major"    ? kQualRowMajor
                   : s == "column_major" ? kQualColumnMajor
                   : s == "volatile"     ? kQualVolatile
                   : (s == "linear" || s == "centroid" || s == "nointerpolation" || s == "noperspective" ||
                      s == "precise" || s == "inline")
                       ? kQualInterp
                       : 0u;
    if (!bit) return q;
    q |= bit;
    Next();
  }
}

void Parser::ApplyPacking(Type* t, uint32_t quals) const {
  if (t->shape != Shape::Matrix) return;
  if (quals & kQualRowMajor)
    t->packing = 1;
  else if (quals & kQualColumnMajor)
    t->packing = -1;
  else if (t->packing == 0)
    t->packing = row_major_default_ ? 1 : -1;
}

// type = scalar | vecN | matRxC | "vector" "<" scalar "," N ">" | "matrix" "<" scalar "," R "," C ">"
//      | object | struct-name | "struct" (name | "{" members "}")
bool Parser::ParseType(Type* out) {
  const Token& t = Peek();
  if (t.kind != TokKind::Ident) return false;
  std::string s = t.text;
  auto base_of = [](const std::string& b, Base* out_base) {
    if (b == "float")
      *out_base = Base::Float;
    else if (b == "int")
      *out_base = Base::Int;
    else if (b == "uint" || b == "dword")
      *out_base = Base::Uint;
    else if (b == "bool")
      *out_base = Base::Bool;
    else if (b == "half" || b == "min16float")
      *out_base = Base::Half;
    else if (b == "double")
      *out_base = Base::Double;
    else
      return false;
    return true;
  };
  if (s == "struct") {
    Next();
    if (Peek().kind == TokKind::Ident && !Peek(1).Is("{")) {
      std::string name = Next().text;
      auto it = typedefs_.find(name);
      if (it == typedefs_.end()) {
        diags_.Report(DiagId::Undeclared, Peek().loc, name);
        throw ParseError{};
      }
      *out = it->second;
      return true;
    }
    ParseStruct(out);
    return true;
  }
  if (s == "snorm" || s == "unorm") Next();
  s = Peek().text;
  Base b = Base::Float;
  if (s == "void") {
    Next();
    *out = Type::Void();
    return true;
  }
  if (base_of(s, &b)) {
    Next();
    *out = Type::Scalar(b);
    return true;
  }
  static const char* const kBases[] = {"float", "int", "bool", "half", "uint", "double", "dword"};
  for (const char* bn : kBases) {
    std::string p = bn;
    if (s.size() > p.size() && s.compare(0, p.size(), p) == 0) {
      std::string rest = s.substr(p.size());
      base_of(p, &b);
      if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') {
        Next();
        *out = Type::Vector(b, rest[0] - '0');
        return true;
      }
      if (rest.size() == 3 && rest[0] >= '1' && rest[0] <= '4' && rest[1] == 'x' && rest[2] >= '1' && rest[2] <= '4') {
        Next();
        *out = Type::Matrix(b, rest[0] - '0', rest[2] - '0');
        return true;
      }
    }
  }
  if (s == "vector" || s == "matrix") {
    Next();
    bool vec = s == "vector";
    if (!Accept("<")) {
      *out = vec ? Type::Vector(Base::Float, 4) : Type::Matrix(Base::Float, 4, 4);
      return true;
    }
    Type scalar;
    if (!ParseType(&scalar) || !scalar.IsScalar()) Unexpected();
    auto dim = [&]() -> int {
      if (Peek().kind != TokKind::Int || Peek().int_value < 1 || Peek().int_value > 4) Unexpected();
      return int(Next().int_value);
    };
    Expect(",");
    int a = dim();
    int c = 0;
    if (!vec) {
      Expect(",");
      c = dim();
    }
    Expect(">");
    *out = vec ? Type::Vector(scalar.base, a) : Type::Matrix(scalar.base, a, c);
    return true;
  }
  struct ObjName {
    const char* name;
    Base base;
  };
  static const ObjName kObjects[] = {{"string", Base::String},
                                     {"texture", Base::Texture},
                                     {"Texture", Base::Texture},
                                     {"texture1D", Base::Texture1D},
                                     {"Texture1D", Base::Texture1D},
                                     {"texture2D", Base::Texture2D},
                                     {"Texture2D", Base::Texture2D},
                                     {"texture3D", Base::Texture3D},
                                     {"Texture3D", Base::Texture3D},
                                     {"textureCUBE", Base::TextureCube},
                                     {"TextureCUBE", Base::TextureCube},
                                     {"TextureCube", Base::TextureCube},
                                     {"sampler", Base::Sampler},
                                     {"SamplerState", Base::Sampler},
                                     {"sampler1D", Base::Sampler1D},
                                     {"sampler2D", Base::Sampler2D},
                                     {"sampler3D", Base::Sampler3D},
                                     {"samplerCUBE", Base::SamplerCube},
                                     {"VertexShader", Base::VertexShader},
                                     {"vertexshader", Base::VertexShader},
                                     {"PixelShader", Base::PixelShader},
                                     {"pixelshader", Base::PixelShader}};
  for (const auto& o : kObjects) {
    if (s == o.name) {
      Next();
      *out = Type::Object(o.base);
      return true;
    }
  }
  auto it = typedefs_.find(s);
  if (it != typedefs_.end()) {
    Next();
    *out = it->second;
    return true;
  }
  return false;
}

// struct = "struct" [name] "{" (qualifiers type name ["[" N "]"] [":" semantic] ";")* "}"
void Parser::ParseStruct(Type* out) {
  // Structures defined inside structures: the parser recurses once per level.
  struct Nesting {
    int& count;
    ~Nesting() { --count; }
  } nesting{++struct_nesting_};
  if (struct_nesting_ > int(kMaxTypeNesting)) {
    ReportTypeNesting(Peek().loc);
    throw ParseError{};
  }
  auto def = std::make_unique<StructDef>();
  def->loc = Peek().loc;
  if (Peek().kind == TokKind::Ident) {
    def->name = Next().text;
    if (typedefs_.count(def->name)) diags_.Report(DiagId::Redefinition, def->loc, def->name);
  }
  Expect("{");
  while (!Accept("}")) {
    if (Peek().kind == TokKind::Eof) Unexpected();
    const int depth = depth_;
    try {
      uint32_t q = ParseQualifiers();
      Type mt;
      if (!ParseType(&mt)) Unexpected();
      q |= ParseQualifiers();
      for (;;) {
        StructMember m;
        m.loc = Peek().loc;
        m.name = ExpectIdent();
        m.type = mt;
        if (Accept("[")) {
          if (Peek().kind != TokKind::Int || Peek().int_value < 1 || Peek().int_value > 65536) Unexpected();
          m.type.array = uint32_t(Next().int_value);
          Expect("]");
        }
        ApplyPacking(&m.type, q);
        if (Accept(":")) m.semantic = ExpectIdent();
        if (def->FindMember(m.name) >= 0) diags_.Report(DiagId::Redefinition, m.loc, m.name);
        def->members.push_back(m);
        if (!Accept(",")) break;
      }
      Expect(";");
    } catch (ParseError&) {
      depth_ = depth;
      Synchronize(true);
    }
  }
  def->Complete();
  if (def->depth > kMaxTypeNesting) {
    // The members that nest too deeply become float, so no later stage walks deeper than
    // the limit.
    ReportTypeNesting(def->loc);
    for (StructMember& m : def->members)
      if (m.type.shape == Shape::Struct && m.type.st->depth >= kMaxTypeNesting) m.type = Type::Scalar(Base::Float);
    def->Complete();
  }
  Type t;
  t.base = Base::Struct;
  t.shape = Shape::Struct;
  t.st = def.get();
  if (!def->name.empty()) typedefs_[def->name] = t;
  ast_->structs.push_back(std::move(def));
  *out = t;
}

// annotations = "<" (type name "=" initializer ";")* ">"
std::vector<Annotation> Parser::ParseAnnotations() {
  std::vector<Annotation> list;
  if (!Accept("<")) return list;
  while (!Accept(">")) {
    if (Peek().kind == TokKind::Eof) Unexpected();
    Annotation a;
    a.loc = Peek().loc;
    ParseQualifiers();
    if (!ParseType(&a.type)) Unexpected();
    a.name = ExpectIdent();
    if (Accept("[")) {
      if (Peek().kind != TokKind::Int || Peek().int_value < 1 || Peek().int_value > 65536) Unexpected();
      a.type.array = uint32_t(Next().int_value);
      Expect("]");
    }
    Expect("=");
    a.value = ParseInitializer();
    Expect(";");
    list.push_back(a);
  }
  return list;
}

// declarator-suffix = ["[" N "]"] (":" semantic | ":" "register" "(" reg ")")* [annotations]
//                     ["=" initializer]
namespace {

// An integer constant expression of literals and `static const int` names, for array
// dimensions (`float4 v[68 * 2]`).
bool FoldInt(const Expr* e, const std::map<std::string, int64_t>& names, int64_t* out, int depth = 0) {
  if (!e || depth > 64) return false;
  int64_t a = 0, b = 0;
  switch (e->kind) {
    case ExprKind::IntLit:
      *out = e->ival;
      return true;
    case ExprKind::Name: {
      auto it = names.find(e->text);
      if (it == names.end()) return false;
      *out = it->second;
      return true;
    }
    case ExprKind::Unary:
      if (e->args.size() != 1 || !FoldInt(e->args[0], names, &a, depth + 1)) return false;
      if (e->text == "-")
        *out = -a;
      else if (e->text == "+")
        *out = a;
      else
        return false;
      return true;
    case ExprKind::Binary: {
      if (e->args.size() != 2 || !FoldInt(e->args[0], names, &a, depth + 1) ||
          !FoldInt(e->args[1], names, &b, depth + 1))
        return false;
      if (std::abs(a) > (1 << 20) || std::abs(b) > (1 << 20)) return false;  // keeps the products in range
      const std::string& op = e->text;
      if (op == "+")
        *out = a + b;
      else if (op == "-")
        *out = a - b;
      else if (op == "*")
        *out = a * b;
      else if ((op == "/" || op == "%") && b != 0)
        *out = op == "/" ? a / b : a % b;
      else
        return false;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

void Parser::ParseDeclaratorSuffix(VarDecl* v) {
  // Dimensions in order; a multi-dimensional array keeps the ones after the first in
  // Type::inner and counts all leaf elements in Type::array. `float a[] = {...}` takes its
  // first dimension from the initializer.
  std::vector<uint32_t> dims;
  bool unsized = false;
  while (Accept("[")) {
    if (dims.empty() && Peek().Is("]")) {
      Next();
      unsized = true;
      dims.push_back(0);
      continue;
    }
    Loc at = Peek().loc;
    int64_t n = 0;
    if (Peek().Is("]") || !FoldInt(ParseTernary(), int_constants_, &n)) {
      diags_.Report(DiagId::Declaration, at, "array dimensions must be literal integers");
      throw ParseError{};
    }
    if (n < 1 || n > 65536) {
      diags_.Report(DiagId::Declaration, at, "array dimensions must be between 1 and 65536");
      throw ParseError{};
    }
    Expect("]");
    dims.push_back(uint32_t(n));
  }
  if (!dims.empty() && v->type.array)
    dims.push_back(v->type.array);  // an array typedef: its dimension is the inner one
  if (dims.size() > 3) {
    diags_.Report(DiagId::Declaration, v->loc, "arrays have at most three dimensions");
    throw ParseError{};
  }
  auto apply_dims = [&]() {
    if (dims.empty()) return;
    uint64_t total = 1;
    for (uint32_t d : dims) total *= d;
    if (total > 65536) {
      diags_.Report(DiagId::Declaration, v->loc, "array too large");
      throw ParseError{};
    }
    v->type.array = uint32_t(total);
    for (size_t i = 1; i < dims.size(); ++i) v->type.inner[i - 1] = dims[i];
  };
  if (!unsized) apply_dims();
  while (Accept(":")) {
    if (AcceptIdent("register")) {
      Expect("(");
      std::string r = ExpectIdent();
      if (Accept(",")) r = ExpectIdent();
      Expect(")");
      v->register_bind = r;
    } else if (AcceptIdent("packoffset")) {
      diags_.Report(DiagId::Unsupported, v->loc, "packoffset is not supported for this target");
      throw ParseError{};
    } else {
      v->semantic = ExpectIdent();
    }
  }
  v->annotations = ParseAnnotations();
  if (Accept("=")) v->init = ParseInitializer();
  if (unsized) {
    if (!v->init || v->init->kind != ExprKind::InitList || v->init->args.empty()) {
      diags_.Report(DiagId::Declaration, v->loc,
                    "'" + v->name + "': an array without a size needs an initializer list");
      throw ParseError{};
    }
    dims[0] = uint32_t(v->init->args.size());
    apply_dims();
  } else if (Peek().Is("{") && (v->type.IsSampler())) {
    // `sampler s { ... };` shorthand
    Expr* e = ast_->NewExpr(ExprKind::SamplerState, Peek().loc);
    Next();
    while (!Accept("}")) {
      if (Peek().kind == TokKind::Eof) Unexpected();
      e->states.push_back(ParseStateAssignment());
    }
    v->init = e;
  }
}

// initializer = "{" initializer ("," initializer)* [","] "}" | "sampler_state" "{" states "}"
//             | "compile" profile name "(" args ")" | assignment-expression
Expr* Parser::ParseInitializer() {
  Enter();
  Expr* e = nullptr;
  if (Peek().Is("{")) {
    e = ast_->NewExpr(ExprKind::InitList, Next().loc);
    if (!Peek().Is("}")) {
      for (;;) {
        e->args.push_back(ParseInitializer());
        if (!Accept(",")) break;
        if (Peek().Is("}")) break;
      }
    }
    Expect("}");
  } else if (Peek().kind == TokKind::Ident && (Peek().text == "sampler_state" || Peek().text == "stateblock_state")) {
    e = ast_->NewExpr(ExprKind::SamplerState, Next().loc);
    Expect("{");
    while (!Accept("}")) {
      if (Peek().kind == TokKind::Eof) Unexpected();
      e->states.push_back(ParseStateAssignment());
    }
  } else if (Peek().kind == TokKind::Ident && Peek().text == "compile") {
    e = ast_->NewExpr(ExprKind::Compile, Next().loc);
    e->profile = ExpectIdent();
    e->loc = Peek().loc;
    e->text = ExpectIdent();
    Expect("(");
    if (!Accept(")")) {
      do e->args.push_back(ParseAssign());
      while (Accept(","));
      Expect(")");
    }
  } else {
    e = ParseAssign();
  }
  Leave();
  return e;
}

// param = qualifiers type name ["[" N "]"] [":" semantic] ["=" default]
VarDecl* Parser::ParseParam(int index) {
  VarDecl* v = ast_->NewVar();
  v->quals = ParseQualifiers();
  v->loc = Peek().loc;
  if (!ParseType(&v->type)) Unexpected();
  v->quals |= ParseQualifiers();
  v->loc = Peek().loc;
  v->name = ExpectIdent();
  v->param = true;
  v->param_index = index;
  ParseDeclaratorSuffix(v);
  ApplyPacking(&v->type, v->quals);
  return v;
}

// function = type name "(" [param ("," param)*] ")" [":" semantic] (block | ";")
FuncDecl* Parser::ParseFunctionRest(const Type& ret, const std::string& name, Loc loc) {
  FuncDecl* f = ast_->NewFunc();
  f->ret = ret;
  f->name = name;
  f->loc = loc;
  Expect("(");
  if (!Accept(")")) {
    if (Peek().Is("void") && Peek(1).Is(")")) {
      Next();
      Next();
    } else {
      for (int i = 0;; ++i) {
        f->params.push_back(ParseParam(i));
        f->params.back()->owner = f;
        if (Accept(")")) break;
        Expect(",");
      }
    }
  }
  if (Accept(":")) f->semantic = ExpectIdent();
  if (Accept(";")) return f;
  if (!Peek().Is("{")) Unexpected();
  uint32_t errors = diags_.error_count();
  f->body = ParseBlock();
  f->syntax_error = diags_.error_count() != errors;
  return f;
}

// state = name ["[" N "]"] "=" value ";"      value = expression | "<" name ">" | compile | asm
StateAssign* Parser::ParseStateAssignment() {
  StateAssign* s = ast_->NewState();
  s->loc = Peek().loc;
  try {
    s->name = ExpectIdent();
    if (Accept("[")) {
      if (Peek().kind != TokKind::Int || Peek().int_value < 0 || Peek().int_value > 255) Unexpected();
      s->index = int(Next().int_value);
      Expect("]");
    }
    Expect("=");
    s->value_loc = Peek().loc;
    if (Peek().kind == TokKind::Ident && Peek().text == "asm") {
      diags_.Report(DiagId::AsmBlock, Peek().loc);
      Next();
      if (Peek().Is("{")) Synchronize(false);
      s->value = ast_->NewExpr(ExprKind::Null, s->value_loc);
      return s;
    }
    if (Peek().Is("<")) {
      Next();
      Expr* e = ast_->NewExpr(ExprKind::ObjectRef, Peek().loc);
      e->text = ExpectIdent();
      Expect(">");
      s->value = e;
    } else if (Peek().kind == TokKind::Ident && (Peek().text == "NULL" || Peek().text == "null")) {
      s->value = ast_->NewExpr(ExprKind::Null, Next().loc);
    } else if (Peek().kind == TokKind::Ident && Peek().text == "compile") {
      s->value = ParseInitializer();
    } else if (Peek().Is("{")) {
      s->value = ParseInitializer();
    } else {
      s->value = ParseExpr();
    }
    Expect(";");
  } catch (ParseError&) {
    Synchronize(true);
    s->value = nullptr;
  }
  return s;
}

// technique = ("technique" | "technique9") [name] [annotations] "{" pass* "}"
// pass = "pass" [name] [annotations] "{" state* "}"
void Parser::ParseTechnique() {
  TechniqueDecl t;
  t.loc = Peek().loc;
  Next();
  if (Peek().kind == TokKind::Ident) t.name = Next().text;
  t.annotations = ParseAnnotations();
  Expect("{");
  while (!Accept("}")) {
    if (Peek().kind == TokKind::Eof) Unexpected();
    try {
      if (!IsPassKeyword(Peek())) Unexpected();
      Next();
      PassDecl p;
      p.loc = Peek().loc;
      if (Peek().kind == TokKind::Ident) p.name = Next().text;
      p.annotations = ParseAnnotations();
      Expect("{");
      while (!Accept("}")) {
        if (Peek().kind == TokKind::Eof) Unexpected();
        StateAssign* s = ParseStateAssignment();
        if (s->value) p.states.push_back(s);
      }
      t.passes.push_back(std::move(p));
    } catch (ParseError&) {
      Synchronize(true);
      if (Peek().Is("}") && IsPassKeyword(Peek(1))) Next();
    }
  }
  for (auto& other : ast_->techniques)
    if (!t.name.empty() && other.name == t.name) diags_.Report(DiagId::Redefinition, t.loc, t.name);
  ast_->techniques.push_back(std::move(t));
}

// top-level = pragma | struct ";" | "typedef" type name ";" | technique | declaration | function
// declaration = qualifiers type declarator ("," declarator)* ";"
void Parser::ParseTopLevel() {
  const Token& t = Peek();
  if (t.kind == TokKind::Pragma) {
    row_major_default_ = t.text == "row_major";
    Next();
    return;
  }
  if (Accept(";")) return;
  if (t.kind == TokKind::Ident && (t.text == "technique" || t.text == "technique9")) {
    ParseTechnique();
    return;
  }
  if (t.kind == TokKind::Ident &&
      (t.text == "technique10" || t.text == "technique11" || t.text == "cbuffer" || t.text == "tbuffer" ||
       t.text == "namespace" || t.text == "class" || t.text == "interface")) {
    diags_.Report(DiagId::Unsupported, t.loc, "'" + t.text + "' is not supported by fx_2_0");
    throw ParseError{};
  }
  if (AcceptIdent("typedef")) {
    uint32_t q = ParseQualifiers();
    Type ty;
    if (!ParseType(&ty)) Unexpected();
    ApplyPacking(&ty, q);
    Loc l = Peek().loc;
    std::string name = ExpectIdent();
    if (Accept("[")) {
      if (Peek().kind != TokKind::Int || Peek().int_value < 1 || Peek().int_value > 65536) Unexpected();
      ty.array = uint32_t(Next().int_value);
      Expect("]");
    }
    if (typedefs_.count(name)) diags_.Report(DiagId::Redefinition, l, name);
    typedefs_[name] = ty;
    Expect(";");
    return;
  }
  uint32_t quals = ParseQualifiers();
  Loc type_loc = Peek().loc;
  Type type;
  if (!ParseType(&type)) {
    if (Peek().kind == TokKind::Ident && !IsTypeStart()) {
      // `Foo x;` with an unknown type name.
      if (Peek(1).kind == TokKind::Ident) {
        diags_.Report(DiagId::Undeclared, type_loc, Peek().text);
        throw ParseError{};
      }
    }
    Unexpected();
  }
  quals |= ParseQualifiers();
  if (type.IsStruct() && Accept(";")) return;  // struct definition alone
  for (;;) {
    Loc name_loc = Peek().loc;
    std::string name = ExpectIdent();
    if (Peek().Is("(")) {
      FuncDecl* f = ParseFunctionRest(type, name, name_loc);
      f->ret.packing = 0;
      f->order = next_order_++;
      ast_->functions.push_back(f);
      return;
    }
    VarDecl* v = ast_->NewVar();
    v->name = name;
    v->loc = name_loc;
    v->type = type;
    v->quals = quals;
    v->global = true;
    ParseDeclaratorSuffix(v);
    ApplyPacking(&v->type, quals);
    v->order = next_order_++;
    if ((quals & kQualStatic) && (quals & kQualConst) && v->type.IsScalar() && IsIntegerBase(v->type.base) && v->init &&
        v->init->kind == ExprKind::IntLit)
      int_constants_[v->name] = v->init->ival;
    ast_->globals.push_back(v);
    if (Accept(";")) return;
    Expect(",");
  }
}

void Parser::Run() {
  while (Peek().kind != TokKind::Eof) {
    size_t before = pos_;
    try {
      ParseTopLevel();
    } catch (ParseError&) {
      depth_ = 0;
      Synchronize(false);
    }
    if (pos_ == before) Next();  // always make progress
    if (diags_.error_count() >= Diagnostics::kMaxErrors) return;
  }
}

// block = "{" statement* "}"
Stmt* Parser::ParseBlock() {
  Stmt* b = ast_->NewStmt(StmtKind::Block, Peek().loc);
  Expect("{");
  Enter();
  while (!Accept("}")) {
    if (Peek().kind == TokKind::Eof) Unexpected();
    try {
      b->body.push_back(ParseStatement());
    } catch (ParseError&) {
      Synchronize(true);
      if (diags_.error_count() >= Diagnostics::kMaxErrors) throw;
    }
  }
  Leave();
  return b;
}

// decl-statement = qualifiers type declarator ("," declarator)* ";"
Stmt* Parser::ParseDeclStatement() {
  Stmt* s = ast_->NewStmt(StmtKind::Decl, Peek().loc);
  uint32_t quals = ParseQualifiers();
  Type type;
  if (!ParseType(&type)) Unexpected();
  quals |= ParseQualifiers();
  if (type.IsStruct() && Peek().Is(";")) {
    Next();
    s->kind = StmtKind::Empty;
    return s;
  }
  for (;;) {
    VarDecl* v = ast_->NewVar();
    v->loc = Peek().loc;
    v->name = ExpectIdent();
    v->type = type;
    v->quals = quals;
    ParseDeclaratorSuffix(v);
    ApplyPacking(&v->type, quals);
    s->vars.push_back(v);
    if (!Accept(",")) break;
  }
  Expect(";");
  return s;
}

// statement = block | decl-statement | "if" "(" expr ")" statement ["else" statement]
//           | "for" "(" (decl | expr)? ";" expr? ";" expr? ")" statement
//           | "while" "(" expr ")" statement | "do" statement "while" "(" expr ")" ";"
//           | "return" [expr] ";" | "break" ";" | "continue" ";" | "discard" ";" | expr ";" | ";"
//           | "[" attribute "]" statement
Stmt* Parser::ParseStatement() {
  Enter();
  Stmt* s = nullptr;
  bool unroll = false, loop = false;
  while (Peek().Is("[")) {
    Next();
    std::string attr = ExpectIdent();
    if (Accept("(")) {
      while (!Accept(")")) {
        if (Peek().kind == TokKind::Eof) Unexpected();
        Next();
      }
    }
    Expect("]");
    unroll |= attr == "unroll";
    loop |= attr == "loop";
  }
  const Token& t = Peek();
  Loc loc = t.loc;
  if (t.Is("{")) {
    s = ParseBlock();
  } else if (t.Is(";")) {
    Next();
    s = ast_->NewStmt(StmtKind::Empty, loc);
  } else if (t.kind == TokKind::Ident && t.text == "if") {
    Next();
    s = ast_->NewStmt(StmtKind::If, loc);
    Expect("(");
    s->expr = ParseExpr();
    Expect(")");
    s->then = ParseStatement();
    if (AcceptIdent("else")) s->els = ParseStatement();
  } else if (t.kind == TokKind::Ident && t.text == "for") {
    Next();
    s = ast_->NewStmt(StmtKind::For, loc);
    Expect("(");
    if (Accept(";")) {
    } else if (IsTypeStart() ||
               (Peek().kind == TokKind::Ident && (Peek().text == "const" || Peek().text == "static"))) {
      s->init = ParseDeclStatement();
    } else {
      Stmt* e = ast_->NewStmt(StmtKind::ExprStmt, Peek().loc);
      e->expr = ParseExpr();
      Expect(";");
      s->init = e;
    }
    if (!Peek().Is(";")) s->expr = ParseExpr();
    Expect(";");
    if (!Peek().Is(")")) s->step = ParseExpr();
    Expect(")");
    s->then = ParseStatement();
  } else if (t.kind == TokKind::Ident && t.text == "while") {
    Next();
    s = ast_->NewStmt(StmtKind::While, loc);
    Expect("(");
    s->expr = ParseExpr();
    Expect(")");
    s->then = ParseStatement();
  } else if (t.kind == TokKind::Ident && t.text == "do") {
    Next();
    s = ast_->NewStmt(StmtKind::Do, loc);
    s->then = ParseStatement();
    if (!AcceptIdent("while")) Unexpected();
    Expect("(");
    s->expr = ParseExpr();
    Expect(")");
    Expect(";");
  } else if (t.kind == TokKind::Ident && t.text == "return") {
    Next();
    s = ast_->NewStmt(StmtKind::Return, loc);
    if (!Peek().Is(";")) s->expr = ParseExpr();
    Expect(";");
  } else if (t.kind == TokKind::Ident && (t.text == "break" || t.text == "continue" || t.text == "discard")) {
    std::string w = Next().text;
    s = ast_->NewStmt(w == "break" ? StmtKind::Break : w == "continue" ? StmtKind::Continue : StmtKind::Discard, loc);
    Expect(";");
  } else if (IsTypeStart() ||
             (t.kind == TokKind::Ident && (t.text == "const" || t.text == "static" || t.text == "uniform" ||
                                           t.text == "row_major" || t.text == "column_major" || t.text == "extern"))) {
    // A type name followed by '(' is a constructor call expression, not a declaration.
    if (IsTypeStart() && Peek(1).Is("(")) {
      s = ast_->NewStmt(StmtKind::ExprStmt, loc);
      s->expr = ParseExpr();
      Expect(";");
    } else {
      s = ParseDeclStatement();
    }
  } else {
    s = ast_->NewStmt(StmtKind::ExprStmt, loc);
    s->expr = ParseExpr();
    Expect(";");
  }
  s->unroll_hint = unroll;
  s->loop_hint = loop;
  Leave();
  return s;
}

// expr = assign ("," assign)*
Expr* Parser::ParseExpr() {
  Expr* e = ParseAssign();
  int chain = 0;
  while (Peek().Is(",")) {
    Expr* c = ast_->NewExpr(ExprKind::Comma, Next().loc);
    Enter();
    ++chain;
    c->args = {e, ParseAssign()};
    e = c;
  }
  depth_ -= chain;
  return e;
}

// assign = ternary [assign-op assign]
Expr* Parser::ParseAssign() {
  Enter();
  Expr* lhs = ParseTernary();
  if (IsAssignOp(Peek())) {
    Expr* a = ast_->NewExpr(ExprKind::Assign, Peek().loc);
    a->text = Next().text;
    a->args = {lhs, ParseAssign()};
    Leave();
    return a;
  }
  Leave();
  return lhs;
}

// ternary = binary ["?" assign ":" assign]
Expr* Parser::ParseTernary() {
  Expr* c = ParseBinary(1);
  if (Peek().Is("?")) {
    Expr* t = ast_->NewExpr(ExprKind::Ternary, Next().loc);
    Enter();
    Expr* a = ParseAssign();
    Expect(":");
    Expr* b = ParseAssign();
    Leave();
    t->args = {c, a, b};
    return t;
  }
  return c;
}

// binary = unary (binop unary)*   with the precedences of BinaryPrecedence
Expr* Parser::ParseBinary(int min_prec) {
  Expr* lhs = ParseUnary();
  int chain = 0;  // left-deep chains count as nesting: later stages recurse over them
  for (;;) {
    int p = BinaryPrecedence(Peek());
    if (p < min_prec || p == 0) break;
    Expr* b = ast_->NewExpr(ExprKind::Binary, Peek().loc);
    b->text = Next().text;
    Enter();
    ++chain;
    Expr* rhs = ParseBinary(p + 1);
    b->args = {lhs, rhs};
    lhs = b;
  }
  depth_ -= chain;
  return lhs;
}

// unary = ("-" | "+" | "!" | "~" | "++" | "--") unary | "(" type ")" unary | postfix
Expr* Parser::ParseUnary() {
  Enter();
  const Token& t = Peek();
  Expr* e = nullptr;
  if (t.kind == TokKind::Punct &&
      (t.text == "-" || t.text == "+" || t.text == "!" || t.text == "~" || t.text == "++" || t.text == "--")) {
    e = ast_->NewExpr(ExprKind::Unary, t.loc);
    e->text = Next().text;
    e->args = {ParseUnary()};
  } else if (t.Is("(") && IsTypeStart(1)) {
    // Cast, unless it is a parenthesised constructor call like (float3(1,2,3)).
    size_t save = pos_;
    Loc l = Next().loc;
    uint32_t q = ParseQualifiers();
    Type ty;
    bool is_type = ParseType(&ty);
    if (is_type && Peek().Is("[")) {
      // (float[4])v: a cast to an array
      Next();
      if (Peek().kind != TokKind::Int || Peek().int_value < 1 || Peek().int_value > 65536) Unexpected();
      ty.array = uint32_t(Next().int_value);
      Expect("]");
      if (!Peek().Is(")")) Unexpected();
    }
    if (is_type && Peek().Is(")")) {
      ApplyPacking(&ty, q);
      Next();
      e = ast_->NewExpr(ExprKind::Cast, l);
      e->type = ty;
      e->args = {ParseUnary()};
    } else {
      pos_ = save;
      e = ParsePostfix(ParsePrimary());
    }
  } else {
    e = ParsePostfix(ParsePrimary());
  }
  Leave();
  return e;
}

// postfix = primary ("." name | "[" expr "]" | "++" | "--")*
Expr* Parser::ParsePostfix(Expr* e) {
  int chain = 0;
  for (;; Enter(), ++chain) {
    if (Peek().Is(".")) {
      Next();
      Expr* m = ast_->NewExpr(ExprKind::Member, Peek().loc);
      m->text = ExpectIdent();
      m->args = {e};
      e = m;
    } else if (Peek().Is("[")) {
      Expr* ix = ast_->NewExpr(ExprKind::Index, Next().loc);
      Enter();
      Expr* i = ParseExpr();
      Leave();
      Expect("]");
      ix->args = {e, i};
      e = ix;
    } else if (Peek().Is("++") || Peek().Is("--")) {
      Expr* p = ast_->NewExpr(ExprKind::Postfix, Peek().loc);
      p->text = Next().text;
      p->args = {e};
      e = p;
    } else {
      depth_ -= chain;
      return e;
    }
  }
}

// primary = literal | name | name "(" args ")" | type "(" args ")" | "(" expr ")"
Expr* Parser::ParsePrimary() {
  const Token& t = Peek();
  Loc loc = t.loc;
  switch (t.kind) {
    case TokKind::Int: {
      Expr* e = ast_->NewExpr(ExprKind::IntLit, loc);
      e->ival = Next().int_value;
      return e;
    }
    case TokKind::Float: {
      Expr* e = ast_->NewExpr(ExprKind::FloatLit, loc);
      e->half_literal = t.is_half;
      e->fval = Next().float_value;
      return e;
    }
    case TokKind::String: {
      Expr* e = ast_->NewExpr(ExprKind::StringLit, loc);
      e->text = Next().text;
      while (Peek().kind == TokKind::String) e->text += Next().text;
      return e;
    }
    default:
      break;
  }
  if (t.Is("(")) {
    Next();
    Enter();
    Expr* e = ParseExpr();
    Leave();
    Expect(")");
    return e;
  }
  if (t.kind == TokKind::Ident) {
    if (t.text == "true" || t.text == "false") {
      Expr* e = ast_->NewExpr(ExprKind::BoolLit, loc);
      e->ival = Next().text == "true";
      return e;
    }
    if (IsTypeStart() && (Peek(1).Is("(") || Peek(1).Is("<"))) {
      Type ty;
      if (ParseType(&ty)) {
        if (!Peek().Is("(")) Unexpected();
        Next();
        Expr* e = ast_->NewExpr(ExprKind::Construct, loc);
        e->type = ty;
        if (!Accept(")")) {
          do e->args.push_back(ParseAssign());
          while (Accept(","));
          Expect(")");
        }
        return e;
      }
    }
    static const char* const kReserved[] = {"if",       "else",    "for",    "while",     "do",   "return",  "break",
                                            "continue", "discard", "struct", "technique", "pass", "compile", "typedef"};
    for (const char* r : kReserved)
      if (t.text == r) Unexpected();
    Expr* e = ast_->NewExpr(ExprKind::Name, loc);
    e->text = Next().text;
    if (Peek().Is("(")) {
      Next();
      e->kind = ExprKind::Call;
      if (!Accept(")")) {
        do e->args.push_back(ParseAssign());
        while (Accept(","));
        Expect(")");
      }
    }
    return e;
  }
  Unexpected();
}

}  // namespace

void Parse(const std::vector<Token>& tokens, uint32_t flags, Ast* ast, Diagnostics& diags) {
  Parser p(tokens, flags, ast, diags);
  p.Run();
}

}  // namespace lumaveil::hlsl
