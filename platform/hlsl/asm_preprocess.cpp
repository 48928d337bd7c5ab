// Preprocessing assembly text through the HLSL preprocessor and writing the tokens back out
// as lines.
#include "asm_preprocess.h"

#include <map>

#include "diagnostics.h"
#include "preprocess.h"

namespace lumaveil::hlsl {

namespace {

// Blanks `;` comments (outside directive lines), which the HLSL lexer would otherwise read
// as code: an apostrophe in one is an unterminated character literal to it.
std::string BlankSemicolonComments(std::string_view src) {
  std::string out(src);
  size_t line_start = 0;
  while (line_start < out.size()) {
    size_t end = out.find('\n', line_start);
    if (end == std::string::npos) end = out.size();
    size_t first = out.find_first_not_of(" \t\r", line_start);
    if (first < end && out[first] != '#') {
      bool in_block_comment = false;
      for (size_t i = line_start; i < end; ++i) {
        if (!in_block_comment && out[i] == '/' && i + 1 < end && out[i + 1] == '/') break;
        if (!in_block_comment && out[i] == '/' && i + 1 < end && out[i + 1] == '*')
          in_block_comment = true;
        else if (in_block_comment && out[i] == '*' && i + 1 < end && out[i + 1] == '/')
          in_block_comment = false;
        if (!in_block_comment && out[i] == ';') {
          for (size_t k = i; k < end; ++k)
            if (out[k] != '\r') out[k] = ' ';
          break;
        }
      }
    }
    line_start = end + 1;
  }
  return out;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Hands included files to the preprocessor with their `;` comments blanked: through the
// caller's handler, or from disk relative to the including file as the preprocessor would.
class AssemblyIncludes : public IncludeHandler {
 public:
  explicit AssemblyIncludes(IncludeHandler* inner) : inner_(inner) {}

  bool Open(bool system, const std::string& fileName, const std::string& includingFile,
            std::string* contents) override {
    std::string raw;
    if (inner_) {
      if (!inner_->Open(system, fileName, includingFile, &raw)) return false;
    } else {
      auto known = disk_paths_.find(includingFile);
      const std::string& including = known == disk_paths_.end() ? includingFile : known->second;
      std::string path, why;
      if (!ReadIncludedFile(!fileName.empty() && fileName[0] == '/' ? fileName : DirectoryOf(including) + fileName,
                            &raw, &path, &why))
        return false;
      disk_paths_[fileName] = path;
    }
    *contents = BlankSemicolonComments(raw);
    return true;
  }

 private:
  IncludeHandler* inner_;
  std::map<std::string, std::string> disk_paths_;  // name as included -> path opened
};

}  // namespace

PreprocessedAssembly PreprocessAssembly(std::string_view source, const CompileOptions& options) {
  CompileOptions opts = options;
  AssemblyIncludes includes(options.include);
  opts.include = &includes;
  Diagnostics diags;
  std::vector<Token> tokens = Preprocess(BlankSemicolonComments(source), opts, diags);
  PreprocessedAssembly result;
  result.messages = diags.Text();
  result.ok = !diags.has_errors();
  if (!result.ok) return result;
  // One output line per source line; a jump in line or file gets a #line first.
  uint32_t file = 0, line = 1, col = 1;
  bool first = true;
  for (const Token& t : tokens) {
    if (t.kind == TokKind::Eof) break;
    if (first || t.loc.file != file || t.loc.line != line) {
      if (!first) result.text += '\n';
      if (t.loc.file != file || t.loc.line != line + 1 || first)
        result.text += "#line " + std::to_string(t.loc.line) + " \"" + diags.FileName(t.loc.file) + "\"\n";
      file = t.loc.file;
      line = t.loc.line;
      col = 1;
      first = false;
    }
    if (t.loc.col > col) {
      result.text.append(t.loc.col - col, ' ');
      col = t.loc.col;
    } else if (t.space && col > 1) {
      result.text += ' ';
      ++col;
    }
    std::string spelling = t.kind == TokKind::String ? "\"" + t.text + "\"" : t.text;
    result.text += spelling;
    col += uint32_t(spelling.size());
  }
  result.text += '\n';
  return result;
}

}  // namespace lumaveil::hlsl
