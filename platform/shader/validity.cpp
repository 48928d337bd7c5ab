// The per-version rules (validity.h). Figures and rules from the assembly reference: the
// "Registers - vs_1_1" ... "Registers - ps_3_0" pages, "Vertex/Pixel Shader Differences"
// (instruction slots), "Source Register Modifiers", "Source register swizzling",
// "Destination Register Masking", "Instruction Modifiers", "Output Color Register", "Output
// Depth Register" and the instruction pages (texld - ps_2_0 and up, sincos, m4x4, crs ...).
#include "validity.h"

#include "interpreter.h"
#include "opinfo.h"

namespace lumaveil::shader {

namespace {

// Constant registers of the software versions: the bytecode's register index has 11 bits.
constexpr uint32_t kSoftwareConstants = 2048;
// Subroutine labels the interpreter keeps (l0..l63); shader model 2 has 16.
constexpr uint32_t kLabels = 64;

bool IsReplicate(const Operand& o) {
  return o.swizzle[0] == o.swizzle[1] && o.swizzle[1] == o.swizzle[2] && o.swizzle[2] == o.swizzle[3];
}

bool IsIdentity(const Operand& o) {
  return o.swizzle[0] == 0 && o.swizzle[1] == 1 && o.swizzle[2] == 2 && o.swizzle[3] == 3;
}

bool IsPs20Swizzle(const Operand& o) {
  for (const auto& a : kPs20Swizzles)
    if (o.swizzle[0] == a[0] && o.swizzle[1] == a[1] && o.swizzle[2] == a[2] && o.swizzle[3] == a[3]) return true;
  return false;
}

bool IsMatrixOp(Opcode op) {
  return op == Opcode::M4x4 || op == Opcode::M4x3 || op == Opcode::M3x4 || op == Opcode::M3x3 || op == Opcode::M3x2;
}

// Whether the write mask is one the instruction takes in this version (any, unless listed).
bool MaskAllowed(const VersionRules& rules, const Instruction& in) {
  const uint8_t m = in.dst.mask;
  switch (in.op) {
    case Opcode::M3x2:
      return m == 0x3;
    case Opcode::M3x3:
    case Opcode::M4x3:
      return m == 0x7;
    case Opcode::M3x4:
    case Opcode::M4x4:
      return m == 0x7 || m == 0xF;
    case Opcode::SinCos:
      return m == 0x1 || m == 0x2 || m == 0x3;
    case Opcode::Crs:
      return (m & ~0x7) == 0;
    case Opcode::Frc:
      return MajorVersion(rules.version) != 1 || m == 0x2 || m == 0x3;
    case Opcode::Mova:
      return MajorVersion(rules.version) != 1 || m == 0x1;
    default:
      return true;
  }
}

bool Fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

}  // namespace

VersionRules RulesFor(uint32_t version, const ShaderCaps& caps) {
  VersionRules r;
  r.version = version;
  auto set = [&](RegFile f, uint32_t n) { r.registers[uint32_t(f)] = n; };
  const bool pixel = IsPixelVersion(version);
  const uint32_t major = MajorVersion(version);
  const bool software = MinorVersion(version) == 0xFF;
  const bool extended = major == 2 && MinorVersion(version) != 0;  // 2_x and 2_sw
  const bool sm3 = major == 3;
  // The software versions have every feature of their hardware version and no limits.
  const ShaderCaps full;
  const ShaderCaps& c = software ? full : caps;
  r.abs_modifier = sm3;
  r.vertex_saturate = sm3;
  r.arbitrary_swizzle = !pixel || sm3 || (extended && c.arbitrary_swizzle);
  r.predication = sm3 || (extended && c.predication);
  r.gradients = pixel && (sm3 || (extended && c.gradients));
  r.dynamic_flow = sm3 || (extended && c.dynamic_flow);
  r.sm2_pixel = pixel && major == 2;
  set(RegFile::Temp, sm3 ? 32 : extended ? (software ? 32 : c.temps) : 12);
  if (major >= 2 && (!pixel || extended || sm3)) {  // flow control: not in vs_1_1 and ps_2_0
    set(RegFile::ConstBool, 16);
    set(RegFile::ConstInt, 16);
    set(RegFile::Label, sm3 || software ? kLabels : 16);
  }
  if (r.predication) set(RegFile::Predicate, 1);
  if (!pixel) {
    set(RegFile::Input, 16);
    set(RegFile::Const, software ? kSoftwareConstants : 256);
    set(RegFile::Addr, 1);
    if (major >= 2) set(RegFile::Loop, 1);
    if (sm3) {
      set(RegFile::Output, 12);
      set(RegFile::Sampler, 4);
    } else {
      set(RegFile::RastOut, 3);
      set(RegFile::AttrOut, 2);
      set(RegFile::TexCrdOut, 8);
    }
    r.slots = software ? 0 : major == 1 ? 128 : sm3 ? c.vertex_sm3_slots : 256;
  } else {
    set(RegFile::Sampler, 16);
    set(RegFile::ColorOut, 4);
    set(RegFile::DepthOut, 1);
    if (sm3) {
      set(RegFile::Input, 10);
      set(RegFile::Const, software ? kSoftwareConstants : 224);
      set(RegFile::Loop, 1);
      set(RegFile::MiscType, 2);
      if (!software) r.slots = c.pixel_sm3_slots;
    } else {
      set(RegFile::Input, 2);
      set(RegFile::Texture, 8);
      set(RegFile::Const, software ? kSoftwareConstants : 32);
      if (!extended) {
        r.slots = 64;
        r.texture_slots = 32;
        r.dependent_reads = 4;
      } else if (!software) {
        r.slots = c.pixel_slots;
        r.texture_slots = c.texture_instruction_limit ? 32 : 0;
        r.dependent_reads = c.dependent_read_limit ? 4 : 0;
      }
    }
  }
  return r;
}

bool CheckInstruction(const VersionRules& rules, const Instruction& in, std::string* why) {
  const char* name = FindOpInfo(in.op)->name;
  const bool pixel = IsPixelVersion(rules.version);
  const std::string version = ProfileName(rules.version);
  const std::string op = std::string(name);
  // Features the version (or its caps) lacks.
  if (in.predicated && !rules.predication) return Fail(why, "predication is not available in " + version);
  if ((in.op == Opcode::Setp || in.op == Opcode::IfPred || in.op == Opcode::BreakP) && !rules.predication)
    return Fail(why, op + " needs predication, which " + version + " lacks");
  if ((in.op == Opcode::Ifc || in.op == Opcode::BreakC || in.op == Opcode::Break) && !rules.dynamic_flow)
    return Fail(why, "dynamic flow control is not available in " + version);
  if ((in.op == Opcode::Dsx || in.op == Opcode::Dsy || in.op == Opcode::Texldd) && !rules.gradients)
    return Fail(why, op + " needs gradient instructions, which " + version + " lacks");

  // Source modifiers and swizzles.
  for (uint32_t k = 0; k < in.num_src; ++k) {
    const Operand& s = in.src[k];
    const std::string which = op + " source " + std::to_string(k);
    if ((s.mod == SrcMod::Abs || s.mod == SrcMod::NegateAbs) && !rules.abs_modifier)
      return Fail(why, "the _abs source modifier is not available in " + version);
    if (s.file == RegFile::Sampler || s.file == RegFile::Label) continue;
    if (!rules.arbitrary_swizzle && !IsPs20Swizzle(s))
      return Fail(why, which + ": arbitrary swizzles are not available in " + version);
    if (s.relative && MajorVersion(rules.version) == 1 && (s.file != RegFile::Const || s.rel_component != 0))
      return Fail(why, which + ": vs_1_1 addresses only c# registers, through a0.x");
  }
  if (IsMatrixOp(in.op) && (in.src[1].mod != SrcMod::None || !IsIdentity(in.src[1])))
    return Fail(why, op + " takes its matrix without swizzle or modifier");
  const bool scalar_sources = in.op == Opcode::Exp || in.op == Opcode::Log || in.op == Opcode::Rcp ||
                              in.op == Opcode::Rsq || in.op == Opcode::Pow || in.op == Opcode::SinCos;
  // A source read as a scalar names its component by a replicate swizzle; one with no
  // swizzle at all (.xyzw) reads .x.
  if (scalar_sources) {
    const uint32_t n = in.op == Opcode::Pow ? 2 : 1;
    for (uint32_t k = 0; k < n; ++k)
      if (!IsReplicate(in.src[k]) && !IsIdentity(in.src[k]))
        return Fail(why, op + " reads one component: its source needs .x, .y, .z or .w");
  }
  if (in.op == Opcode::Dp2Add && !IsReplicate(in.src[2]) && !IsIdentity(in.src[2]))
    return Fail(why, "dp2add adds one component: its third source needs .x, .y, .z or .w");

  // Destination: write masks and instruction modifiers.
  if (in.has_dest) {
    if (!MaskAllowed(rules, in)) return Fail(why, "write mask not allowed for " + op + " in " + version);
    if (!pixel && in.dst.saturate &&
        (!rules.vertex_saturate || in.op == Opcode::Frc || in.op == Opcode::SinCos || IsTextureOp(in.op)))
      return Fail(why, "_sat is not available for " + op + " in " + version);
  }
  if (in.op == Opcode::SinCos &&
      (in.dst.file != RegFile::Temp || (in.num_src == 3 && in.src[1].index == in.src[2].index)))
    return Fail(why, "sincos writes an r# register and takes its two constants from different c# registers");
  if (in.op == Opcode::Crs &&
      (in.dst.file != RegFile::Temp || (in.src[0].file == RegFile::Temp && in.src[0].index == in.dst.index) ||
       (in.src[1].file == RegFile::Temp && in.src[1].index == in.dst.index)))
    return Fail(why, "crs writes a temporary register that is not one of its sources");

  if (rules.sm2_pixel) {
    // Shader model 2 pixel outputs: one plain mov of the whole value.
    const RegFile f = in.has_dest ? in.dst.file : RegFile::Temp;
    if (f == RegFile::ColorOut || f == RegFile::DepthOut) {
      const Operand& s = in.src[0];
      if (in.op != Opcode::Mov || in.dst.saturate || in.predicated || s.mod != SrcMod::None)
        return Fail(why, "oC# and oDepth are written by a plain mov in " + version);
      if (f == RegFile::ColorOut && (in.dst.mask != 0xF || !IsIdentity(s)))
        return Fail(why, "oC# is written whole, without write mask or swizzle, in " + version);
      if (f == RegFile::DepthOut && (in.dst.mask != 0xF || !IsReplicate(s)))
        return Fail(why, "oDepth is written without write mask from a replicated component in " + version);
    }
    // Texture instructions: r# destination written whole, coordinates and sampler unmodified.
    if (IsTextureOp(in.op)) {
      const Operand& coord = in.src[0];
      if (in.dst.file != RegFile::Temp || in.dst.mask != 0xF)
        return Fail(why, op + " writes a whole r# register in " + version);
      if ((coord.file != RegFile::Temp && coord.file != RegFile::Texture) || coord.mod != SrcMod::None ||
          !IsIdentity(coord))
        return Fail(why, op + " reads its coordinates from t# or r# without swizzle or modifier in " + version);
      if (in.src[1].mod != SrcMod::None || !IsIdentity(in.src[1]))
        return Fail(why, op + " takes its sampler without swizzle or modifier in " + version);
    }
  }
  return true;
}

}  // namespace lumaveil::shader
