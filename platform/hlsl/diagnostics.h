// Diagnostics: the one table of message codes and texts, and the collector that formats
// `file(line,col): error Xnnnn: text` lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumaveil::hlsl {

// A position in the source as shown to the user: file name index (Diagnostics::files),
// line and column counted from 1, a tab counting as one column.
struct Loc {
  uint32_t file = 0;
  uint32_t line = 1;
  uint32_t col = 1;
};

// X(name, code, is_warning, text): text placeholders {0} {1} {2} take the Report arguments.
#define HLSL_DIAGNOSTICS(X)                                                                                           \
  X(PpDirective, 1000, false, "{0}")                                                                                  \
  X(PpError, 1003, false, "#error: {0}")                                                                              \
  X(PpMacroArgs, 1004, false, "macro '{0}' {1}")                                                                      \
  X(PpUnterminated, 1005, false, "{0}")                                                                               \
  X(PpTooComplex, 1006, false, "{0}")                                                                                 \
  X(PpIncludeFailed, 1507, false, "failed to open source file: '{0}'")                                                \
  X(PpIncludeUnreadable, 1507, false, "failed to open source file: '{0}': {1}")                                       \
  X(PpUnknownPragma, 3568, true, "'{0}' : unknown pragma ignored")                                                    \
  X(PpRedefinedMacro, 1519, true, "'{0}' : macro redefinition")                                                       \
  X(Syntax, 3000, false, "syntax error: {0}")                                                                         \
  X(Redefinition, 3003, false, "redefinition of '{0}'")                                                               \
  X(Undeclared, 3004, false, "undeclared identifier '{0}'")                                                           \
  X(NoMatchingFunction, 3013, false, "'{0}': no matching {1} parameter {2}")                                          \
  X(ConstructorArgs, 3014, false, "incorrect number of arguments to numeric-type constructor")                        \
  X(CannotConvert, 3017, false, "cannot {2}convert from '{0}' to '{1}'")                                              \
  X(InvalidSubscript, 3018, false, "invalid subscript '{0}'")                                                         \
  X(ConditionNotScalar, 3019, false, "{0} statement conditional expressions must evaluate to a scalar")               \
  X(TypeMismatch, 3020, false, "type mismatch{0}")                                                                    \
  X(ConstLValue, 3025, false, "l-value specifies const object")                                                       \
  X(GlobalConst, 3025, false,                                                                                         \
    "global variables are implicitly constant, enable compatibility mode to allow modification")                      \
  X(NotLValue, 3025, false, "l-value required: '{0}' cannot be assigned to")                                          \
  X(ConstructorBaseType, 3037, false, "constructors only defined for numeric base types")                             \
  X(MustReturnValue, 3080, false, "'{0}': function must return a value")                                              \
  X(Declaration, 3089, false, "{0}")                                                                                  \
  X(Unsupported, 3500, false, "{0}")                                                                                  \
  X(EntryNotFound, 3501, false, "'{0}': entrypoint not found")                                                        \
  X(BadProfile, 3502, false, "'{0}': unknown or unsupported compile target")                                          \
  X(LegacyProfile, 3539, false, "ps_1_x is no longer supported; use /Gec in fxc to automatically upgrade to ps_2_0")  \
  X(Recursion, 3500, false, "'{0}': recursive function calls are not allowed")                                        \
  X(TruncationVector, 3206, true, "implicit truncation of vector type")                                               \
  X(LoopVariableConflict, 3078, true,                                                                                 \
    "'{0}': loop control variable conflicts with a previous declaration in the outer scope; most recent declaration " \
    "will be used")                                                                                                   \
  X(PrecisionLoss, 3205, true, "conversion from larger type to smaller, possible loss of data")                       \
  X(PowNegative, 3571, true,                                                                                          \
    "pow(f, e) will not work for negative f, use abs(f) or conditionally handle negative values if you expect them")  \
  X(ReturnSemanticOrUnused, 3578, true, "{0}")                                                                        \
  X(InvalidSemantic, 4502, false, "invalid {0} {1} semantic '{2}'")                                                   \
  X(MissingSemantic, 4502, false, "'{0}': {1} semantic missing or not supported for {2}")                             \
  X(PositionNotWritten, 4502, false, "vertex shader must minimally write all four components of POSITION")            \
  X(LoopNotConstant, 3511, false, "{0}")                                                                              \
  X(FeatureNotInProfile, 4500, false, "{0}")                                                                          \
  X(DependentReadChain, 4500, false,                                                                                  \
    "shader uses texture addressing operations in a dependency chain that is too complex for the target shader "      \
    "model ({0}) to handle")                                                                                          \
  X(TooManyInstructions, 5608, false,                                                                                 \
    "compiled shader code uses too many instruction slots ({0}). Max. allowed by the target ({1}) is {2}")            \
  X(TooManyTextureInstructions, 5609, false,                                                                          \
    "compiled shader code uses too many texture instruction slots ({0}). Max. allowed by the target ({1}) is {2}")    \
  X(TooManyTemps, 5575, false, "shader requires more than {0} temporary registers (the limit of {1})")                \
  X(TooManyConstants, 5589, false, "{0}")                                                                             \
  X(EffectState, 3089, false, "{0}")                                                                                  \
  X(EffectStateName, 3089, false, "unrecognized state '{0}'")                                                         \
  X(EffectStateValue, 3089, false, "invalid value for state '{0}'")                                                   \
  X(AsmBlock, 3089, false, "asm shader blocks are not supported; use compile with an HLSL function")                  \
  X(TooComplex, 1006, false, "{0}")

enum class DiagId : uint32_t {
#define HLSL_DIAG_ENUM(name, code, warn, text) name,
  HLSL_DIAGNOSTICS(HLSL_DIAG_ENUM)
#undef HLSL_DIAG_ENUM
};

class Diagnostics {
 public:
  // Registers a file name shown in messages; returns its index.
  uint32_t AddFile(std::string_view name);
  const std::string& FileName(uint32_t id) const { return files_[id]; }

  void Report(DiagId id, Loc loc, std::string_view a0 = {}, std::string_view a1 = {}, std::string_view a2 = {});
  bool has_errors() const { return errors_ > 0; }
  uint32_t error_count() const { return errors_; }
  // All messages ordered by file, line and column (stable), joined by '\n', no trailing
  // newline.
  std::string Text() const;
  // Stops recording after this many errors (a storm of messages helps nobody).
  static constexpr uint32_t kMaxErrors = 100;

 private:
  std::vector<std::string> files_;
  struct Entry {
    Loc loc;
    std::string line;
  };
  std::vector<Entry> lines_;  // kept in report order; Text() lists them by position
  uint32_t errors_ = 0;
};

}  // namespace lumaveil::hlsl
