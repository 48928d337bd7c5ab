// Execution: runs a decoded Program on one batch of kLanes lanes.
//
// Registers are stored component-major (v[c][lane]) so every instruction is a handful of
// fixed-length loops over lanes that the compiler vectorises. Flow control works on a lane
// mask: static branches (if b#, rep, loop, call) are uniform; dynamic ones (ifc, breakc,
// setp-driven) narrow the mask, and writes only touch lanes in it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "interpreter.h"
#include "math_ops.h"
#include "opinfo.h"

namespace lumaveil::shader {

namespace {

using Lane = float[kLanes];

// Under IEEE arithmetic a zero input gives an infinity with the sign of that zero, rather than
// trapping.
inline float Rcp(float a) { return a == 1.0f ? 1.0f : 1.0f / a; }
// The sign is dropped before the root, so -4 gives 0.5 instead of NaN, and zero gives positive
// infinity.
inline float Rsq(float a) {
  float x = std::fabs(a);
  return x == 1.0f ? 1.0f : 1.0f / std::sqrt(x);
}
// Both zeros and NaN fail the two comparisons and come out as 0.
inline float Sign(float a) { return a > 0.0f ? 1.0f : (a < 0.0f ? -1.0f : 0.0f); }

// Follows C++ float comparison, so when either side is NaN Ne is the one test that holds. Ifc,
// BreakC and Setp all take their NaN behaviour from here.
bool CompareTrue(Compare c, float a, float b) {
  switch (c) {
    case Compare::Gt:
      return a > b;
    case Compare::Eq:
      return a == b;
    case Compare::Ge:
      return a >= b;
    case Compare::Lt:
      return a < b;
    case Compare::Ne:
      return a != b;
    case Compare::Le:
      return a <= b;
  }
  return false;
}

// Pushed by If, Ifc and IfPred, read by Else and popped by EndIf. With saved 1111 and cond 0011,
// the else branch runs lanes 1100 and EndIf returns to 1111, less any lanes that broke out of the
// enclosing loop meanwhile.
struct IfFrame {
  uint32_t saved;  // mask before the if
  uint32_t cond;   // lanes that took the if branch
};

// Pushed by Rep and Loop, updated at each EndRep or EndLoop, and popped when no iteration or no
// lane is left. Lanes are added to broken but not taken out while the frame lives, so a lane that
// breaks stays out for all later iterations.
struct LoopFrame {
  uint32_t saved;     // mask before the loop
  uint32_t broken;    // lanes that left the loop
  int32_t remaining;  // iterations left, including the current one
  int32_t al;         // aL
  // Added to al at the end of each iteration; zero for Rep.
  int32_t step;
  int32_t saved_al;
};

}  // namespace

// All registers and control stacks of one executor. Bind fills the constants, which then stay put
// across batches, while Run resets the per-batch registers it needs. Registers written by the
// program hold one value per lane; c, i and b are uniform and hold a single value for all lanes.
struct Executor::State {
  const Program* program = nullptr;
  TextureSampler* sampler = nullptr;
  const CompiledSlot* compiled = nullptr;
  // Points at the c, i and b arrays of this same object, so compiled code sees the constants Bind
  // prepared without a copy. The pointers hold only as long as this State does.
  BoundState bound;
  float c[256][4] = {};
  int32_t i[16][4] = {};
  bool b[16] = {};
  LaneVec r[32];
  LaneVec out_rast[3], out_attr[2], out_texcrd[8], out_o[12], out_color[4], out_depth[1];
  int32_t a0[4][kLanes] = {};
  bool p0[4][kLanes] = {};
  // The input tables point into the caller's batch, or at zero for registers the program does not
  // declare. Run sets every entry before the first instruction, so Fetch can follow an entry
  // without a null check.
  const LaneVec* in_v[16] = {};
  const LaneVec* in_t[8] = {};
  const LaneVec* in_misc[2] = {};
  LaneVec zero;
  // Scratch for fetched operands. Slots 2 and 3 double as the x and y gradients of texture
  // instructions, and slot 3 as the current matrix row, so those uses must not overlap with an
  // operand still needed.
  LaneVec src_tmp[4];
  // Instructions compute here first and write() copies to the destination afterwards, so a
  // destination that is also a source cannot be overwritten halfway through.
  LaneVec result;
  LaneVec sample_tmp[4];
  // Static nesting is validated per body (28 ifs, 4 loops) and calls to 4 levels, so a
  // running program nests at most 5 bodies deep.
  IfFrame ifs[5 * 28];
  LoopFrame loops[5 * 4];
  int32_t calls[8];
};

// Value-initialised: every register starts zeroed (helper lanes never read garbage).
Executor::Executor() : state_(new State()) {}
// Frees only the state. The program, sampler and compiled slot passed to Bind are borrowed, and
// must stay alive for as long as Run may use them.
Executor::~Executor() { delete state_; }

// Prepares the constant files once for many calls to Run. Order matters: clear, then copy the
// caller's values, then apply the program's own literals.
void Executor::Bind(const Program* program, const ConstantSet& k, TextureSampler* sampler,
                    const CompiledSlot* compiled) {
  State& s = *state_;
  s.program = program;
  s.sampler = sampler;
  s.compiled = compiled;
  s.bound = BoundState{s.c, s.i, s.b, sampler};
  // Clearing first makes registers beyond the caller's counts read as zero instead of keeping
  // values from the previous Bind.
  std::memset(s.c, 0, sizeof(s.c));
  std::memset(s.i, 0, sizeof(s.i));
  std::memset(s.b, 0, sizeof(s.b));
  // Counts are capped at the size of the register file, so a caller passing 300 float constants
  // has the first 256 copied. A null array is treated as empty.
  if (k.f) std::memcpy(s.c, k.f, sizeof(float) * 4 * std::min<uint32_t>(k.f_count, 256));
  if (k.i) std::memcpy(s.i, k.i, sizeof(int32_t) * 4 * std::min<uint32_t>(k.i_count, 16));
  for (uint32_t n = 0; k.b && n < std::min<uint32_t>(k.b_count, 16); ++n) s.b[n] = k.b[n] != 0;
  if (!program) return;
  // Literals defined in the shader go last because they take precedence over the caller's
  // constants for the same register. Each is four 4-byte values, hence 16 bytes.
  for (auto& d : program->float_defs()) std::memcpy(s.c[d.reg], d.value, 16);
  for (auto& d : program->int_defs()) std::memcpy(s.i[d.reg], d.value, 16);
  for (auto& d : program->bool_defs()) s.b[d.reg] = d.value;
}

namespace {

// Reads an operand for all lanes into dst (swizzle and modifier applied).
void Fetch(Executor::State& s, const Operand& o, LaneVec& dst, int32_t al);

// The lanes where a flow-control condition holds: the comparison of if_comp / break_comp
// (src 0 against src 1), or the predicate register component of if_pred / break_pred.
uint32_t ConditionLanes(Executor::State& s, const Instruction& in, bool compares, int32_t al) {
  // The result covers all lanes, including inactive ones, so each caller has to combine it with
  // exec.
  uint32_t cond = 0;
  if (compares) {
    Fetch(s, in.src[0], s.src_tmp[0], al);
    Fetch(s, in.src[1], s.src_tmp[1], al);
    for (int l = 0; l < kLanes; ++l)
      if (CompareTrue(in.compare, s.src_tmp[0].v[0][l], s.src_tmp[1].v[0][l])) cond |= 1u << l;
  } else {
    // The first swizzle entry picks the predicate component. Comparing with neg inverts the test:
    // for !p0.y, the lanes where p0.y is false are set.
    const int comp = in.src[0].swizzle[0];
    const bool neg = in.src[0].mod == SrcMod::Negate;
    for (int l = 0; l < kLanes; ++l)
      if (s.p0[comp][l] != neg) cond |= 1u << l;
  }
  return cond;
}

}  // namespace

// The body lives in one function so the state's arrays stay in registers/cache-friendly.
uint32_t Executor::Run(const LaneVec* inputs, LaneVec* outputs, uint32_t lane_mask) {
  State& s = *state_;
  const Program* prog = s.program;
  // With no program bound no lane survives, and the outputs are left untouched.
  if (!prog) return 0;
  // The slot is read on every batch, so a compiled version that appears after Bind takes over from
  // the next Run. Until then the interpreter below does the work. The acquire load makes sure that
  // what was written before the pointer was published is visible too.
  if (s.compiled)
    if (CompiledBatch run = s.compiled->run.load(std::memory_order_acquire))
      return run(&s.bound, inputs, outputs, lane_mask);
  // Bind inputs.
  for (auto& p : s.in_v) p = &s.zero;
  for (auto& p : s.in_t) p = &s.zero;
  for (auto& p : s.in_misc) p = &s.zero;
  // inputs[k] belongs to the k-th entry of the program's input list, not to register k, so the
  // caller must lay out the batch in that order. The pointers are not copies: the batch must stay
  // unchanged while the program runs.
  const auto& ins = prog->inputs();
  for (size_t k = 0; k < ins.size(); ++k) {
    const IoSlot& slot = ins[k];
    if (slot.file == RegFile::Input)
      s.in_v[slot.reg] = &inputs[k];
    else if (slot.file == RegFile::Texture)
      s.in_t[slot.reg] = &inputs[k];
    else if (slot.file == RegFile::MiscType)
      s.in_misc[slot.reg] = &inputs[k];
  }
  // The outputs the program writes start at (0, 0, 0, 1); temps start at 0.
  auto out_reg = [&](const IoSlot& slot) -> LaneVec* {
    switch (slot.file) {
      case RegFile::RastOut:
        return &s.out_rast[slot.reg];
      case RegFile::AttrOut:
        return &s.out_attr[slot.reg];
      case RegFile::TexCrdOut:
        return &s.out_texcrd[slot.reg];
      case RegFile::Output:
        return &s.out_o[slot.reg];
      case RegFile::ColorOut:
        return &s.out_color[slot.reg];
      case RegFile::DepthOut:
        return &s.out_depth[0];
      default:
        return nullptr;
    }
  };
  for (const IoSlot& slot : prog->outputs()) {
    LaneVec* v = out_reg(slot);
    if (!v) continue;
    std::memset(v, 0, sizeof(LaneVec));
    for (int l = 0; l < kLanes; ++l) v->v[3][l] = 1.0f;
  }
  // Clearing just the registers the program uses keeps small shaders cheap. It relies on
  // registers_used covering every temp the program can read; one left out would show values from
  // an earlier batch.
  std::memset(s.r, 0, sizeof(LaneVec) * prog->registers_used(RegFile::Temp));
  if (prog->registers_used(RegFile::Addr)) std::memset(s.a0, 0, sizeof(s.a0));
  if (prog->registers_used(RegFile::Predicate)) std::memset(s.p0, 0, sizeof(s.p0));

  const auto& code = prog->code();
  const int32_t main_end = prog->main_end();
  uint32_t exec = kAllLanes;  // pixel helper lanes run too; results are masked at the end
  // Killed lanes are recorded separately and stay in exec, so they go on computing and their
  // neighbours in the quad still get usable derivatives.
  uint32_t killed = 0;
  int if_depth = 0, loop_depth = 0, call_depth = 0;
  int32_t pc = 0;
  // Limit of the body being run: main_end in the main program, the whole code array inside a
  // subroutine. Every change of call_depth must update it as well.
  int32_t end = main_end;
  int64_t budget = 1 << 22;  // executed instructions; loops are bounded, this guards the rest

  auto dest_ptr = [&](const DestOperand& d) -> LaneVec* {
    switch (d.file) {
      case RegFile::Temp:
        return &s.r[d.index];
      case RegFile::RastOut:
        return &s.out_rast[d.index];
      case RegFile::AttrOut:
        return &s.out_attr[d.index];
      case RegFile::TexCrdOut:
        return &s.out_texcrd[d.index];
      case RegFile::Output:
        return &s.out_o[d.index];
      case RegFile::ColorOut:
        return &s.out_color[d.index];
      case RegFile::DepthOut:
        return &s.out_depth[0];
      default:
        return nullptr;
    }
  };
  // Writes s.result into the destination for the lanes in `lanes`.
  auto write = [&](const Instruction& in, uint32_t lanes) {
    LaneVec* dst = dest_ptr(in.dst);
    // A destination file not listed in dest_ptr is dropped silently.
    if (!dst) return;
    // Expanding the mask to one bool per lane lets the loops below be plain selects without
    // branches. Inactive lanes are rewritten with their old value.
    bool on[kLanes];
    for (int l = 0; l < kLanes; ++l) on[l] = (lanes >> l) & 1u;
    for (int c = 0; c < 4; ++c) {
      if (!((in.dst.mask >> c) & 1u)) continue;
      float* d = dst->v[c];
      const float* r = s.result.v[c];
      // Saturation is applied on the way to the register, so s.result keeps the unclamped value.
      if (in.dst.saturate) {
        for (int l = 0; l < kLanes; ++l) {
          float v = r[l];
          v = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;  // NaN -> 0
          d[l] = on[l] ? v : d[l];
        }
      } else {
        for (int l = 0; l < kLanes; ++l) d[l] = on[l] ? r[l] : d[l];
      }
    }
  };
  // Active lanes for destination component c. The predicate swizzle maps c to a component of p0:
  // with p0.x all four components share one test, with plain p0 each has its own.
  auto lanes_for = [&](const Instruction& in, int c) -> uint32_t {
    if (!in.predicated) return exec;
    uint32_t m = 0;
    int comp = in.pred.swizzle[c];
    bool neg = in.pred.mod == SrcMod::Negate;
    for (int l = 0; l < kLanes; ++l)
      if (s.p0[comp][l] != neg) m |= 1u << l;
    return exec & m;
  };
  auto cur_al = [&]() -> int32_t { return loop_depth > 0 ? s.loops[loop_depth - 1].al : 0; };
  // Lanes that left the innermost loop. Else and EndIf subtract it, since the mask they restore
  // was saved before the break and would bring those lanes back.
  auto broken_mask = [&]() -> uint32_t { return loop_depth > 0 ? s.loops[loop_depth - 1].broken : 0; };

  while (pc < end || call_depth > 0) {
    if (pc >= end) {
      // Fell off the end of a subroutine: return.
      pc = s.calls[--call_depth];
      end = call_depth > 0 ? int32_t(code.size()) : main_end;
      continue;
    }
    // Running out of budget leaves the loop, not the function: outputs are still copied with
    // whatever has been computed after about 4.19 million instructions.
    if (--budget < 0) break;
    const Instruction& in = code[pc];
    const int32_t al = cur_al();
    switch (in.op) {
      case Opcode::Nop:
        break;
      case Opcode::If: {
        // A static condition is one bool constant, so all active lanes go the same way.
        bool take = s.b[in.src[0].index];
        // For a taken branch cond equals exec, so Else finds no lanes left and jumps on. For a
        // branch not taken cond is 0, so Else gets all the saved lanes.
        s.ifs[if_depth++] = {exec, take ? exec : 0u};
        if (!take) {
          exec = 0;
          pc = in.target;  // else (continues after it) or endif
          continue;
        }
        break;
      }
      case Opcode::Ifc:
      case Opcode::IfPred: {
        // Limited to exec, so lanes already switched off by an outer branch or a break cannot come
        // back on inside this one.
        const uint32_t cond = ConditionLanes(s, in, in.op == Opcode::Ifc, al) & exec;
        s.ifs[if_depth++] = {exec, cond};
        exec = cond;
        // With no lane left the branch is skipped, but the frame stays on the stack because the
        // Else or EndIf at the target still needs it.
        if (exec == 0) {
          pc = in.target;
          continue;
        }
        break;
      }
      case Opcode::Else: {
        const IfFrame& f = s.ifs[if_depth - 1];
        // Lanes that were active before the if, did not take it, and have not left the loop since.
        // Saved 1111, cond 0011 and broken 0100 leave 1000.
        exec = f.saved & ~f.cond & ~broken_mask();
        if (exec == 0) {
          pc = in.target;
          continue;
        }
        break;
      }
      case Opcode::EndIf: {
        const IfFrame& f = s.ifs[--if_depth];
        exec = f.saved & ~broken_mask();
        break;
      }
      case Opcode::Rep:
      case Opcode::Loop: {
        // Rep names its integer constant as the first operand. Loop has aL first and the constant
        // second.
        const int32_t* ic = s.i[in.src[in.op == Opcode::Rep ? 0 : 1].index];
        int32_t count = std::clamp(ic[0], 0, 255);
        // Of the constant, x is the count, y the start of aL and z its step. For (3, 10, 2) aL is
        // 10, 12 and 14 in the three iterations; at the third EndLoop remaining reaches 0 and the
        // loop ends.
        LoopFrame f{exec, 0, count, in.op == Opcode::Loop ? ic[1] : 0, in.op == Opcode::Loop ? ic[2] : 0, al};
        // No frame has been pushed yet, so the jump must land past the EndRep or EndLoop, which
        // would otherwise pop a frame belonging to an outer loop.
        if (count == 0 || exec == 0) {
          pc = in.target + 1;
          continue;
        }
        s.loops[loop_depth++] = f;
        break;
      }
      case Opcode::EndRep:
      case Opcode::EndLoop: {
        LoopFrame& f = s.loops[loop_depth - 1];
        --f.remaining;
        f.al += f.step;
        uint32_t live = f.saved & ~f.broken;
        // The loop also ends early once every lane has broken out, however many iterations remain.
        // Otherwise the lanes still live are switched on again, undoing any narrowing left from
        // the body.
        if (f.remaining > 0 && live != 0) {
          exec = live;
          // The target is the Rep or Loop itself; starting one past it avoids pushing a second
          // frame.
          pc = in.target + 1;
          continue;
        }
        // Lanes that broke out rejoin here, since leaving the loop does not end the program for
        // them.
        exec = f.saved;
        --loop_depth;
        break;
      }
      case Opcode::Break: {
        LoopFrame& f = s.loops[loop_depth - 1];
        // Recording the lanes before clearing exec is essential, as broken is the only trace of
        // who left. Control does not jump: the instructions up to the next Else, EndIf or loop end
        // still pass by, but with no lanes to write.
        f.broken |= exec;
        exec = 0;
        break;
      }
      case Opcode::BreakC:
      case Opcode::BreakP: {
        const uint32_t cond = ConditionLanes(s, in, in.op == Opcode::BreakC, al);
        LoopFrame& f = s.loops[loop_depth - 1];
        // The frame has to be updated before exec is narrowed. With exec 1110 and cond 0011, lane
        // 1 is marked broken and 1100 carries on.
        f.broken |= exec & cond;
        exec &= ~cond;
        break;
      }
      case Opcode::Call:
      case Opcode::CallNz: {
        if (in.op == Opcode::CallNz) {
          // The second operand holds the bool constant and may be negated. When the call is not
          // taken, the break moves on to the next instruction.
          bool take = s.b[in.src[1].index];
          if (in.src[1].mod == SrcMod::Negate) take = !take;
          if (!take) break;
        }
        if (call_depth >= 8) break;  // validated to 4; never overflow regardless
        s.calls[call_depth++] = pc + 1;
        // The target must lie past the subroutine's label: landing on a Label with a call active
        // counts as a return.
        pc = in.target;
        end = int32_t(code.size());
        continue;
      }
      case Opcode::Ret:
        if (call_depth == 0) {
          // In the main program Ret ends execution by moving to the limit, which stops the outer
          // while.
          pc = end;
          continue;
        }
        pc = s.calls[--call_depth];
        end = call_depth > 0 ? int32_t(code.size()) : main_end;
        continue;
      case Opcode::Label:
        // Reaching a label inside a subroutine body means the previous one fell through.
        if (call_depth > 0) {
          pc = s.calls[--call_depth];
          end = call_depth > 0 ? int32_t(code.size()) : main_end;
          continue;
        }
        break;
      case Opcode::Texkill: {
        Fetch(s, in.src[0], s.src_tmp[0], al);
        for (int l = 0; l < kLanes; ++l) {
          if (!((exec >> l) & 1u)) continue;
          // Tests x, y and z but not w. The comparison is strict, so zero keeps the lane, as does
          // NaN, because it compares false.
          if (s.src_tmp[0].v[0][l] < 0.0f || s.src_tmp[0].v[1][l] < 0.0f || s.src_tmp[0].v[2][l] < 0.0f)
            killed |= 1u << l;
        }
        break;
      }
      case Opcode::Setp: {
        // Both sources are fetched in full before p0 changes, so a source that reads the predicate
        // sees its old value.
        Fetch(s, in.src[0], s.src_tmp[0], al);
        Fetch(s, in.src[1], s.src_tmp[1], al);
        for (int c = 0; c < 4; ++c) {
          if (!((in.dst.mask >> c) & 1u)) continue;
          for (int l = 0; l < kLanes; ++l)
            if ((exec >> l) & 1u) s.p0[c][l] = CompareTrue(in.compare, s.src_tmp[0].v[c][l], s.src_tmp[1].v[c][l]);
        }
        break;
      }
      case Opcode::Mova: {
        Fetch(s, in.src[0], s.src_tmp[0], al);
        for (int c = 0; c < 4; ++c) {
          if (!((in.dst.mask >> c) & 1u)) continue;
          for (int l = 0; l < kLanes; ++l) {
            if (!((exec >> l) & 1u)) continue;
            float v = s.src_tmp[0].v[c][l];
            // Round to nearest; out-of-range and NaN clamp so indexing stays defined.
            v = std::isnan(v) ? 0.0f : std::clamp(v, -4096.0f, 4096.0f);
            // Halves round upward: 2.5 gives 3 and -2.5 gives -2.
            s.a0[c][l] = int32_t(std::floor(v + 0.5f));
          }
        }
        break;
      }
      case Opcode::Texld:
      case Opcode::Texldp:
      case Opcode::Texldb:
      case Opcode::Texldl:
      case Opcode::Texldd: {
        LaneVec& coord = s.src_tmp[0];
        Fetch(s, in.src[0], coord, al);
        SampleRequest req;
        req.sampler = in.src[1].index;
        // The texture type comes from the program's declaration of this sampler. Without a match
        // the request keeps its default type.
        for (auto& sd : prog->samplers())
          if (sd.reg == req.sampler) req.type = sd.type;
        req.op = in.op;
        req.lane_mask = exec;
        // Projection has to come before the derivatives below, which must describe the coordinates
        // actually sampled. Only x, y and z are divided; w keeps the divisor.
        if (in.op == Opcode::Texldp) {
          for (int l = 0; l < kLanes; ++l) {
            float q = coord.v[3][l];
            float inv = 1.0f / q;
            for (int c = 0; c < 3; ++c) coord.v[c][l] *= inv;
          }
        }
        const bool pixel = prog->is_pixel();
        LaneVec& dx = s.src_tmp[2];
        LaneVec& dy = s.src_tmp[3];
        if (in.op == Opcode::Texldd) {
          Fetch(s, in.src[2], dx, al);
          Fetch(s, in.src[3], dy, al);
        } else if (pixel && in.op != Opcode::Texldl) {
          for (int c = 0; c < 4; ++c) {
            // Each group of four lanes is a 2x2 pixel quad: 0 and 1 on top, 2 and 3 below. Values
            // 0, 1, 4, 6 give x differences of 1 for the top row and 2 for the bottom, and y
            // differences of 4 on the left and 5 on the right. kLanes must therefore be a multiple
            // of 4.
            for (int q = 0; q < kLanes; q += 4) {
              const float* v = coord.v[c] + q;
              float ddx_top = v[1] - v[0], ddx_bot = v[3] - v[2];
              float ddy_left = v[2] - v[0], ddy_right = v[3] - v[1];
              dx.v[c][q] = dx.v[c][q + 1] = ddx_top;
              dx.v[c][q + 2] = dx.v[c][q + 3] = ddx_bot;
              dy.v[c][q] = dy.v[c][q + 2] = ddy_left;
              dy.v[c][q + 1] = dy.v[c][q + 3] = ddy_right;
            }
          }
        }
        for (int c = 0; c < 4; ++c) {
          // The request holds pointers into the scratch registers, not copies, so they must not be
          // reused until Sample returns.
          req.coord[c] = coord.v[c];
          if (pixel || in.op == Opcode::Texldd) {
            req.ddx[c] = dx.v[c];
            req.ddy[c] = dy.v[c];
          }
          req.out[c] = s.result.v[c];
        }
        // For these two instructions the fourth coordinate component carries the level of detail
        // or the bias.
        if (in.op == Opcode::Texldl || in.op == Opcode::Texldb) req.lod = coord.v[3];
        for (int c = 0; c < 4; ++c)
          for (int l = 0; l < kLanes; ++l) s.result.v[c][l] = c == 3 ? 1.0f : 0.0f;
        // The result was preset to (0, 0, 0, 1), so that is what a missing sampler returns. With
        // no active lanes the lookup is skipped, as nothing would be written.
        if (s.sampler && exec) s.sampler->Sample(req);
        // Apply the sampler operand's swizzle (texld r0, t0, s0.yzwx style).
        LaneVec& sw = s.sample_tmp[0];
        // The swizzle needs a separate copy: done in place, .yxzw would overwrite x before it is
        // moved to y.
        std::memcpy(&sw, &s.result, sizeof(LaneVec));
        for (int c = 0; c < 4; ++c) std::memcpy(s.result.v[c], sw.v[in.src[1].swizzle[c]], sizeof(Lane));
        write(in, exec);
        break;
      }
      default: {
        // Arithmetic.
        for (uint32_t k = 0; k < in.num_src; ++k) Fetch(s, in.src[k], s.src_tmp[k], al);
        const LaneVec& A = s.src_tmp[0];
        const LaneVec& B = s.src_tmp[1];
        const LaneVec& C = s.src_tmp[2];
        LaneVec& R = s.result;
        // Only the written components are computed; replicated results once per lane.
        const uint8_t mask = in.dst.mask;
        // Runs f(component, lane) for each written component. Components outside the mask keep old
        // values in R, which is harmless because write() skips them as well.
        auto per = [&](auto f) {
          for (int c = 0; c < 4; ++c) {
            if (!((mask >> c) & 1u)) continue;
            for (int l = 0; l < kLanes; ++l) R.v[c][l] = f(c, l);
          }
        };
        // For scalar results shared by all components: f runs once per lane for the first written
        // component, and the others copy that row. This matters most for costly functions such as
        // Pow.
        auto replicated = [&](auto f) {
          float* first = nullptr;
          for (int c = 0; c < 4; ++c) {
            if (!((mask >> c) & 1u)) continue;
            if (!first) {
              for (int l = 0; l < kLanes; ++l) R.v[c][l] = f(l);
              first = R.v[c];
            } else {
              std::memcpy(R.v[c], first, sizeof(Lane));
            }
          }
        };
        switch (in.op) {
          case Opcode::Mov:
            per([&](int c, int l) { return A.v[c][l]; });
            break;
          case Opcode::Add:
            per([&](int c, int l) { return A.v[c][l] + B.v[c][l]; });
            break;
          case Opcode::Sub:
            per([&](int c, int l) { return A.v[c][l] - B.v[c][l]; });
            break;
          case Opcode::Mul:
            per([&](int c, int l) { return A.v[c][l] * B.v[c][l]; });
            break;
          case Opcode::Mad:
            per([&](int c, int l) { return A.v[c][l] * B.v[c][l] + C.v[c][l]; });
            break;
          case Opcode::Min:
            // The order of the test decides NaN cases: with NaN on either side the comparison
            // fails and B is returned. Max behaves the same way, so swapping operands changes the
            // result.
            per([&](int c, int l) { return A.v[c][l] < B.v[c][l] ? A.v[c][l] : B.v[c][l]; });
            break;
          case Opcode::Max:
            per([&](int c, int l) { return A.v[c][l] >= B.v[c][l] ? A.v[c][l] : B.v[c][l]; });
            break;
          case Opcode::Slt:
            per([&](int c, int l) { return A.v[c][l] < B.v[c][l] ? 1.0f : 0.0f; });
            break;
          case Opcode::Sge:
            per([&](int c, int l) { return A.v[c][l] >= B.v[c][l] ? 1.0f : 0.0f; });
            break;
          case Opcode::Cmp:
            // Negative zero counts as >= 0 and selects B; NaN selects C.
            per([&](int c, int l) { return A.v[c][l] >= 0.0f ? B.v[c][l] : C.v[c][l]; });
            break;
          case Opcode::Lrp:
            // Exact endpoints make lrp a select that ignores an inf/NaN on the other side.
            per([&](int c, int l) {
              float s = A.v[c][l];
              return s == 0.0f ? C.v[c][l] : s == 1.0f ? B.v[c][l] : s * (B.v[c][l] - C.v[c][l]) + C.v[c][l];
            });
            break;
          case Opcode::Frc:
            // Floor rounds down, so negative input still gives a fraction from below: -0.25
            // becomes 0.75.
            per([&](int c, int l) { return A.v[c][l] - std::floor(A.v[c][l]); });
            break;
          case Opcode::Abs:
            per([&](int c, int l) { return std::fabs(A.v[c][l]); });
            break;
          case Opcode::Sgn:
            per([&](int c, int l) { return Sign(A.v[c][l]); });
            break;
          case Opcode::Rcp:
            replicated([&](int l) { return Rcp(A.v[0][l]); });
            break;
          case Opcode::Rsq:
            replicated([&](int l) { return Rsq(A.v[0][l]); });
            break;
          case Opcode::Exp:
            replicated([&](int l) { return math::Exp2(A.v[0][l]); });
            break;
          case Opcode::Log:
            replicated([&](int l) { return math::Log2(A.v[0][l]); });
            break;
          case Opcode::Pow:
            replicated([&](int l) { return math::Pow(A.v[0][l], B.v[0][l]); });
            break;
          case Opcode::Dp3:
            replicated([&](int l) { return A.v[0][l] * B.v[0][l] + A.v[1][l] * B.v[1][l] + A.v[2][l] * B.v[2][l]; });
            break;
          case Opcode::Dp4:
            replicated([&](int l) {
              return A.v[0][l] * B.v[0][l] + A.v[1][l] * B.v[1][l] + A.v[2][l] * B.v[2][l] + A.v[3][l] * B.v[3][l];
            });
            break;
          case Opcode::Dp2Add:
            replicated([&](int l) { return A.v[0][l] * B.v[0][l] + A.v[1][l] * B.v[1][l] + C.v[0][l]; });
            break;
          case Opcode::Crs:
            // Computes all four components whatever the mask, and write() picks those wanted.
            for (int l = 0; l < kLanes; ++l) {
              R.v[0][l] = A.v[1][l] * B.v[2][l] - A.v[2][l] * B.v[1][l];
              R.v[1][l] = A.v[2][l] * B.v[0][l] - A.v[0][l] * B.v[2][l];
              R.v[2][l] = A.v[0][l] * B.v[1][l] - A.v[1][l] * B.v[0][l];
              R.v[3][l] = 0.0f;
            }
            break;
          case Opcode::Nrm:
            for (int l = 0; l < kLanes; ++l) {
              float d = A.v[0][l] * A.v[0][l] + A.v[1][l] * A.v[1][l] + A.v[2][l] * A.v[2][l];
              // The length comes from x, y and z, but w is scaled by the same factor: (3, 4, 0,
              // 10) has d = 25 and k = 0.2, giving (0.6, 0.8, 0, 2).
              float k = Rsq(d);
              for (int c = 0; c < 4; ++c) R.v[c][l] = A.v[c][l] * k;
            }
            break;
          case Opcode::SinCos:
            for (int l = 0; l < kLanes; ++l) {
              R.v[0][l] = math::Cos(A.v[0][l]);
              R.v[1][l] = math::Sin(A.v[0][l]);
              R.v[2][l] = R.v[3][l] = 0.0f;
            }
            break;
          case Opcode::Lit:
            for (int l = 0; l < kLanes; ++l) {
              // The exponent is limited to -128 to 128. The specular term also needs both x and y
              // above zero, so Pow is not called with a zero or negative base here.
              float x = A.v[0][l], y = A.v[1][l], w = std::clamp(A.v[3][l], -128.0f, 128.0f);
              R.v[0][l] = 1.0f;
              R.v[1][l] = x > 0.0f ? x : 0.0f;
              R.v[2][l] = (x > 0.0f && y > 0.0f) ? math::Pow(y, w) : 0.0f;
              R.v[3][l] = 1.0f;
            }
            break;
          case Opcode::Dst:
            for (int l = 0; l < kLanes; ++l) {
              // Builds a distance vector: with A = (-, d*d, d*d, -) and B = (-, 1/d, -, 1/d) the
              // result is (1, d, d*d, 1/d), ready for a dot product with attenuation factors.
              R.v[0][l] = 1.0f;
              R.v[1][l] = A.v[1][l] * B.v[1][l];
              R.v[2][l] = A.v[2][l];
              R.v[3][l] = B.v[3][l];
            }
            break;
          case Opcode::M4x4:
          case Opcode::M4x3:
          case Opcode::M3x4:
          case Opcode::M3x3:
          case Opcode::M3x2: {
            // rows is how many result components are computed, one per consecutive register
            // starting at the second operand; dims is how many components each dot product uses.
            const auto [rows, dims] = MatrixShapeOf(in.op);
            for (int k = 0; k < 4; ++k) {
              // Components past the last row are set to zero so that s.result holds no stale
              // values.
              if (k >= rows) {
                for (int l = 0; l < kLanes; ++l) R.v[k][l] = 0.0f;
                continue;
              }
              Operand row = in.src[1];
              // Moving the index on a copy of the operand leaves the decoded program unchanged and
              // keeps swizzle, modifier and relative addressing, so a matrix at c[a0.x + 4] reads
              // its next row from c[a0.x + 5]. Slot 3 is used because slot 0 still holds the
              // vector.
              row.index = uint16_t(row.index + k);
              Fetch(s, row, s.src_tmp[3], al);
              for (int l = 0; l < kLanes; ++l) {
                float acc = 0.0f;
                for (int c = 0; c < dims; ++c) acc += A.v[c][l] * s.src_tmp[3].v[c][l];
                R.v[k][l] = acc;
              }
            }
            break;
          }
          case Opcode::Dsx:
          case Opcode::Dsy:
            for (int c = 0; c < 4; ++c) {
              for (int q = 0; q < kLanes; q += 4) {
                const float* v = A.v[c] + q;
                float* r = R.v[c] + q;
                // Same quad layout as for texture gradients: both pixels of a row share one x
                // difference, and both pixels of a column share one y difference.
                if (in.op == Opcode::Dsx) {
                  r[0] = r[1] = v[1] - v[0];
                  r[2] = r[3] = v[3] - v[2];
                } else {
                  r[0] = r[2] = v[2] - v[0];
                  r[1] = r[3] = v[3] - v[1];
                }
              }
            }
            break;
          default:
            break;  // validated: nothing else reaches here
        }
        if (in.predicated) {
          // Predication is per component: write each component with its own lane set.
          for (int c = 0; c < 4; ++c) {
            if (!((in.dst.mask >> c) & 1u)) continue;
            // write() accepts one lane set for all components, so the instruction is copied with a
            // single mask bit and written once per component.
            Instruction one = in;
            one.dst.mask = uint8_t(1u << c);
            write(one, lanes_for(in, c));
          }
        } else {
          write(in, exec);
        }
        break;
      }
    }
    ++pc;
  }

  // Copy outputs.
  const auto& outs = prog->outputs();
  // outputs[k] follows the order of the program's output list, as the inputs do.
  for (size_t k = 0; k < outs.size(); ++k) {
    const IoSlot& slot = outs[k];
    const LaneVec* src = out_reg(slot);
    if (!src) continue;
    std::memcpy(&outputs[k], src, sizeof(LaneVec));
    // These outputs are clamped to 0..1 on the copy, so the register itself keeps its full range
    // while the program runs. NaN fails the first test and becomes 0.
    if (slot.file == RegFile::AttrOut) {
      for (int c = 0; c < 4; ++c)
        for (int l = 0; l < kLanes; ++l) {
          float v = outputs[k].v[c][l];
          outputs[k].v[c][l] = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
        }
    }
  }
  // The caller's lane mask takes effect only here. Helper lanes have run and have values in
  // outputs, but are not reported as alive.
  return lane_mask & ~killed;
}

namespace {

void Fetch(Executor::State& s, const Operand& o, LaneVec& dst, int32_t al) {
  const int sw0 = o.swizzle[0], sw1 = o.swizzle[1], sw2 = o.swizzle[2], sw3 = o.swizzle[3];
  const int sw[4] = {sw0, sw1, sw2, sw3};
  // One bit per component of dst, tested after the swizzle. The direct paths leave components
  // outside it stale, so it must cover everything the instruction reads.
  const uint8_t need = o.need;
  // Applies the modifier to dst once the swizzled values are in place, so the registers themselves
  // are not altered.
  auto finish = [&]() {
    if (o.mod == SrcMod::None) return;
    for (int c = 0; c < 4; ++c) {
      if (!((need >> c) & 1u)) continue;
      float* d = dst.v[c];
      switch (o.mod) {
        case SrcMod::Negate:
          for (int l = 0; l < kLanes; ++l) d[l] = -d[l];
          break;
        case SrcMod::Abs:
          for (int l = 0; l < kLanes; ++l) d[l] = std::fabs(d[l]);
          break;
        case SrcMod::NegateAbs:
          for (int l = 0; l < kLanes; ++l) d[l] = -std::fabs(d[l]);
          break;
        default:
          break;
      }
    }
  };
  auto from_lanes = [&](const LaneVec* src) {
    for (int c = 0; c < 4; ++c)
      if ((need >> c) & 1u) std::memcpy(dst.v[c], src->v[sw[c]], sizeof(float) * kLanes);
  };
  // A constant is the same for all lanes, so the swizzled component is read once and copied
  // across.
  auto broadcast = [&](const float* v) {
    for (int c = 0; c < 4; ++c) {
      if (!((need >> c) & 1u)) continue;
      float x = v[sw[c]];
      for (int l = 0; l < kLanes; ++l) dst.v[c][l] = x;
    }
  };
  switch (o.file) {
    case RegFile::Temp:
      from_lanes(&s.r[o.index]);
      break;
    case RegFile::Input:
    case RegFile::Texture:
    case RegFile::MiscType: {
      const LaneVec* const* table = o.file == RegFile::Input ? s.in_v : o.file == RegFile::Texture ? s.in_t : s.in_misc;
      if (!o.relative) {
        from_lanes(table[o.index]);
      } else {
        // Size of the table chosen above. Indices outside it read the zero register.
        int n = o.file == RegFile::Input ? 16 : o.file == RegFile::Texture ? 8 : 2;
        for (int l = 0; l < kLanes; ++l) {
          int idx = o.index + (o.rel_file == RegFile::Loop ? al : s.a0[o.rel_component][l]);
          const LaneVec* src = (idx >= 0 && idx < n) ? table[idx] : &s.zero;
          for (int c = 0; c < 4; ++c) dst.v[c][l] = src->v[sw[c]][l];
        }
      }
      break;
    }
    case RegFile::Const:
      if (!o.relative) {
        broadcast(s.c[o.index]);
      } else {
        // Each lane can have its own a0, so the register is looked up per lane: with offset 20 and
        // a0.x of 0 and 3, two lanes read c20 and c23. An offset of 2 with a0.x = -3 gives -1 and
        // reads zero.
        for (int l = 0; l < kLanes; ++l) {
          int idx = o.index + (o.rel_file == RegFile::Loop ? al : s.a0[o.rel_component][l]);
          // Out-of-range relative reads return zero (never outside the register file).
          static const float kZero[4] = {0, 0, 0, 0};
          const float* v = (idx >= 0 && idx < 256) ? s.c[idx] : kZero;
          for (int c = 0; c < 4; ++c) dst.v[c][l] = v[sw[c]];
        }
      }
      break;
    // aL is passed in by the caller rather than read from the loop stack, and is converted to
    // float to be used as an ordinary operand.
    case RegFile::Loop: {
      float v[4] = {float(al), float(al), float(al), float(al)};
      broadcast(v);
      break;
    }
    case RegFile::Addr:
      for (int c = 0; c < 4; ++c)
        for (int l = 0; l < kLanes; ++l) dst.v[c][l] = float(s.a0[sw[c]][l]);
      break;
    case RegFile::Predicate:
      for (int c = 0; c < 4; ++c)
        for (int l = 0; l < kLanes; ++l) dst.v[c][l] = s.p0[sw[c]][l] ? 1.0f : 0.0f;
      break;
    // Other files read as zero. Integer and bool constants do not come this way, as flow control
    // reads them directly by index.
    default:
      for (int c = 0; c < 4; ++c)
        for (int l = 0; l < kLanes; ++l) dst.v[c][l] = 0.0f;
      break;
  }
  finish();
}

}  // namespace

}  // namespace lumaveil::shader
