// Component chains: `mul r.x, a.x, b.x` ... `mul r.y, a.y, b.y` (same opcode, operands and
// destination register, other components) become one `mul r.xy, a.xy, b.xy`; replicating
// instructions of one value (`dp3 r.x, a, b` ... `dp3 r.y, a, b`) become one `dp3 r.xy, a, b`
// (not the scalar ones, whose destination takes one component). The later
// instruction moves up to the earlier one, so its operands must already hold their values
// there and must not read what the earlier one writes.
#include "opt_passes.h"

#include <map>
#include <tuple>

namespace lumaveil::hlsl {

namespace {

bool Mergeable(const IrInst& a, const IrInst& b) {
  if (a.op != b.op || !(IsComponentWise(a.op) || IsReplicating(a.op)) || WritesOneComponent(a.op) ||
      a.control != b.control || a.sat != b.sat || a.nsrc != b.nsrc || !a.has_dst || !b.has_dst || a.dfile != b.dfile ||
      a.dindex != b.dindex || (a.mask & b.mask))
    return false;
  for (uint8_t k = 0; k < a.nsrc; ++k)
    if (!SameOperand(a.src[k], b.src[k]) || a.src[k].relative) return false;
  // A replicating instruction computes one value: both must read the same components.
  if (IsReplicating(a.op))
    for (uint8_t k = 0; k < a.nsrc; ++k)
      for (int p = 0; p < 4; ++p)
        if (((ReadPositions(a, k) >> p) & 1u) && a.src[k].swz[p] != b.src[k].swz[p]) return false;
  return true;
}

// b's operands hold at position `at` the values they hold at b.
bool OperandsReady(const IrProgram& prog, const DefUse& du, const IrInst& b, size_t at) {
  for (uint8_t k = 0; k < b.nsrc; ++k) {
    const IrSrc& s = b.src[k];
    if (!IsTemp(s, prog.vregs)) continue;
    uint8_t comps = ReadMask(b, k);
    for (int c = 0; c < 4; ++c)
      if (((comps >> c) & 1u) && (du.def[s.index][size_t(c)] < 0 || size_t(du.def[s.index][size_t(c)]) >= at))
        return false;
  }
  return true;
}

bool SoleWriter(const IrProgram& prog, const DefUse& du, const IrInst& b, size_t at) {
  if (b.dfile != RegFile::Temp) return true;
  if (b.dindex >= prog.vregs) return false;
  for (int c = 0; c < 4; ++c)
    if (((b.mask >> c) & 1u) && du.def[b.dindex][size_t(c)] != int(at)) return false;
  return true;
}

}  // namespace

bool MergeComponentChains(IrProgram& prog) {
  DefUse du(prog);
  // Only instructions of one opcode writing one register can merge: each is compared with
  // the later ones of its group.
  std::map<std::tuple<Opcode, RegFile, uint32_t>, std::vector<size_t>> groups;
  for (size_t i = 0; i < prog.code.size(); ++i) {
    const IrInst& in = prog.code[i];
    if (in.has_dst) groups[{in.op, in.dfile, in.dindex}].push_back(i);
  }
  bool changed = false;
  for (const auto& [key, members] : groups)
    for (size_t x = 0; x < members.size(); ++x) {
      const size_t i = members[x];
      for (size_t y = x + 1; y < members.size(); ++y) {
        const size_t j = members[y];
        IrInst& a = prog.code[i];
        const IrInst& b = prog.code[j];
        if (a.op == Opcode::Nop || b.op == Opcode::Nop || !Mergeable(a, b) || !SoleWriter(prog, du, a, i) ||
            !SoleWriter(prog, du, b, j) || !OperandsReady(prog, du, b, i))
          continue;
        IrInst merged = a;
        if (IsComponentWise(a.op))
          for (int p = 0; p < 4; ++p)
            if ((b.mask >> p) & 1u)
              for (uint8_t k = 0; k < a.nsrc; ++k) merged.src[k].swz[p] = b.src[k].swz[p];
        merged.mask |= b.mask;
        if (!SwizzlesAllowed(prog, merged)) continue;
        // The components b wrote are now written at i.
        if (b.dfile == RegFile::Temp)
          for (int c = 0; c < 4; ++c)
            if ((b.mask >> c) & 1u) du.def[b.dindex][size_t(c)] = int(i);
        a = merged;
        Remove(prog.code[j]);
        changed = true;
      }
    }
  if (changed) EraseRemoved(prog);
  return changed;
}

}  // namespace lumaveil::hlsl
