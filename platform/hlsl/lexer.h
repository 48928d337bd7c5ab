// Lexer: splits one source buffer into preprocessing tokens with their positions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics.h"

namespace lumaveil::hlsl {

enum class TokKind : uint8_t {
  Ident,
  Int,         // integer literal (value in int_value)
  Float,       // floating literal (value in float_value)
  String,      // "..." (text without quotes)
  Punct,       // operator or punctuation (text)
  Pragma,      // produced by the preprocessor for #pragma pack_matrix (text: row_major/column_major)
  HeaderName,  // <...> after #include (text without the brackets, backslashes kept)
  Eof,
};

struct Token {
  TokKind kind = TokKind::Eof;
  std::string text;  // spelling (for String: contents without quotes)
  Loc loc;
  bool bol = false;    // first token on its line
  bool space = false;  // preceded by white space
  double float_value = 0;
  int64_t int_value = 0;
  bool is_half = false;  // 1.0h suffix
  uint32_t hide = 0;     // preprocessor hide set (index in its pool)

  bool Is(std::string_view s) const { return (kind == TokKind::Punct || kind == TokKind::Ident) && text == s; }
};

// Tokenizes `source`; lexical errors (bad characters, unterminated comments/strings) are
// reported and skipped; a UTF-8 byte order mark opening it is not part of the text. The
// result always ends with an Eof token.
std::vector<Token> Tokenize(std::string_view source, uint32_t file, Diagnostics& diags);

}  // namespace lumaveil::hlsl
