// Decoding and validation: turns bytecode words into a Program once, rejecting anything the
// interpreter could not run safely (the interpreter itself then never checks a bound).
#include <algorithm>
#include <cstring>
#include <string>

#include "interpreter.h"
#include "opinfo.h"
#include "validity.h"

namespace lumaveil::shader {

namespace {

bool Readable(RegFile f) {
  switch (f) {
    case RegFile::Temp:
    case RegFile::Input:
    case RegFile::Const:
    case RegFile::ConstInt:
    case RegFile::ConstBool:
    case RegFile::Sampler:
    case RegFile::Texture:
    case RegFile::Addr:
    case RegFile::Loop:
    case RegFile::Predicate:
    case RegFile::MiscType:
    case RegFile::Label:
      return true;
    default:
      return false;
  }
}

bool Writable(RegFile f) {
  switch (f) {
    case RegFile::Temp:
    case RegFile::Addr:
    case RegFile::Predicate:
    case RegFile::RastOut:
    case RegFile::AttrOut:
    case RegFile::TexCrdOut:
    case RegFile::Output:
    case RegFile::ColorOut:
    case RegFile::DepthOut:
      return true;
    default:
      return false;
  }
}

}  // namespace

class Decoder {
 public:
  Decoder(const uint32_t* w, size_t n, Program* p, std::string* e, const ShaderCaps& caps)
      : words_(w), count_(n), prog_(p), error_(e), caps_(caps) {}

  bool Run();

 private:
  bool Fail(const std::string& why) {
    if (error_) *error_ = "shader bytecode rejected at word " + std::to_string(pos_) + ": " + why;
    return false;
  }
  bool CheckIndex(RegFile f, uint32_t index) {
    uint32_t fi = uint32_t(f);
    if (fi >= uint32_t(RegFile::Count)) return Fail("unknown register file " + std::to_string(fi));
    if (index >= rules_.registers[fi]) {
      return Fail(std::string("register ") + RegFileName(f) + std::to_string(index) + " not available in " +
                  ProfileName(prog_->version_));
    }
    uint32_t& used = prog_->used_[fi];
    if (index + 1 > used) used = index + 1;
    return true;
  }
  bool ReadDest(const uint32_t* p, DestOperand* d);
  bool ReadSource(const uint32_t* p, size_t avail, Operand* s, size_t* consumed);
  bool Link();
  bool CheckProgramRules(const std::vector<Instruction>& code);

  const uint32_t* words_;
  size_t count_;
  Program* prog_;
  std::string* error_;
  const ShaderCaps& caps_;
  size_t pos_ = 0;
  VersionRules rules_{};
};

bool Decoder::ReadDest(const uint32_t* p, DestOperand* d) {
  uint32_t t = *p;
  if (!(t & 0x80000000u)) return Fail("destination parameter expected");
  if (t & 0x7FC00000u) return Fail("reserved destination bits set");
  RegFile f = RegFile(ParamFile(t));
  if (!CheckIndex(f, ParamIndex(t))) return false;
  if (!Writable(f)) return Fail(std::string("register file ") + RegFileName(f) + " is not writable");
  d->file = f;
  d->index = uint16_t(ParamIndex(t));
  d->mask = uint8_t(ParamWriteMask(t));
  d->saturate = ParamSaturate(t);
  if (d->mask == 0) return Fail("empty write mask");
  return true;
}

bool Decoder::ReadSource(const uint32_t* p, size_t avail, Operand* s, size_t* consumed) {
  if (avail < 1) return Fail("source parameter missing");
  uint32_t t = p[0];
  if (!(t & 0x80000000u)) return Fail("source parameter expected");
  if (t & 0x60000000u) return Fail("reserved source bits set");
  RegFile f = RegFile(ParamFile(t));
  if (!CheckIndex(f, ParamIndex(t))) return false;
  if (!Readable(f)) return Fail(std::string("register file ") + RegFileName(f) + " is not readable");
  s->file = f;
  s->index = uint16_t(ParamIndex(t));
  uint32_t sw = ParamSwizzle(t);
  for (int i = 0; i < 4; ++i) s->swizzle[i] = uint8_t(SwizzleComponent(sw, i));
  uint32_t mod = ParamModifier(t);
  if (mod > 3) return Fail("unknown source modifier");
  s->mod = SrcMod(mod);
  s->relative = ParamRelative(t);
  *consumed = 1;
  if (s->relative) {
    if (avail < 2) return Fail("relative address parameter missing");
    uint32_t a = p[1];
    if (!(a & 0x80000000u)) return Fail("relative address parameter expected");
    RegFile af = RegFile(ParamFile(a));
    if (af != RegFile::Addr && af != RegFile::Loop) return Fail("relative address must be a0 or aL");
    if (!CheckIndex(af, ParamIndex(a))) return false;
    if (f != RegFile::Const && f != RegFile::Input && f != RegFile::Output)
      return Fail("relative addressing only on c# and v# registers");
    s->rel_file = af;
    s->rel_component = uint8_t(SwizzleComponent(ParamSwizzle(a), 0));
    *consumed = 2;
  }
  return true;
}

bool Decoder::Run() {
  *prog_ = Program();
  if (count_ < 2) return Fail("too short");
  uint32_t v = words_[0];
  if (!IsKnownVersion(v)) return Fail("unknown version token");
  prog_->version_ = v;
  rules_ = RulesFor(v, caps_);
  const bool pixel = IsPixelVersion(v);
  const bool sm3 = MajorVersion(v) == 3;
  prog_->labels_.assign(64, -1);
  pos_ = 1;
  bool ended = false;
  bool in_subroutines = false;
  bool executed = false;  // an instruction other than dcl and def seen
  uint32_t arithmetic_slots = 0, texture_slots = 0;
  std::vector<IoSlot> declared_inputs, declared_outputs;
  uint32_t written[uint32_t(RegFile::Count)][16] = {};
  while (pos_ < count_) {
    uint32_t tok = words_[pos_];
    if (tok == kEndToken) {
      ended = true;
      ++pos_;
      break;
    }
    if (tok & 0x80000000u) return Fail("instruction token expected");
    if (IsComment(tok)) {
      if (pos_ + 1 + CommentLength(tok) > count_) return Fail("comment runs past the end");
      pos_ += 1 + CommentLength(tok);
      continue;
    }
    if (tok & 0x60000000u) return Fail("reserved instruction bits set");
    Opcode op = TokenOpcode(tok);
    uint32_t len = TokenLength(tok);
    if (pos_ + 1 + len > count_) return Fail("instruction runs past the end");
    const uint32_t* p = words_ + pos_ + 1;
    const OpInfo* info = FindOpInfo(op);
    if (!info) return Fail("unknown opcode " + std::to_string(uint32_t(op)));
    if (!OpAllowed(*info, v)) return Fail(std::string(info->name) + " not available in " + ProfileName(v));
    if (op == Opcode::Def || op == Opcode::Defi || op == Opcode::Defb) {
      uint32_t want = op == Opcode::Defb ? 2 : 5;
      if (len != want) return Fail("wrong length for a literal definition");
      if (!(p[0] & 0x80000000u)) return Fail("destination parameter expected");
      RegFile f = RegFile(ParamFile(p[0]));
      RegFile need = op == Opcode::Def ? RegFile::Const : op == Opcode::Defi ? RegFile::ConstInt : RegFile::ConstBool;
      if (f != need) return Fail("literal definition into the wrong register file");
      if (!CheckIndex(f, ParamIndex(p[0]))) return false;
      uint32_t reg = ParamIndex(p[0]);
      if (op == Opcode::Def) {
        Program::FloatDef fd{reg, {}};
        std::memcpy(fd.value, p + 1, 16);
        prog_->float_defs_.push_back(fd);
      } else if (op == Opcode::Defi) {
        Program::IntDef id{reg, {}};
        std::memcpy(id.value, p + 1, 16);
        prog_->int_defs_.push_back(id);
      } else {
        prog_->bool_defs_.push_back({reg, p[1] != 0});
      }
      pos_ += 1 + len;
      continue;
    }
    if (op == Opcode::Dcl) {
      if (len != 2) return Fail("wrong length for dcl");
      if (executed) return Fail("dcl after the first instruction");
      uint32_t u = p[0];
      if (!(u & 0x80000000u)) return Fail("usage parameter expected");
      if (!(p[1] & 0x80000000u)) return Fail("declared register expected");
      RegFile f = RegFile(ParamFile(p[1]));
      uint32_t reg = ParamIndex(p[1]);
      if (!CheckIndex(f, reg)) return false;
      uint32_t usage = u & 0x1Fu;
      if (usage > uint32_t(Usage::Sample)) return Fail("unknown usage");
      if (f == RegFile::Sampler) {
        uint32_t tt = (u >> 27) & 0xFu;
        if (tt < 1 || tt > 4) return Fail("unknown sampler texture type");
        for (auto& s : prog_->samplers_)
          if (s.reg == reg) return Fail("sampler declared twice");
        prog_->samplers_.push_back({reg, TextureType(tt)});
      } else if (f == RegFile::Input || f == RegFile::Texture || f == RegFile::MiscType) {
        IoSlot slot{f, reg, Usage(usage), (u >> 16) & 0xFu, ParamWriteMask(p[1])};
        if (f == RegFile::MiscType) slot.usage = reg == kMiscPosition ? Usage::Position : Usage::Sample;
        for (auto& s : declared_inputs)
          if (s.file == f && s.reg == reg) return Fail("input declared twice");
        declared_inputs.push_back(slot);
      } else if (f == RegFile::Output) {
        IoSlot slot{f, reg, Usage(usage), (u >> 16) & 0xFu, ParamWriteMask(p[1])};
        for (auto& s : declared_outputs)
          if (s.reg == reg) return Fail("output declared twice");
        declared_outputs.push_back(slot);
      } else {
        return Fail("dcl on a register file that takes no declaration");
      }
      pos_ += 1 + len;
      continue;
    }
    Instruction in;
    in.op = op;
    in.has_dest = info->has_dest;
    in.num_src = SourceCount(*info, v);
    in.predicated = TokenPredicated(tok);
    if (info->compare) {
      uint32_t c = TokenControl(tok);
      if (c < 1 || c > 6) return Fail("unknown comparison");
      in.compare = Compare(c);
    } else if (TokenControl(tok) != 0) {
      return Fail("unexpected control bits");
    }
    size_t at = 0;
    if (in.has_dest) {
      if (len < 1) return Fail("destination missing");
      if (!ReadDest(p, &in.dst)) return false;
      // vs_1_1 loads a0 with mov, which rounds to nearest as mova does.
      if (MajorVersion(v) == 1 && op == Opcode::Mov && in.dst.file == RegFile::Addr) in.op = Opcode::Mova;
      if (in.dst.file == RegFile::Predicate && op != Opcode::Setp) return Fail("p0 is written by setp only");
      if (op == Opcode::Setp && in.dst.file != RegFile::Predicate) return Fail("setp writes p0");
      if (in.dst.file == RegFile::Addr && in.op != Opcode::Mova)
        return Fail(MajorVersion(v) == 1 ? "a0 is written by mov only" : "a0 is written by mova only");
      if (op == Opcode::Mova && in.dst.file != RegFile::Addr) return Fail("mova writes a0");
      uint32_t fi = uint32_t(in.dst.file);
      if (in.dst.index < 16) written[fi][in.dst.index] |= in.dst.mask;
      at = 1;
    }
    for (uint32_t s = 0; s < in.num_src; ++s) {
      size_t used = 0;
      if (!ReadSource(p + at, len - at, &in.src[s], &used)) return false;
      at += used;
    }
    if (in.predicated) {
      size_t used = 0;
      if (!ReadSource(p + at, len - at, &in.pred, &used)) return false;
      if (in.pred.file != RegFile::Predicate) return Fail("predicate source must be p0");
      at += used;
    }
    if (at != len) return Fail("wrong parameter count for " + std::string(info->name));
    // Operand file rules per instruction family.
    if (IsTextureOp(op)) {
      if (in.src[1].file != RegFile::Sampler) return Fail("texture instruction needs a sampler operand");
      bool declared = false;
      for (auto& s : prog_->samplers_) declared |= s.reg == in.src[1].index;
      if (!declared) return Fail("sampler s" + std::to_string(in.src[1].index) + " used without dcl");
    } else {
      for (uint32_t s = 0; s < in.num_src; ++s) {
        // The register file each operand position accepts.
        RegFile f = in.src[s].file;
        bool ok;
        switch (op) {
          case Opcode::If:
            ok = f == RegFile::ConstBool;
            break;
          case Opcode::CallNz:
            ok = f == (s == 0 ? RegFile::Label : RegFile::ConstBool);
            break;
          case Opcode::Call:
          case Opcode::Label:
            ok = f == RegFile::Label;
            break;
          case Opcode::Rep:
            ok = f == RegFile::ConstInt;
            break;
          case Opcode::Loop:
            ok = f == (s == 0 ? RegFile::Loop : RegFile::ConstInt);
            break;
          case Opcode::IfPred:
          case Opcode::BreakP:
            ok = f == RegFile::Predicate;
            break;
          default:
            ok = f != RegFile::Sampler && f != RegFile::Label && f != RegFile::ConstBool && f != RegFile::ConstInt &&
                 (f != RegFile::Loop || in.src[s].relative);
            break;
        }
        if (!ok) return Fail(std::string("operand ") + RegFileName(f) + " not allowed in " + info->name);
      }
      for (uint32_t s = 0; s < in.num_src; ++s)
        if (in.src[s].relative && in.src[s].rel_file == RegFile::Addr && pixel)
          return Fail("a0 relative addressing in a pixel shader");
    }
    if (op == Opcode::SinCos) {
      for (uint32_t s = 1; s < in.num_src; ++s)
        if (in.src[s].file != RegFile::Const || in.src[s].relative)
          return Fail("sincos takes its two constants from c# registers");
    }
    if ((op == Opcode::Dsx || op == Opcode::Dsy || op == Opcode::Texkill) && !pixel)
      return Fail("pixel-only instruction in a vertex shader");
    if (op == Opcode::Texkill) prog_->uses_texkill_ = true;
    std::string why;
    if (!CheckInstruction(rules_, in, &why)) return Fail(why);
    (info->texture ? texture_slots : arithmetic_slots) += SlotCost(*info, v);
    executed = true;
    // Which fetched components each operand feeds, so the interpreter reads no more.
    for (uint32_t k = 0; k < in.num_src; ++k) in.src[k].need = ComponentsRead(op, in.dst.mask, k);
    if (op == Opcode::Label) {
      uint32_t l = in.src[0].index;
      if (prog_->labels_[l] >= 0) return Fail("label defined twice");
      if (!in_subroutines) prog_->main_end_ = int32_t(prog_->code_.size());
      in_subroutines = true;
      prog_->labels_[l] = int32_t(prog_->code_.size());
    }
    prog_->code_.push_back(in);
    pos_ += 1 + len;
  }
  if (!ended) return Fail("missing end token");
  if (pos_ != count_) return Fail("words after the end token");
  pos_ = 0;
  if (rules_.texture_slots ? arithmetic_slots > rules_.slots || texture_slots > rules_.texture_slots
                           : rules_.slots && arithmetic_slots + texture_slots > rules_.slots) {
    return Fail(std::to_string(arithmetic_slots + texture_slots) + " instruction slots (" +
                std::to_string(texture_slots) + " texture) are more than " + ProfileName(v) + " has");
  }
  if (!CheckProgramRules(prog_->code_)) return false;
  if (!in_subroutines) prog_->main_end_ = int32_t(prog_->code_.size());
  if (!Link()) return false;

  // Inputs: declared ones; ps_2_0 colour/texture inputs are implied by their registers.
  prog_->inputs_ = declared_inputs;
  for (auto& s : prog_->inputs_) {
    if (!pixel || sm3) continue;
    if (s.file == RegFile::Input) {
      s.usage = Usage::Color;
      s.usage_index = s.reg;
    }
    if (s.file == RegFile::Texture) {
      s.usage = Usage::TexCoord;
      s.usage_index = s.reg;
    }
  }
  if (pixel && sm3) {
    for (auto& s : prog_->inputs_)
      if (s.file == RegFile::MiscType && s.reg == kMiscFace) s.usage_index = 0;
  }
  // Outputs: vs_3_0 declares them; the others are found from the registers written.
  if (!pixel && sm3) {
    prog_->outputs_ = declared_outputs;
    for (auto& o : prog_->outputs_)
      o.mask = written[uint32_t(RegFile::Output)][o.reg] ? written[uint32_t(RegFile::Output)][o.reg] : o.mask;
    for (uint32_t r = 0; r < 12; ++r) {
      if (!written[uint32_t(RegFile::Output)][r]) continue;
      bool found = false;
      for (auto& o : prog_->outputs_) found |= o.reg == r;
      if (!found) return Fail("output o" + std::to_string(r) + " written without dcl");
    }
  } else {
    auto add = [&](RegFile f, uint32_t n, Usage u, bool index_is_usage_index) {
      for (uint32_t r = 0; r < n; ++r) {
        uint32_t m = written[uint32_t(f)][r];
        if (!m) continue;
        IoSlot s{f, r, u, index_is_usage_index ? r : 0, m};
        if (f == RegFile::RastOut)
          s.usage = r == kRastPosition ? Usage::Position : r == kRastFog ? Usage::Fog : Usage::PointSize;
        prog_->outputs_.push_back(s);
      }
    };
    if (!pixel) {
      add(RegFile::RastOut, 3, Usage::Position, false);
      add(RegFile::AttrOut, 2, Usage::Color, true);
      add(RegFile::TexCrdOut, 8, Usage::TexCoord, true);
    } else {
      add(RegFile::ColorOut, 4, Usage::Color, true);
      add(RegFile::DepthOut, 1, Usage::Depth, false);
    }
  }
  // Every input register read must be declared.
  for (auto& in : prog_->code_) {
    for (uint32_t s = 0; s < in.num_src; ++s) {
      const Operand& o = in.src[s];
      if (o.file != RegFile::Input && o.file != RegFile::Texture && o.file != RegFile::MiscType) continue;
      if (o.relative) continue;
      bool found = false;
      for (auto& d : prog_->inputs_) found |= d.file == o.file && d.reg == o.index;
      if (!found) {
        pos_ = 0;
        return Fail(std::string("input ") + RegFileName(o.file) + std::to_string(o.index) + " read without dcl");
      }
    }
  }
  return true;
}

// The rules over the whole program: shader model 2 pixel outputs written once each, outside
// dynamic flow control, oC0 and every oC# below a written one included; texture reads no more dependent than the
// version allows.
bool Decoder::CheckProgramRules(const std::vector<Instruction>& code) {
  const std::string version = ProfileName(prog_->version_);
  if (rules_.sm2_pixel) {
    uint32_t colours = 0, depth = 0;
    std::vector<bool> ifs;  // open if blocks: true for those that branch per pixel (if_comp, if p0)
    uint32_t dynamic = 0;
    for (const Instruction& in : code) {
      if (in.op == Opcode::If || in.op == Opcode::Ifc || in.op == Opcode::IfPred) {
        ifs.push_back(in.op != Opcode::If);
        dynamic += ifs.back();
      } else if (in.op == Opcode::EndIf && !ifs.empty()) {
        dynamic -= ifs.back();
        ifs.pop_back();
      }
      if (!in.has_dest) continue;
      const bool output = in.dst.file == RegFile::ColorOut || in.dst.file == RegFile::DepthOut;
      if (output && dynamic) return Fail("oC# and oDepth are not written inside dynamic flow control in " + version);
      if (in.dst.file == RegFile::DepthOut && depth++) return Fail("oDepth written twice in " + version);
      if (in.dst.file != RegFile::ColorOut) continue;
      if (colours & (1u << in.dst.index))
        return Fail("oC" + std::to_string(in.dst.index) + " written twice in " + version);
      colours |= 1u << in.dst.index;
    }
    if (!(colours & 1u)) return Fail("oC0 is not written; " + version + " always writes it");
    if (colours & (colours + 1)) return Fail("oC# written while a lower oC# is not, in " + version);
  }
  if (rules_.dependent_reads) {
    // Order of a texture read (texld - ps_2_0 and up): first when its coordinates are an r#
    // or its destination was written before, one more than the reads its coordinates or the
    // overwritten destination depend on. depends[r] is the highest order r# depends on, -1 none.
    std::vector<int> depends(rules_.registers[uint32_t(RegFile::Temp)], -1);
    std::vector<bool> written(depends.size(), false);
    const int limit = int(rules_.dependent_reads) - 1;
    for (const Instruction& in : code) {
      if (!in.has_dest) continue;
      const bool temp_dest = in.dst.file == RegFile::Temp;
      if (IsTextureOp(in.op) && temp_dest) {
        int order = 0;
        if (in.src[0].file == RegFile::Temp) order = std::max(order, std::max(1, depends[in.src[0].index] + 1));
        if (written[in.dst.index]) order = std::max(order, std::max(1, depends[in.dst.index] + 1));
        if (order > limit)
          return Fail("texture read dependent to order " + std::to_string(order) + "; " + version + " allows " +
                      std::to_string(limit));
        depends[in.dst.index] = order;
        written[in.dst.index] = true;
        continue;
      }
      if (!temp_dest) continue;
      int d = in.dst.mask == 0xF ? -1 : depends[in.dst.index];
      for (uint32_t k = 0; k < in.num_src; ++k)
        if (in.src[k].file == RegFile::Temp) d = std::max(d, depends[in.src[k].index]);
      depends[in.dst.index] = d;
      written[in.dst.index] = true;
    }
  }
  return true;
}

// Matches flow control and checks nesting and subroutine calls.
bool Decoder::Link() {
  auto& code = prog_->code_;
  struct Open {
    size_t at;
    bool loop;
    bool seen_else;
  };
  std::vector<Open> stack;
  int loop_depth = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    Instruction& in = code[i];
    pos_ = 0;
    const bool in_main = int32_t(i) < prog_->main_end_;
    switch (in.op) {
      case Opcode::If:
      case Opcode::Ifc:
      case Opcode::IfPred:
        if (stack.size() >= 24 + 4) return Fail("flow control nested too deeply");
        stack.push_back({i, false, false});
        break;
      case Opcode::Else:
        if (stack.empty() || stack.back().loop || stack.back().seen_else) return Fail("else without if");
        code[stack.back().at].target = int32_t(i);
        stack.back().seen_else = true;
        stack.back().at = i;
        break;
      case Opcode::EndIf:
        if (stack.empty() || stack.back().loop) return Fail("endif without if");
        code[stack.back().at].target = int32_t(i);
        stack.pop_back();
        break;
      case Opcode::Rep:
      case Opcode::Loop:
        if (loop_depth >= 4) return Fail("loops nested more than 4 deep");
        ++loop_depth;
        stack.push_back({i, true, false});
        break;
      case Opcode::EndRep:
      case Opcode::EndLoop: {
        if (stack.empty() || !stack.back().loop) return Fail("end of loop without loop");
        Instruction& head = code[stack.back().at];
        if ((head.op == Opcode::Rep) != (in.op == Opcode::EndRep)) return Fail("mismatched loop end");
        head.target = int32_t(i);
        in.target = int32_t(stack.back().at);
        stack.pop_back();
        --loop_depth;
        break;
      }
      case Opcode::Break:
      case Opcode::BreakC:
      case Opcode::BreakP:
        if (loop_depth == 0) return Fail("break outside a loop");
        break;
      case Opcode::Label:
        if (!stack.empty()) return Fail("label inside flow control");
        break;
      case Opcode::Ret:
        if (!stack.empty() && in_main) return Fail("ret inside flow control of the main program");
        break;
      default:
        break;
    }
    if (in.src[0].file == RegFile::Loop && !in.src[0].relative && in.op != Opcode::Loop)
      return Fail("aL used outside loop");
    for (uint32_t s = 0; s < in.num_src; ++s)
      if (in.src[s].relative && in.src[s].rel_file == RegFile::Loop && loop_depth == 0 && in.op != Opcode::Loop)
        return Fail("aL used outside loop");
    if (int32_t(i) + 1 == prog_->main_end_ && !stack.empty()) return Fail("unclosed flow control");
  }
  if (!stack.empty()) return Fail("unclosed flow control");
  // Subroutines: targets exist; no recursion (depth-first over the call graph).
  const auto& labels = prog_->labels_;
  std::vector<int> label_of(code.size(), -1);
  for (int l = 0; l < 64; ++l)
    if (labels[l] >= 0) label_of[labels[l]] = l;
  std::vector<std::vector<int>> calls(65);  // 64 = main program
  int current = 64;
  for (size_t i = 0; i < code.size(); ++i) {
    if (label_of[i] >= 0) current = label_of[i];
    Instruction& in = code[i];
    if (in.op == Opcode::Call || in.op == Opcode::CallNz) {
      int l = in.src[0].index;
      if (labels[l] < 0) return Fail("call to undefined label l" + std::to_string(l));
      in.target = labels[l] + 1;
      calls[current].push_back(l);
    }
  }
  // Depth-first from every subroutine and the main program: no cycles, and no call chain
  // deeper than the 4 levels the interpreter supports.
  struct Frame {
    int node;
    size_t next;
  };
  auto check_from = [&](int root) -> bool {
    std::vector<int> color(65, 0);
    std::vector<Frame> dfs{{root, 0}};
    color[size_t(root)] = 1;
    while (!dfs.empty()) {
      Frame& f = dfs.back();
      if (f.next < calls[size_t(f.node)].size()) {
        int to = calls[size_t(f.node)][f.next++];
        if (color[size_t(to)] == 1) return Fail("recursive subroutine call");
        if (color[size_t(to)] == 0) {
          color[size_t(to)] = 1;
          dfs.push_back({to, 0});
          if (dfs.size() - 1 > 4) return Fail("subroutine calls nested more than 4 deep");
        }
      } else {
        color[size_t(f.node)] = 2;
        dfs.pop_back();
      }
    }
    return true;
  };
  for (int root = 0; root <= 64; ++root)
    if ((root == 64 || labels[size_t(root)] >= 0) && !check_from(root)) return false;
  return true;
}

bool Program::Decode(const uint32_t* words, size_t word_count, Program* out, std::string* error) {
  return Decode(words, word_count, out, error, ShaderCaps());
}

bool Program::Decode(const uint32_t* words, size_t word_count, Program* out, std::string* error,
                     const ShaderCaps& caps) {
  if (!out) return false;
  if (!words) {
    if (error) *error = "shader bytecode rejected: no words";
    return false;
  }
  Decoder d(words, word_count, out, error, caps);
  if (!d.Run()) {
    *out = Program();
    return false;
  }
  return true;
}

}  // namespace lumaveil::shader
