// Move coalescing: when a mov is the only reader of a temporary, the instructions that
// computed the temporary write the mov's destination directly (temporary or output
// register), with the mov's swizzle folded into their operands and its saturate into
// their own; the mov goes. Pixel shaders before 3_0 write colour and depth outputs only
// with mov, so those moves stay; several of them into one output are first turned into a
// single mov from a temporary that the computations then write, and the depth's mov
// writes all of oDepth from one replicated component.
#include "opt_passes.h"

namespace lumaveil::hlsl {

namespace {

bool Retargetable(const IrInst& def) {
  return (IsComponentWise(def.op) || IsReplicating(def.op)) && def.op != Opcode::Mova;
}

bool DestinationOk(const IrProgram& prog, const DefUse& du, const IrInst& mov, size_t at) {
  switch (mov.dfile) {
    case RegFile::Temp:
      if (mov.dindex >= prog.vregs || mov.dindex == mov.src[0].index) return false;
      for (int c = 0; c < 4; ++c)
        if (((mov.mask >> c) & 1u) && du.def[mov.dindex][size_t(c)] != int(at)) return false;
      return true;
    default:
      return ArithmeticOutput(prog, mov.dfile);
  }
}

// Shader model 2 writes each colour output once, with a plain mov: full mask, no swizzle,
// no modifier. A single mov of that form may stay as it is.
bool PlainColourWrite(const IrInst& in) {
  const IrSrc& v = in.src[0];
  return in.mask == 0xF && !in.sat && v.mod == SrcMod::None && v.swz[0] == 0 && v.swz[1] == 1 && v.swz[2] == 2 &&
         v.swz[3] == 3;
}

// Movs into one mov-only output become movs into one temporary and a single mov from it
// into the output: always when the output's rules require it, else when two or more of the
// movs' temporaries can then be written in place. Saturation stays on the movs into the
// temporary, since the output's mov takes no modifier. `required_only`: only where the rules
// require it (programs with loops, where the in-place writes are not worked out).
bool GatherOutput(IrProgram& prog, const DefUse& du, RegFile f, uint32_t reg, bool required_only) {
  std::vector<size_t> movs;
  int foldable = 0;
  for (size_t i = 0; i < prog.code.size(); ++i) {
    const IrInst& in = prog.code[i];
    if (!in.has_dst || in.dfile != f || in.dindex != reg) continue;
    if (in.op != Opcode::Mov) return false;
    movs.push_back(i);
    const IrSrc& v = in.src[0];
    if (required_only || !IsTemp(v, prog.vregs) || v.mod != SrcMod::None || du.reads[v.index] != 1) continue;
    int d = du.SoleDef(v.index, ReadMask(in, 0));
    foldable += d >= 0 && Retargetable(prog.code[size_t(d)]);
  }
  const bool required = movs.size() > 1 ||
                        (f == RegFile::ColorOut && !movs.empty() && !PlainColourWrite(prog.code[movs[0]]));
  if (!required && foldable < 2) return false;
  IrInst out = IrWrite(Opcode::Mov, f, reg, 0, {IrReg(RegFile::Temp, prog.vregs++)});
  for (size_t i : movs) {
    IrInst& in = prog.code[i];
    out.mask |= in.mask;
    in.dfile = RegFile::Temp;
    in.dindex = out.src[0].index;
  }
  if (f == RegFile::ColorOut) out.mask = 0xF;
  prog.code.insert(prog.code.begin() + long(movs.back()) + 1, out);
  return true;
}

}  // namespace

bool GatherOutputMoves(IrProgram& prog, bool required_only) {
  std::vector<std::pair<RegFile, uint32_t>> outputs;
  for (const IrInst& in : prog.code)
    if (in.has_dst && MovOnlyOutput(prog, in.dfile)) {
      bool seen = false;
      for (auto& o : outputs) seen |= o.first == in.dfile && o.second == in.dindex;
      if (!seen) outputs.push_back({in.dfile, in.dindex});
    }
  bool changed = false;
  for (auto& [f, reg] : outputs) changed |= GatherOutput(prog, DefUse(prog), f, reg, required_only);
  // oDepth holds one value: shader model 2 writes it whole from one replicated component.
  for (IrInst& in : prog.code) {
    if (!in.has_dst || in.dfile != RegFile::DepthOut || !MovOnlyOutput(prog, in.dfile) || in.mask == 0xF) continue;
    int first = 0;
    while (first < 3 && !((in.mask >> first) & 1u)) ++first;
    const uint8_t c = in.src[0].swz[first];
    for (uint8_t& z : in.src[0].swz) z = c;
    in.mask = 0xF;
    changed = true;
  }
  return changed;
}

bool CoalesceMoves(IrProgram& prog) {
  DefUse du(prog);
  bool changed = false;
  for (size_t j = 0; j < prog.code.size(); ++j) {
    IrInst& mov = prog.code[j];
    const IrSrc& v = mov.src[0];
    if (mov.op != Opcode::Mov || !IsTemp(v, prog.vregs) || v.mod != SrcMod::None || du.reads[v.index] != 1) continue;
    if (!DestinationOk(prog, du, mov, j)) continue;
    uint8_t read = ReadMask(mov, 0);
    std::vector<size_t> defs;
    bool ok = du.SingleAssignment(v.index, read);
    for (int c = 0; c < 4 && ok; ++c) {
      int d = du.def[v.index][size_t(c)];
      if (d == DefUse::kNone) continue;
      if (d < 0 || size_t(d) >= j || !((read >> c) & 1u)) {
        ok = false;
        break;
      }
      const IrInst& def = prog.code[size_t(d)];
      ok = Retargetable(def);
      bool seen = false;
      for (size_t x : defs) seen |= x == size_t(d);
      if (!seen) defs.push_back(size_t(d));
    }
    if (!ok || defs.empty()) continue;
    std::vector<IrInst> retargeted;
    for (size_t d : defs) {
      const IrInst& def = prog.code[d];
      IrInst r = def;
      r.mask = 0;
      for (int p = 0; p < 4; ++p) {
        if (!((mov.mask >> p) & 1u) || !((def.mask >> v.swz[p]) & 1u)) continue;
        r.mask |= uint8_t(1u << p);
        if (IsComponentWise(def.op))
          for (uint8_t k = 0; k < def.nsrc; ++k) r.src[k].swz[p] = def.src[k].swz[v.swz[p]];
      }
      r.dfile = mov.dfile;
      r.dindex = mov.dindex;
      r.sat = def.sat || mov.sat;
      ok &= SwizzlesAllowed(prog, r) && !(WritesOneComponent(r.op) && (r.mask & (r.mask - 1)));
      retargeted.push_back(r);
    }
    if (!ok) continue;
    for (size_t i = 0; i < defs.size(); ++i) prog.code[defs[i]] = retargeted[i];
    Remove(mov);
    changed = true;
    du = DefUse(prog);
  }
  if (changed) EraseRemoved(prog);
  return changed;
}

}  // namespace lumaveil::hlsl
