// Register allocation over the optimised IR of one shader.
#include "regalloc.h"

#include <algorithm>
#include <array>

#include "ir_query.h"

namespace lumaveil::hlsl {

// Encoding lives with the allocator: it is the only place that knows physical numbers.
std::vector<uint32_t> EncodeProgram(const IrProgram& prog, const std::vector<uint32_t>& phys, RegAllocResult* counts);

namespace {

// The deepest texture read order of the allocated program, by the rule the device checks: a
// read is first order when its coordinates are an r# or its destination was written before,
// one more than what those depend on; any other write into part of a register keeps what the
// rest of it depends on.
int DeepestReadOrder(const IrProgram& prog, const std::vector<uint32_t>& phys, uint32_t registers) {
  std::vector<int> depends(registers, -1);
  std::vector<bool> written(registers, false);
  int deepest = -1;
  auto reg = [&](uint32_t v) { return v < phys.size() ? phys[v] : 0; };
  for (const IrInst& in : prog.code) {
    if (!in.has_dst || in.dfile != RegFile::Temp) continue;
    const uint32_t d = reg(in.dindex);
    int order = in.mask == 0xF ? -1 : depends[d];
    if (IsTexture(in.op)) {
      order = 0;
      if (in.src[0].file == RegFile::Temp) order = std::max(1, depends[reg(in.src[0].index)] + 1);
      if (written[d]) order = std::max(order, std::max(1, depends[d] + 1));
      deepest = std::max(deepest, order);
    } else {
      for (uint8_t k = 0; k < in.nsrc; ++k)
        if (in.src[k].file == RegFile::Temp) order = std::max(order, depends[reg(in.src[k].index)]);
    }
    depends[d] = order;
    written[d] = true;
  }
  return deepest;
}

}  // namespace

bool AllocateAndEncode(IrProgram& prog, uint32_t max_temps, RegAllocResult* out, std::string* error) {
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
  // Linear scan in order of first definition, per component: a value occupies only the
  // components it writes, and scalars computed by component-wise or replicating
  // instructions may move to any free component (their masks and swizzles are rewritten).
  std::vector<uint8_t> wmask(prog.vregs, 0);
  std::vector<bool> movable(prog.vregs, true);
  std::vector<std::vector<uint32_t>> defs(prog.vregs);  // the instructions writing each value
  for (uint32_t i = 0; i < n; ++i) {
    const IrInst& in = prog.code[i];
    if (!in.has_dst || in.dfile != RegFile::Temp || in.dindex >= prog.vregs) continue;
    wmask[in.dindex] |= in.mask;
    defs[in.dindex].push_back(i);
    if (!IsComponentWise(in.op) && !IsReplicating(in.op)) movable[in.dindex] = false;
  }
  // Texture coordinates keep their identity swizzle: what they read stays in place.
  for (const IrInst& in : prog.code)
    if (IsTexture(in.op))
      for (uint8_t k = 0; k < in.nsrc; ++k)
        if (IsTemp(in.src[k], prog.vregs)) movable[in.src[k].index] = false;
  std::vector<uint32_t> order;
  for (uint32_t v = 0; v < prog.vregs; ++v)
    if (first[v] != none) order.push_back(v);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return first[a] < first[b]; });
  std::vector<uint32_t> phys(prog.vregs, 0);
  std::vector<int> moved_to(prog.vregs, -1);     // new component of a moved scalar
  std::vector<std::array<uint32_t, 4>> free_at;  // per register and component: free from this instruction
  auto fits = [&](uint32_t r, uint8_t mask, uint32_t at) {
    for (int c = 0; c < 4; ++c)
      if (((mask >> c) & 1u) && free_at[r][size_t(c)] > at) return false;
    return true;
  };
  // Where dependent texture reads are limited (texld - ps_2_0 and up: to third order), a read is
  // one order deeper than what its coordinates, or the register it overwrites, hold; what a
  // register holds depends on every value written into it since its last whole write. So each
  // read, and each value read as coordinates, takes the register in use that keeps its order
  // lowest, a new one only when that is too deep. value_order: the deepest read a value depends
  // on (-1: none); held_order: the same for its register once it is written.
  constexpr int kMaxReadOrder = 3;
  std::vector<int> value_order(prog.vregs, -1), held_order(prog.vregs, -1), reg_order;
  std::vector<bool> reg_written, coordinates(prog.vregs, false);
  for (const IrInst& in : prog.code)
    if (IsTexture(in.op) && IsTemp(in.src[0], prog.vregs)) coordinates[in.src[0].index] = true;
  // What coordinates are computed from counts too: a value written into part of a register
  // takes on the order of what the rest of it holds.
  for (size_t i = n; i-- > 0;) {
    const IrInst& in = prog.code[i];
    if (!in.has_dst || in.dfile != RegFile::Temp || in.dindex >= prog.vregs || !coordinates[in.dindex] ||
        IsTexture(in.op))
      continue;
    for (uint8_t k = 0; k < in.nsrc; ++k)
      if (IsTemp(in.src[k], prog.vregs)) coordinates[in.src[k].index] = true;
  }
  // What a placed value holds now: later writes beside it may have raised its register's order.
  std::vector<bool> placed(prog.vregs, false);
  auto holds = [&](uint32_t u) { return placed[u] ? std::max(held_order[u], reg_order[phys[u]]) : held_order[u]; };
  auto order_in = [&](uint32_t v, const IrInst* read, uint8_t mask, uint32_t r) {
    const bool fresh = r >= reg_written.size() || !reg_written[r];
    if (!read) return mask == 0xF || fresh ? value_order[v] : std::max(reg_order[r], value_order[v]);
    int o = IsTemp(read->src[0], prog.vregs) ? std::max(1, holds(read->src[0].index) + 1) : 0;
    return fresh ? o : std::max(o, std::max(1, reg_order[r] + 1));
  };
  // A register's order is what every write since its last whole write depends on, so a value
  // written into part of a register raises the order of the coordinates living beside it:
  // while a register holds live coordinates (coords_until), nothing may take it past the order
  // coordinates may have.
  std::vector<uint32_t> coords_until;
  auto keeps_coordinates = [&](uint32_t v, const IrInst* read, uint8_t mask, uint32_t r) {
    if (read || mask == 0xF || r >= coords_until.size() || coords_until[r] <= first[v]) return true;
    return order_in(v, nullptr, mask, r) <= kMaxReadOrder - 1;
  };
  uint32_t needed = 0;
  for (uint32_t v : order) {
    uint8_t mask = wmask[v] ? wmask[v] : 1;
    bool scalar = movable[v] && mask == 1;
    const IrInst* read = defs[v].size() == 1 && IsTexture(prog.code[defs[v][0]].op) ? &prog.code[defs[v][0]] : nullptr;
    if (!read)
      for (uint32_t i : defs[v])
        for (uint8_t k = 0; k < prog.code[i].nsrc; ++k)
          if (IsTemp(prog.code[i].src[k], prog.vregs))
            value_order[v] = std::max(value_order[v], holds(prog.code[i].src[k].index));
    const bool limited = prog.limited_dependent_reads;
    const bool ordered = limited && (read || coordinates[v]);
    const int limit = read ? kMaxReadOrder : kMaxReadOrder - 1;
    // crs may not write a register it reads: its destination is not born where a source dies.
    const bool apart = defs[v].size() == 1 && prog.code[defs[v][0]].op == Opcode::Crs;
    uint32_t p = none;
    int comp = 0;
    for (uint32_t r = 0; r < free_at.size() && (p == none || ordered); ++r) {
      if (limited && !keeps_coordinates(v, read, mask, r)) continue;
      if (scalar) {
        for (int c = 0; c < 4; ++c)
          if (free_at[r][size_t(c)] <= first[v]) {
            if (p == none || (ordered && order_in(v, read, mask, r) < order_in(v, read, mask, p))) {
              p = r;
              comp = c;
            }
            break;
          }
      } else if (fits(r, mask, first[v]) && !(apart && !fits(r, mask, first[v] - 1))) {
        if (p == none || (ordered && order_in(v, read, mask, r) < order_in(v, read, mask, p))) p = r;
      }
    }
    if (p == none || (ordered && order_in(v, read, mask, p) > limit)) {
      p = uint32_t(free_at.size());
      free_at.push_back({0, 0, 0, 0});
    }
    if (reg_order.size() < free_at.size()) {
      reg_order.resize(free_at.size(), -1);
      reg_written.resize(free_at.size(), false);
      coords_until.resize(free_at.size(), 0);
    }
    if (read || mask == 0xF) coords_until[p] = 0;
    if (coordinates[v]) coords_until[p] = std::max(coords_until[p], last[v]);
    if (read) value_order[v] = order_in(v, read, mask, p);
    reg_order[p] = order_in(v, nullptr, read ? uint8_t(0xF) : mask, p);
    reg_written[p] = true;
    held_order[v] = reg_order[p];
    phys[v] = p;
    placed[v] = true;
    if (scalar && comp != 0) {
      moved_to[v] = comp;
      mask = uint8_t(1u << comp);
    }
    // Busy until the instruction after the last use (a value may die where another is born).
    for (int c = 0; c < 4; ++c)
      if ((mask >> c) & 1u) free_at[p][size_t(c)] = last[v];
    needed = std::max(needed, p + 1);
  }
  for (IrInst& in : prog.code) {
    for (uint8_t k = 0; k < in.nsrc; ++k) {
      IrSrc& src = in.src[k];
      if (src.file == RegFile::Temp && src.index < prog.vregs && moved_to[src.index] >= 0)
        for (auto& sw : src.swz) sw = uint8_t(moved_to[src.index]);
    }
    if (in.has_dst && in.dfile == RegFile::Temp && in.dindex < prog.vregs && moved_to[in.dindex] >= 0) {
      int c = moved_to[in.dindex];
      in.mask = uint8_t(1u << c);
      // The one component read moves with it: replicated, which every target allows.
      if (IsComponentWise(in.op))
        for (uint8_t k = 0; k < in.nsrc; ++k)
          for (auto& sw : in.src[k].swz) sw = in.src[k].swz[0];
    }
  }
  // A move the allocation placed into its own register and components does nothing.
  auto self_move = [&](const IrInst& in) {
    const IrSrc& s = in.src[0];
    if (in.op != Opcode::Mov || !in.has_dst || in.sat || !IsTemp(s, prog.vregs) || s.mod != SrcMod::None ||
        s.relative || in.dfile != RegFile::Temp || in.dindex >= prog.vregs || phys[s.index] != phys[in.dindex])
      return false;
    for (uint8_t c = 0; c < 4; ++c)
      if (((in.mask >> c) & 1u) && s.swz[c] != c) return false;
    return true;
  };
  prog.code.erase(std::remove_if(prog.code.begin(), prog.code.end(), self_move), prog.code.end());
  out->temps_needed = needed;
  if (needed > max_temps) {
    *error = "too many temporaries";
    return false;
  }
  if (prog.limited_dependent_reads && DeepestReadOrder(prog, phys, needed) > kMaxReadOrder) {
    out->reads_too_deep = true;
    *error = "texture reads chained too deep";
    return false;
  }
  out->words = EncodeProgram(prog, phys, out);
  return true;
}

}  // namespace lumaveil::hlsl
