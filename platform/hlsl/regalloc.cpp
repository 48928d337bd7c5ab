// Dead-code removal and register allocation over the IR of one shader.
#include "regalloc.h"

#include <algorithm>

namespace lumaveil::hlsl {

namespace {

void RemoveDeadCode(IrProgram& prog) {
  for (int round = 0; round < 64; ++round) {
    std::vector<bool> used(prog.vregs, false);
    for (const IrInst& in : prog.code)
      for (uint8_t k = 0; k < in.nsrc; ++k)
        if (in.src[k].file == RegFile::Temp && in.src[k].index < prog.vregs) used[in.src[k].index] = true;
    size_t before = prog.code.size();
    prog.code.erase(std::remove_if(prog.code.begin(), prog.code.end(),
                                   [&](const IrInst& in) {
                                     return in.has_dst && in.dfile == RegFile::Temp && in.dindex < prog.vregs &&
                                            !used[in.dindex];
                                   }),
                    prog.code.end());
    if (prog.code.size() == before) return;
  }
}

}  // namespace

// Encoding lives with the allocator: it is the only place that knows physical numbers.
std::vector<uint32_t> EncodeProgram(const IrProgram& prog, const std::vector<uint32_t>& phys, RegAllocResult* counts);

bool AllocateAndEncode(IrProgram& prog, uint32_t max_temps, RegAllocResult* out, std::string* error) {
  RemoveDeadCode(prog);
  const size_t n = prog.code.size();
  const uint32_t none = 0xFFFFFFFFu;
  std::vector<uint32_t> first(prog.vregs, none), last(prog.vregs, 0);
  auto touch = [&](uint32_t v, uint32_t at) {
    if (v >= prog.vregs) return;
    if (first[v] == none) first[v] = at;
    last[v] = std::max(last[v], at);
  };
  for (size_t i = 0; i < n; ++i) {
    const IrInst& in = prog.code[i];
    for (uint8_t k = 0; k < in.nsrc; ++k)
      if (in.src[k].file == RegFile::Temp) touch(in.src[k].index, uint32_t(i));
    if (in.has_dst && in.dfile == RegFile::Temp) touch(in.dindex, uint32_t(i));
  }
  // Values live into a loop stay live to its end (the next iteration reads them again).
  std::vector<size_t> open;
  for (size_t i = 0; i < n; ++i) {
    Opcode op = prog.code[i].op;
    if (op == Opcode::Rep || op == Opcode::Loop) open.push_back(i);
    if ((op == Opcode::EndRep || op == Opcode::EndLoop) && !open.empty()) {
      size_t start = open.back();
      open.pop_back();
      for (uint32_t v = 0; v < prog.vregs; ++v)
        if (first[v] != none && first[v] < start && last[v] >= start && last[v] < i) last[v] = uint32_t(i);
    }
  }
  if (!open.empty()) {
    *error = "unbalanced loop";
    return false;
  }
  // Linear scan in order of first definition.
  std::vector<uint32_t> order;
  for (uint32_t v = 0; v < prog.vregs; ++v)
    if (first[v] != none) order.push_back(v);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return first[a] < first[b]; });
  std::vector<uint32_t> phys(prog.vregs, 0);
  std::vector<uint32_t> busy_until;  // per physical register: last use of its current value
  std::vector<bool> busy;
  uint32_t needed = 0;
  for (uint32_t v : order) {
    uint32_t p = none;
    for (uint32_t r = 0; r < busy.size(); ++r)
      if (!busy[r] || busy_until[r] <= first[v]) {  // read-before-write allows sharing at first[v]
        p = r;
        break;
      }
    if (p == none) {
      p = uint32_t(busy.size());
      busy.push_back(false);
      busy_until.push_back(0);
    }
    busy[p] = true;
    busy_until[p] = last[v];
    phys[v] = p;
    needed = std::max(needed, p + 1);
  }
  out->temps_needed = needed;
  if (needed > max_temps) {
    *error = "too many temporaries";
    return false;
  }
  out->words = EncodeProgram(prog, phys, out);
  return true;
}

}  // namespace lumaveil::hlsl
