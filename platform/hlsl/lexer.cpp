// Lexer. Columns count characters from 1 (a tab is one column); "\\\n" joins lines.
#include "lexer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lumaveil::hlsl {

namespace {

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }

const char* const kPuncts[] = {"<<=", ">>=", "...", "##", "++", "--", "+=", "-=", "*=", "/=", "%=", "&=",
                               "|=",  "^=",  "==",  "!=", "<=", ">=", "&&", "||", "<<", ">>", "->", "::"};

// Whether the next token is the file name of an #include directive.
bool AfterInclude(const std::vector<Token>& out) {
  const size_t n = out.size();
  return n >= 2 && out[n - 2].bol && out[n - 2].Is("#") && out[n - 1].Is("include");
}

}  // namespace

std::vector<Token> Tokenize(std::string_view src, uint32_t file, Diagnostics& diags) {
  std::vector<Token> out;
  size_t i = 0;
  uint32_t line = 1, col = 1;
  bool bol = true, space = false;
  if (src.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // a UTF-8 byte order mark, as editors on Windows write
  auto advance = [&](size_t n) {
    for (size_t k = 0; k < n && i < src.size(); ++k, ++i) {
      if (src[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
  };
  while (i < src.size()) {
    char c = src[i];
    if (c == '\n') {
      advance(1);
      bol = true;
      space = false;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
      advance(1);
      space = true;
      continue;
    }
    if (c == '\\' && i + 1 < src.size() &&
        (src[i + 1] == '\n' || (src[i + 1] == '\r' && i + 2 < src.size() && src[i + 2] == '\n'))) {
      advance(src[i + 1] == '\n' ? 2 : 3);
      space = true;
      continue;
    }
    if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
      while (i < src.size() && src[i] != '\n') advance(1);
      space = true;
      continue;
    }
    if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
      Loc start{file, line, col};
      advance(2);
      bool closed = false;
      while (i < src.size()) {
        if (src[i] == '*' && i + 1 < src.size() && src[i + 1] == '/') {
          advance(2);
          closed = true;
          break;
        }
        advance(1);
      }
      if (!closed) diags.Report(DiagId::PpUnterminated, start, "unterminated comment");
      space = true;
      continue;
    }
    Token t;
    t.loc = {file, line, col};
    t.bol = bol;
    t.space = space;
    bol = false;
    space = false;
    size_t start = i;
    if (IsIdentStart(c)) {
      while (i < src.size() && IsIdentChar(src[i])) advance(1);
      t.kind = TokKind::Ident;
      t.text = std::string(src.substr(start, i - start));
    } else if (IsDigit(c) || (c == '.' && i + 1 < src.size() && IsDigit(src[i + 1]))) {
      // Number: hex integer, decimal integer or floating literal with optional suffix.
      bool is_float = false;
      if (c == '0' && i + 1 < src.size() && (src[i + 1] == 'x' || src[i + 1] == 'X')) {
        advance(2);
        while (i < src.size() && std::strchr("0123456789abcdefABCDEF", src[i]) && src[i]) advance(1);
      } else {
        while (i < src.size() && IsDigit(src[i])) advance(1);
        if (i < src.size() && src[i] == '.') {
          is_float = true;
          advance(1);
          while (i < src.size() && IsDigit(src[i])) advance(1);
        }
        if (i < src.size() && (src[i] == 'e' || src[i] == 'E')) {
          size_t save = i;
          uint32_t sl = line, sc = col;
          advance(1);
          if (i < src.size() && (src[i] == '+' || src[i] == '-')) advance(1);
          if (i < src.size() && IsDigit(src[i])) {
            is_float = true;
            while (i < src.size() && IsDigit(src[i])) advance(1);
          } else {
            i = save;
            line = sl;
            col = sc;
          }
        }
      }
      std::string digits(src.substr(start, i - start));
      if (i < src.size() && std::strchr("fFhHlL", src[i]) && src[i]) {
        if (src[i] == 'h' || src[i] == 'H') t.is_half = true;
        if (src[i] != 'l' && src[i] != 'L') is_float = true;
        advance(1);
      } else if (i < src.size() && (src[i] == 'u' || src[i] == 'U')) {
        advance(1);
      }
      if (i < src.size() && IsIdentChar(src[i])) {
        while (i < src.size() && IsIdentChar(src[i])) advance(1);
        diags.Report(DiagId::Syntax, t.loc,
                     "invalid numeric literal '" + std::string(src.substr(start, i - start)) + "'");
      }
      t.text = std::string(src.substr(start, i - start));
      if (is_float && digits.find_first_of("xX") == std::string::npos) {
        t.kind = TokKind::Float;
        t.float_value = std::strtod(digits.c_str(), nullptr);
      } else {
        t.kind = TokKind::Int;
        t.int_value = int64_t(std::strtoull(digits.c_str(), nullptr, 0) & 0xFFFFFFFFull);
      }
    } else if (c == '<' && AfterInclude(out) && src.find('>', i) < src.find('\n', i)) {
      // `#include <..\dir\file.fxh>`: the name as written, backslashes and all.
      const size_t close = src.find('>', i);
      t.kind = TokKind::HeaderName;
      t.text = std::string(src.substr(i + 1, close - i - 1));
      advance(close + 1 - i);
    } else if (c == '"') {
      advance(1);
      std::string s;
      bool closed = false;
      // The file name of `#include "..."` is a header name: backslashes are path separators
      // (Windows paths), not escapes.
      const bool header_name = AfterInclude(out);
      while (i < src.size() && src[i] != '\n') {
        if (!header_name && src[i] == '\\' && i + 1 < src.size() && src[i + 1] != '\n') {
          char e = src[i + 1];
          s.push_back(e == 'n' ? '\n' : e == 't' ? '\t' : e);
          advance(2);
          continue;
        }
        if (src[i] == '"') {
          advance(1);
          closed = true;
          break;
        }
        s.push_back(src[i]);
        advance(1);
      }
      if (!closed) diags.Report(DiagId::PpUnterminated, t.loc, "unterminated string literal");
      t.kind = TokKind::String;
      t.text = std::move(s);
    } else {
      t.kind = TokKind::Punct;
      size_t len = 1;
      for (const char* p : kPuncts) {
        size_t n = std::strlen(p);
        if (src.substr(i, n) == p) {
          len = n;
          break;
        }
      }
      static const char kSingle[] = "+-*/%=<>!&|^~?:;,.()[]{}#";
      if (len == 1 && (c == '\0' || !std::strchr(kSingle, c))) {  // strchr finds the terminator for NUL
        char buf[8];
        unsigned char uc = static_cast<unsigned char>(c);
        if (uc >= 32 && uc < 127) {
          buf[0] = c;
          buf[1] = 0;
        } else {
          std::snprintf(buf, sizeof buf, "\\x%02X", uc);
        }
        diags.Report(DiagId::Syntax, t.loc, std::string("unexpected character '") + buf + "'");
        advance(1);
        continue;
      }
      t.text = std::string(src.substr(i, len));
      advance(len);
    }
    out.push_back(std::move(t));
  }
  Token eof;
  eof.kind = TokKind::Eof;
  eof.loc = {file, line, col};
  eof.bol = true;
  out.push_back(eof);
  return out;
}

}  // namespace lumaveil::hlsl
