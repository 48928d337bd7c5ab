// The optimiser's pass list. Programs with loops get only the passes that are sound across
// a back edge (dead code, address loads within one block, copies of registers nothing
// writes); the rest assume single assignment (opt_passes.h).
#include "opt.h"

#include <algorithm>

#include "opt_passes.h"
#include "swizzle.h"

namespace lumaveil::hlsl {

DefUse::DefUse(const IrProgram& prog) : def(prog.vregs, {kNone, kNone, kNone, kNone}), reads(prog.vregs, 0) {
  for (size_t i = 0; i < prog.code.size(); ++i) {
    const IrInst& in = prog.code[i];
    for (uint8_t k = 0; k < in.nsrc; ++k)
      if (IsTemp(in.src[k], prog.vregs)) ++reads[in.src[k].index];
    if (!WritesTemp(in, prog.vregs)) continue;
    for (int c = 0; c < 4; ++c)
      if ((in.mask >> c) & 1u) {
        int& d = def[in.dindex][size_t(c)];
        d = d == kNone ? int(i) : kMany;
      }
  }
}

int DefUse::SoleDef(uint32_t v, uint8_t comps) const {
  if (v >= def.size() || comps == 0) return kNone;
  int at = kNone;
  for (int c = 0; c < 4; ++c) {
    if (!((comps >> c) & 1u)) continue;
    int d = def[v][size_t(c)];
    if (d < 0 || (at != kNone && d != at)) return kNone;
    at = d;
  }
  return at;
}

bool DefUse::SingleAssignment(uint32_t v, uint8_t comps) const {
  if (v >= def.size()) return false;
  for (int c = 0; c < 4; ++c)
    if (((comps >> c) & 1u) && def[v][size_t(c)] < 0) return false;
  return true;
}

void Remove(IrInst& in) {
  in = IrInst{};
  in.op = Opcode::Nop;
}

void EraseRemoved(IrProgram& prog) {
  prog.code.erase(std::remove_if(prog.code.begin(), prog.code.end(),
                                 [](const IrInst& in) { return in.op == Opcode::Nop; }),
                  prog.code.end());
}

IrSrc ComposeSwizzle(const IrSrc& moved, const IrSrc& use, uint8_t positions) {
  // Unread positions repeat the first read one, so they never name a component the move
  // did not write.
  int first = 0;
  while (first < 3 && !((positions >> first) & 1u)) ++first;
  IrSrc out = moved;
  for (int p = 0; p < 4; ++p) out.swz[p] = moved.swz[use.swz[(positions >> p) & 1u ? p : first]];
  bool negate = (use.mod == SrcMod::Negate) != (moved.mod == SrcMod::Negate);
  out.mod = negate ? SrcMod::Negate : SrcMod::None;
  return out;
}

bool SwizzleFits(const IrProgram& prog, const IrInst& in, int k) {
  return prog.arbitrary_swizzle || SwizzleAllowed(in, k);
}

bool SwizzlesAllowed(const IrProgram& prog, const IrInst& in) {
  for (uint8_t k = 0; k < in.nsrc; ++k)
    if (!SwizzleFits(prog, in, k)) return false;
  return true;
}

bool AddressWrittenBetween(const IrProgram& prog, size_t from, size_t to) {
  for (size_t j = from + 1; j < to; ++j)
    if (prog.code[j].has_dst && prog.code[j].dfile == RegFile::Addr) return true;
  return false;
}

bool SourcesStable(const IrProgram& prog, const DefUse& du, const IrInst& in, size_t from, size_t to) {
  for (uint8_t k = 0; k < in.nsrc; ++k) {
    const IrSrc& s = in.src[k];
    if (IsTemp(s, prog.vregs) && !du.SingleAssignment(s.index, ReadMask(in, k))) return false;
    if (s.relative && AddressWrittenBetween(prog, from, to)) return false;
  }
  return true;
}

namespace {

bool HasLoops(const IrProgram& prog) {
  for (const IrInst& in : prog.code)
    if (IsFlowControl(in.op)) return true;
  return false;
}

// Each round shortens the program or stops; the bound only guards against a pass pair that
// undoes each other. Address loads are shared again once their sources are.
void RunStraightLinePasses(IrProgram& prog) {
  for (int round = 0; round < 8; ++round) {
    bool changed = FoldLiteralComponents(prog);
    changed |= FoldLiteralChains(prog);
    changed |= PropagateCopies(prog);
    changed |= EliminateCommonSubexpressions(prog);
    changed |= RemoveDeadCode(prog);
    changed |= FuseMultiplyAdd(prog);
    changed |= GatherOutputMoves(prog);
    changed |= CoalesceMoves(prog);
    changed |= MergeComponentChains(prog);
    changed |= RemoveDeadCode(prog);
    changed |= ShareAddressLoads(prog);
    if (!changed) break;
  }
}

}  // namespace

void Optimise(IrProgram& prog) {
  RemoveDeadCode(prog);
  ShareAddressLoads(prog);
  if (HasLoops(prog)) {
    if (PropagateCopies(prog, true)) RemoveDeadCode(prog);
    GatherOutputMoves(prog, true);
  } else {
    RunStraightLinePasses(prog);
  }
  DropUnreadLiterals(prog);
}

}  // namespace lumaveil::hlsl
