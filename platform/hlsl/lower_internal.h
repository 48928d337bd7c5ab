// Internal to lowering (lower.cpp, lower_intrinsics.cpp): values as vectors of scalar
// slots, and the Lowerer that turns typed syntax into IR.
//
// A Value is a list of scalar slots in value-layout order (row-major matrices, struct
// members in order, array elements back to back). A slot is a literal, a component of a
// register (virtual temporary, input, constant register) or a not-yet-allocated scalar of a
// uniform. Variables are bound to Values, so swizzles, member access and assignments
// rebind slots instead of emitting moves; instructions are emitted only for arithmetic and
// when scattered slots must be gathered into one register for an operand.
//
// Control flow is lowered by predication: `if` evaluates both sides under a predicate and
// assignments select between old and new values; loops with constant trip counts are
// unrolled; other loops use rep/breakc on the 3_0 profiles.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ast.h"
#include "diagnostics.h"
#include "hlsl.h"
#include "ir.h"
#include "lower.h"
#include "preshader.h"
#include "profiles.h"
#include "sema.h"

namespace lumaveil::hlsl {

// The longest chain of texture reads feeding each other's coordinates (1: reads from
// inputs and constants only).
uint32_t DependentReadDepth(const IrProgram& prog);

struct Slot {
  enum Kind : uint8_t { Undef, Const, Reg, Uniform };
  Kind kind = Undef;
  float c = 0;                   // Const
  RegFile file = RegFile::Temp;  // Reg
  uint32_t index = 0;            // Reg
  uint8_t comp = 0;              // Reg
  const VarDecl* var = nullptr;  // Uniform
  uint32_t offset = 0;           // Uniform: scalar offset inside the variable's value
  // Reg of file Const read at index + the value of (rel_file, rel_index).rel_comp (vertex
  // shaders: through a0).
  bool relative = false;
  RegFile rel_file = RegFile::Temp;
  uint32_t rel_index = 0;
  uint8_t rel_comp = 0;

  static Slot K(float v) {
    Slot s;
    s.kind = Const;
    s.c = v;
    return s;
  }
  static Slot R(RegFile f, uint32_t i, int c) {
    Slot s;
    s.kind = Reg;
    s.file = f;
    s.index = i;
    s.comp = uint8_t(c);
    return s;
  }
  bool IsConst() const { return kind == Const || kind == Undef; }
  float ConstValue() const { return kind == Const ? c : 0.0f; }
};

struct Value {
  Type type;
  std::vector<Slot> s;
  const VarDecl* sampler = nullptr;  // sampler values
  uint32_t sampler_elem = 0;

  int n() const { return int(s.size()); }
  bool AllConst() const {
    for (const Slot& x : s)
      if (!x.IsConst()) return false;
    return true;
  }
};

struct LRef {
  VarDecl* var = nullptr;
  std::vector<int> idx;  // slots of the variable's value
  Type type;
};

class Lowerer {
 public:
  Lowerer(Diagnostics& d, uint32_t flags, const Profile& p, bool constant_mode)
      : diags_(d), flags_(flags), prof_(p), constant_mode_(constant_mode) {}

  bool CompileEntry(const Ast& ast, const std::vector<Parameter>& params, const ShaderRequest& req, Shader* out);
  bool EvalConstantExpr(Expr* e, const Type& target, std::vector<double>* out);
  // The value of `e` as `target`, written to output o0 of a vs_3_0 program (nothing hoisted).
  bool CompileExpression(Expr* e, const Type& target, const std::vector<Parameter>& params, Shader* out);

  // >>values and instructions (lower.cpp)
  Value Const(const Type& t, const std::vector<float>& v);
  Value Scalar(float v) { return Const(Type::Scalar(Base::Float), {v}); }
  Value Splat(const Value& v, int n);
  Value Comps(const Value& v, int first, int count);  // a vector made of some slots
  Value Convert(const Value& v, const Type& to);
  IrSrc Operand(std::vector<Slot> slots, SrcMod mod = SrcMod::None);
  // A literal register holding exactly v in .xyzw (read without a swizzle).
  IrSrc LiteralRegister(const float (&v)[4]);
  uint32_t NewVreg() { return prog_.vregs++; }
  void Emit(const IrInst& in);
  // Component-wise instruction over `width` components (operands splatted from scalars).
  Value Op(Opcode op, std::initializer_list<Value> srcs, int width = -1, SrcMod mod0 = SrcMod::None);
  // Scalar instruction (rcp, rsq, exp, log, pow) applied per component.
  Value ScalarOp(Opcode op, const Value& a, const Value* b = nullptr);
  // Dot product of n components; dst/comp write the result into a given vreg component.
  Value Dot(const Value& a, const Value& b, int n, int64_t dst = -1, int comp = 0);
  Value Neg(const Value& a) { return Op(Opcode::Mov, {a}, -1, SrcMod::Negate); }
  Value AbsV(const Value& a) { return Op(Opcode::Abs, {a}); }
  Value Add(const Value& a, const Value& b) { return Op(Opcode::Add, {a, b}); }
  Value Sub(const Value& a, const Value& b) { return Op(Opcode::Sub, {a, b}); }
  Value Mul(const Value& a, const Value& b) { return Op(Opcode::Mul, {a, b}); }
  Value Mad(const Value& a, const Value& b, const Value& c) { return Op(Opcode::Mad, {a, b, c}); }
  Value Min(const Value& a, const Value& b) { return Op(Opcode::Min, {a, b}); }
  Value Max(const Value& a, const Value& b) { return Op(Opcode::Max, {a, b}); }
  Value Saturate(const Value& a);
  Value Frac(const Value& a) { return Op(Opcode::Frc, {a}); }
  Value Floor(const Value& a) { return Sub(a, Frac(a)); }
  Value Trunc(const Value& a);
  Value Rcp(const Value& a) { return ScalarOp(Opcode::Rcp, a); }
  Value Rsq(const Value& a) { return ScalarOp(Opcode::Rsq, a); }
  Value Sqrt(const Value& a) { return Rcp(Rsq(a)); }
  // Comparisons and selection on 0/1 values.
  Value Less(const Value& a, const Value& b);       // a < b
  Value GreaterEq(const Value& a, const Value& b);  // a >= b
  Value Equal(const Value& a, const Value& b);
  Value NotV(const Value& a) { return Sub(Scalar(1.0f), a); }       // on 0/1 values
  Value ToBool(const Value& a);                                     // != 0 as 0/1
  Value Select(const Value& cond, const Value& a, const Value& b);  // cond ? a : b per component
  Value Lerp(const Value& a, const Value& b, const Value& s);
  Value Swz(const Value& v, std::initializer_list<int> idx);

  // >>intrinsics (lower_intrinsics.cpp)
  Value LowerIntrinsic(Expr* e, std::vector<Value>& args);
  Value MulIntrinsic(const Value& a, const Value& b, const Type& result);
  Value Texture(Expr* e, int id, std::vector<Value>& args);
  Value SinCosOf(const Value& a, bool want_sin);
  Value AtanOf(const Value& y, const Value* x);
  Value AcosAsin(const Value& a, bool acos);
  Value ExpE(const Value& a);
  Value LogBase(const Value& a, float scale);

  // Reports an error once per place and poisons the shader.
  void Fail(DiagId id, Loc loc, const std::string& a0 = {}, const std::string& a1 = {}, const std::string& a2 = {});
  bool failed() const { return failed_; }
  const Profile& profile() const { return prof_; }

 private:
  friend class IntrinsicLowering;
  struct FuncCtx {
    const FuncDecl* fn;
    Value ret;
    Value returned;             // 0/1: the function already returned on this path
    size_t loops_at_entry = 0;  // loops_ entered before the call (a return leaves only later ones)
  };
  struct LoopCtx {
    bool dynamic;
    Value broken;                   // unrolled loops: 0/1 per lane: left the loop
    Value continued;                // 0/1: skipped the rest of this iteration
    std::vector<VarDecl*> carried;  // dynamic loops: variables kept in fixed registers
    std::vector<std::vector<Slot>> carried_regs;
  };

  Value LowerExpr(Expr* e);
  Value LowerBinary(Expr* e);
  Value LowerAssign(Expr* e);
  Value AssignParts(Expr* target, const Value& rhs);
  bool IsColumnMajor(const Type& element) const;
  uint32_t RegistersPerElement(const Type& element) const;  // constant registers of one element
  // Marks the registers globals bind with register(c#), so no other uniform is placed there.
  void ReserveBoundConstants(const Ast& ast);
  Value LowerCall(Expr* e);
  Value LowerConstruct(const Type& t, const std::vector<Value>& args);
  Value InitValue(const Type& t, Expr* init);
  void FlattenInit(Expr* e, std::vector<Slot>* out);
  Value VarValue(VarDecl* v, Loc loc);
  bool GetLRef(Expr* e, LRef* out);
  Value ReadLRef(const LRef& r);
  void WriteLRef(const LRef& r, const Value& v);
  Value& Binding(VarDecl* v, Loc loc);
  Value UniformValue(const VarDecl* v);
  Slot ResolveUniform(const Slot& s);
  void ResolveUniforms(std::vector<Slot>& slots);
  Value CallFunction(const FuncDecl* f, const std::vector<Expr*>& arg_exprs, Loc loc);

  void LowerStmt(Stmt* s);
  void LowerLoop(Stmt* s);
  bool TryUnroll(Stmt* s);
  void LowerDynamicLoop(Stmt* s);
  void SyncCarried(LoopCtx& l);
  void CollectAssigned(const Stmt* s, std::vector<VarDecl*>* out, int depth);
  void CollectAssignedExpr(const Expr* e, std::vector<VarDecl*>* out, int depth);
  // Counts lowering work; false (after one message) once the shader expands too far.
  bool Spend(Loc loc);
  Value Active();  // 0/1 predicate of the current path (constant 1 outside conditions)
  bool ActiveIsTrue() {
    Value a = Active();
    return a.AllConst() && a.s[0].ConstValue() != 0;
  }
  bool ActiveIsFalse() {
    Value a = Active();
    return a.AllConst() && a.s[0].ConstValue() == 0;
  }
  void Touch() { ++active_version_; }
  Value And(const Value& a, const Value& b);

  // Entry point I/O.
  bool BindInputs(const FuncDecl* entry, const std::vector<Value>& bound, std::vector<Value>* args);
  bool BindInput(const Type& t, const std::string& semantic, Loc loc, Value* out, const std::string& name);
  bool WriteOutput(const Value& v, const std::string& semantic, Loc loc, const std::string& name);
  bool WriteOutputs(const Type& t, const Value& v, const std::string& semantic, Loc loc, const std::string& name);
  void AllocSampler(const VarDecl* v, uint32_t elem, TextureType type, uint32_t* reg);
  bool Finish(Shader* out);

  Diagnostics& diags_;
  uint32_t flags_;
  Profile prof_;
  bool constant_mode_;
  bool failed_ = false;
  bool hoist_ = true;  // move uniform-only work into a preshader
  IrProgram prog_;
  const std::vector<Parameter>* params_ = nullptr;
  std::map<const VarDecl*, Value> env_;
  std::vector<FuncCtx> funcs_;
  std::vector<LoopCtx> loops_;
  std::vector<Value> conds_;   // if-conditions in force (0/1 values)
  bool unpredicated_ = false;  // an unrolled loop's own counter: written on every path
  uint64_t active_version_ = 1;
  uint64_t active_cached_version_ = 0;
  Value active_cache_;
  int depth_ = 0;
  uint64_t work_ = 0;
  uint32_t next_input_ = 0, next_output_ = 0;
  bool wrote_position_ = false;
  struct UniformLeaf {
    const VarDecl* var;
    uint32_t offset;   // first scalar of the leaf in the variable's value
    uint32_t scalars;  // scalars in the leaf (all elements)
    uint32_t reg;      // first register
    uint32_t regs_per_elem;
    uint32_t elements;
    Type type;  // leaf element type
    std::string path;
    uint32_t byte_offset;
  };
  std::vector<UniformLeaf> leaves_;
  // How leaf l feeds `count` registers from `first` (register_count = count).
  ConstantBinding LeafBinding(const UniformLeaf& l, uint32_t first, uint32_t count) const;
  // The inputs and outputs of the hoisted part of the shader; `original` are the leaves'
  // registers as lowering numbered them (what the preshader reads), `ranges` the packed ones.
  void BindPreshader(const PreshaderIr& pre, const std::vector<UniformRange>& original,
                     const std::vector<UniformRange>& ranges, Preshader* out) const;
  std::vector<bool> const_used_;
  std::vector<bool> const_reserved_;  // registers that register(c#) bindings of globals claim
  std::vector<int> lit_fill_;
  std::vector<std::pair<std::vector<Slot>, uint32_t>>
      gather_cache_;  // gathered operands  // components used in each literal pool register
  struct SamplerUse {
    const VarDecl* var;
    uint32_t elem;
    uint32_t reg;
    TextureType type;
  };
  std::vector<SamplerUse> samplers_;
  std::vector<const FuncDecl*> inline_stack_;
  std::vector<std::pair<Loc, std::string>> poisoned_inputs_;  // inputs invalid for the profile, read = error
};

}  // namespace lumaveil::hlsl
