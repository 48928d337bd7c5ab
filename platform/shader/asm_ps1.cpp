// ps_1_1 to ps_1_4 programs, lowered to ps_2_0 as they are assembled.
//
// Registers: r0..r1 (r0..r5 in ps_1_4) stay r0..r5; in ps_1_1-1_3 a t# register holds what a
// texture instruction wrote and becomes r6..r9, while the coordinates it was computed from
// are ps_2_0's t#; in ps_1_4 t# are the coordinates. v0/v1 and c0..c7 keep their names.
// Scratch temporaries for modified sources are r2..r4 (ps_1_1-1_3) or r6..r8 (ps_1_4); the
// lowering's literals live in c29..c31. r0 is the colour: it is copied to oC0 at the end.
// Stage N's texture is sampled through s#N; the declarations are made on first use and placed
// before the instructions.
//
// Source modifiers become an instruction each into a scratch register (_bias: x - 0.5, _bx2:
// 2x - 1, _x2: 2x, 1-x), negation stays a source modifier; result shifts (_x2 ... _d8) are a
// multiply after the instruction. Intermediate values are not clamped to the range of ps_1_x
// hardware; _sat clamps to [0, 1]. bem, texbem, texbeml, texm3x3spec, texm3x3vspec,
// texm3x2depth and texdepth (which need per-stage bump or depth state) are rejected.
#include <cstring>

#include "asm_parser.h"
#include "interpreter.h"
#include "opinfo.h"

namespace lumaveil::shader {

namespace {

constexpr uint32_t kHalfOneTwoMinusOne = 31;  // c31 = (0.5, 1, 2, -1)
constexpr uint32_t kShifts = 30;              // c30 = (2, 4, 8, 0.5)
constexpr uint32_t kSmallShifts = 29;         // c29 = (0.25, 0.125, 0, 0)

AsmOperand Reg(RegFile file, uint32_t index, uint32_t mask = 0xF, uint32_t swizzle = kSwizzleIdentity) {
  AsmOperand o;
  o.reg = {file, index, true};
  o.mask = mask;
  o.swizzle = swizzle;
  return o;
}

uint32_t Replicate(uint32_t c) { return MakeSwizzle(c, c, c, c); }

}  // namespace

AsmOperand Assembler::Ps1Scratch(uint32_t k) const { return Reg(RegFile::Temp, (ps1_minor_ == 4 ? 6 : 2) + k); }

AsmOperand Assembler::Ps1Constant(uint32_t reg, uint32_t component) {
  if (!ps1_constants_) {
    static const float kValues[3][4] = {{0.25f, 0.125f, 0, 0}, {2, 4, 8, 0.5f}, {0.5f, 1, 2, -1}};
    const AsmToken& at = *word_line_[0];
    for (uint32_t i = 0; i < 3; ++i) {
      Emit(InstructionToken(Opcode::Def, 5), at);
      Emit(DestToken(RegFile::Const, kSmallShifts + i, 0xF), at);
      for (float f : kValues[i]) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        Emit(bits, at);
      }
    }
    ps1_constants_ = true;
  }
  return Reg(RegFile::Const, reg, 0xF, Replicate(component));
}

// Declares a texture-coordinate (t#), colour (v#) or sampler (s#) register once. The
// declarations are kept apart and placed before the instructions when the program is complete.
void Assembler::Ps1Declare(RegFile file, uint32_t index, TextureType texture, const AsmToken& at) {
  uint32_t& seen = ps1_declared_[file == RegFile::Texture ? 0 : file == RegFile::Input ? 1 : 2];
  if (seen & (1u << index)) return;
  seen |= 1u << index;
  const uint32_t usage = file == RegFile::Sampler
                             ? UsageToken(Usage::Position, 0, texture)
                             : UsageToken(file == RegFile::Texture ? Usage::TexCoord : Usage::Color, index);
  for (uint32_t w : {InstructionToken(Opcode::Dcl, 2), usage, DestToken(file, index, 0xF)}) {
    ps1_declarations_.push_back(w);
    ps1_declaration_lines_.push_back(&at);
  }
}

bool Assembler::Ps1Emit(Opcode op, const AsmOperand& dest, bool saturate, std::initializer_list<AsmOperand> sources,
                        const AsmToken& at) {
  const OpInfo* info = FindOpInfo(op);
  uint32_t length = (info->has_dest ? 1 : 0) + uint32_t(sources.size());
  Emit(InstructionToken(op, length), at);
  AsmOperand d = dest;
  d.at = &at;
  if (info->has_dest && !EmitDest(d, saturate, false)) return false;
  for (AsmOperand s : sources) {
    s.at = &at;
    if (!EmitSource(s)) return false;
  }
  return true;
}

// The ps_2_0 register for a ps_1_x one. texcoord: a t# operand names the coordinates.
bool Assembler::Ps1Map(const AsmOperand& o, bool texcoord, AsmOperand* out) {
  const AsmToken& at = *o.at;
  const bool v14 = ps1_minor_ == 4;
  const uint32_t i = o.reg.index;
  *out = o;
  if (o.relative) return Error(at, "ps_1_x has no relative addressing", "X5000");
  if (o.mod == SrcMod::Abs || o.mod == SrcMod::NegateAbs) return Error(at, "ps_1_x has no _abs modifier", "X5000");
  bool ok = false;
  switch (o.reg.file) {
    case RegFile::Temp:
      ok = i < (v14 ? 6u : 2u);
      break;
    case RegFile::Input:
      ok = i < 2;
      if (ok) Ps1Declare(RegFile::Input, i, TextureType::Unknown, at);
      break;
    case RegFile::Const:
      ok = i < 8;
      break;
    case RegFile::Texture:
      ok = i < (v14 ? 6u : 4u);
      if (!ok) break;
      if (v14 || texcoord) {
        Ps1Declare(RegFile::Texture, i, TextureType::Unknown, at);
      } else {
        out->reg = {RegFile::Temp, 6 + i, true};
      }
      break;
    default:
      break;
  }
  if (!ok)
    return Error(at,
                 "register " + std::string(RegFileName(o.reg.file)) + std::to_string(i) + " not available in ps_1_" +
                     std::to_string(ps1_minor_),
                 "X5000");
  return true;
}

// A source with its ps_1_x modifiers applied, in scratch register `scratch` when it has any.
bool Assembler::Ps1Source(const AsmOperand& src, uint32_t scratch, AsmOperand* out) {
  AsmOperand mapped;
  if (!Ps1Map(src, false, &mapped)) return false;
  const bool negate = mapped.mod == SrcMod::Negate;
  mapped.mod = SrcMod::None;
  if (!src.bias && !src.bx2 && !src.x2 && !src.invert) {
    *out = mapped;
    out->mod = negate ? SrcMod::Negate : SrcMod::None;
    return true;
  }
  const AsmToken& at = *src.at;
  AsmOperand s = Ps1Scratch(scratch);
  AsmOperand value = mapped;
  bool ok = true;
  if (src.bias) {
    AsmOperand half = Ps1Constant(kHalfOneTwoMinusOne, 0);
    half.mod = SrcMod::Negate;
    ok = Ps1Emit(Opcode::Add, s, false, {value, half}, at);
    value = s;
  } else if (src.bx2) {
    ok = Ps1Emit(Opcode::Mad, s, false,
                 {value, Ps1Constant(kHalfOneTwoMinusOne, 2), Ps1Constant(kHalfOneTwoMinusOne, 3)}, at);
    value = s;
  } else if (src.x2) {
    ok = Ps1Emit(Opcode::Add, s, false, {value, value}, at);
    value = s;
  }
  if (ok && src.invert) {
    value.mod = SrcMod::Negate;
    ok = Ps1Emit(Opcode::Add, s, false, {value, Ps1Constant(kHalfOneTwoMinusOne, 1)}, at);
  }
  *out = s;
  out->mod = negate ? SrcMod::Negate : SrcMod::None;
  return ok;
}

bool Assembler::Ps1Instruction(const AsmToken& op_tok, const std::string& name, bool saturate, uint32_t shift,
                               std::vector<AsmOperand>& ops) {
  static const char* const kAddress[] = {"tex",        "texcoord",   "texkill",    "texld",
                                         "texcrd",     "texreg2ar",  "texreg2gb",  "texreg2rgb",
                                         "texm3x2pad", "texm3x2tex", "texm3x3pad", "texm3x3tex",
                                         "texm3x3",    "texdp3",     "texdp3tex",  "phase"};
  static const char* const kUnsupported[] = {"bem",          "texbem",       "texbeml", "texm3x3spec",
                                             "texm3x3vspec", "texm3x2depth", "texdepth"};
  for (const char* n : kUnsupported)
    if (name == n) return Error(op_tok, "'" + name + "' is not supported by this device", "X5000");
  for (const char* n : kAddress) {
    if (name != n) continue;
    if (saturate || shift) return Error(op_tok, "'" + name + "' takes no result modifier");
    return Ps1TextureAddress(op_tok, name, ops);
  }
  return Ps1Arithmetic(op_tok, name, saturate, shift, ops);
}

bool Assembler::Ps1Arithmetic(const AsmToken& op_tok, const std::string& name, bool saturate, uint32_t shift,
                              std::vector<AsmOperand>& ops) {
  struct Arith {
    const char* name;
    Opcode op;
    uint32_t sources;
    uint32_t min_minor;
  };
  static const Arith kOps[] = {
      {"nop", Opcode::Nop, 0, 1}, {"mov", Opcode::Mov, 1, 1}, {"add", Opcode::Add, 2, 1}, {"sub", Opcode::Sub, 2, 1},
      {"mul", Opcode::Mul, 2, 1}, {"mad", Opcode::Mad, 3, 1}, {"lrp", Opcode::Lrp, 3, 1}, {"dp3", Opcode::Dp3, 2, 1},
      {"dp4", Opcode::Dp4, 2, 2}, {"cmp", Opcode::Cmp, 3, 2}, {"cnd", Opcode::Cmp, 3, 1},
  };
  const Arith* a = nullptr;
  for (const Arith& k : kOps)
    if (name == k.name) a = &k;
  if (!a) return Error(op_tok, "unknown instruction '" + op_tok.text + "'");
  if (ps1_minor_ < a->min_minor)
    return Error(op_tok, "instruction '" + name + "' is not supported in ps_1_" + std::to_string(ps1_minor_), "X5000");
  const size_t want = a->op == Opcode::Nop ? 0 : 1 + a->sources;
  if (ops.size() != want)
    return Error(op_tok,
                 "'" + name + "' takes " + std::to_string(want) + " operands, not " + std::to_string(ops.size()));
  if (a->op == Opcode::Nop) return Ps1Emit(Opcode::Nop, AsmOperand(), false, {}, op_tok);
  AsmOperand dest;
  if (!Ps1Map(ops[0], false, &dest)) return false;
  if (dest.reg.file != RegFile::Temp) return Error(*ops[0].at, "the destination must be an r# (or t#) register");
  if (ops[0].bias || ops[0].bx2 || ops[0].x2 || ops[0].invert || ops[0].mod != SrcMod::None)
    return Error(*ops[0].at, "a destination takes no source modifier");
  if (ops[0].has_components && !ops[0].mask_valid) return Error(*ops[0].at, "invalid write mask");
  AsmOperand src[3];
  for (uint32_t k = 0; k < a->sources; ++k)
    if (!Ps1Source(ops[1 + k], k, &src[k])) return false;
  const bool sat_now = saturate && shift == 0;
  bool ok;
  if (name == "cnd") {
    // d = s0 > 0.5 ? s1 : s2, as cmp on 0.5 - s0 (>= 0 picks s2).
    AsmOperand s = Ps1Scratch(0), cond = src[0];
    cond.mod = cond.mod == SrcMod::Negate ? SrcMod::None : SrcMod::Negate;
    ok = Ps1Emit(Opcode::Add, s, false, {cond, Ps1Constant(kHalfOneTwoMinusOne, 0)}, op_tok) &&
         Ps1Emit(Opcode::Cmp, dest, sat_now, {s, src[2], src[1]}, op_tok);
  } else if (a->sources == 1) {
    ok = Ps1Emit(a->op, dest, sat_now, {src[0]}, op_tok);
  } else if (a->sources == 2) {
    ok = Ps1Emit(a->op, dest, sat_now, {src[0], src[1]}, op_tok);
  } else {
    ok = Ps1Emit(a->op, dest, sat_now, {src[0], src[1], src[2]}, op_tok);
  }
  if (ok && shift) {
    AsmOperand value = dest;
    value.swizzle = kSwizzleIdentity;
    AsmOperand factor = shift <= 3   ? Ps1Constant(kShifts, shift - 1)
                        : shift == 4 ? Ps1Constant(kShifts, 3)
                                     : Ps1Constant(kSmallShifts, shift - 5);
    ok = Ps1Emit(Opcode::Mul, dest, saturate, {value, factor}, op_tok);
  }
  return ok;
}

// Texture addressing: sampling, coordinates and the texm3x* matrix chains.
bool Assembler::Ps1TextureAddress(const AsmToken& op_tok, const std::string& name, std::vector<AsmOperand>& ops) {
  const bool v14 = ps1_minor_ == 4;
  auto need = [&](size_t n) {
    if (ops.size() == n) return true;
    return Error(op_tok, "'" + name + "' takes " + std::to_string(n) + " operand" + (n == 1 ? "" : "s") + ", not " +
                             std::to_string(ops.size()));
  };
  auto version_is = [&](bool ok) {
    return ok ||
           Error(op_tok, "instruction '" + name + "' is not supported in ps_1_" + std::to_string(ps1_minor_), "X5000");
  };
  auto t_register = [&](const AsmOperand& o) {
    return o.reg.file == RegFile::Texture || Error(*o.at, "'" + name + "' takes a t# register here");
  };
  if (name == "phase") return version_is(v14) && need(0);
  if (name == "texkill") {
    if (!need(1)) return false;
    AsmOperand s;
    if (!Ps1Map(ops[0], true, &s)) return false;
    s.swizzle = kSwizzleIdentity;
    return Ps1Emit(Opcode::Texkill, AsmOperand(), false, {s}, op_tok);
  }
  if (name == "texld" || name == "texcrd") {
    if (!version_is(v14) || !need(2)) return false;
    if (ops[0].reg.file != RegFile::Temp || ops[0].reg.index >= 6)
      return Error(*ops[0].at, "'" + name + "' writes an r# register");
    if (name == "texld" && ops[1].reg.file == RegFile::Temp && ops[1].reg.index >= 6)
      return Error(*ops[1].at, "register r" + std::to_string(ops[1].reg.index) + " not available in ps_1_4", "X5000");
    if (name == "texcrd" && !t_register(ops[1])) return false;
    AsmOperand dest = ops[0], coords;
    if (!Ps1Map(ops[1], true, &coords)) return false;
    coords.swizzle = kSwizzleIdentity;
    if (name == "texld") {
      const uint32_t stage = dest.reg.index;
      Ps1Declare(RegFile::Sampler, stage, TextureType::Tex2D, op_tok);
      AsmOperand sampler = Reg(RegFile::Sampler, stage);
      if (coords.divide == 'w') return Ps1Emit(Opcode::Texldp, dest, false, {coords, sampler}, op_tok);
      if (coords.divide == 'z') {
        AsmOperand s = Ps1Scratch(0), z = coords;
        z.swizzle = Replicate(2);
        AsmOperand sx = s;
        sx.swizzle = Replicate(0);
        if (!Ps1Emit(Opcode::Rcp, Reg(RegFile::Temp, s.reg.index, 0x1), false, {z}, op_tok) ||
            !Ps1Emit(Opcode::Mul, Reg(RegFile::Temp, s.reg.index, 0x3), false, {coords, sx}, op_tok))
          return false;
        coords = s;
      }
      return Ps1Emit(Opcode::Texld, dest, false, {coords, sampler}, op_tok);
    }
    if (!coords.divide) return Ps1Emit(Opcode::Mov, dest, false, {coords}, op_tok);
    // texcrd with _dz / _dw: (x/q, y/q, 1, 1).
    AsmOperand s = Ps1Scratch(0), q = coords;
    q.swizzle = Replicate(coords.divide == 'z' ? 2 : 3);
    AsmOperand sx = s;
    sx.swizzle = Replicate(0);
    AsmOperand xy = dest, rest = dest;
    xy.mask = dest.mask & 0x3;
    rest.mask = dest.mask & 0xC;
    if (!Ps1Emit(Opcode::Rcp, Reg(RegFile::Temp, s.reg.index, 0x1), false, {q}, op_tok)) return false;
    if (xy.mask && !Ps1Emit(Opcode::Mul, xy, false, {coords, sx}, op_tok)) return false;
    return !rest.mask || Ps1Emit(Opcode::Mov, rest, false, {Ps1Constant(kHalfOneTwoMinusOne, 1)}, op_tok);
  }
  // ps_1_1-1_3 addressing: the first operand is the t# written (and whose coordinates are read).
  if (!version_is(!v14) || ops.empty() || !t_register(ops[0])) return false;
  const uint32_t n = ops[0].reg.index;
  if (n >= 4)
    return Error(*ops[0].at, "register t" + std::to_string(n) + " not available in ps_1_" + std::to_string(ps1_minor_),
                 "X5000");
  const AsmOperand result = Reg(RegFile::Temp, 6 + n);
  AsmOperand coords;
  if (!Ps1Map(ops[0], true, &coords)) return false;
  coords.swizzle = kSwizzleIdentity;
  auto sample = [&](const AsmOperand& at_coords, TextureType type) {
    Ps1Declare(RegFile::Sampler, n, type, op_tok);
    return Ps1Emit(Opcode::Texld, result, false, {at_coords, Reg(RegFile::Sampler, n)}, op_tok);
  };
  auto masked = [&](uint32_t mask) { return Reg(RegFile::Temp, 6 + n, mask); };
  auto one = [&] { return Ps1Constant(kHalfOneTwoMinusOne, 1); };
  if (name == "tex") return need(1) && sample(coords, TextureType::Tex2D);
  if (name == "texcoord")
    return need(1) && Ps1Emit(Opcode::Mov, masked(0x7), true, {coords}, op_tok) &&
           Ps1Emit(Opcode::Mov, masked(0x8), false, {one()}, op_tok);
  if (!need(2) || !t_register(ops[1])) return false;
  AsmOperand source;
  if (!Ps1Source(ops[1], 0, &source)) return false;
  if (name == "texreg2ar" || name == "texreg2gb" || name == "texreg2rgb") {
    if (name == "texreg2rgb" && !version_is(ps1_minor_ >= 2)) return false;
    AsmOperand s = Ps1Scratch(1);
    if (name == "texreg2rgb") return Ps1Emit(Opcode::Mov, s, false, {source}, op_tok) && sample(s, TextureType::Volume);
    // (u, v) = (a, r) or (g, b), one replicated component each: ps_2_0 has no .wx swizzle.
    const bool ar = name == "texreg2ar";
    AsmOperand u = source, v = source;
    u.swizzle = Replicate(ar ? 3 : 1);
    v.swizzle = Replicate(ar ? 0 : 2);
    return Ps1Emit(Opcode::Mov, Reg(RegFile::Temp, s.reg.index, 0x1), false, {u}, op_tok) &&
           Ps1Emit(Opcode::Mov, Reg(RegFile::Temp, s.reg.index, 0x2), false, {v}, op_tok) &&
           sample(s, TextureType::Tex2D);
  }
  if (name == "texdp3" || name == "texdp3tex") {
    if (!version_is(ps1_minor_ >= 2)) return false;
    if (name == "texdp3") return Ps1Emit(Opcode::Dp3, result, false, {coords, source}, op_tok);
    return Ps1Emit(Opcode::Dp3, masked(0x1), false, {coords, source}, op_tok) &&
           Ps1Emit(Opcode::Mov, masked(0x2), false, {Ps1Constant(kSmallShifts, 2)}, op_tok) &&
           sample(result, TextureType::Tex1D);
  }
  // The matrix chains: each pad line keeps its row's dot product in its own t#.x.
  const bool pad = name == "texm3x2pad" || name == "texm3x3pad";
  if (pad) {
    ps1_pads_.push_back(n);
    return Ps1Emit(Opcode::Dp3, masked(0x1), false, {coords, source}, op_tok);
  }
  if (name == "texm3x3" && !version_is(ps1_minor_ >= 2)) return false;
  const size_t rows = name == "texm3x2tex" ? 2 : 3;
  if (ps1_pads_.size() + 1 < rows)
    return Error(op_tok, "'" + name + "' needs " + std::to_string(rows - 1) + " pad instructions before it", "X5000");
  std::vector<uint32_t> pads(ps1_pads_.end() - std::ptrdiff_t(rows - 1), ps1_pads_.end());
  ps1_pads_.clear();
  const uint32_t last = rows == 2 ? 0x2 : 0x4;
  if (!Ps1Emit(Opcode::Dp3, masked(last), false, {coords, source}, op_tok)) return false;
  for (size_t r = 0; r + 1 < rows; ++r) {
    AsmOperand row = Reg(RegFile::Temp, 6 + pads[r], 0xF, Replicate(0));
    if (!Ps1Emit(Opcode::Mov, masked(1u << r), false, {row}, op_tok)) return false;
  }
  if (name == "texm3x3") return Ps1Emit(Opcode::Mov, masked(0x8), false, {one()}, op_tok);
  return sample(result, rows == 2 ? TextureType::Tex2D : TextureType::Cube);
}

// The colour of a ps_1_x program is what r0 holds at the end; the declarations go after the
// version, before every instruction.
void Assembler::Ps1Finish() {
  const AsmToken& at = Tok();
  Ps1Emit(Opcode::Mov, Reg(RegFile::ColorOut, 0), false, {Reg(RegFile::Temp, 0)}, at);
  const size_t n = ps1_declarations_.size();
  words_.insert(words_.begin() + 1, ps1_declarations_.begin(), ps1_declarations_.end());
  word_line_.insert(word_line_.begin() + 1, ps1_declaration_lines_.begin(), ps1_declaration_lines_.end());
  for (size_t& end : statement_ends_)
    if (end > 1) end += n;
}

}  // namespace lumaveil::shader
