// Common subexpressions: readers of components that an earlier instruction already
// computed from the same operands read the earlier result (and the later one dies once
// nothing reads it). A divide by a scalar thus keeps one rcp however many components it divides.
#include <array>
#include <map>

#include "opt_passes.h"

namespace lumaveil::hlsl {

namespace {

// For each component of b's destination, the component of a's that holds the same value
// (-1: none). a and b have the same opcode and operands; false when b's operands read
// other components than a's for a replicating instruction.
bool MatchComponents(const IrInst& a, const IrInst& b, int map[4]) {
  for (int c = 0; c < 4; ++c) map[c] = -1;
  if (IsReplicating(b.op)) {
    for (uint8_t k = 0; k < b.nsrc; ++k) {
      uint8_t positions = ReadPositions(b, k);
      for (int p = 0; p < 4; ++p)
        if (((positions >> p) & 1u) && a.src[k].swz[p] != b.src[k].swz[p]) return false;
    }
    int first = 0;
    while (!((a.mask >> first) & 1u)) ++first;
    for (int c = 0; c < 4; ++c)
      if ((b.mask >> c) & 1u) map[c] = first;
    return true;
  }
  for (int c = 0; c < 4; ++c) {
    if (!((b.mask >> c) & 1u)) continue;
    for (int ca = 0; ca < 4 && map[c] < 0; ++ca) {
      if (!((a.mask >> ca) & 1u)) continue;
      bool same = true;
      for (uint8_t k = 0; k < b.nsrc; ++k) same &= a.src[k].swz[ca] == b.src[k].swz[c];
      if (same) map[c] = ca;
    }
  }
  return true;
}

bool Candidate(const IrInst& in, const DefUse& du, uint32_t vregs, int at) {
  if (!WritesTemp(in, vregs) || (!IsComponentWise(in.op) && !IsReplicating(in.op))) return false;
  for (int c = 0; c < 4; ++c)
    if (((in.mask >> c) & 1u) && du.def[in.dindex][size_t(c)] != at) return false;
  for (uint8_t k = 0; k < in.nsrc; ++k) {
    const IrSrc& s = in.src[k];
    if (s.relative) return false;
    if (IsTemp(s, vregs) && !du.SingleAssignment(s.index, ReadMask(in, k))) return false;
  }
  return true;
}

bool SameOperands(const IrInst& a, const IrInst& b) {
  if (a.op != b.op || a.control != b.control || a.sat != b.sat || a.nsrc != b.nsrc) return false;
  for (uint8_t k = 0; k < a.nsrc; ++k)
    if (!SameOperand(a.src[k], b.src[k])) return false;
  return true;
}

}  // namespace

bool EliminateCommonSubexpressions(IrProgram& prog) {
  DefUse du(prog);
  const size_t n = prog.code.size();
  // Per vreg component: the earliest component computing the same value (vreg, component),
  // or none. Components of one reader may come from several instructions (a divide's rcp
  // per component); the reader moves only when all it reads has one earliest register.
  struct Earliest {
    uint32_t vreg;
    int comp = -1;
  };
  std::vector<std::array<Earliest, 4>> earliest(prog.vregs);
  // Earlier candidates by opcode and operand registers: only those can compute the same.
  std::map<std::vector<uint32_t>, std::vector<size_t>> earlier;
  auto key = [](const IrInst& in) {
    std::vector<uint32_t> k = {uint32_t(in.op), in.control, in.sat, in.nsrc};
    for (uint8_t s = 0; s < in.nsrc; ++s) k.insert(k.end(), {uint32_t(in.src[s].file), in.src[s].index});
    return k;
  };
  bool any = false;
  for (size_t j = 0; j < n; ++j) {
    const IrInst& b = prog.code[j];
    if (!Candidate(b, du, prog.vregs, int(j))) continue;
    std::vector<size_t>& same = earlier[key(b)];
    for (size_t i : same) {
      const IrInst& a = prog.code[i];
      int map[4];
      if (!SameOperands(a, b) || !MatchComponents(a, b, map)) continue;
      for (int c = 0; c < 4; ++c) {
        if (map[c] < 0 || earliest[b.dindex][size_t(c)].comp >= 0) continue;
        const Earliest& e = earliest[a.dindex][size_t(map[c])];
        earliest[b.dindex][size_t(c)] = e.comp >= 0 ? e : Earliest{a.dindex, map[c]};
        any = true;
      }
    }
    same.push_back(j);
  }
  if (!any) return false;
  auto resolve = [&](uint32_t v, uint8_t c) {
    const Earliest& e = earliest[v][c];
    return e.comp >= 0 ? e : Earliest{v, c};
  };
  bool changed = false;
  for (IrInst& user : prog.code) {
    for (uint8_t k = 0; k < user.nsrc; ++k) {
      IrSrc& s = user.src[k];
      if (!IsTemp(s, prog.vregs) || s.relative) continue;
      uint8_t positions = ReadPositions(user, k);
      if (!positions) continue;
      int first = 0;
      while (!((positions >> first) & 1u)) ++first;
      const uint32_t to = resolve(s.index, s.swz[first]).vreg;
      bool movable = true, moves = false;
      for (int p = 0; p < 4; ++p) {
        if (!((positions >> p) & 1u)) continue;
        Earliest e = resolve(s.index, s.swz[p]);
        movable &= e.vreg == to;
        moves |= e.vreg != s.index || e.comp != s.swz[p];
      }
      if (!movable || !moves) continue;
      IrInst trial = user;
      IrSrc& t = trial.src[k];
      t.index = to;
      for (int p = 0; p < 4; ++p) t.swz[p] = uint8_t(resolve(s.index, s.swz[(positions >> p) & 1u ? p : first]).comp);
      if (!SwizzleFits(prog, trial, k)) continue;
      s = t;
      changed = true;
    }
  }
  return changed;
}

}  // namespace lumaveil::hlsl
