// Preshader extraction (preshader.h).
#include "preshader.h"

#include <algorithm>

#include "interpreter.h"
#include "ir_query.h"
#include "opinfo.h"
#include "opt_passes.h"
#include "regalloc.h"

namespace lumaveil::hlsl {

namespace {

// Registers a preshader program can write: vs_3_0 o0..o11, ps_3_0 oC0..oC3. A preshader is
// a vs_3_0 program unless a pixel shader's uniform math uses an instruction only pixel
// shaders have (cmp, dp2add): then it is a ps_3_0 one.
constexpr uint32_t kVertexOutputs = 12, kPixelOutputs = 4;
// Float constants the preshader program itself can read (vs_3_0 / ps_3_0).
constexpr uint32_t kPreshaderConstants = 256;

// Whether `in` computes a value the CPU can compute once: arithmetic into a temporary
// (no address register, no textures, no derivatives).
bool Evaluable(const IrInst& in, uint32_t vregs) {
  if (!WritesTemp(in, vregs) || IsTexture(in.op) || IsFlowControl(in.op)) return false;
  switch (in.op) {
    case Opcode::Mova:
    case Opcode::Setp:
    case Opcode::Dsx:
    case Opcode::Dsy:
    case Opcode::Nop:
      return false;
    default:
      break;
  }
  return true;
}

// A copy of a constant register: already as cheap in the shader as a register of its own.
bool IsConstantCopy(const IrInst& in) {
  return in.op == Opcode::Mov && !in.sat && in.src[0].file == RegFile::Const && in.src[0].mod == SrcMod::None;
}

// Which instructions compute from uniforms and literals alone.
struct Uniformity {
  std::vector<uint8_t> written;  // per vreg: components written
  std::vector<uint8_t> comps;    // per vreg: components a uniform instruction wrote
  std::vector<bool> inst;        // per instruction
};

// Whether source k of `in` is a constant register read directly or a temporary whose read
// components uniform instructions wrote.
bool SourceUniform(const IrProgram& prog, const Uniformity& u, const IrInst& in, uint8_t k) {
  const IrSrc& s = in.src[k];
  if (s.relative) return false;
  if (s.file == RegFile::Const) return true;
  return s.file == RegFile::Temp && IsTemp(s, prog.vregs) && (ReadMask(in, int(k)) & ~u.comps[s.index]) == 0;
}

Uniformity MarkUniform(const IrProgram& prog) {
  const size_t n = prog.code.size();
  const uint32_t vregs = prog.vregs;
  Uniformity u;
  u.written.assign(vregs, 0);
  for (const IrInst& in : prog.code)
    if (WritesTemp(in, vregs)) u.written[in.dindex] |= in.mask;
  // A value written more than once per component, or only partly uniform, stays in the
  // shader whole: that is what a loop counter or a value chosen by a branch looks like, so
  // values read from it inside loops and branches stay too. Keeping it can make later
  // instructions non-uniform, so the forward marking repeats until nothing changes; a read
  // before the write (the previous iteration's value) is never uniform, as the marking
  // runs forward.
  DefUse du(prog);
  std::vector<bool> kept(vregs, false);
  for (uint32_t v = 0; v < vregs; ++v) kept[v] = u.written[v] && !du.SingleAssignment(v, u.written[v]);
  u.inst.assign(n, false);
  for (bool again = true; again;) {
    again = false;
    u.comps.assign(vregs, 0);
    for (size_t i = 0; i < n; ++i) {
      const IrInst& in = prog.code[i];
      bool ok = Evaluable(in, vregs) && !kept[in.dindex];
      for (uint8_t k = 0; k < in.nsrc && ok; ++k) ok = SourceUniform(prog, u, in, k);
      u.inst[i] = ok;
      if (ok) u.comps[in.dindex] |= in.mask;
    }
    for (uint32_t v = 0; v < vregs; ++v)
      if (u.comps[v] && u.comps[v] != u.written[v]) {
        kept[v] = true;
        again = true;
      }
  }
  return u;
}

// `a * b + c` with uniform a and b and a per-vertex or per-pixel c becomes a uniform mul
// (hoisted) and an add: the operations the source asked for, so no result changes. Where
// the mul stays in the shader after all, the second optimisation run fuses it again.
bool SplitMultiplyAdds(IrProgram& prog, const Uniformity& u) {
  bool split = false;
  for (size_t i = 0; i < prog.code.size(); ++i) {
    IrInst in = prog.code[i];
    if (in.op != Opcode::Mad || u.inst[i] || !SourceUniform(prog, u, in, 0) || !SourceUniform(prog, u, in, 1)) continue;
    uint32_t t = prog.vregs++;
    IrInst add = IrWrite(Opcode::Add, in.dfile, in.dindex, in.mask, {IrReg(RegFile::Temp, t), in.src[2]});
    add.sat = in.sat;
    prog.code[i] = add;
    prog.code.insert(prog.code.begin() + std::ptrdiff_t(i), IrTemp(Opcode::Mul, t, in.mask, {in.src[0], in.src[1]}));
    ++i;
    split = true;
  }
  return split;
}

}  // namespace

PreshaderIr HoistPreshader(IrProgram& prog, const Profile& profile, std::vector<UniformRange>& ranges) {
  PreshaderIr out;
  uint32_t used = 0;
  for (const UniformRange& r : ranges) used = std::max(used, r.first + r.count);
  const uint64_t taken = uint64_t(used) + prog.literals.size();
  if (taken >= profile.consts || taken > kPreshaderConstants) return out;

  Uniformity u = MarkUniform(prog);
  if (SplitMultiplyAdds(prog, u)) u = MarkUniform(prog);
  const size_t n = prog.code.size();
  const uint32_t vregs = prog.vregs;
  const std::vector<uint8_t>& written = u.written;
  const std::vector<uint8_t>& ucomp = u.comps;
  const std::vector<bool>& uniform = u.inst;

  // The values the rest of the shader reads, in the order it first reads them; copies of
  // constants stay where they are.
  std::vector<bool> is_copy(vregs, true), chosen(vregs, false);
  for (size_t i = 0; i < n; ++i)
    if (uniform[i] && !IsConstantCopy(prog.code[i])) is_copy[prog.code[i].dindex] = false;
  bool pixel_form = false;
  for (size_t i = 0; i < n; ++i)
    if (uniform[i]) {
      const shader::OpInfo* info = shader::FindOpInfo(prog.code[i].op);
      pixel_form |= !info || !shader::OpAllowed(*info, shader::kVersionVS30);
    }
  const uint32_t limit =
      uint32_t(std::min<uint64_t>(pixel_form ? kPixelOutputs : kVertexOutputs, profile.consts - taken));
  // Where each hoisted value goes: a register of its own, or, for a value of one component,
  // a component of a register shared with up to three others.
  struct Place {
    uint32_t reg;
    int slot;  // -1: the whole register
  };
  std::vector<uint32_t> hoisted;
  std::vector<Place> place(vregs, Place{0, -1});
  uint32_t registers = 0, shared_reg = 0, shared_fill = 4;  // the register scalars fill
  auto one_component = [&](uint32_t v) { return (written[v] & (written[v] - 1)) == 0; };
  for (size_t i = 0; i < n; ++i) {
    if (uniform[i]) continue;
    const IrInst& in = prog.code[i];
    for (uint8_t k = 0; k < in.nsrc; ++k) {
      const IrSrc& s = in.src[k];
      if (!IsTemp(s, vregs) || !ucomp[s.index] || is_copy[s.index] || chosen[s.index]) continue;
      const uint32_t v = s.index;
      if (one_component(v) && shared_fill < 4) {
        place[v] = {shared_reg, int(shared_fill++)};
      } else if (registers < limit) {
        place[v] = {registers++, -1};
        if (one_component(v)) place[v].slot = 0, shared_reg = place[v].reg, shared_fill = 1;
      } else {
        continue;
      }
      chosen[v] = true;
      hoisted.push_back(v);
    }
  }
  if (hoisted.empty()) return out;

  // The preshader: every uniform instruction the hoisted values need, then one move per
  // value into its output register.
  std::vector<bool> needed(vregs, false);
  for (uint32_t v : hoisted) needed[v] = true;
  std::vector<bool> take(n, false);
  for (size_t i = n; i-- > 0;) {
    const IrInst& in = prog.code[i];
    if (!uniform[i] || !needed[in.dindex]) continue;
    take[i] = true;
    for (uint8_t k = 0; k < in.nsrc; ++k)
      if (in.src[k].file == RegFile::Temp) needed[in.src[k].index] = true;
  }
  IrProgram& pre = out.program;
  pre.version = pixel_form ? shader::kVersionPS30 : shader::kVersionVS30;
  pre.vregs = vregs;
  pre.literals = prog.literals;
  pre.uniform_registers = used;
  for (size_t i = 0; i < n; ++i) {
    if (!take[i]) continue;
    IrInst in = prog.code[i];
    if (in.op == Opcode::SinCos) in.nsrc = 1;  // shader model 3 form: no constant operands
    pre.code.push_back(in);
  }
  auto component = [&](uint32_t v) {
    uint8_t c = 0;
    while (!((written[v] >> c) & 1u)) ++c;
    return c;
  };
  for (uint32_t v : hoisted) {
    const Place& p = place[v];
    IrSrc value = IrReg(RegFile::Temp, v);
    uint8_t mask = written[v];
    if (p.slot >= 0) {
      for (uint8_t& z : value.swz) z = component(v);
      mask = uint8_t(1u << p.slot);
    }
    pre.code.push_back(IrWrite(Opcode::Mov, pixel_form ? RegFile::ColorOut : RegFile::Output, p.reg, mask, {value}));
  }
  if (!pixel_form)
    for (uint32_t r = 0; r < registers; ++r) pre.decls.push_back({RegFile::Output, r, Usage::TexCoord, r, 0xF});
  DropUnreadLiterals(pre);

  // The shader reads each hoisted value from its register.
  out.first_output_range = ranges.size();
  out.outputs = registers;
  for (uint32_t r = 0; r < registers; ++r) ranges.push_back({used + r, 1, false});
  std::vector<bool> placed(vregs, false);
  for (size_t i = 0; i < n; ++i) {
    IrInst& in = prog.code[i];
    if (!uniform[i] || !chosen[in.dindex]) continue;
    const uint32_t v = in.dindex;
    if (placed[v]) {
      Remove(in);
      continue;
    }
    placed[v] = true;
    IrSrc from = IrReg(RegFile::Const, used + place[v].reg);
    if (place[v].slot >= 0)
      for (uint8_t& z : from.swz) z = uint8_t(place[v].slot);
    in = IrTemp(Opcode::Mov, v, written[v], {from});
  }
  EraseRemoved(prog);
  return out;
}

bool EncodePreshader(IrProgram& program, std::vector<uint32_t>* words) {
  RegAllocResult ra;
  std::string error;
  shader::Program check;
  const Profile& target = ProfileByName(program.version == shader::kVersionPS30 ? "ps_3_0" : "vs_3_0");
  if (!AllocateAndEncode(program, target.temps, &ra, &error) ||
      !shader::Program::Decode(ra.words.data(), ra.words.size(), &check, &error))
    return false;
  *words = std::move(ra.words);
  return true;
}

}  // namespace lumaveil::hlsl
