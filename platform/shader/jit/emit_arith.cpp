// Arithmetic, setp and mova: the same IEEE operations in the same order as the interpreter,
// so results match it to the bit; exp, log, pow and sincos call the functions it uses.
#include <llvm/IR/Intrinsics.h>

#include "emitter.h"
#include "opinfo.h"

namespace lumaveil::shader::jit {

// Emits LLVM IR for arithmetic, predicate and address instructions, working on one vector of lanes
// per register component. Sources are fetched first, the result is built as four component
// vectors, and only then is the destination written under its component mask and the active lanes.
// Setp and mova do their own masked store into the predicate and address registers. Rsq serves
// both rsq and nrm: it takes the absolute value first, so -4 gives 0.5 and either zero gives
// +infinity.
llvm::Value* Emitter::Rsq(llvm::Value* a) {
  llvm::Value* x = b_.CreateUnaryIntrinsic(llvm::Intrinsic::fabs, a);
  llvm::Value* r = b_.CreateFDiv(Splat(1.0f), b_.CreateUnaryIntrinsic(llvm::Intrinsic::sqrt, x));
  return b_.CreateSelect(b_.CreateFCmpOEQ(x, Splat(1.0f)), Splat(1.0f), r);
}

// All sources, matrix rows included, are read before the write at the end, so an instruction may
// use its destination register as a source. The cases fill all four components of R regardless of
// the write mask.
void Emitter::EmitArithmetic(const Instruction& in) {
  Vec4 A{}, B{}, C{};
  if (in.num_src > 0) A = Fetch(in.src[0]);
  if (in.num_src > 1) B = Fetch(in.src[1]);
  if (in.num_src > 2) C = Fetch(in.src[2]);
  Vec4 R{};
  auto per = [&](auto f) {
    for (int c = 0; c < 4; ++c) R[c] = f(c);
  };
  auto replicated = [&](llvm::Value* v) { R = {v, v, v, v}; };
  auto one = Splat(1.0f), zero = Splat(0.0f);
  // Adds the products strictly from left to right; float addition is not associative, so
  // regrouping could change the last bit.
  auto dot = [&](int n) {
    llvm::Value* acc = b_.CreateFMul(A[0], B[0]);
    for (int c = 1; c < n; ++c) acc = b_.CreateFAdd(acc, b_.CreateFMul(A[c], B[c]));
    return acc;
  };
  switch (in.op) {
    case Opcode::Mov:
      R = A;
      break;
    case Opcode::Add:
      per([&](int c) { return b_.CreateFAdd(A[c], B[c]); });
      break;
    case Opcode::Sub:
      per([&](int c) { return b_.CreateFSub(A[c], B[c]); });
      break;
    case Opcode::Mul:
      per([&](int c) { return b_.CreateFMul(A[c], B[c]); });
      break;
    case Opcode::Mad:
      // Multiply and add are two operations with two roundings. A fused multiply-add rounds once
      // and could differ in the last bit.
      per([&](int c) { return b_.CreateFAdd(b_.CreateFMul(A[c], B[c]), C[c]); });
      break;
    case Opcode::Min:
      // The ordered compare is false for NaN, which selects B: min(NaN, 2) is 2, but min(2, NaN)
      // is NaN. Max behaves the same way, so operand order matters in both.
      per([&](int c) { return b_.CreateSelect(b_.CreateFCmpOLT(A[c], B[c]), A[c], B[c]); });
      break;
    case Opcode::Max:
      per([&](int c) { return b_.CreateSelect(b_.CreateFCmpOGE(A[c], B[c]), A[c], B[c]); });
      break;
    case Opcode::Slt:
      per([&](int c) { return b_.CreateSelect(b_.CreateFCmpOLT(A[c], B[c]), one, zero); });
      break;
    case Opcode::Sge:
      per([&](int c) { return b_.CreateSelect(b_.CreateFCmpOGE(A[c], B[c]), one, zero); });
      break;
    case Opcode::Cmp:
      // -0 counts as >= 0 and picks B; NaN fails the compare and picks C.
      per([&](int c) { return b_.CreateSelect(b_.CreateFCmpOGE(A[c], zero), B[c], C[c]); });
      break;
    case Opcode::Lrp:
      // Exact endpoints select, ignoring an inf/NaN on the other side.
      per([&](int c) {
        // With A = 0.25, B = 8, C = 4 this gives 0.25 * 4 + 4 = 5. The selects below matter for
        // finite values too: with A = 1, B = 1, C = 1e9, B - C rounds to -1e9 and the mix would be
        // 0 instead of 1.
        llvm::Value* mix = b_.CreateFAdd(b_.CreateFMul(A[c], b_.CreateFSub(B[c], C[c])), C[c]);
        llvm::Value* at_one = b_.CreateSelect(b_.CreateFCmpOEQ(A[c], one), B[c], mix);
        return b_.CreateSelect(b_.CreateFCmpOEQ(A[c], zero), C[c], at_one);
      });
      break;
    case Opcode::Frc:
      // Floor rounds towards minus infinity, so negative input also gives a positive fraction:
      // -1.25 - (-2) = 0.75.
      per([&](int c) { return b_.CreateFSub(A[c], b_.CreateUnaryIntrinsic(llvm::Intrinsic::floor, A[c])); });
      break;
    case Opcode::Abs:
      per([&](int c) { return b_.CreateUnaryIntrinsic(llvm::Intrinsic::fabs, A[c]); });
      break;
    case Opcode::Sgn:
      per([&](int c) {
        // NaN fails both ordered compares and yields 0.
        llvm::Value* neg = b_.CreateSelect(b_.CreateFCmpOLT(A[c], zero), Splat(-1.0f), zero);
        return b_.CreateSelect(b_.CreateFCmpOGT(A[c], zero), one, neg);
      });
      break;
    case Opcode::Rcp:
      replicated(b_.CreateSelect(b_.CreateFCmpOEQ(A[0], one), one, b_.CreateFDiv(one, A[0])));
      break;
    case Opcode::Rsq:
      replicated(Rsq(A[0]));
      break;
    case Opcode::Exp:
      replicated(CallRuntime("lumaveil_jit_exp2", {A[0]}, 1)[0]);
      break;
    case Opcode::Log:
      replicated(CallRuntime("lumaveil_jit_log2", {A[0]}, 1)[0]);
      break;
    case Opcode::Pow:
      replicated(vector_pow_ ? VectorPow(A[0], B[0]) : CallRuntime("lumaveil_jit_pow", {A[0], B[0]}, 1)[0]);
      break;
    case Opcode::Dp3:
      replicated(dot(3));
      break;
    case Opcode::Dp4:
      replicated(dot(4));
      break;
    case Opcode::Dp2Add:
      replicated(b_.CreateFAdd(dot(2), C[0]));
      break;
    case Opcode::Crs:
      R[0] = b_.CreateFSub(b_.CreateFMul(A[1], B[2]), b_.CreateFMul(A[2], B[1]));
      R[1] = b_.CreateFSub(b_.CreateFMul(A[2], B[0]), b_.CreateFMul(A[0], B[2]));
      R[2] = b_.CreateFSub(b_.CreateFMul(A[0], B[1]), b_.CreateFMul(A[1], B[0]));
      R[3] = zero;
      break;
    case Opcode::Nrm: {
      // The dot lambda captures A and B by reference, so this assignment turns dot(3) into the
      // squared length of xyz. W is left out of the length but still scaled: (3, 0, 4, 10) has k =
      // 1/5 and becomes (0.6, 0, 0.8, 2).
      B = A;
      llvm::Value* k = Rsq(dot(3));
      per([&](int c) { return b_.CreateFMul(A[c], k); });
      break;
    }
    case Opcode::SinCos: {
      auto cs = CallRuntime("lumaveil_jit_sincos", {A[0]}, 2);
      R = {cs[0], cs[1], zero, zero};
      break;
    }
    case Opcode::Lit: {
      llvm::Value* w = A[3];
      // Clamps the exponent to [-128, 128]; a NaN fails both compares and passes through.
      w = b_.CreateSelect(b_.CreateFCmpOLT(w, Splat(-128.0f)), Splat(-128.0f),
                          b_.CreateSelect(b_.CreateFCmpOLT(Splat(128.0f), w), Splat(128.0f), w));
      llvm::Value* x_pos = b_.CreateFCmpOGT(A[0], zero);
      llvm::Value* both = b_.CreateAnd(x_pos, b_.CreateFCmpOGT(A[1], zero));
      // The power is computed for every lane, and the select below drops it where x or y is not
      // positive. Input x = 0.5, y = 0.25, w = 2 gives (1, 0.5, 0.0625, 1). Unlike pow, this does
      // not consult vector_pow_.
      llvm::Value* power = CallRuntime("lumaveil_jit_pow", {A[1], w}, 1)[0];
      R = {one, b_.CreateSelect(x_pos, A[0], zero), b_.CreateSelect(both, power, zero), one};
      break;
    }
    case Opcode::Dst:
      R = {one, b_.CreateFMul(A[1], B[1]), A[2], B[3]};
      break;
    case Opcode::M4x4:
    case Opcode::M4x3:
    case Opcode::M3x4:
    case Opcode::M3x3:
    case Opcode::M3x2: {
      const auto [rows, dims] = MatrixShapeOf(in.op);
      for (int k = 0; k < 4; ++k) {
        if (k >= rows) {
          R[k] = zero;
          continue;
        }
        // Row k lives k registers after the second source, with that operand's swizzle and
        // modifier kept. Components past the last row become zero.
        Operand row = in.src[1];
        row.index = uint16_t(row.index + k);
        Vec4 M = Fetch(row);
        llvm::Value* acc = zero;  // 0 + first product, as the interpreter sums (-0 becomes +0)
        for (int c = 0; c < dims; ++c) acc = b_.CreateFAdd(acc, b_.CreateFMul(A[c], M[c]));
        R[k] = acc;
      }
      break;
    }
    case Opcode::Dsx:
    case Opcode::Dsy:
      R = Derivative(A, in.op == Opcode::Dsy);
      break;
    default:
      return;  // validated: nothing else reaches here
  }
  if (!in.predicated) return Write(in.dst, R, nullptr);
  // Predication is per component: each written component has its own lane set.
  for (int c = 0; c < 4; ++c)
    if ((in.dst.mask >> c) & 1u) WriteComponent(in.dst, c, R[c], b_.CreateAnd(Exec(), LaneBits(Predicate(in.pred, c))));
}

// Each destination component is a separate predicate register. The select writes the compare
// result only in active lanes and stores the old value back in the others, so lanes outside the
// current branch keep their predicate.
void Emitter::EmitSetp(const Instruction& in) {
  Vec4 A = Fetch(in.src[0]), B = Fetch(in.src[1]);
  for (int c = 0; c < 4; ++c) {
    if (!((in.dst.mask >> c) & 1u)) continue;
    llvm::AllocaInst* p = PredicateRegister(c);
    b_.CreateStore(b_.CreateSelect(LaneMask(Exec()), Compare(in.compare, A[c], B[c]), b_.CreateLoad(vb_, p)), p);
  }
}

void Emitter::EmitMova(const Instruction& in) {
  Vec4 A = Fetch(in.src[0]);
  for (int c = 0; c < 4; ++c) {
    if (!((in.dst.mask >> c) & 1u)) continue;
    // Round to nearest; out of range and NaN clamp so indexing stays defined.
    llvm::Value* v = A[c];
    // Converting an out-of-range float to an integer is undefined in LLVM IR, so the clamp must
    // come before the conversion. NaN fails both compares and survives the clamp, which is why the
    // next select replaces it with 0.
    llvm::Value* clamped = b_.CreateSelect(b_.CreateFCmpOLT(v, Splat(-4096.0f)), Splat(-4096.0f),
                                           b_.CreateSelect(b_.CreateFCmpOLT(Splat(4096.0f), v), Splat(4096.0f), v));
    v = b_.CreateSelect(b_.CreateFCmpUNO(v, v), Splat(0.0f), clamped);
    // Adding 0.5 and taking the floor sends halves upwards: 2.5 becomes 3 and -2.5 becomes -2.
    llvm::Value* rounded =
        b_.CreateFPToSI(b_.CreateUnaryIntrinsic(llvm::Intrinsic::floor, b_.CreateFAdd(v, Splat(0.5f))), vi_);
    llvm::AllocaInst* a = AddrRegister(c);
    // Inactive lanes get their old address back, as in setp.
    b_.CreateStore(b_.CreateSelect(LaneMask(Exec()), rounded, b_.CreateLoad(vi_, a)), a);
  }
}

}  // namespace lumaveil::shader::jit
