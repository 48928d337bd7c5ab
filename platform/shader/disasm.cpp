// Disassembly: readable assembly of a decoded Program, for lumaveil-fxc --disasm and tests.
// Declarations and literals come first, then the instructions indented by flow-control depth.
#include <cstdio>
#include <string>

#include "interpreter.h"
#include "opinfo.h"

namespace lumaveil::shader {

namespace {

// Gives the text that follows "dcl_" in a declaration. A value outside the listed cases drops out
// of the switch and prints as "?", so the caller always gets a printable string and never null.
const char* UsageName(Usage u) {
  switch (u) {
    case Usage::Position:
      return "position";
    case Usage::BlendWeight:
      return "blendweight";
    case Usage::BlendIndices:
      return "blendindices";
    case Usage::Normal:
      return "normal";
    case Usage::PointSize:
      return "psize";
    case Usage::TexCoord:
      return "texcoord";
    case Usage::Tangent:
      return "tangent";
    case Usage::Binormal:
      return "binormal";
    case Usage::TessFactor:
      return "tessfactor";
    case Usage::PositionT:
      return "positiont";
    case Usage::Color:
      return "color";
    case Usage::Fog:
      return "fog";
    case Usage::Depth:
      return "depth";
    case Usage::Sample:
      return "sample";
  }
  return "?";
}

// Nine significant digits are enough to tell any two 32-bit floats apart, so a literal read back
// gives the same value: 0.1f prints as 0.100000001 and 1.0f as plain 1. The longest form, sign and
// exponent included, fits well inside the 32 bytes.
std::string Number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", double(v));
  return buf;
}

// Builds the name in one of two ways. Files with fixed names either use the index to choose
// between names (RastOut, MiscType) or ignore it (DepthOut, Loop, Addr, Predicate); the rest get
// the file's prefix plus the number.
std::string RegName(RegFile f, uint32_t index) {
  switch (f) {
    case RegFile::RastOut:
      return index == kRastPosition ? "oPos" : index == kRastFog ? "oFog" : "oPts";
    case RegFile::DepthOut:
      return "oDepth";
    case RegFile::MiscType:
      return index == kMiscPosition ? "vPos" : "vFace";
    case RegFile::Loop:
      return "aL";
    case RegFile::Addr:
      return "a0";
    case RegFile::Predicate:
      return "p0";
    default:
      return RegFileName(f) + std::to_string(index);
  }
}

// A full mask is implied in assembly, so it prints nothing. Otherwise bit c stands for letter c of
// "xyzw": 0xB has bits 0, 1 and 3 set and gives ".xyw".
std::string Mask(uint32_t mask) {
  if (mask == 0xF) return "";
  std::string s = ".";
  for (int c = 0; c < 4; ++c)
    if ((mask >> c) & 1u) s += "xyzw"[c];
  return s;
}

// Uses the shortest form: nothing for the identity, one letter when all four entries agree
// ({2,2,2,2} gives ".z"), and four letters otherwise ({0,0,0,1} gives ".xxxy"). Entries index the
// string "xyzw" directly, so they must lie in 0 to 3.
std::string Swizzle(const uint8_t sw[4]) {
  if (sw[0] == 0 && sw[1] == 1 && sw[2] == 2 && sw[3] == 3) return "";
  if (sw[0] == sw[1] && sw[1] == sw[2] && sw[2] == sw[3]) return std::string(".") + "xyzw"[sw[0]];
  std::string s = ".";
  for (int c = 0; c < 4; ++c) s += "xyzw"[sw[c]];
  return s;
}

std::string Src(const Operand& o) {
  std::string base = RegName(o.file, o.index);
  // A relative operand replaces the plain name, because the number moves inside the brackets. A
  // constant with offset 20 prints as c[a0.x + 20]; a zero offset is dropped, giving c[a0.x].
  if (o.relative) {
    std::string addr = o.rel_file == RegFile::Loop ? "aL" : std::string("a0.") + "xyzw"[o.rel_component];
    base = RegFileName(o.file) + std::string("[") + addr + (o.index ? " + " + std::to_string(o.index) : "") + "]";
  }
  std::string s = base + Swizzle(o.swizzle);
  // Negating a predicate is a logical not, written "!", so it has to be caught before the switch
  // would put a minus sign in front.
  if (o.file == RegFile::Predicate && o.mod == SrcMod::Negate) return "!" + s;
  switch (o.mod) {
    case SrcMod::Negate:
      return "-" + s;
    case SrcMod::Abs:
      return s + "_abs";
    case SrcMod::NegateAbs:
      return "-" + s + "_abs";
    default:
      return s;
  }
}

const char* CompareName(Compare c) {
  switch (c) {
    case Compare::Gt:
      return "_gt";
    case Compare::Eq:
      return "_eq";
    case Compare::Ge:
      return "_ge";
    case Compare::Lt:
      return "_lt";
    case Compare::Ne:
      return "_ne";
    case Compare::Le:
      return "_le";
  }
  return "";
}

}  // namespace

const char* ProfileName(uint32_t version) {
  switch (version) {
    case kVersionVS11:
      return "vs_1_1";
    case kVersionVS20:
      return "vs_2_0";
    case kVersionVS30:
      return "vs_3_0";
    case kVersionPS20:
      return "ps_2_0";
    case kVersionPS30:
      return "ps_3_0";
    case kVersionVS2X:
      return "vs_2_x";
    case kVersionPS2X:
      return "ps_2_x";
    case kVersionVS2SW:
      return "vs_2_sw";
    case kVersionPS2SW:
      return "ps_2_sw";
    case kVersionVS3SW:
      return "vs_3_sw";
    case kVersionPS3SW:
      return "ps_3_sw";
    default:
      return "unknown";
  }
}

std::string Disassemble(const Program& p) {
  std::string out = ProfileName(p.version());
  out += "\n// registers used:";
  static const RegFile kFiles[] = {RegFile::Temp,      RegFile::Input,   RegFile::Const,  RegFile::ConstInt,
                                   RegFile::ConstBool, RegFile::Sampler, RegFile::Texture};
  for (RegFile f : kFiles) {
    // This is a count, so the highest register is n - 1: a count of 3 prints a range from 0 to 2.
    // Zero is skipped, which also keeps n - 1 from wrapping round.
    uint32_t n = p.registers_used(f);
    if (n) out += std::string(" ") + RegFileName(f) + "0.." + RegFileName(f) + std::to_string(n - 1);
  }
  out += "\n";
  for (const IoSlot& s : p.inputs()) {
    // vPos and vFace carry their meaning in the register name, so their declaration has no usage
    // suffix and no mask.
    if (s.file == RegFile::MiscType) {
      out += "dcl " + RegName(s.file, s.reg) + "\n";
      continue;
    }
    out += std::string("dcl_") + UsageName(s.usage) + (s.usage_index ? std::to_string(s.usage_index) : "") + " " +
           RegName(s.file, s.reg) + Mask(s.mask) + "\n";
  }
  // Version 3 vertex outputs are generic o# registers whose meaning comes from a declaration.
  // Earlier vertex profiles and pixel shaders write to registers with fixed names, so nothing is
  // declared for them.
  if (MajorVersion(p.version()) == 3 && !p.is_pixel()) {
    for (const IoSlot& s : p.outputs())
      out += std::string("dcl_") + UsageName(s.usage) + (s.usage_index ? std::to_string(s.usage_index) : "") + " " +
             RegName(s.file, s.reg) + Mask(s.mask) + "\n";
  }
  for (const SamplerSlot& s : p.samplers()) {
    const char* t = s.type == TextureType::Tex1D    ? "1d"
                    : s.type == TextureType::Cube   ? "cube"
                    : s.type == TextureType::Volume ? "volume"
                                                    : "2d";
    out += std::string("dcl_") + t + " s" + std::to_string(s.reg) + "\n";
  }
  for (auto& d : p.float_defs())
    out += "def c" + std::to_string(d.reg) + ", " + Number(d.value[0]) + ", " + Number(d.value[1]) + ", " +
           Number(d.value[2]) + ", " + Number(d.value[3]) + "\n";
  for (auto& d : p.int_defs())
    out += "defi i" + std::to_string(d.reg) + ", " + std::to_string(d.value[0]) + ", " + std::to_string(d.value[1]) +
           ", " + std::to_string(d.value[2]) + ", " + std::to_string(d.value[3]) + "\n";
  for (auto& d : p.bool_defs()) out += "defb b" + std::to_string(d.reg) + ", " + (d.value ? "true" : "false") + "\n";
  int depth = 0;
  for (const Instruction& in : p.code()) {
    const OpInfo* info = FindOpInfo(in.op);
    // Else counts as closing here and as opening at the bottom of the loop, so it prints level
    // with its If while the lines after it are indented again.
    bool closes = in.op == Opcode::Else || in.op == Opcode::EndIf || in.op == Opcode::EndRep ||
                  in.op == Opcode::EndLoop;
    // Depth must not go below zero: it is cast to size_t for the padding, where -1 would become an
    // enormous string length.
    if (closes && depth > 0) --depth;
    // A label starts a subroutine body, which is printed from the left margin whatever the
    // indentation before it.
    if (in.op == Opcode::Label) depth = 0;
    std::string line(size_t(depth) * 2, ' ');
    if (in.predicated) {
      line += in.pred.mod == SrcMod::Negate ? "(!p0" : "(p0";
      line += Swizzle(in.pred.swizzle);
      line += ") ";
    }
    // vs_1_1 writes a0 with mov (decoded as the mova it runs as).
    line += in.op == Opcode::Mova && MajorVersion(p.version()) == 1 ? "mov" : info ? info->name : "?";
    if (info && info->compare) line += CompareName(in.compare);
    if (in.has_dest && in.dst.saturate) line += "_sat";
    bool first = true;
    // Appends one operand with its separator: a space before the first and a comma before later
    // ones, so instructions without a destination still format correctly.
    auto add = [&](const std::string& s) {
      line += first ? " " : ", ";
      line += s;
      first = false;
    };
    if (in.has_dest) add(RegName(in.dst.file, in.dst.index) + Mask(in.dst.mask));
    for (uint32_t s = 0; s < in.num_src; ++s) add(Src(in.src[s]));
    out += line + "\n";
    if (in.op == Opcode::If || in.op == Opcode::Ifc || in.op == Opcode::IfPred || in.op == Opcode::Else ||
        in.op == Opcode::Rep || in.op == Opcode::Loop)
      ++depth;
  }
  return out;
}

}  // namespace lumaveil::shader
