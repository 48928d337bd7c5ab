// Lowering: turns one compile request (profile + entry function + bound arguments) into a
// finished Shader (bytecode, constant table, samplers), and evaluates constant expressions
// for parameter defaults, annotations and state values.
#pragma once

#include <string>
#include <vector>

#include "ast.h"
#include "diagnostics.h"
#include "hlsl.h"

namespace lumaveil::hlsl {

struct ShaderRequest {
  std::string profile;      // "vs_2_0", ...
  std::string entry;        // function name as written
  std::vector<Expr*> args;  // compile-time arguments bound to the first parameters
  Loc loc;                  // of the entry name in the compile expression
};

// Compiles a shader. `params` are the effect parameters (for constant-table paths); globals
// carry their parameter index in VarDecl::param_index. Errors are reported; returns false.
bool CompileShaderFunction(const Ast& ast, const std::vector<Parameter>& params, const ShaderRequest& request,
                           uint32_t flags, Diagnostics& diags, Shader* out);

// Evaluates a constant initialiser (literals, constructors, init lists, static consts and
// intrinsics over constants) as `target`, scalar by scalar in value layout order.
// Returns false (with a message) when it is not constant.
bool EvalConstant(Expr* e, const Type& target, Diagnostics& diags, std::vector<double>* out);

// Compiles an expression of uniform parameters and literals (a state written as
// `CullMode = (gDiffuse.a < 0.9) ? 1 : gCullMode;`, `BlendFactor = gColor * 0.5;`) as
// `target` (a scalar, a vector or a matrix) into a preshader whose output k holds row k of
// its value (output 0 the whole of a scalar or vector). Returns false (with a message) when the
// expression cannot be computed that way.
bool CompileStateExpression(Expr* e, const Type& target, const std::vector<Parameter>& params, uint32_t flags,
                            Diagnostics& diags, Preshader* out);

}  // namespace lumaveil::hlsl
