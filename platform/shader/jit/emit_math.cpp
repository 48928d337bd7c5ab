// pow in pixel shaders as vector code instead of one libm call per lane: |a|^b =
// 2^(b * log2|a|) evaluated in double precision and rounded to float once. The relative
// error before that rounding is below 1e-9, so the result is libm's to within one float ulp
// (0.5 ulp plus 1e-9): far inside the instruction's documented precision ("not lower than 15
// bits" for vs; full precision for ps). Vertex shaders keep the interpreter's exact call (the
// demo's pictures depend on them). Special cases follow C's powf: b = 0 or |a| = 1 give 1,
// 0^-b = inf, 0^+b = 0, NaN in gives NaN, overflow inf, underflow 0.
#include <llvm/IR/Intrinsics.h>

#include <cmath>

#include "emitter.h"

namespace lumaveil::shader::jit {

llvm::Value* Emitter::VectorPow(llvm::Value* a, llvm::Value* b) {
  auto* vd = llvm::FixedVectorType::get(b_.getDoubleTy(), kLanes);
  auto* vq = llvm::FixedVectorType::get(b_.getInt64Ty(), kLanes);
  auto d = [&](double v) { return b_.CreateVectorSplat(kLanes, llvm::ConstantFP::get(b_.getDoubleTy(), v)); };
  auto q = [&](int64_t v) { return b_.CreateVectorSplat(kLanes, b_.getInt64(uint64_t(v))); };
  llvm::Value* x = b_.CreateFPExt(b_.CreateUnaryIntrinsic(llvm::Intrinsic::fabs, a), vd);  // exact, no denormals
  llvm::Value* y = b_.CreateFPExt(b, vd);

  // log2 x = e + log2 m, m in [sqrt(1/2), sqrt(2)): 2 atanh(s) / ln 2 with s = (m - 1) / (m + 1),
  // |s| < 0.172, summed to s^13 (next term below 1e-13).
  llvm::Value* bits = b_.CreateBitCast(x, vq);
  llvm::Value* e = b_.CreateSub(b_.CreateLShr(bits, q(52)), q(1023));
  llvm::Value* m =
      b_.CreateBitCast(b_.CreateOr(b_.CreateAnd(bits, q((int64_t(1) << 52) - 1)), q(int64_t(1023) << 52)), vd);
  llvm::Value* high = b_.CreateFCmpOGT(m, d(std::sqrt(2.0)));
  m = b_.CreateSelect(high, b_.CreateFMul(m, d(0.5)), m);
  e = b_.CreateSelect(high, b_.CreateAdd(e, q(1)), e);
  llvm::Value* s = b_.CreateFDiv(b_.CreateFSub(m, d(1)), b_.CreateFAdd(m, d(1)));
  llvm::Value* s2 = b_.CreateFMul(s, s);
  llvm::Value* series = d(1.0 / 13);
  for (int k = 11; k >= 1; k -= 2) series = b_.CreateFAdd(b_.CreateFMul(series, s2), d(1.0 / k));
  // (e through i32: only AVX-512 converts 64-bit integers to double in one instruction)
  llvm::Value* e_d = b_.CreateSIToFP(b_.CreateTrunc(e, vi_), vd);
  llvm::Value* log2x = b_.CreateFAdd(e_d, b_.CreateFMul(b_.CreateFMul(series, s), d(2 / std::log(2.0))));
  // 0 and inf (and NaN) by their limits, so b * log2 x carries the special cases' signs.
  log2x = b_.CreateSelect(b_.CreateFCmpOEQ(x, d(0)), d(-INFINITY), log2x);
  log2x = b_.CreateSelect(b_.CreateFCmpOEQ(x, d(INFINITY)), d(INFINITY), log2x);
  log2x = b_.CreateSelect(b_.CreateFCmpUNO(x, x), x, log2x);

  // 2^t = 2^n 2^f, n = round(t), |f| <= 1/2: e^(f ln 2) by its series to the 9th power
  // (remainder below 1e-10). t is clamped beyond float's range, NaN kept. Adding 1.5 * 2^52
  // rounds t to an integer held in the low bits (no rounding instruction needed on SSE2).
  llvm::Value* t = b_.CreateFMul(y, log2x);
  t = b_.CreateSelect(b_.CreateFCmpOLT(t, d(-160)), d(-160), b_.CreateSelect(b_.CreateFCmpOGT(t, d(160)), d(160), t));
  const double kRound = 6755399441055744.0;  // 1.5 * 2^52
  llvm::Value* shifted = b_.CreateFAdd(t, d(kRound));
  llvm::Value* n = b_.CreateFSub(shifted, d(kRound));
  llvm::Value* u = b_.CreateFMul(b_.CreateFSub(t, n), d(std::log(2.0)));
  llvm::Value* p = d(1.0 / 362880);
  double factorial = 362880;
  for (int k = 8; k >= 0; --k) {
    factorial /= double(k + 1);
    p = b_.CreateFAdd(b_.CreateFMul(p, u), d(1.0 / factorial));
  }
  // n itself from the shifted bits; a NaN's garbage scale leaves the NaN in p.
  llvm::Value* n_int = b_.CreateSub(b_.CreateBitCast(shifted, vq), b_.CreateBitCast(d(kRound), vq));
  llvm::Value* scale = b_.CreateBitCast(b_.CreateShl(b_.CreateAdd(n_int, q(1023)), q(52)), vd);
  llvm::Value* r = b_.CreateFPTrunc(b_.CreateFMul(p, scale), vf_);

  llvm::Value* one = b_.CreateOr(b_.CreateFCmpOEQ(b, Splat(0.0f)),
                                 b_.CreateFCmpOEQ(b_.CreateUnaryIntrinsic(llvm::Intrinsic::fabs, a), Splat(1.0f)));
  return b_.CreateSelect(one, Splat(1.0f), r);
}

}  // namespace lumaveil::shader::jit
