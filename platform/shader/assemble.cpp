// The assembler: parses one statement per line into bytecode words, remembering which line
// produced each word so that the decoder's verdict on the whole program points at the line
// at fault.
//
// statement   = [ "(" ["!"] "p0" [swizzle] ")" ] opcode [ operand { "," operand } ]
// opcode      = name { "_" modifier }                 (mov_sat_pp, if_gt, dcl_texcoord1)
// operand     = ["-" | "!"] register [ "[" index { "+" index } "]" ] [ "." swizzle ]
//               { "_" source-modifier }  |  number
#include "assemble.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "asm_parser.h"
#include "interpreter.h"
#include "opinfo.h"

namespace lumaveil::shader {

namespace {

// Used before comparing mnemonics, register names and suffixes, so MOV_SAT and mov_sat are the
// same; error texts mostly quote the token as it was typed.
std::string Lower(std::string_view s) {
  std::string r(s);
  // The cast matters because tolower is undefined for negative values, which a plain char holding
  // a non-ASCII byte can have.
  for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Splits "mov_sat_pp" into {"mov", "sat", "pp"}.
std::vector<std::string> SplitUnderscores(const std::string& s) {
  // Starting with one empty part means the result is never empty, so callers may read parts[0]
  // without a check. Adjacent or trailing underscores give empty parts: "mov_" becomes {"mov",
  // ""}, and the empty modifier is then rejected as unknown.
  std::vector<std::string> parts(1);
  for (char c : s) {
    if (c == '_')
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// Register names: fixed names first, then a prefix followed by the index.
std::optional<AsmRegister> ParseRegisterName(const std::string& name) {
  struct Fixed {
    const char* name;
    RegFile file;
    uint32_t index;
  };
  static const Fixed kFixed[] = {
      {"opos", RegFile::RastOut, kRastPosition},
      {"ofog", RegFile::RastOut, kRastFog},
      {"opts", RegFile::RastOut, kRastPointSize},
      {"odepth", RegFile::DepthOut, 0},
      {"vpos", RegFile::MiscType, kMiscPosition},
      {"vface", RegFile::MiscType, kMiscFace},
      {"al", RegFile::Loop, 0},
  };
  // Fixed names must be tried before the prefixes: "opos" would otherwise match the prefix "o" and
  // fail on the non-digit "pos", and "al" would fail the same way under "a".
  for (const Fixed& f : kFixed)
    if (name == f.name) return AsmRegister{f.file, f.index, true};
  struct Prefix {
    const char* prefix;
    RegFile file;
  };
  // The first matching prefix decides and there is no second try, so "oc", "od" and "ot" have to
  // stand before the bare "o". A new prefix that begins with an existing one belongs ahead of it.
  static const Prefix kPrefixes[] = {
      {"oc", RegFile::ColorOut}, {"od", RegFile::AttrOut}, {"ot", RegFile::TexCrdOut}, {"o", RegFile::Output},
      {"r", RegFile::Temp},      {"v", RegFile::Input},    {"c", RegFile::Const},      {"i", RegFile::ConstInt},
      {"b", RegFile::ConstBool}, {"s", RegFile::Sampler},  {"t", RegFile::Texture},    {"a", RegFile::Addr},
      {"p", RegFile::Predicate}, {"l", RegFile::Label},
  };
  for (const Prefix& p : kPrefixes) {
    size_t n = std::strlen(p.prefix);
    if (name.compare(0, n, p.prefix) != 0) continue;
    std::string digits = name.substr(n);
    // A bare prefix such as the "c" in c[a0.x] is accepted here with has_index false. ParseOperand
    // then takes the index from the brackets, or rejects the operand if there are none.
    if (digits.empty()) return AsmRegister{p.file, 0, false};
    // Four digits cap the value at 9999, so the accumulation below cannot overflow. The tighter
    // limit of 0x7FF is applied by ParseOperand.
    if (digits.size() > 4) return std::nullopt;
    uint32_t v = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + uint32_t(c - '0');
    }
    return AsmRegister{p.file, v, true};
  }
  return std::nullopt;
}

// Maps both the xyzw and the rgba spelling to 0..3, or -1 for any other character. Expects lower
// case; each letter is mapped on its own, so a mixture such as "xg" is accepted.
int ComponentIndex(char c) {
  switch (c) {
    case 'x':
    case 'r':
      return 0;
    case 'y':
    case 'g':
      return 1;
    case 'z':
    case 'b':
      return 2;
    case 'w':
    case 'a':
      return 3;
    default:
      return -1;
  }
}

// Returns nullopt for a suffix that is not a comparison, which lets Instruction go on to test it
// as another kind of modifier.
std::optional<Compare> ParseCompare(const std::string& s) {
  if (s == "gt") return Compare::Gt;
  if (s == "eq") return Compare::Eq;
  if (s == "ge") return Compare::Ge;
  if (s == "lt") return Compare::Lt;
  if (s == "ne") return Compare::Ne;
  if (s == "le") return Compare::Le;
  return std::nullopt;
}

// Expects the usage name with its index already cut off: Declaration passes "texcoord" for
// texcoord1.
std::optional<Usage> ParseUsage(const std::string& s) {
  static const std::pair<const char*, Usage> kUsages[] = {
      {"position", Usage::Position},
      {"blendweight", Usage::BlendWeight},
      {"blendindices", Usage::BlendIndices},
      {"normal", Usage::Normal},
      {"psize", Usage::PointSize},
      {"texcoord", Usage::TexCoord},
      {"tangent", Usage::Tangent},
      {"binormal", Usage::Binormal},
      {"tessfactor", Usage::TessFactor},
      {"positiont", Usage::PositionT},
      {"color", Usage::Color},
      {"fog", Usage::Fog},
      {"depth", Usage::Depth},
      {"sample", Usage::Sample},
  };
  for (auto& u : kUsages)
    if (s == u.first) return u.second;
  return std::nullopt;
}

// Picks the opcode for a name: `if`, `break` and `setp` take their form from a comparison
// suffix or a predicate operand.
const OpInfo* FindByName(const std::string& name, bool compare, bool predicate_operand) {
  // Declarations and definitions are skipped because Statement sends them to their own parsers
  // before any lookup. The first row that passes the tests wins, so table order matters if two
  // rows could both match.
  for (const OpInfo& i : kOpTable) {
    if (name != i.name || i.op == Opcode::Dcl || i.op == Opcode::Def || i.op == Opcode::Defi || i.op == Opcode::Defb)
      continue;
    if (i.compare != compare) continue;
    // The plain and the predicate form of `if` share a name and neither has a comparison, so the
    // kind of the first operand is what separates them.
    if (i.op == Opcode::IfPred && !predicate_operand) continue;
    if (i.op == Opcode::If && predicate_operand) continue;
    return &i;
  }
  return nullptr;
}

}  // namespace

// version = ("vs" | "ps") "_" major "_" minor  |  ("vs" | "ps") "." major "." minor
bool Assembler::Version() {
  const AsmToken& t = Tok();
  if (t.kind != AsmTok::Ident) return Unexpected("a version token such as vs_2_0 or ps_2_0");
  std::string v = Lower(t.text);
  ++pos_;
  // The older spelling vs.1.1 arrives as `vs` followed by dots and numbers (`.` `1.1`, or
  // `.1` `.1` after preprocessing).
  if (v == "vs" || v == "ps") {
    // Both token splits join to the same text: "." with "1.1" and ".1" with ".1" each give ".1.1",
    // which becomes "_1_1" and makes v "vs_1_1". The line check keeps a number on the next line
    // out of the version.
    std::string n;
    while (Tok().line == t.line && (IsPunct('.') || Tok().kind == AsmTok::Number)) n += Tok().text, ++pos_;
    for (char& c : n)
      if (c == '.') c = '_';
    v += n;
  }
  static const uint32_t kVersions[] = {kVersionVS20, kVersionVS2X, kVersionVS2SW, kVersionVS30, kVersionVS3SW,
                                       kVersionPS20, kVersionPS2X, kVersionPS2SW, kVersionPS30, kVersionPS3SW};
  // Leaves version_ at zero when no profile name matches, which the chain below uses to tell a
  // known version from an unsupported one.
  for (uint32_t k : kVersions)
    if (v == ProfileName(k)) version_ = k;
  if (v == "vs_1_1") {
    version_ = kVersionVS11;
  } else if (v == "ps_1_1" || v == "ps_1_2" || v == "ps_1_3" || v == "ps_1_4") {
    // In "ps_1_4" the character at position 5 is '4', so ps1_minor_ becomes 4. A nonzero
    // ps1_minor_ is what switches the rest of the parser to ps_1_x rules, while the emitted
    // program carries the ps_2_0 version word.
    ps1_minor_ = uint32_t(v[5] - '0');
    version_ = kVersionPS20;
  } else if (version_ != 0) {
    // one of the versions the bytecode has
  } else if (v.size() >= 6 && (v.compare(0, 3, "vs_") == 0 || v.compare(0, 3, "ps_") == 0) && v[4] == '_') {
    return Error(t,
                 "shader version '" + v +
                     "' is not supported (vs_1_1, vs_2_0, vs_2_x, vs_3_0, ps_1_1 to ps_1_4, "
                     "ps_2_0, ps_2_x, ps_3_0 and the _sw versions are)",
                 "X5000");
  } else {
    return Error(t, "syntax error : unexpected '" + t.text + "', expected a version token such as vs_2_0 or ps_2_0");
  }
  // The version is word 0 of the program, so it has to be emitted before any statement.
  Emit(version_, t);
  return true;
}

// Fills in both readings of the component text, a swizzle and a write mask, because the parser
// does not yet know whether the operand is a source or a destination. EmitSource uses the swizzle;
// EmitDest uses the mask and checks mask_valid.
bool Assembler::ParseComponents(const AsmToken& at, const std::string& text, AsmOperand* out) {
  if (text.empty() || text.size() > 4) return Error(at, "invalid swizzle or write mask '" + text + "'");
  uint32_t sel[4];
  for (size_t i = 0; i < text.size(); ++i) {
    int c = ComponentIndex(text[i]);
    if (c < 0) return Error(at, "invalid swizzle or write mask '" + text + "'");
    sel[i] = uint32_t(c);
  }
  // A short swizzle repeats its last component: "xy" gives the selectors 0, 1, 1, 1, meaning xyyy.
  // The empty text was refused above, so text.size() - 1 is a valid position.
  for (size_t i = text.size(); i < 4; ++i) sel[i] = sel[text.size() - 1];
  out->swizzle = MakeSwizzle(sel[0], sel[1], sel[2], sel[3]);
  out->mask = 0;
  out->mask_valid = true;
  for (size_t i = 0; i < text.size(); ++i) {
    // A mask needs strictly rising components. "xz" is valid with mask 0b0101, while "zx" and "xx"
    // remain usable as swizzles but are refused as destinations.
    if (i > 0 && sel[i] <= sel[i - 1]) out->mask_valid = false;
    out->mask |= 1u << sel[i];
  }
  out->has_components = true;
  return true;
}

// Runs up to twice for one operand, once for suffixes on the register name (r0_abs.x) and once for
// those after the swizzle (r0.x_abs), so it adds to what out already holds instead of resetting
// it. The part at position 0 is the name or swizzle, hence callers start at 1.
bool Assembler::ParseSourceModifiers(const AsmToken& at, const std::vector<std::string>& suffixes, size_t first,
                                     AsmOperand* out) {
  for (size_t i = first; i < suffixes.size(); ++i) {
    const std::string& m = suffixes[i];
    if (m == "abs" && !ps1_minor_) {
      // A leading minus has already been recorded by ParseOperand, so -r0_abs becomes NegateAbs,
      // the negated absolute value.
      out->mod = out->mod == SrcMod::Negate ? SrcMod::NegateAbs : SrcMod::Abs;
    } else if (ps1_minor_ && (m == "bias" || m == "bx2")) {
      (m == "bias" ? out->bias : out->bx2) = true;
    } else if (ps1_minor_ == 4 && m == "x2") {
      out->x2 = true;
    } else if (ps1_minor_ == 4 && (m == "dz" || m == "db" || m == "dw" || m == "da")) {
      // The spellings dz and db both select z, and dw and da both select w, matching the xyzw and
      // rgba aliases of swizzles.
      out->divide = m == "dz" || m == "db" ? 'z' : 'w';
    } else if (m == "bias" || m == "bx2" || m == "x2" || m == "dz" || m == "db" || m == "dw" || m == "da") {
      // Reached by modifiers that exist but not in the current version, so that the message can
      // name the version instead of calling the modifier unknown.
      return Error(at,
                   "source modifier _" + m + " is not available in " +
                       (ps1_minor_ ? "ps_1_" + std::to_string(ps1_minor_) : ProfileName(version_)),
                   "X5000");
    } else {
      return Error(at, "unknown source modifier '_" + m + "'");
    }
  }
  return true;
}

// operand = ["-" | "!"] register ["[" index {"+" index} "]"] ["." components] {"_" modifier}
bool Assembler::ParseOperand(AsmOperand* out, bool allow_number) {
  *out = AsmOperand();
  // Keeps a pointer to the operand's first token, sign included, so that errors found later by
  // EmitDest, EmitSource or the statement parsers still point at this operand. The token list has
  // to outlive the operand.
  out->at = &Tok();
  bool negate = false;
  // ps_1_x `1-r0`: the complement.
  if (ps1_minor_ && Tok().kind == AsmTok::Number && Tok().text == "1" && lex_.tokens[pos_ + 1].kind == AsmTok::Punct &&
      lex_.tokens[pos_ + 1].text == "-") {
    out->invert = true;
    pos_ += 2;
  } else if (IsPunct('-')) {
    negate = true;
    ++pos_;
  } else if (IsPunct('!')) {
    out->logical_not = true;
    ++pos_;
  }
  if (Tok().kind == AsmTok::Number) {
    if (!allow_number || out->logical_not) return Unexpected("a register");
    out->is_number = true;
    // The number stays as text because its meaning depends on the statement: Definition converts
    // it to a float for def and to an integer for defi. The sign is put back in front, so -1.5 is
    // stored as "-1.5".
    out->number = (negate ? "-" : "") + Tok().text;
    ++pos_;
    return true;
  }
  if (Tok().kind != AsmTok::Ident) return Unexpected("a register");
  const AsmToken& name_tok = Tok();
  std::vector<std::string> parts = SplitUnderscores(Lower(name_tok.text));
  ++pos_;
  // The boolean words are taken as values only where numbers are allowed. This has to come before
  // the register lookup, where "true" would match the prefix "t" and fail.
  if (allow_number && (parts[0] == "true" || parts[0] == "false") && parts.size() == 1) {
    out->is_number = true;
    out->number = parts[0];
    return true;
  }
  std::optional<AsmRegister> reg = ParseRegisterName(parts[0]);
  if (!reg) return Error(name_tok, "unknown register '" + name_tok.text + "'");
  if (reg->index > 0x7FF) return Error(name_tok, "register index out of range in '" + name_tok.text + "'");
  out->reg = *reg;
  if (negate) out->mod = SrcMod::Negate;
  if (!ParseSourceModifiers(name_tok, parts, 1, out)) return false;
  if (IsPunct('[')) {
    ++pos_;
    bool have_address = false;
    // The index in the name and the offsets in brackets add up: c5[a0.x + 2] gives offset 7 with
    // relative set, and c[3] is simply c3. The order of the terms is free, but at most one of them
    // may be an address register.
    uint32_t offset = out->reg.has_index ? out->reg.index : 0;
    for (;;) {
      const AsmToken& t = Tok();
      if (t.kind == AsmTok::Number) {
        char* end = nullptr;
        errno = 0;
        // Base 0 also accepts hexadecimal, so 0x10 is 16. errno is cleared first because strtoul
        // sets it on overflow but does not reset it on success.
        unsigned long v = std::strtoul(t.text.c_str(), &end, 0);
        if (*end || errno || v > 0x7FF) return Error(t, "invalid register offset '" + t.text + "'");
        offset += uint32_t(v);
        // Checked after every addition, so the sum stays small: two values of at most 0x7FF are
        // added at a time and cannot wrap.
        if (offset > 0x7FF) return Error(t, "register offset too large");
        ++pos_;
      } else if (t.kind == AsmTok::Ident && !have_address) {
        std::optional<AsmRegister> a = ParseRegisterName(Lower(t.text));
        if (!a || (a->file != RegFile::Addr && a->file != RegFile::Loop) || a->index != 0)
          return Error(t, "relative addressing needs a0 or aL, not '" + t.text + "'");
        ++pos_;
        out->relative = true;
        out->rel_file = a->file;
        // a0 has to name the component that holds the offset, as in a0.x; aL is written without
        // one.
        if (a->file == RegFile::Addr) {
          if (!Expect('.')) return false;
          const AsmToken& c = Tok();
          if (c.kind != AsmTok::Ident || c.text.size() != 1 || ComponentIndex(char(std::tolower(c.text[0]))) < 0)
            return Unexpected("one component of a0 (a0.x)");
          out->rel_component = uint32_t(ComponentIndex(char(std::tolower(c.text[0]))));
          ++pos_;
        }
        have_address = true;
      } else {
        return Unexpected("a0.x, aL or an offset");
      }
      if (IsPunct('+')) {
        ++pos_;
        continue;
      }
      if (!Expect(']')) return false;
      break;
    }
    out->reg.index = offset;
    out->reg.has_index = true;
  }
  // Catches a bare prefix with no brackets, such as "r" or "c". It must wait until the brackets
  // are parsed, since those can supply the index.
  if (!out->reg.has_index) return Error(name_tok, "register '" + name_tok.text + "' needs an index");
  if (IsPunct('.')) {
    ++pos_;
    const AsmToken& c = Tok();
    if (c.kind != AsmTok::Ident) return Unexpected("a swizzle or write mask");
    // The lexed word after the dot may carry modifiers as well: "xy_abs" splits into the
    // components "xy" and the suffix "abs".
    std::vector<std::string> comp = SplitUnderscores(Lower(c.text));
    ++pos_;
    if (!ParseComponents(c, comp[0], out)) return false;
    if (!ParseSourceModifiers(c, comp, 1, out)) return false;
  }
  return true;
}

// Reads to the end of the line and expects out to be empty on entry, since that is how it knows
// the first operand needs no comma before it. No operands at all is a success; callers check the
// count. A trailing comma fails because ParseOperand then finds no register.
bool Assembler::ParseOperands(std::vector<AsmOperand>* out, bool allow_number) {
  while (!AtLineEnd()) {
    if (!out->empty() && !Expect(',')) return false;
    AsmOperand o;
    if (!ParseOperand(&o, allow_number)) return false;
    out->push_back(o);
  }
  return true;
}

// Emits exactly one word on success, which the length computed in Instruction depends on.
bool Assembler::EmitDest(const AsmOperand& d, bool saturate, bool partial) {
  const AsmToken& at = *d.at;
  if (d.is_number) return Error(at, "a destination register is expected");
  if (d.mod != SrcMod::None || d.logical_not) return Error(at, "a destination takes no source modifier");
  if (d.relative) return Error(at, "relative addressing of a destination is not supported", "X5000");
  if (d.has_components && !d.mask_valid) return Error(at, "invalid write mask: components must be in xyzw order");
  Emit(DestToken(d.reg.file, d.reg.index, d.mask, saturate, partial), at);
  return true;
}

// Emits one word, or two for a relative operand. Instruction counts the same way when it writes
// the length, so a change here must be made there too.
bool Assembler::EmitSource(const AsmOperand& s) {
  const AsmToken& at = *s.at;
  if (s.is_number) return Error(at, "a register is expected, not a number");
  SrcMod mod = s.mod;
  // Since '!' is encoded as the Negate modifier below, a minus on p0 would produce the same word;
  // it is refused to keep one spelling for one meaning.
  if (s.reg.file == RegFile::Predicate && s.mod != SrcMod::None)
    return Error(at, "the predicate register is negated with '!', not '-' or _abs");
  if (s.logical_not) {
    if (s.reg.file != RegFile::Predicate) return Error(at, "'!' applies to the predicate register p0 only");
    mod = SrcMod::Negate;
  }
  Emit(SourceToken(s.reg.file, s.reg.index, s.swizzle, mod, s.relative), at);
  if (s.relative) {
    uint32_t c = s.rel_component;
    // The second word names the address register, with the chosen component repeated in all four
    // places; a0.y gives the selectors 1, 1, 1, 1.
    Emit(SourceToken(s.rel_file, 0, MakeSwizzle(c, c, c, c)), at);
  }
  return true;
}

// dcl_usage[N] reg[.mask] | dcl reg[.mask] | dcl_2d|cube|volume|1d s# ; plus _pp / _centroid
bool Assembler::Declaration(const AsmToken& op_tok, const std::vector<std::string>& parts) {
  std::optional<Usage> usage;
  uint32_t usage_index = 0;
  TextureType texture = TextureType::Unknown;
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string& p = parts[i];
    // Both suffixes are accepted and dropped; nothing of them reaches the emitted words.
    if (p == "pp" || p == "centroid") continue;
    if (p == "1d" || p == "2d" || p == "cube" || p == "volume") {
      texture = p == "1d"     ? TextureType::Tex1D
                : p == "2d"   ? TextureType::Tex2D
                : p == "cube" ? TextureType::Cube
                              : TextureType::Volume;
      continue;
    }
    // Splits off a trailing index: in "texcoord12" the loop stops at 8, leaving "texcoord" and 12.
    // Texture types were handled above and never get here.
    size_t digits = p.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(p[digits - 1]))) --digits;
    std::optional<Usage> u = ParseUsage(p.substr(0, digits));
    // Also refuses a second usage in one dcl. The limit of two digits keeps std::stoul below from
    // overflowing, and the range check then narrows 0..99 to 0..15.
    if (!u || usage || p.size() - digits > 2) return Error(op_tok, "unknown declaration '" + op_tok.text + "'");
    usage = u;
    usage_index = digits < p.size() ? uint32_t(std::stoul(p.substr(digits))) : 0;
    if (usage_index > 15) return Error(op_tok, "usage index " + std::to_string(usage_index) + " out of range (0..15)");
  }
  std::vector<AsmOperand> ops;
  if (!ParseOperands(&ops, false)) return false;
  if (ops.size() != 1) return Error(op_tok, "dcl takes one register");
  const AsmOperand& r = ops[0];
  if (r.mod != SrcMod::None || r.logical_not || r.relative)
    return Error(*r.at, "a declared register takes no modifier");
  if (r.has_components && !r.mask_valid) return Error(*r.at, "invalid write mask: components must be in xyzw order");
  RegFile f = r.reg.file;
  const bool pixel = IsPixelVersion(version_);
  uint32_t usage_word;
  if (f == RegFile::Sampler) {
    if (usage) return Error(op_tok, "a sampler is declared with its texture type (dcl_2d, dcl_cube, dcl_volume)");
    if (texture == TextureType::Unknown) texture = TextureType::Tex2D;
    // For a sampler the texture type is the useful part of this word; Position and 0 just fill the
    // usage fields.
    usage_word = UsageToken(Usage::Position, 0, texture);
  } else {
    if (texture != TextureType::Unknown) return Error(op_tok, "a texture type declares a sampler register (s#)");
    // With no usage written, the register supplies it: in a pixel shader dcl t3 becomes TexCoord
    // 3, and in major version 2 dcl v1 becomes Color 1.
    if (!usage) {
      // Registers whose meaning is fixed by their name: ps_2_0 colours and texture
      // coordinates, vPos and vFace.
      if (pixel && f == RegFile::Texture)
        usage = Usage::TexCoord, usage_index = r.reg.index;
      else if (pixel && f == RegFile::Input && MajorVersion(version_) == 2)
        usage = Usage::Color, usage_index = r.reg.index;
      else if (f == RegFile::MiscType)
        usage = r.reg.index == kMiscPosition ? Usage::Position : Usage::Sample;
      else
        return Error(op_tok, "dcl of this register needs a usage (dcl_texcoord0, dcl_color ...)", "X5000");
    }
    usage_word = UsageToken(*usage, usage_index);
  }
  // The length 2 counts the words after this one: the usage word and the register word.
  Emit(InstructionToken(Opcode::Dcl, 2), op_tok);
  Emit(usage_word, op_tok);
  Emit(DestToken(f, r.reg.index, f == RegFile::Sampler ? 0xF : r.mask), *r.at);
  return true;
}

// def c#, f, f, f, f | defi i#, n, n, n, n | defb b#, true|false
bool Assembler::Definition(const AsmToken& op_tok, Opcode op) {
  std::vector<AsmOperand> ops;
  if (!ParseOperands(&ops, true)) return false;
  // The register plus its values: 1 + 1 for defb and 1 + 4 for def and defi. Each takes one word,
  // so the same number serves as the instruction length below.
  const size_t want = op == Opcode::Defb ? 2 : 5;
  const RegFile file = op == Opcode::Def ? RegFile::Const : op == Opcode::Defi ? RegFile::ConstInt : RegFile::ConstBool;
  if (ops.size() != want)
    return Error(op_tok,
                 std::string(op_tok.text) + " takes a register and " + (want == 2 ? "one value" : "four values"));
  if (ops[0].is_number || ops[0].reg.file != file || ops[0].has_components || ops[0].relative ||
      ops[0].mod != SrcMod::None)
    return Error(*ops[0].at, std::string(op_tok.text) + " defines a " + RegFileName(file) + "# register");
  if (ps1_minor_ && ops[0].reg.index >= 8) return Error(*ops[0].at, "ps_1_x has the constants c0 to c7", "X5000");
  // Words go out before the values are checked. If a value turns out bad, Run cuts the words of
  // the whole statement off again.
  Emit(InstructionToken(op, uint32_t(want)), op_tok);
  Emit(DestToken(file, ops[0].reg.index, 0xF), *ops[0].at);
  for (size_t i = 1; i < want; ++i) {
    const AsmOperand& v = ops[i];
    if (!v.is_number) return Error(*v.at, "a number is expected");
    uint32_t bits;
    if (op == Opcode::Defb) {
      if (v.number != "true" && v.number != "false") return Error(*v.at, "defb takes true or false");
      bits = v.number == "true" ? 1 : 0;
    } else if (v.number == "true" || v.number == "false") {
      return Error(*v.at, "a number is expected");
    } else if (op == Opcode::Def) {
      // Removes a float suffix so that strtof consumes the whole text: "1.5f" becomes "1.5".
      // Hexadecimal text is left alone, because the last f of "0x1f" is a digit.
      std::string s = v.number;
      if (!s.empty() && (s.back() == 'f' || s.back() == 'F' || s.back() == 'h' || s.back() == 'H') &&
          s.find("0x") == std::string::npos)
        s.pop_back();
      char* end = nullptr;
      float f = std::strtof(s.c_str(), &end);
      if (*end) return Error(*v.at, "invalid number '" + v.number + "'");
      // The word holds the bit pattern of the float, not a converted integer: 1.0 is stored as
      // 0x3F800000. memcpy copies it without breaking the aliasing rules.
      std::memcpy(&bits, &f, 4);
    } else {
      char* end = nullptr;
      errno = 0;
      long long n = std::strtoll(v.number.c_str(), &end, 0);
      // Parsing goes through long long so that values outside 32 bits are seen and refused instead
      // of being cut down; -2147483648 is still accepted.
      if (*end || errno || n < INT32_MIN || n > INT32_MAX) return Error(*v.at, "invalid integer '" + v.number + "'");
      int32_t i32 = int32_t(n);
      std::memcpy(&bits, &i32, 4);
    }
    Emit(bits, *v.at);
  }
  return true;
}

// Works in the order modifiers, operands, table lookup, checks, output. The operands have to be
// parsed before the lookup because the form of `if` depends on the first one. A null predicate
// means the instruction is unconditional.
bool Assembler::Instruction(const AsmToken& op_tok, const std::vector<std::string>& parts,
                            const AsmOperand* predicate) {
  bool saturate = false, partial = false;
  uint32_t shift = 0;  // ps_1_x result scale: 1..3 = x2, x4, x8; 4..6 = d2, d4, d8
  std::optional<Compare> compare;
  std::string name = parts[0];
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string& m = parts[i];
    if (m == "sat")
      saturate = true;
    else if (m == "pp")
      partial = true;
    else if (m == "centroid")
      continue;
    else if (auto c = ParseCompare(m); c && !compare)
      compare = c;
    else if (m == "x2" || m == "x4" || m == "x8" || m == "d2" || m == "d4" || m == "d8") {
      if (!ps1_minor_)
        return Error(op_tok, "instruction modifier _" + m + " is only available in ps_1_x shaders", "X5000");
      shift = m == "x2" ? 1 : m == "x4" ? 2 : m == "x8" ? 3 : m == "d2" ? 4 : m == "d4" ? 5 : 6;
    } else
      return Error(op_tok, "unknown instruction '" + op_tok.text + "'");
  }
  std::vector<AsmOperand> ops;
  if (!ParseOperands(&ops, false)) return false;
  // ps_1_x statements leave here, after the shared modifier and operand parsing, and do not go
  // through the opcode table lookup below. The _pp flag is not passed on.
  if (ps1_minor_) {
    if (compare) return Error(op_tok, "unknown instruction '" + op_tok.text + "'");
    return Ps1Instruction(op_tok, name, saturate, shift, ops);
  }
  // The precision variants run as their full-precision forms.
  if (name == "expp") name = "exp";
  if (name == "logp") name = "log";
  bool predicate_operand = !ops.empty() && ops[0].reg.file == RegFile::Predicate && name == "if";
  const OpInfo* info = FindByName(name, compare.has_value(), predicate_operand);
  if (!info) {
    // Looks the name up again with the opposite comparison setting, purely to choose a better
    // message: a hit means the instruction exists but its comparison suffix is missing or
    // unwanted.
    bool known = FindByName(name, !compare.has_value(), predicate_operand) != nullptr;
    if (known)
      return Error(op_tok,
                   compare ? "'" + name + "' takes no comparison" : "'" + name + "' needs a comparison (_gt, _lt ...)");
    return Error(op_tok, "unknown instruction '" + op_tok.text + "'");
  }
  if (!OpAllowed(*info, version_))
    return Error(op_tok, "instruction '" + name + "' is not supported in " + ProfileName(version_), "X5000");
  if (saturate && !info->has_dest) return Error(op_tok, "_sat needs a destination register");
  // The source count depends on the version as well as on the opcode, so the same mnemonic can
  // take a different number of operands in different profiles.
  size_t want = (info->has_dest ? 1 : 0) + SourceCount(*info, version_);
  // sgn names two scratch temporaries, which the device computing it exactly does not need.
  if (info->op == Opcode::Sgn && ops.size() == want + 2) ops.resize(want);
  if (ops.size() != want)
    return Error(op_tok, "'" + name + "' takes " + std::to_string(want) + " operand" + (want == 1 ? "" : "s") +
                             ", not " + std::to_string(ops.size()));
  // Counts the words after the instruction word: one per operand, one more for each relative
  // operand, and one for the predicate. mul r0, c[a0.x], r1 gives 3 + 1 = 4, or 5 when predicated.
  // It must agree with what EmitDest and EmitSource write.
  uint32_t length = 0;
  for (size_t i = 0; i < ops.size(); ++i) length += 1 + (ops[i].relative ? 1 : 0);
  if (predicate) length += 1;
  Emit(InstructionToken(info->op, length, compare ? uint32_t(*compare) : 0, predicate != nullptr), op_tok);
  size_t first_src = 0;
  if (info->has_dest) {
    if (!EmitDest(ops[0], saturate, partial)) return false;
    first_src = 1;
  }
  for (size_t i = first_src; i < ops.size(); ++i)
    if (!EmitSource(ops[i])) return false;
  if (predicate && !EmitSource(*predicate)) return false;
  return true;
}

// statement = [predicate] opcode operands
bool Assembler::Statement() {
  // Holds a copy of the parsed operand for the length of this call; Instruction receives a pointer
  // to it, or null when the statement has no predicate.
  std::optional<AsmOperand> predicate;
  if (IsPunct('(')) {
    ++pos_;
    AsmOperand p;
    if (!ParseOperand(&p, false)) return false;
    if (p.reg.file != RegFile::Predicate || p.relative || p.mod != SrcMod::None)
      return Error(*p.at, "an instruction is predicated on p0 or !p0");
    if (!Expect(')')) return false;
    predicate = p;
  }
  if (ps1_minor_ && IsPunct('+')) ++pos_;  // co-issued: the pairs run one after the other
  const AsmToken& op_tok = Tok();
  if (op_tok.kind != AsmTok::Ident) return Unexpected("an instruction");
  std::vector<std::string> parts = SplitUnderscores(Lower(op_tok.text));
  ++pos_;
  bool ok;
  if (parts[0] == "dcl" || parts[0] == "def" || parts[0] == "defi" || parts[0] == "defb") {
    if (predicate) return Error(op_tok, "'" + parts[0] + "' cannot be predicated");
    if (parts[0] == "dcl" && ps1_minor_) return Error(op_tok, "ps_1_x shaders declare nothing", "X5000");
    if (parts[0] == "dcl")
      ok = Declaration(op_tok, parts);
    else if (parts.size() > 1)
      return Error(op_tok, "unknown instruction '" + op_tok.text + "'");
    else
      ok = Definition(op_tok, parts[0] == "def" ? Opcode::Def : parts[0] == "defi" ? Opcode::Defi : Opcode::Defb);
  } else {
    ok = Instruction(op_tok, parts, predicate ? &*predicate : nullptr);
  }
  // Leftover tokens make the statement fail even though its words were already emitted; Run then
  // removes them.
  if (ok && !AtLineEnd()) return Unexpected(nullptr);
  return ok;
}

// Decodes the first word_count words (whole statements) with an end token after them.
bool Assembler::Decodes(size_t word_count, std::string* why) const {
  // Works on a copy with its own end token, so words_ is untouched and any statement boundary can
  // be tested as if the program stopped there.
  std::vector<uint32_t> prefix(words_.begin(), words_.begin() + std::ptrdiff_t(word_count));
  prefix.push_back(kEndToken);
  Program program;
  return Program::Decode(prefix.data(), prefix.size(), &program, why);
}

// The statement the decoder's verdict is about: the one holding the word it names, or, for
// a fault found once the whole program is read (flow control, subroutines), the first
// statement whose inclusion makes the program's beginning fail the same way (a binary search).
const AsmToken* Assembler::FaultingStatement(const std::string& why) const {
  size_t at = why.find(" at word ");
  size_t word = at == std::string::npos ? 0 : std::strtoul(why.c_str() + at + 9, nullptr, 10);
  // word_line_ runs parallel to words_, so a word number leads straight to its token. Zero here
  // means that the message names no usable word, and the search below takes over.
  if (word > 0 && word < word_line_.size()) return word_line_[word];
  // Flow control left open is known only at the end of the program, so the error points at the
  // last word's token, which is that of the end token.
  if (why.find("unclosed flow control") != std::string::npos) return word_line_.back();
  // Each step keeps the first failing statement within lo..hi. The search relies on a prefix that
  // fails this way continuing to do so as statements are added.
  size_t lo = 0, hi = statement_ends_.size() - 1;  // statement_ends_[hi] fails the same way
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    std::string mid_why;
    if (!Decodes(statement_ends_[mid], &mid_why) && mid_why == why)
      hi = mid;
    else
      lo = mid + 1;
  }
  // A statement begins where the one before it ended. With ends {1, 4, 7} and lo = 2 this takes
  // word 4, the first word of the third entry; entry 0 is the version.
  return word_line_[lo == 0 ? 0 : statement_ends_[lo - 1]];
}

// Good for one call per Assembler, since a successful run moves words_ into the result.
AssembleResult Assembler::Run() {
  // Lexer errors are reported first, but parsing still goes on, so that one run can list both
  // kinds. Any error keeps bytecode from being returned.
  for (const AsmLexError& e : lex_.errors) {
    AsmToken at;
    at.file = e.file, at.line = e.line, at.col = e.col;
    Error(at, e.message);
  }
  bool have_version = false;
  while (Tok().kind != AsmTok::End) {
    if (Tok().kind == AsmTok::Newline) {
      ++pos_;
      continue;
    }
    // Remembered so that a failed statement can be undone as a whole, including words emitted
    // before its error was found.
    size_t words_before = words_.size();
    bool ok = have_version ? Statement() : (have_version = Version()) && (AtLineEnd() || Unexpected(nullptr));
    if (!ok) {
      // Both vectors are cut to the same size to stay parallel.
      words_.resize(words_before);
      word_line_.resize(words_before);
    } else if (words_.size() > words_before) {
      // Boundaries for the search in FaultingStatement. A statement that emits nothing is not
      // recorded, so each entry ends at least one word.
      statement_ends_.push_back(words_.size());
      if (!have_version) break;  // without a profile nothing after it can be checked
    }
    // Resumes at the next line after an error as well, so one bad statement does not hide errors
    // in later ones.
    SkipLine();
  }
  if (!have_version && errors_ == 0) Error(Tok(), "shader version expected (vs_2_0, ps_2_0 ...)");
  AssembleResult result;
  if (errors_ == 0) {
    if (ps1_minor_) Ps1Finish();
    Emit(kEndToken, Tok());
    std::string why;
    // Excludes the end token just emitted, because Decodes appends its own. This check runs only
    // when parsing was clean, as a program with statements cut out would give misleading verdicts.
    if (!Decodes(words_.size() - 1, &why)) {
      // Drops the text up to the first ": " of the decoder's message; the position is supplied by
      // the token instead. FaultingStatement still gets the full text, which it has to compare and
      // search.
      size_t colon = why.find(": ");
      Error(*FaultingStatement(why), colon == std::string::npos ? why : why.substr(colon + 2), "X5000");
    }
  }
  result.ok = errors_ == 0;
  if (result.ok) result.words = std::move(words_);
  // Messages are joined with line breaks between them and none after the last. They are returned
  // on success too, whatever they contain.
  for (size_t i = 0; i < messages_.size(); ++i) result.messages += (i ? "\n" : "") + messages_[i];
  return result;
}

// Builds a fresh Assembler for each call, so no parser state carries over from one shader to the
// next.
AssembleResult Assemble(std::string_view source, std::string_view file_name) {
  return Assembler(source, file_name).Run();
}

}  // namespace lumaveil::shader
