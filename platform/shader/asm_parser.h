// The assembler's parser and emitter (assemble.cpp), and the lowering of ps_1_x programs to
// ps_2_0 (asm_ps1.cpp). Internal to the shader library; assemble.h is the interface.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "asm_lexer.h"
#include "assemble.h"
#include "bytecode.h"

namespace lumaveil::shader {

struct AsmRegister {
  RegFile file;
  uint32_t index;
  bool has_index;  // false for `c` in `c[a0.x + 4]`
};

// A parsed operand before encoding.
struct AsmOperand {
  AsmRegister reg{};
  uint32_t swizzle = kSwizzleIdentity;
  uint32_t mask = 0xF;
  bool has_components = false;
  bool mask_valid = true;  // the components form a write mask (ordered, no repeats)
  SrcMod mod = SrcMod::None;
  bool logical_not = false;
  bool relative = false;
  RegFile rel_file = RegFile::Addr;
  uint32_t rel_component = 0;
  // ps_1_x source modifiers, applied in this order: _bias / _bx2 / _x2, then 1-x, then -x.
  bool bias = false, bx2 = false, x2 = false, invert = false;
  char divide = 0;  // ps_1_4 texld / texcrd: 'z' for _dz, 'w' for _dw
  bool is_number = false;
  std::string number;  // spelling, with a leading '-' when negated
  const AsmToken* at = nullptr;
};

// Assembles one source: Run lexes, parses each line into words, lowers ps_1_x and validates.
class Assembler {
 public:
  Assembler(std::string_view source, std::string_view file_name) : lex_(LexAssembly(source, file_name)) {}

  AssembleResult Run();

 private:
  // >>token stream
  const AsmToken& Tok() const { return lex_.tokens[pos_]; }
  bool AtLineEnd() const { return Tok().kind == AsmTok::Newline || Tok().kind == AsmTok::End; }
  bool IsPunct(char c) const { return Tok().kind == AsmTok::Punct && Tok().text[0] == c; }
  void SkipLine() {
    while (!AtLineEnd()) ++pos_;
  }
  bool Error(const AsmToken& at, const std::string& message, const char* code = "X2000") {
    if (errors_ < 100)
      messages_.push_back(lex_.files[at.file] + "(" + std::to_string(at.line) + "," + std::to_string(at.col) +
                          "): error " + code + ": " + message);
    ++errors_;
    return false;
  }
  bool Unexpected(const char* wanted) {
    const AsmToken& t = Tok();
    std::string got = t.kind == AsmTok::Newline || t.kind == AsmTok::End ? "end of line" : "'" + t.text + "'";
    return Error(t,
                 std::string("syntax error : unexpected ") + got + (wanted ? std::string(", expected ") + wanted : ""));
  }
  bool Expect(char c) {
    if (!IsPunct(c)) return Unexpected((std::string("'") + c + "'").c_str());
    ++pos_;
    return true;
  }

  // >>statements
  bool Version();
  bool Statement();
  bool Declaration(const AsmToken& op_tok, const std::vector<std::string>& parts);
  bool Definition(const AsmToken& op_tok, Opcode op);
  bool Instruction(const AsmToken& op_tok, const std::vector<std::string>& parts, const AsmOperand* predicate);
  bool ParseVersionName(std::string* name);
  bool ParseOperand(AsmOperand* out, bool allow_number);
  bool ParseComponents(const AsmToken& at, const std::string& text, AsmOperand* out);
  bool ParseSourceModifiers(const AsmToken& at, const std::vector<std::string>& suffixes, size_t first,
                            AsmOperand* out);
  bool ParseOperands(std::vector<AsmOperand>* out, bool allow_number);

  // >>emission
  void Emit(uint32_t word, const AsmToken& at) {
    words_.push_back(word);
    word_line_.push_back(&at);
  }
  bool EmitDest(const AsmOperand& d, bool saturate, bool partial);
  bool EmitSource(const AsmOperand& s);

  // >>ps_1_x, lowered to ps_2_0 (asm_ps1.cpp)
  bool Ps1Instruction(const AsmToken& op_tok, const std::string& name, bool saturate, uint32_t shift,
                      std::vector<AsmOperand>& ops);
  bool Ps1Arithmetic(const AsmToken& op_tok, const std::string& name, bool saturate, uint32_t shift,
                     std::vector<AsmOperand>& ops);
  bool Ps1TextureAddress(const AsmToken& op_tok, const std::string& name, std::vector<AsmOperand>& ops);
  bool Ps1Map(const AsmOperand& o, bool texcoord, AsmOperand* out);
  bool Ps1Source(const AsmOperand& src, uint32_t scratch, AsmOperand* out);
  AsmOperand Ps1Scratch(uint32_t k) const;
  AsmOperand Ps1Constant(uint32_t reg, uint32_t component);
  void Ps1Declare(RegFile file, uint32_t index, TextureType texture, const AsmToken& at);
  bool Ps1Emit(Opcode op, const AsmOperand& dest, bool saturate, std::initializer_list<AsmOperand> sources,
               const AsmToken& at);
  void Ps1Finish();

  // >>validation
  bool Decodes(size_t word_count, std::string* why) const;
  const AsmToken* FaultingStatement(const std::string& why) const;

  AsmLexResult lex_;
  size_t pos_ = 0;
  uint32_t version_ = 0;
  uint32_t ps1_minor_ = 0;          // 1..4 while assembling ps_1_x
  uint32_t ps1_declared_[3] = {};   // t#, v#, s# declared so far (bit per register)
  bool ps1_constants_ = false;      // the lowering's literal registers are defined
  std::vector<uint32_t> ps1_declarations_;              // dcl words, placed by Ps1Finish
  std::vector<const AsmToken*> ps1_declaration_lines_;  // the statement that made each
  std::vector<uint32_t> ps1_pads_;  // t# of the texm3x2pad / texm3x3pad lines before a texm3x*
  std::vector<uint32_t> words_;
  std::vector<const AsmToken*> word_line_;  // token of the statement that produced each word
  std::vector<size_t> statement_ends_;      // word count after each statement
  std::vector<std::string> messages_;
  uint32_t errors_ = 0;
};

}  // namespace lumaveil::shader
