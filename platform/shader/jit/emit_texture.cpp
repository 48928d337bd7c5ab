// Texture instructions (one call of the device's sampler per batch through
// lumaveil_jit_sample), texkill, and derivatives inside 2x2 quads.
#include "emitter.h"
#include "runtime.h"

namespace lumaveil::shader::jit {

// ddx = right - left of the same row, ddy = bottom - top of the same column; lanes 4q..4q+3
// are the quad's (x, y), (x+1, y), (x, y+1), (x+1, y+1).
Vec4 Emitter::Derivative(const Vec4& v, bool along_y) {
  std::vector<int> to(kLanes), from(kLanes);
  for (int q = 0; q < kLanes; q += 4) {
    static const int kX[2][4] = {{1, 1, 3, 3}, {0, 0, 2, 2}};
    static const int kY[2][4] = {{2, 3, 2, 3}, {0, 1, 0, 1}};
    const int(*k)[4] = along_y ? kY : kX;
    for (int i = 0; i < 4; ++i) {
      to[size_t(q + i)] = q + k[0][i];
      from[size_t(q + i)] = q + k[1][i];
    }
  }
  Vec4 r{};
  for (int c = 0; c < 4; ++c)
    r[c] = b_.CreateFSub(b_.CreateShuffleVector(v[c], to), b_.CreateShuffleVector(v[c], from));
  return r;
}

void Emitter::EmitSample(const Instruction& in) {
  Vec4 coord = Fetch(in.src[0]);
  if (in.op == Opcode::Texldp) {
    llvm::Value* inv = b_.CreateFDiv(Splat(1.0f), coord[3]);
    for (int c = 0; c < 3; ++c) coord[c] = b_.CreateFMul(coord[c], inv);
  }
  const bool pixel = program_.is_pixel();
  const bool explicit_gradients = in.op == Opcode::Texldd;
  Vec4 dx{}, dy{};
  if (explicit_gradients) {
    dx = Fetch(in.src[2]);
    dy = Fetch(in.src[3]);
  } else if (pixel && in.op != Opcode::Texldl) {
    dx = Derivative(coord, false);
    dy = Derivative(coord, true);
  } else if (pixel) {
    for (int c = 0; c < 4; ++c) dx[c] = dy[c] = Splat(0.0f);  // texldl: the lod decides, not these
  }
  const uint32_t reg = in.src[1].index;
  TextureType type = TextureType::Unknown;
  for (const SamplerSlot& s : program_.samplers())
    if (s.reg == reg) type = s.type;
  uint32_t info = reg | uint32_t(type) << 8 | uint32_t(in.op) << 16;
  if (pixel || explicit_gradients) info |= kSampleHasDerivatives;
  if (in.op == Opcode::Texldl || in.op == Opcode::Texldb) info |= kSampleHasLod;

  llvm::Type* rows_type = llvm::ArrayType::get(vf_, 16);  // SampleRows: coord, ddx, ddy, out
  llvm::AllocaInst* rows = Slot(rows_type, "sample");
  auto row = [&](int n) { return b_.CreateConstGEP2_32(rows_type, rows, 0, uint32_t(n)); };
  for (int c = 0; c < 4; ++c) {
    b_.CreateStore(coord[c], row(c));
    if (info & kSampleHasDerivatives) {
      b_.CreateStore(dx[c], row(4 + c));
      b_.CreateStore(dy[c], row(8 + c));
    }
  }
  llvm::Type* ptr = llvm::PointerType::getUnqual(i8_);
  auto callee = module_->getOrInsertFunction("lumaveil_jit_sample",
                                             llvm::FunctionType::get(b_.getVoidTy(), {ptr, i32_, i32_, ptr}, false));
  b_.CreateCall(callee, {bound_, b_.getInt32(info), Exec(), b_.CreateBitCast(rows, ptr)});
  // The sampler operand's swizzle (texld r0, t0, s0.yzwx style).
  Vec4 r{};
  for (int c = 0; c < 4; ++c) r[c] = b_.CreateLoad(vf_, row(12 + in.src[1].swizzle[c]));
  Write(in.dst, r, nullptr);
}

void Emitter::EmitTexkill(const Instruction& in) {
  Vec4 v = Fetch(in.src[0]);
  llvm::Value* zero = Splat(0.0f);
  llvm::Value* negative = b_.CreateOr(b_.CreateOr(b_.CreateFCmpOLT(v[0], zero), b_.CreateFCmpOLT(v[1], zero)),
                                      b_.CreateFCmpOLT(v[2], zero));
  llvm::Value* lanes = b_.CreateAnd(Exec(), LaneBits(negative));
  b_.CreateStore(b_.CreateOr(b_.CreateLoad(i32_, killed_), lanes), killed_);
}

}  // namespace lumaveil::shader::jit
