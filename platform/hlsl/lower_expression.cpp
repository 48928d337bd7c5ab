// State expressions: a pass or sampler state computed from parameters compiles to a
// preshader program of its own, which the effect framework runs when it applies the state.
#include "lower.h"
#include "lower_internal.h"

namespace lumaveil::hlsl {

bool Lowerer::CompileExpression(Expr* e, const Type& target, const std::vector<Parameter>& params, Shader* out) {
  params_ = &params;
  prog_.version = prof_.version;
  hoist_ = false;
  Value v = LowerExpr(e);
  if (failed_) return false;
  if (!v.type.IsNumeric() || ScalarCount(v.type) < ScalarCount(target)) {
    Fail(DiagId::Declaration, e->loc, "state expression is not a numeric value of parameters");
    return false;
  }
  v = Convert(v, target);
  v.type = target;
  return WriteOutputs(target, v, "TEXCOORD0", e->loc, "state") && Finish(out);
}

bool CompileStateExpression(Expr* e, const Type& target, const std::vector<Parameter>& params, uint32_t flags,
                            Diagnostics& diags, Preshader* out) {
  Lowerer l(diags, flags, ProfileByName("vs_3_0"), false);
  Shader program;
  if (!l.CompileExpression(e, target, params, &program) || l.failed()) return false;
  out->bytecode = std::move(program.bytecode);
  out->inputs = std::move(program.constants);
  out->outputs.clear();
  for (uint32_t row = 0; row < uint32_t(target.IsMatrix() ? target.rows : 1); ++row) out->outputs.push_back(row);
  return true;
}

}  // namespace lumaveil::hlsl
