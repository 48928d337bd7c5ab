// Preprocessor. Macro expansion follows the usual hide-set algorithm: every token carries
// the set of macros it came out of, and a macro is not expanded again inside its own
// expansion. Limits: 64 levels of argument pre-expansion, 1024 macros expanding inside one
// another (a token's hide set, which costs its size to copy), 32 levels of #include, 1M
// tokens produced by expansion in total; exceeding one is an error, never a hang.
#include "preprocess.h"

#include <algorithm>
#include <map>

namespace lumaveil::hlsl {

namespace {

// Turns a source text and its includes into one flat token list that ends in Eof. Run pulls tokens
// through NextRaw, which drains the pending_ stack of expansion results before it reads from the
// innermost open file, where directives are obeyed on the way. TryExpand either replaces a token
// by pushing its expansion onto pending_, so the result is scanned again, or leaves it for output.
// ExpandList runs the same loop on a closed list, for macro arguments and directive lines. Fatal
// errors set a flag that stops expansion and file reading, so the loops run out by themselves.
constexpr size_t kMaxExpandedTokens = 1u << 20;
constexpr int kMaxArgDepth = 64;
constexpr size_t kMaxMacroNesting = 1024;
constexpr size_t kMaxIncludeDepth = 32;

struct MacroDef {
  // The number that hide sets store in place of the name. A redefinition keeps it, so tokens
  // already marked with this macro stay blocked.
  int id = 0;
  bool function = false;
  bool variadic = false;
  std::vector<std::string> params;
  std::vector<Token> body;
  Loc loc;
};

// One open #if group. `taken` records that some branch was already chosen, so later #elif and
// #else branches stay off, and `parent_active` keeps every branch off when the group sits inside
// skipped text.
struct Cond {
  bool parent_active;
  bool active;
  bool taken;
  bool seen_else;
  Loc loc;
};

// An open source file. The token list must end in Eof, because the readers index toks[pos] without
// a bounds check and stop on that token.
struct FileState {
  std::vector<Token> toks;
  size_t pos = 0;
  std::string path;           // for resolving relative includes
  uint32_t display_file = 0;  // file shown in messages (changed by #line)
  int64_t line_delta = 0;     // added to physical lines (changed by #line)
  std::vector<Cond> conds;
};

// A run of tokens waiting to be read before any more file text: an expansion result, a list under
// expansion or a single token put back.
struct Pending {
  std::vector<Token> toks;
  size_t pos = 0;
};

// Keeps the trailing slash so that a file name can be appended directly: "a/b.hlsl" gives "a/". A
// path without a slash gives an empty string, which leaves the appended name unchanged.
std::string DirName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

class Preprocessor {
 public:
  // The entry added here is the empty set at index 0, so a token whose hide field is 0 has no
  // macro blocked.
  Preprocessor(const CompileOptions& o, Diagnostics& d) : opts_(o), diags_(d) { hidesets_.emplace_back(); }

  std::vector<Token> Run(std::string_view source);

 private:
  // Hide sets.
  uint32_t HsAdd(uint32_t hs, int id);
  uint32_t HsUnion(uint32_t a, uint32_t b);
  uint32_t HsIntersect(uint32_t a, uint32_t b);
  // The binary search relies on each stored set being sorted, which HsAdd and the set operations
  // preserve.
  bool HsContains(uint32_t hs, int id) const {
    const auto& v = hidesets_[hs];
    return std::binary_search(v.begin(), v.end(), id);
  }
  uint32_t HsIntern(std::vector<int> v);

  Token NextRaw();
  void PushBack(const Token& t) { pending_.push_back({{t}, 0}); }
  Token ReadFileToken();
  bool Active() const {
    const auto& c = files_.back().conds;
    return c.empty() || c.back().active;
  }
  // Turns a physical position into the one shown in messages. The clamp keeps the line between 1
  // and 0x7FFFFFFF, since #line can move the sum outside that range.
  Loc MapLoc(const FileState& f, Loc l) const {
    int64_t line = int64_t(l.line) + f.line_delta;
    return {f.display_file, uint32_t(std::clamp<int64_t>(line, 1, 0x7FFFFFFF)), l.col};
  }
  // Returns true and sets *out when the directive produced a token (a pragma).
  bool Directive(Token* out);
  std::vector<Token> RestOfLine();
  bool TryExpand(const Token& t);
  std::vector<Token> ExpandList(const std::vector<Token>& toks);
  void Define(const std::vector<Token>& line, Loc loc);
  int64_t EvalIf(std::vector<Token> line, Loc loc);
  void Include(const std::vector<Token>& line, Loc loc);
  bool ReadFromDisk(const std::string& name, Loc loc, std::string* contents, std::string* path);
  bool PushFile(const std::string& contents, const std::string& path, Loc from);
  // Reports the first fatal error and drops later ones, as one runaway expansion could otherwise
  // trigger many. Callers must still return by themselves.
  void Fatal(Loc loc, const std::string& why) {
    if (!fatal_) diags_.Report(DiagId::TooComplex, loc, why);
    fatal_ = true;
  }

  const CompileOptions& opts_;
  Diagnostics& diags_;
  // Tokens carry an index into this table instead of a set of their own, so copying a token stays
  // cheap.
  std::vector<std::vector<int>> hidesets_;
  std::map<std::vector<int>, uint32_t> hs_index_;
  std::map<std::string, MacroDef> macros_;
  int next_macro_id_ = 1;
  std::vector<FileState> files_;
  std::vector<Pending> pending_;
  size_t bounded_floor_ = 0;  // while expanding a list: pending entries below this are off limits
  bool bounded_ = false;
  int arg_depth_ = 0;
  size_t expanded_ = 0;
  bool fatal_ = false;
  std::vector<std::string> once_files_;
};

// Returns the existing index when the same set was stored before. The input must be sorted and
// free of duplicates, otherwise equal sets would compare as different keys.
uint32_t Preprocessor::HsIntern(std::vector<int> v) {
  auto it = hs_index_.find(v);
  if (it != hs_index_.end()) return it->second;
  hidesets_.push_back(v);
  uint32_t id = uint32_t(hidesets_.size() - 1);
  hs_index_.emplace(std::move(v), id);
  return id;
}

uint32_t Preprocessor::HsAdd(uint32_t hs, int id) {
  if (HsContains(hs, id)) return hs;
  // Works on a copy, because the stored set may be shared by many tokens and must not change under
  // them.
  std::vector<int> v = hidesets_[hs];
  v.insert(std::upper_bound(v.begin(), v.end(), id), id);
  return HsIntern(std::move(v));
}

// The tests for equal indexes and for the empty set answer the common cases without building a
// vector.
uint32_t Preprocessor::HsUnion(uint32_t a, uint32_t b) {
  if (a == b || b == 0) return a;
  if (a == 0) return b;
  std::vector<int> v;
  std::set_union(hidesets_[a].begin(), hidesets_[a].end(), hidesets_[b].begin(), hidesets_[b].end(),
                 std::back_inserter(v));
  return HsIntern(std::move(v));
}

uint32_t Preprocessor::HsIntersect(uint32_t a, uint32_t b) {
  if (a == b) return a;
  if (a == 0 || b == 0) return 0;
  std::vector<int> v;
  std::set_intersection(hidesets_[a].begin(), hidesets_[a].end(), hidesets_[b].begin(), hidesets_[b].end(),
                        std::back_inserter(v));
  return HsIntern(std::move(v));
}

// Returns the next unexpanded token. In bounded mode it stops at the floor and yields Eof, so a
// list under expansion cannot swallow tokens that belong to its surroundings.
Token Preprocessor::NextRaw() {
  while (pending_.size() > (bounded_ ? bounded_floor_ : 0)) {
    Pending& p = pending_.back();
    if (p.pos < p.toks.size()) return p.toks[p.pos++];
    pending_.pop_back();
  }
  // This test comes after the pending tokens are drained, so after a fatal error those still come
  // out, unexpanded, before Eof.
  if (bounded_ || fatal_) {
    Token eof;
    eof.kind = TokKind::Eof;
    return eof;
  }
  return ReadFileToken();
}

// Consumes tokens up to the next line start or Eof and leaves that token unread. Locations are
// mapped here because directives read the file's tokens directly, not through ReadFileToken.
std::vector<Token> Preprocessor::RestOfLine() {
  FileState& f = files_.back();
  std::vector<Token> line;
  while (f.toks[f.pos].kind != TokKind::Eof && !f.toks[f.pos].bol) {
    Token t = f.toks[f.pos++];
    t.loc = MapLoc(f, t.loc);
    line.push_back(std::move(t));
  }
  return line;
}

Token Preprocessor::ReadFileToken() {
  for (;;) {
    // Fetched anew on each pass, since a directive may push a file and an ended file is popped,
    // either of which invalidates the reference.
    FileState& f = files_.back();
    Token& t = f.toks[f.pos];
    if (t.kind == TokKind::Eof) {
      // Conditionals belong to one file, so a group left open in an include cannot reach into its
      // includer. Clearing the list prevents a second report if the outermost Eof is read again.
      if (!f.conds.empty()) {
        diags_.Report(DiagId::PpUnterminated, f.conds.back().loc, "unexpected end of file in conditional directive");
        f.conds.clear();
      }
      if (files_.size() > 1) {
        files_.pop_back();
        continue;
      }
      // The position is not advanced, so further reads of the outermost file keep returning Eof.
      Token eof = t;
      eof.loc = MapLoc(f, t.loc);
      return eof;
    }
    // The check comes before the Active() test because #else and #endif must be seen inside
    // skipped text too. A # elsewhere on a line is an ordinary token.
    if (t.Is("#") && t.bol && t.kind == TokKind::Punct) {
      ++f.pos;
      Token out;
      if (Directive(&out)) return out;
      continue;
    }
    ++f.pos;
    if (!Active()) continue;
    Token r = t;
    r.loc = MapLoc(f, t.loc);
    return r;
  }
}

// Handles one directive, with pos just past the #. Conditionals are processed even in skipped text
// to keep nesting right, while the rest are dropped there.
bool Preprocessor::Directive(Token* out) {
  FileState& f = files_.back();
  Token name = f.toks[f.pos];
  Loc hash_loc = MapLoc(f, f.toks[f.pos - 1].loc);
  if (name.kind == TokKind::Eof || name.bol) return false;  // null directive
  ++f.pos;
  name.loc = MapLoc(f, name.loc);
  // The whole line is consumed before the directive acts, so after an #include the outer file
  // resumes on the following line.
  std::vector<Token> line = RestOfLine();
  const std::string& d = name.text;
  auto& conds = files_.back().conds;
  if (d == "if" || d == "ifdef" || d == "ifndef") {
    bool parent = Active();
    bool value = false;
    // In skipped text the condition is not evaluated, so a malformed expression there gives no
    // error. The group is still pushed, to pair with its #endif.
    if (parent) {
      if (d == "if") {
        value = EvalIf(line, name.loc) != 0;
      } else {
        if (line.empty() || line[0].kind != TokKind::Ident) {
          diags_.Report(DiagId::PpDirective, name.loc, "#" + d + " requires a macro name");
        } else {
          value = macros_.count(line[0].text) != 0;
          if (d == "ifndef") value = !value;
        }
      }
    }
    conds.push_back({parent, parent && value, value, false, name.loc});
    return false;
  }
  if (d == "elif") {
    if (conds.empty() || conds.back().seen_else) {
      diags_.Report(DiagId::PpDirective, name.loc, "#elif without #if");
      return false;
    }
    Cond& c = conds.back();
    // The expression is evaluated only if no earlier branch was chosen. With #if 1 followed by
    // #elif 1, taken is already true and the second branch is switched off.
    if (c.parent_active && !c.taken) {
      c.active = EvalIf(line, name.loc) != 0;
      c.taken = c.active;
    } else {
      c.active = false;
    }
    return false;
  }
  if (d == "else") {
    if (conds.empty() || conds.back().seen_else) {
      diags_.Report(DiagId::PpDirective, name.loc, "#else without #if");
      return false;
    }
    Cond& c = conds.back();
    // A second #else or a later #elif in this group is reported because of this flag.
    c.seen_else = true;
    c.active = c.parent_active && !c.taken;
    c.taken = true;
    return false;
  }
  if (d == "endif") {
    if (conds.empty()) {
      diags_.Report(DiagId::PpDirective, name.loc, "#endif without #if");
      return false;
    }
    conds.pop_back();
    return false;
  }
  if (!Active()) return false;
  if (d == "define") {
    Define(line, name.loc);
  } else if (d == "undef") {
    if (line.empty() || line[0].kind != TokKind::Ident)
      diags_.Report(DiagId::PpDirective, name.loc, "#undef requires a macro name");
    else
      macros_.erase(line[0].text);
  } else if (d == "include") {
    // Include may push onto files_ and move its elements, so f and conds must not be used after
    // this call.
    Include(line, name.loc);
  } else if (d == "line") {
    std::vector<Token> e = ExpandList(line);
    if (e.empty() || e[0].kind != TokKind::Int) {
      diags_.Report(DiagId::PpDirective, name.loc, "#line requires a line number");
    } else {
      FileState& cur = files_.back();
      // The line after the directive gets number N.
      uint32_t directive_physical = uint32_t(int64_t(name.loc.line) - cur.line_delta);
      cur.line_delta = e[0].int_value - int64_t(directive_physical) - 1;
      if (e.size() > 1 && e[1].kind == TokKind::String) cur.display_file = diags_.AddFile(e[1].text);
    }
  } else if (d == "error") {
    std::string text;
    for (auto& t : line) {
      if (!text.empty() && t.space) text += ' ';
      text += t.kind == TokKind::String ? "\"" + t.text + "\"" : t.text;
    }
    diags_.Report(DiagId::PpError, hash_loc, text);
  } else if (d == "pragma") {
    if (line.empty()) return false;
    const std::string& p = line[0].text;
    if (p == "pack_matrix") {
      if (line.size() >= 4 && line[1].Is("(") && line[3].Is(")") &&
          (line[2].text == "row_major" || line[2].text == "column_major")) {
        out->kind = TokKind::Pragma;
        out->text = line[2].text;
        out->loc = line[0].loc;
        return true;
      }
      diags_.Report(DiagId::PpDirective, line[0].loc, "#pragma pack_matrix expects (row_major) or (column_major)");
    } else if (p == "once") {
      // Stores the path under which the file was opened. Include compares later paths with it as
      // plain strings.
      once_files_.push_back(files_.back().path);
    } else if (p == "warning" || p == "message" || p == "def") {
      // Accepted and ignored: they only tune messages.
    } else {
      diags_.Report(DiagId::PpUnknownPragma, line[0].loc, p);
    }
  } else {
    diags_.Report(DiagId::PpDirective, name.loc, "invalid preprocessor command '" + d + "'");
  }
  return false;
}

// Parses a definition line whose first token is the name. Nothing is stored when the name or
// parameter list is malformed, so an earlier definition stays in force.
void Preprocessor::Define(const std::vector<Token>& line, Loc loc) {
  if (line.empty() || line[0].kind != TokKind::Ident) {
    diags_.Report(DiagId::PpDirective, loc, "#define requires a macro name");
    return;
  }
  if (line[0].text == "defined") {
    diags_.Report(DiagId::PpDirective, line[0].loc, "'defined' cannot be defined as a macro");
    return;
  }
  MacroDef m;
  m.loc = line[0].loc;
  size_t i = 1;
  // The missing space decides the kind: "F(x)" declares a parameter, while "F (x)" defines an
  // object-like macro whose body is "(x)".
  if (i < line.size() && line[i].Is("(") && !line[i].space) {
    m.function = true;
    ++i;
    bool ok = false;
    while (i < line.size()) {
      if (line[i].Is(")")) {
        ok = true;
        ++i;
        break;
      }
      if (line[i].Is("...")) {
        m.variadic = true;
        m.params.push_back("__VA_ARGS__");
      } else if (line[i].kind == TokKind::Ident) {
        m.params.push_back(line[i].text);
      } else {
        break;
      }
      ++i;
      if (i < line.size() && line[i].Is(","))
        ++i;
      else if (!(i < line.size() && line[i].Is(")")))
        break;
    }
    if (!ok) {
      diags_.Report(DiagId::PpMacroArgs, line[0].loc, line[0].text, "has a malformed parameter list");
      return;
    }
  }
  m.body.assign(line.begin() + long(i), line.end());
  for (auto& t : m.body) t.hide = 0;
  auto it = macros_.find(line[0].text);
  if (it != macros_.end()) {
    // Compares the kind, parameters and body token texts, but not spacing. A differing
    // redefinition is reported and then replaces the old one.
    bool same = it->second.function == m.function && it->second.params == m.params &&
                it->second.body.size() == m.body.size();
    for (size_t k = 0; same && k < m.body.size(); ++k) same = it->second.body[k].text == m.body[k].text;
    if (!same) diags_.Report(DiagId::PpRedefinedMacro, line[0].loc, line[0].text);
    m.id = it->second.id;
  } else {
    m.id = next_macro_id_++;
  }
  macros_[line[0].text] = std::move(m);
}

// Fully expands a list in isolation and returns the result. The previous bounds are saved and
// restored because calls nest when an argument itself contains macro calls.
std::vector<Token> Preprocessor::ExpandList(const std::vector<Token>& toks) {
  std::vector<Token> out;
  if (arg_depth_ >= kMaxArgDepth) {
    Fatal(toks.empty() ? Loc{} : toks[0].loc, "macro expansion nested too deeply");
    return out;
  }
  ++arg_depth_;
  bool saved_bounded = bounded_;
  size_t saved_floor = bounded_floor_;
  bounded_ = true;
  bounded_floor_ = pending_.size();
  pending_.push_back({toks, 0});
  for (;;) {
    Token t = NextRaw();
    if (t.kind == TokKind::Eof || fatal_) break;
    if (TryExpand(t)) continue;
    out.push_back(std::move(t));
  }
  while (pending_.size() > bounded_floor_) pending_.pop_back();
  bounded_ = saved_bounded;
  bounded_floor_ = saved_floor;
  --arg_depth_;
  return out;
}

// Returns true when t was consumed, with its replacement pushed if there is one, so the caller
// reads on. False means t stands as it is and belongs in the output. Malformed calls also return
// true and leave nothing behind.
bool Preprocessor::TryExpand(const Token& t) {
  if (t.kind != TokKind::Ident || fatal_) return false;
  // Uses the token's mapped location, so #line is respected. Inside a macro body the values are
  // those of the call, because expansion results take the caller's location.
  if ((t.text == "__LINE__" || t.text == "__FILE__") && !macros_.count(t.text)) {
    Token v = t;
    if (t.text == "__LINE__") {
      v.kind = TokKind::Int;
      v.int_value = t.loc.line;
      v.text = std::to_string(t.loc.line);
    } else {
      v.kind = TokKind::String;
      v.text = diags_.FileName(t.loc.file);
    }
    pending_.push_back({{v}, 0});
    return true;
  }
  auto it = macros_.find(t.text);
  if (it == macros_.end()) return false;
  const MacroDef& m = it->second;
  if (HsContains(t.hide, m.id)) return false;
  std::vector<Token> result;
  uint32_t hs = 0;
  if (!m.function) {
    result = m.body;
    hs = HsAdd(t.hide, m.id);
  } else {
    // A function-like macro needs its "(" to be a call. Otherwise the name stays an ordinary
    // identifier, and the token read ahead goes back to be scanned next.
    Token n = NextRaw();
    if (!n.Is("(")) {
      if (n.kind != TokKind::Eof) PushBack(n);  // at the end of a bounded list there is nothing to put back
      return false;
    }
    std::vector<std::vector<Token>> args(1);
    int depth = 0;
    Token rparen;
    for (;;) {
      Token a = NextRaw();
      if (a.kind == TokKind::Eof) {
        diags_.Report(DiagId::PpMacroArgs, t.loc, t.text, "has unterminated arguments");
        return true;
      }
      if (a.Is("(")) ++depth;
      if (a.Is(")")) {
        if (depth == 0) {
          rparen = a;
          break;
        }
        --depth;
      }
      // Commas inside nested parentheses do not split. For a variadic macro the last parameter
      // takes the remaining commas: with parameters (f, ...), the call M(a, b, c) gives "a" and
      // "b, c".
      if (a.Is(",") && depth == 0 && !(m.variadic && args.size() == m.params.size())) {
        args.emplace_back();
        continue;
      }
      args.back().push_back(std::move(a));
      if (args.back().size() > kMaxExpandedTokens) {
        Fatal(t.loc, "macro arguments too long");
        return true;
      }
    }
    // Collection starts with one empty argument, so M() looks like one argument. It counts as none
    // only if the macro has no parameters; with one parameter it remains an empty argument.
    if (m.params.empty() && args.size() == 1 && args[0].empty()) args.clear();
    // Lets the variable part be left out: with parameters (f, ...), M(a) has one argument and gets
    // an empty second one.
    if (m.variadic && args.size() + 1 == m.params.size()) args.emplace_back();
    if (args.size() != m.params.size()) {
      diags_.Report(DiagId::PpMacroArgs, t.loc, t.text,
                    "expects " + std::to_string(m.params.size()) + " arguments, not " + std::to_string(args.size()));
      return true;
    }
    auto param_index = [&](const Token& b) -> int {
      if (b.kind != TokKind::Ident) return -1;
      for (size_t k = 0; k < m.params.size(); ++k)
        if (m.params[k] == b.text) return int(k);
      return -1;
    };
    std::vector<std::vector<Token>> expanded(args.size());
    std::vector<bool> have_expanded(args.size(), false);
    const auto& body = m.body;
    for (size_t i = 0; i < body.size(); ++i) {
      const Token& b = body[i];
      // Stringizing uses the argument as written, before expansion. Runs of white space become one
      // space, and string tokens get their quotes back.
      if (b.Is("#") && i + 1 < body.size() && param_index(body[i + 1]) >= 0) {
        std::string s;
        for (auto& a : args[size_t(param_index(body[i + 1]))]) {
          if (!s.empty() && a.space) s += ' ';
          s += a.kind == TokKind::String ? "\"" + a.text + "\"" : a.text;
        }
        Token st = b;
        st.kind = TokKind::String;
        st.text = s;
        result.push_back(st);
        ++i;
        continue;
      }
      if (b.Is("##") && !result.empty() && i + 1 < body.size()) {
        // Paste the last token with the next (a raw argument's first token or a body token).
        std::vector<Token> rhs;
        int p = param_index(body[i + 1]);
        if (p >= 0)
          rhs = args[size_t(p)];
        else
          rhs.push_back(body[i + 1]);
        ++i;
        // An empty right operand leaves the left token as it was.
        if (rhs.empty()) continue;
        // Joining onto the last result token makes chains work from left to right: x##y##z first
        // gives xy, then xyz.
        std::string joined = result.back().text + rhs[0].text;
        Diagnostics scratch;
        std::vector<Token> re = Tokenize(joined, 0, scratch);
        // Two tokens that do not join into one (tap##i##.x) stay side by side, as the
        // Microsoft preprocessors leave them.
        const bool joins = re.size() == 2 && !scratch.has_errors();
        if (joins) {
          Token pasted = re[0];
          pasted.loc = result.back().loc;
          pasted.space = result.back().space;
          result.back() = pasted;
        }
        for (size_t k = joins ? 1 : 0; k < rhs.size(); ++k) {
          result.push_back(rhs[k]);
          if (k == 0) result.back().space = false;
        }
        continue;
      }
      int p = param_index(b);
      if (p >= 0) {
        // An operand of ## is inserted unexpanded, as pasting works on the argument's own
        // spelling.
        bool raw = i + 1 < body.size() && body[i + 1].Is("##");
        if (raw) {
          for (auto& a : args[size_t(p)]) result.push_back(a);
        } else {
          // Expansion waits for the first plain use and is then cached, so a parameter repeated in
          // the body is expanded once, and one used just with # or ## not at all.
          if (!have_expanded[size_t(p)]) {
            expanded[size_t(p)] = ExpandList(args[size_t(p)]);
            have_expanded[size_t(p)] = true;
            if (fatal_) return true;
          }
          bool first = true;
          for (auto a : expanded[size_t(p)]) {
            // The first token takes the spacing of the parameter in the body, not the spacing it
            // had in the call.
            if (first) a.space = b.space;
            first = false;
            result.push_back(std::move(a));
          }
        }
        continue;
      }
      result.push_back(b);
    }
    // The name and the closing parenthesis may come from different expansions, so only macros
    // enclosing both stay hidden. Sets {1,2} and {2} with macro id 3 give {2,3}.
    hs = HsAdd(HsIntersect(t.hide, rparen.hide), m.id);
  }
  if (hidesets_[hs].size() > kMaxMacroNesting) {
    Fatal(t.loc, "macros nested too deeply");
    return true;
  }
  // A running total over the whole run, which stops exponential growth. If each macro yields the
  // next one twice, 19 levels produce 1048574 tokens and fit under 1048576, while the 20th level
  // does not.
  expanded_ += result.size();
  if (expanded_ > kMaxExpandedTokens) {
    Fatal(t.loc, "macro expansion produces too many tokens");
    return true;
  }
  bool first = true;
  for (auto& r : result) {
    // Adds to the hide set each token already has, so argument tokens keep the macros they were
    // blocked for before the call.
    r.hide = HsUnion(r.hide, hs);
    r.loc = t.loc;
    r.bol = false;
    if (first) r.space = t.space;
    first = false;
  }
  // A used-up entry stays on the stack while a newer one lies above it, so a chain of one-token
  // macros adds an entry per link. This caps that growth.
  if (pending_.size() > 100000) {
    Fatal(t.loc, "macro expansion nested too deeply");
    return true;
  }
  // Pushed results are scanned again together with what follows, so a function-like name at their
  // end can take its arguments from later tokens. They cannot form directives, which are
  // recognised only in file text.
  pending_.push_back({std::move(result), 0});
  return true;
}

// #if expression evaluator over integers.
class IfEval {
 public:
  IfEval(const std::vector<Token>& t, Diagnostics& d, Loc l) : toks_(t), diags_(d), loc_(l) {}
  int64_t Run() {
    int64_t v = Ternary(0);
    // Leftover tokens are an error, so "1 2" is rejected instead of being read as 1.
    if (!failed_ && pos_ < toks_.size()) Fail("unexpected token '" + toks_[pos_].text + "' in #if");
    return failed_ ? 0 : v;
  }

 private:
  void Fail(const std::string& why) {
    // Reports the first failure only, at the current token or at the directive when the tokens
    // have run out.
    if (!failed_) diags_.Report(DiagId::PpDirective, pos_ < toks_.size() ? toks_[pos_].loc : loc_, why);
    failed_ = true;
  }
  bool Accept(const char* p) {
    if (pos_ < toks_.size() && toks_[pos_].kind == TokKind::Punct && toks_[pos_].text == p) {
      ++pos_;
      return true;
    }
    return false;
  }
  int64_t Ternary(int depth) {
    if (depth > 200) {
      Fail("#if expression nested too deeply");
      return 0;
    }
    int64_t c = Binary(0, depth);
    // Both later operands call Ternary again, which makes the operator group to the right: a ? b :
    // c ? d : e reads as a ? b : (c ? d : e).
    if (Accept("?")) {
      int64_t a = Ternary(depth + 1);
      if (!Accept(":")) Fail("expected ':' in #if expression");
      int64_t b = Ternary(depth + 1);
      return c ? a : b;
    }
    return c;
  }
  // A higher number binds tighter. Zero means no binary operator, which makes Binary stop at
  // tokens such as ")", "?" and ":".
  static int Prec(const std::string& op) {
    static const std::pair<const char*, int> kTable[] = {{"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4}, {"&", 5},
                                                         {"==", 6}, {"!=", 6}, {"<", 7},  {">", 7}, {"<=", 7},
                                                         {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9}, {"-", 9},
                                                         {"*", 10}, {"/", 10}, {"%", 10}};
    for (auto& [s, p] : kTable)
      if (op == s) return p;
    return 0;
  }
  // Precedence climbing: the right operand takes only operators that bind tighter than the current
  // one. In 1+2*3 it becomes 2*3, giving 7; in 10-4-3 it stops at the second minus, giving
  // (10-4)-3 = 3.
  int64_t Binary(int min_prec, int depth) {
    int64_t lhs = Unary(depth);
    for (;;) {
      if (failed_ || pos_ >= toks_.size() || toks_[pos_].kind != TokKind::Punct) return lhs;
      std::string op = toks_[pos_].text;
      int p = Prec(op);
      if (p == 0 || p <= min_prec) return lhs;
      ++pos_;
      int64_t rhs = Binary(p, depth + 1);
      // Sums, products and left shifts use unsigned copies, so overflow wraps instead of being
      // undefined. Shift counts are masked to 0..63, so 1 << 65 gives 2.
      uint64_t ul = uint64_t(lhs), ur = uint64_t(rhs);
      if (op == "||")
        lhs = lhs || rhs;
      else if (op == "&&")
        lhs = lhs && rhs;
      else if (op == "|")
        lhs = lhs | rhs;
      else if (op == "^")
        lhs = lhs ^ rhs;
      else if (op == "&")
        lhs = lhs & rhs;
      else if (op == "==")
        lhs = lhs == rhs;
      else if (op == "!=")
        lhs = lhs != rhs;
      else if (op == "<")
        lhs = lhs < rhs;
      else if (op == ">")
        lhs = lhs > rhs;
      else if (op == "<=")
        lhs = lhs <= rhs;
      else if (op == ">=")
        lhs = lhs >= rhs;
      else if (op == "<<")
        lhs = int64_t(ul << (ur & 63));
      else if (op == ">>")
        lhs = lhs >> (ur & 63);
      else if (op == "+")
        lhs = int64_t(ul + ur);
      else if (op == "-")
        lhs = int64_t(ul - ur);
      else if (op == "*")
        lhs = int64_t(ul * ur);
      else if (op == "/" || op == "%") {
        // Dividing INT64_MIN by -1 has no representable result and is undefined in C++, so it is
        // refused along with a zero divisor.
        if (rhs == 0 || (lhs == INT64_MIN && rhs == -1)) {
          Fail("division by zero in #if expression");
          return 0;
        }
        lhs = op == "/" ? lhs / rhs : lhs % rhs;
      }
    }
  }
  int64_t Unary(int depth) {
    // Bounds the recursion, so long runs of prefix operators or parentheses end in an error
    // instead of exhausting the stack.
    if (depth > 200) {
      Fail("#if expression nested too deeply");
      return 0;
    }
    if (Accept("!")) return !Unary(depth + 1);
    if (Accept("~")) return ~Unary(depth + 1);
    if (Accept("-")) return int64_t(0 - uint64_t(Unary(depth + 1)));
    if (Accept("+")) return Unary(depth + 1);
    if (Accept("(")) {
      int64_t v = Ternary(depth + 1);
      if (!Accept(")")) Fail("expected ')' in #if expression");
      return v;
    }
    if (pos_ >= toks_.size()) {
      Fail("unexpected end of #if expression");
      return 0;
    }
    const Token& t = toks_[pos_++];
    if (t.kind == TokKind::Int) return t.int_value;
    if (t.kind == TokKind::Ident) return 0;  // undefined names are 0 (true/false handled before)
    // Steps back so that Fail reports the location of the offending token, not of the one after
    // it.
    --pos_;
    Fail("invalid token '" + t.text + "' in #if expression");
    return 0;
  }

  // Held by reference, so the token list must outlive the evaluator.
  const std::vector<Token>& toks_;
  Diagnostics& diags_;
  Loc loc_;
  size_t pos_ = 0;
  bool failed_ = false;
};

int64_t Preprocessor::EvalIf(std::vector<Token> line, Loc loc) {
  if (line.empty()) {
    diags_.Report(DiagId::PpDirective, loc, "#if requires an expression");
    return 0;
  }
  // `defined X` / `defined(X)` before expansion.
  std::vector<Token> pre;
  // Expanding first would replace the operand: with X defined as 0, "defined X" would turn into
  // "defined 0". The integer put in its place passes through expansion unchanged.
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i].kind == TokKind::Ident && line[i].text == "defined") {
      size_t j = i + 1;
      bool paren = j < line.size() && line[j].Is("(");
      if (paren) ++j;
      if (j >= line.size() || line[j].kind != TokKind::Ident) {
        diags_.Report(DiagId::PpDirective, line[i].loc, "'defined' requires a macro name");
        return 0;
      }
      Token v = line[i];
      v.kind = TokKind::Int;
      v.int_value = macros_.count(line[j].text) ? 1 : 0;
      v.text = v.int_value ? "1" : "0";
      if (paren) {
        if (j + 1 >= line.size() || !line[j + 1].Is(")")) {
          diags_.Report(DiagId::PpDirective, line[i].loc, "missing ')' after 'defined'");
          return 0;
        }
        ++j;
      }
      i = j;
      pre.push_back(v);
      continue;
    }
    pre.push_back(line[i]);
  }
  std::vector<Token> e = ExpandList(pre);
  for (auto& t : e) {
    // Must happen before IfEval, which reads any remaining identifier as 0, including true.
    if (t.kind == TokKind::Ident && (t.text == "true" || t.text == "false")) {
      t.kind = TokKind::Int;
      t.int_value = t.text == "true";
    }
    if (t.kind == TokKind::Float) {
      diags_.Report(DiagId::PpDirective, t.loc, "floating-point value in #if expression");
      return 0;
    }
  }
  return IfEval(e, diags_, loc).Run();
}

bool Preprocessor::PushFile(const std::string& contents, const std::string& path, Loc from) {
  // files_ also holds the outermost file, so the push is refused once 32 files are open.
  if (files_.size() >= kMaxIncludeDepth) {
    diags_.Report(DiagId::PpDirective, from, "#include nested too deeply (recursive include?)");
    return false;
  }
  if (contents.size() > kMaxSourceFileBytes) {
    diags_.Report(DiagId::PpDirective, from, "source file too large");
    return false;
  }
  FileState f;
  f.path = path;
  f.display_file = diags_.AddFile(path);
  f.toks = Tokenize(contents, f.display_file, diags_);
  files_.push_back(std::move(f));
  return true;
}

// A relative name is looked up, as the Microsoft compilers do, in the directory of the file
// holding the directive, then in those of the files that included it, nearest first.
bool Preprocessor::ReadFromDisk(const std::string& name, Loc loc, std::string* contents, std::string* path) {
  std::string file = name;
  std::replace(file.begin(), file.end(), '\\', '/');  // a Windows path names the same file here
  // Only the failure from the directive's own directory is kept for the message; those from the
  // outer files go to `ignored`.
  std::string why, ignored;
  if (!file.empty() && file[0] == '/') {
    if (ReadIncludedFile(file, contents, path, &why)) return true;
  } else {
    for (size_t k = files_.size(); k-- > 0;)
      if (ReadIncludedFile(DirName(files_[k].path) + file, contents, path, k + 1 == files_.size() ? &why : &ignored))
        return true;
  }
  diags_.Report(DiagId::PpIncludeUnreadable, loc, name, why);
  return false;
}

void Preprocessor::Include(const std::vector<Token>& line, Loc loc) {
  std::vector<Token> e = line;
  // Only a line that starts with an identifier is expanded, so quoted and bracketed names are
  // taken literally.
  if (!e.empty() && e[0].kind == TokKind::Ident) e = ExpandList(line);
  std::string name;
  bool system = false;
  if (!e.empty() && e[0].kind == TokKind::String) {
    name = e[0].text;
  } else if (!e.empty() && e[0].kind == TokKind::HeaderName) {
    system = true;
    name = e[0].text;
  } else if (!e.empty() && e[0].Is("<")) {
    system = true;
    size_t i = 1;
    for (; i < e.size() && !e[i].Is(">"); ++i) name += e[i].text;
    if (i == e.size()) name.clear();
  }
  if (name.empty()) {
    diags_.Report(DiagId::PpDirective, loc, "#include expects \"file\" or <file>");
    return;
  }
  const std::string& including = files_.back().path;
  // With an include handler the name as written also serves as the path. ReadFromDisk replaces it
  // with the path it reports.
  std::string contents, path = name;
  if (opts_.include) {
    if (!opts_.include->Open(system, name, including, &contents)) {
      diags_.Report(DiagId::PpIncludeFailed, loc, name);
      return;
    }
  } else if (!ReadFromDisk(name, loc, &contents, &path)) {
    return;
  }
  if (std::find(once_files_.begin(), once_files_.end(), path) != once_files_.end()) return;
  PushFile(contents, path, loc);
}

std::vector<Token> Preprocessor::Run(std::string_view source) {
  Diagnostics scratch;
  // Macros from the options are defined before any source is read. The space between name and
  // definition keeps a definition such as "(1)" from being parsed as a parameter list.
  for (const Macro& m : opts_.macros) {
    if (m.name.empty()) continue;
    std::vector<Token> line = Tokenize(m.name + " " + m.definition, 0, scratch);
    line.pop_back();  // Eof
    for (auto& t : line) t.bol = false;
    Define(line, Loc{});
  }
  std::vector<Token> out;
  // An oversized source is cut at the limit and reported, and the part that fits is still
  // processed.
  std::string top(source.substr(0, std::min(source.size(), kMaxSourceFileBytes)));
  FileState f;
  f.path = opts_.fileName;
  f.display_file = diags_.AddFile(opts_.fileName);
  if (source.size() > kMaxSourceFileBytes) {
    diags_.Report(DiagId::PpDirective, Loc{f.display_file, 1, 1}, "source file too large");
  }
  f.toks = Tokenize(top, f.display_file, diags_);
  files_.push_back(std::move(f));
  for (;;) {
    Token t = NextRaw();
    if (t.kind == TokKind::Eof) {
      out.push_back(t);
      break;
    }
    if (TryExpand(t)) continue;
    out.push_back(std::move(t));
    // Counts plain source tokens as well as expanded ones. The list still gets its closing Eof
    // here, so both ways out of the loop end it the same way.
    if (out.size() > kMaxExpandedTokens) {
      Fatal(t.loc, "source too large after preprocessing");
      Token eof;
      eof.kind = TokKind::Eof;
      eof.loc = t.loc;
      out.push_back(eof);
      break;
    }
  }
  return out;
}

}  // namespace

std::vector<Token> Preprocess(std::string_view source, const CompileOptions& options, Diagnostics& diags) {
  Preprocessor pp(options, diags);
  return pp.Run(source);
}

}  // namespace lumaveil::hlsl
