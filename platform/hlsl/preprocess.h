// Preprocessor: directives, macro expansion and #include, producing the token stream the
// parser reads. Recursion is bounded everywhere (expansion depth, include depth, output size).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "diagnostics.h"
#include "hlsl.h"
#include "lexer.h"

namespace lumaveil::hlsl {

// Preprocesses the top-level source. Tokens carry the positions the user sees (#line
// applied). The result ends with one Eof token.
std::vector<Token> Preprocess(std::string_view source, const CompileOptions& options, Diagnostics& diags);

}  // namespace lumaveil::hlsl
