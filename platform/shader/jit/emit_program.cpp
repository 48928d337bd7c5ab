// The function frame (arguments, register allocas, outputs), operand fetch with swizzles,
// modifiers and relative addressing, masked writes, and the walk over the instructions.
#include <llvm/IR/Intrinsics.h>

#include "emitter.h"

namespace lumaveil::shader::jit {

namespace {

// Bounds on what one program may become: the interpreter's budget of executed instructions
// (a program that might exceed it stays interpreted, so both stop at the same place), and
// the code inlining may produce.
constexpr double kWorkBudget = double(1 << 22);
// Counted once per inlined copy: a subroutine of 100 instructions called 700 times makes 70000,
// past this 65536.
constexpr int kMaxEmitted = 1 << 16;

bool IsOutputFile(RegFile f) {
  return f == RegFile::RastOut || f == RegFile::AttrOut || f == RegFile::TexCrdOut || f == RegFile::Output ||
         f == RegFile::ColorOut || f == RegFile::DepthOut;
}

}  // namespace

Emitter::Emitter(const Program& program, llvm::Module* module, bool vector_pow)
    : program_(program),
      module_(module),
      vector_pow_(vector_pow && program.is_pixel()),
      ctx_(module->getContext()),
      b_(ctx_) {
  f32_ = b_.getFloatTy();
  i32_ = b_.getInt32Ty();
  i8_ = b_.getInt8Ty();
  i1_ = b_.getInt1Ty();
  vf_ = llvm::FixedVectorType::get(f32_, kLanes);
  vi_ = llvm::FixedVectorType::get(i32_, kLanes);
  vb_ = llvm::FixedVectorType::get(i1_, kLanes);
  // Fetches look in these maps before the bound constants; if a register is defined twice, the
  // last definition wins.
  for (const auto& d : program.float_defs()) float_defs_[d.reg] = d.value;
  for (const auto& d : program.int_defs()) int_defs_[d.reg] = d.value;
  for (const auto& d : program.bool_defs()) bool_defs_[d.reg] = d.value;
  const auto& ins = program.inputs();
  // The position in the program's input list is also the row of the input array that
  // InputComponent loads from.
  for (size_t k = 0; k < ins.size(); ++k) input_slot_[{ins[k].file, ins[k].reg}] = int(k);
}

// A refusal puts its reason in why. Once the function has been created, a refusal leaves it
// unfinished in the module, with an entry block that has no terminator, so it must not be
// compiled.
bool Emitter::Emit(const std::string& name, std::string* why) {
  if (!SubroutinesReturnOutsideFlowControl(why)) return false;
  llvm::Type* ptr = llvm::PointerType::getUnqual(i8_);
  llvm::Type* fptr = llvm::PointerType::getUnqual(f32_);
  // Takes the bound state, the input and output arrays and the lane mask, and returns the lanes of
  // that mask that were not killed.
  auto* type = llvm::FunctionType::get(i32_, {ptr, fptr, fptr, i32_}, false);
  fn_ = llvm::Function::Create(type, llvm::Function::ExternalLinkage, name, module_);
  fn_->addFnAttr(llvm::Attribute::NoUnwind);
  auto arg = fn_->arg_begin();
  bound_ = &*arg++;
  inputs_ = &*arg++;
  outputs_ = &*arg++;
  lane_mask_ = &*arg;
  // A promise about the input and output arrays that the caller has to keep: they do not overlap
  // and they start on 64 bytes, as the aligned loads and stores assume.
  for (int k = 1; k < 3; ++k) {
    fn_->addParamAttr(k, llvm::Attribute::NoAlias);
    fn_->addParamAttr(k, llvm::Attribute::getWithAlignment(ctx_, llvm::Align(64)));
  }

  // entry holds the slots and their first values. It stays open until the end, because registers
  // first met anywhere in the body are still added to it.
  entry_ = llvm::BasicBlock::Create(ctx_, "entry", fn_);
  llvm::BasicBlock* start = llvm::BasicBlock::Create(ctx_, "start", fn_);
  b_.SetInsertPoint(entry_);
  // BoundState: c, i, b, sampler.
  llvm::Value* fields = b_.CreateBitCast(bound_, llvm::PointerType::getUnqual(ptr));
  // Reads the state as an array of pointers, so its leading members must stay pointers in this
  // order.
  auto field = [&](int n, llvm::Type* t) {
    llvm::Value* p = b_.CreateLoad(ptr, b_.CreateConstGEP1_32(ptr, fields, n));
    return b_.CreateBitCast(p, llvm::PointerType::getUnqual(t));
  };
  consts_ = field(0, f32_);
  ints_ = field(1, i32_);
  bools_ = field(2, i8_);
  // Starts with every lane on whatever the caller's mask, which is applied to the result at the
  // return.
  exec_ = Slot(i32_, "exec");
  b_.CreateStore(b_.getInt32(kAllLanes), exec_);
  killed_ = Slot(i32_, "killed");
  b_.CreateStore(b_.getInt32(0), killed_);
  // The outputs the program declares start at (0, 0, 0, 1).
  for (const IoSlot& slot : program_.outputs()) Dest(slot.file, slot.reg);

  b_.SetInsertPoint(start);
  // True may also mean that the walk stopped at a limit, so both limits have to be checked before
  // the code is used.
  if (!EmitBody(0, program_.main_end(), false, why)) return false;
  if (work_ > kWorkBudget) {
    *why = "may run past the interpreter's instruction budget";
    return false;
  }
  if (emitted_ > kMaxEmitted) {
    *why = "too much code once subroutines are inlined";
    return false;
  }

  // Outputs; vs_2_0 colours saturated.
  const auto& outs = program_.outputs();
  for (size_t k = 0; k < outs.size(); ++k) {
    const auto* regs = Dest(outs[k].file, outs[k].reg);
    if (!regs) continue;
    for (int c = 0; c < 4; ++c) {
      llvm::Value* v = b_.CreateLoad(vf_, (*regs)[c]);
      if (outs[k].file == RegFile::AttrOut) v = Saturate(v);
      // Component c of output k starts at float (k * 4 + c) * kLanes: with 16 lanes, component 2
      // of output 1 is at 96, and a vector fills exactly one 64-byte row.
      llvm::Value* at = b_.CreateConstGEP1_32(f32_, outputs_, uint32_t((k * 4 + c) * kLanes));
      b_.CreateAlignedStore(v, b_.CreateBitCast(at, llvm::PointerType::getUnqual(vf_)), llvm::MaybeAlign(64));
    }
  }
  b_.CreateRet(b_.CreateAnd(lane_mask_, b_.CreateNot(b_.CreateLoad(i32_, killed_))));
  llvm::IRBuilder<> tail(entry_);
  tail.CreateBr(start);
  return true;
}

// Walks the instructions in order and starts a block where a jump has asked for one. That works
// because a target is requested before the walk reaches it: forward jumps do so naturally, and a
// loop reserves its first body instruction for the later jump back.
bool Emitter::EmitBody(int32_t begin, int32_t end, bool subroutine, std::string* why) {
  Body body;
  body.ret = llvm::BasicBlock::Create(ctx_, "ret", fn_);
  const auto& code = program_.code();
  int32_t pc = begin;
  for (; pc < end; ++pc) {
    const Instruction& in = code[size_t(pc)];
    if (subroutine && in.op == Opcode::Label) break;  // the next subroutine: this one returns
    auto it = body.blocks.find(pc);
    if (it != body.blocks.end()) StartBlock(it->second);
    // An upper bound: both sides of an if count, and a loop of unknown count weighs 255. Inside
    // two such loops an instruction costs 65025, so 65 of them make 4226625, over the budget of
    // 4194304.
    work_ += weight_;
    // Both counters keep their values, so enclosing bodies stop at their next instruction too, and
    // Emit supplies the reason.
    if (++emitted_ > kMaxEmitted || work_ > kWorkBudget) return true;  // refused by Emit
    if (!EmitInstruction(in, pc, body, why)) return false;
  }
  // Jumps past the last instruction (a loop skipped at the end of the body) end it too.
  for (auto it = body.blocks.lower_bound(pc); it != body.blocks.end(); ++it) StartBlock(it->second);
  // Both a ret and running off the end arrive here, leaving the builder where the caller goes on.
  StartBlock(body.ret);
  return true;
}

bool Emitter::EmitInstruction(const Instruction& in, int32_t pc, Body& body, std::string* why) {
  switch (in.op) {
    case Opcode::Nop:
      return true;
    case Opcode::Texkill:
      EmitTexkill(in);
      return true;
    case Opcode::Setp:
      EmitSetp(in);
      return true;
    case Opcode::Mova:
      EmitMova(in);
      return true;
    case Opcode::Texld:
    case Opcode::Texldp:
    case Opcode::Texldb:
    case Opcode::Texldl:
    case Opcode::Texldd:
      EmitSample(in);
      return true;
    case Opcode::If:
    case Opcode::Ifc:
    case Opcode::IfPred:
    case Opcode::Else:
    case Opcode::EndIf:
    case Opcode::Rep:
    case Opcode::Loop:
    case Opcode::EndRep:
    case Opcode::EndLoop:
    case Opcode::Break:
    case Opcode::BreakC:
    case Opcode::BreakP:
    case Opcode::Call:
    case Opcode::CallNz:
    case Opcode::Ret:
    case Opcode::Label:
      return EmitFlow(in, pc, body, why);
    default:
      // Opcodes not listed above are taken as arithmetic, so a new flow or texture opcode needs
      // its own case.
      EmitArithmetic(in);
      return true;
  }
}

llvm::BasicBlock* Emitter::BlockAt(Body& body, int32_t pc) {
  llvm::BasicBlock*& bb = body.blocks[pc];
  if (!bb) bb = llvm::BasicBlock::Create(ctx_, "pc" + std::to_string(pc), fn_);
  return bb;
}

void Emitter::StartBlock(llvm::BasicBlock* bb) {
  // A loop starts the block of its first instruction and EmitBody then finds it again; without
  // this test the block would branch to itself.
  if (b_.GetInsertBlock() == bb) return;
  if (!b_.GetInsertBlock()->getTerminator()) b_.CreateBr(bb);
  b_.SetInsertPoint(bb);
}

// Slots go into entry so that one created for code inside a loop is allocated once per call, not
// once per pass. The contents are undefined until something is stored.
llvm::AllocaInst* Emitter::Slot(llvm::Type* type, const char* name) {
  llvm::IRBuilder<> at(entry_);
  llvm::AllocaInst* a = at.CreateAlloca(type, nullptr, name);
  a->setAlignment(llvm::Align(64));
  return a;
}

llvm::Value* Emitter::Splat(float v) { return b_.CreateVectorSplat(kLanes, llvm::ConstantFP::get(f32_, v)); }
llvm::Value* Emitter::SplatI(int32_t v) { return b_.CreateVectorSplat(kLanes, b_.getInt32(uint32_t(v))); }

// Lane k is bit k: 0x0005 turns on lanes 0 and 2. The cast needs exactly 16 lanes.
llvm::Value* Emitter::LaneMask(llvm::Value* bits) {
  return b_.CreateBitCast(b_.CreateTrunc(bits, b_.getInt16Ty()), vb_);
}
llvm::Value* Emitter::LaneBits(llvm::Value* mask) {
  return b_.CreateZExt(b_.CreateBitCast(mask, b_.getInt16Ty()), i32_);
}

// A call emits a new load, so a value taken before SetExec keeps the old mask.
llvm::Value* Emitter::Exec() { return b_.CreateLoad(i32_, exec_); }
void Emitter::SetExec(llvm::Value* bits) { b_.CreateStore(bits, exec_); }

llvm::Value* Emitter::CurrentAl() {
  // The innermost frame counts even when it belongs to a rep, so a rep inside a loop hides the
  // loop's aL.
  return loop_depth_ > 0 ? static_cast<llvm::Value*>(b_.CreateLoad(i32_, loop_pool_[size_t(loop_depth_ - 1)].al))
                         : b_.getInt32(0);
}

llvm::Value* Emitter::Saturate(llvm::Value* v) {
  // NaN fails both comparisons: upper becomes 1, then the second select replaces it by 0.
  llvm::Value* upper = b_.CreateSelect(b_.CreateFCmpOLT(v, Splat(1.0f)), v, Splat(1.0f));
  return b_.CreateSelect(b_.CreateFCmpOGT(v, Splat(0.0f)), upper, Splat(0.0f));  // NaN -> 0
}

llvm::Value* Emitter::InputComponent(RegFile file, uint32_t reg, int c) {
  auto it = input_slot_.find({file, reg});
  if (it == input_slot_.end()) return Splat(0.0f);
  llvm::Value* at = b_.CreateConstGEP1_32(f32_, inputs_, uint32_t((it->second * 4 + c) * kLanes));
  return b_.CreateAlignedLoad(vf_, b_.CreateBitCast(at, llvm::PointerType::getUnqual(vf_)), llvm::MaybeAlign(64));
}

// Finds a register's four components or creates them on first use. Null for files other than
// temporaries and outputs, which makes WriteComponent drop the write.
std::array<llvm::AllocaInst*, 4>* Emitter::Dest(RegFile file, uint32_t index) {
  if (file != RegFile::Temp && !IsOutputFile(file)) return nullptr;
  if (file == RegFile::DepthOut) index = 0;  // one depth register
  auto key = std::make_pair(file, index);
  auto it = regs_.find(key);
  if (it != regs_.end()) return &it->second;
  bool declared = false;
  for (const IoSlot& slot : program_.outputs())
    declared |= slot.file == file && (slot.reg == index || file == RegFile::DepthOut);
  std::array<llvm::AllocaInst*, 4>& regs = regs_[key];
  // First values are stored in entry, so they are set once even if the first use sits in a branch
  // or loop.
  llvm::IRBuilder<> at(entry_);
  for (int c = 0; c < 4; ++c) {
    regs[c] = Slot(vf_, "reg");
    float init = declared && c == 3 ? 1.0f : 0.0f;
    at.CreateStore(at.CreateVectorSplat(kLanes, llvm::ConstantFP::get(f32_, init)), regs[c]);
  }
  return &regs;
}

Vec4 Emitter::Fetch(const Operand& o) {
  Vec4 v{};
  const uint8_t* sw = o.swizzle;
  switch (o.file) {
    case RegFile::Temp: {
      auto& regs = *Dest(RegFile::Temp, o.index);
      for (int c = 0; c < 4; ++c) v[c] = b_.CreateLoad(vf_, regs[sw[c]]);
      break;
    }
    case RegFile::Input:
    case RegFile::Texture:
    case RegFile::MiscType:
      if (o.relative)
        v = FetchRelative(o);
      else
        for (int c = 0; c < 4; ++c) v[c] = InputComponent(o.file, o.index, sw[c]);
      break;
    case RegFile::Const:
      if (o.relative) {
        v = FetchRelative(o);
      } else if (auto def = float_defs_.find(o.index); def != float_defs_.end()) {
        for (int c = 0; c < 4; ++c) v[c] = Splat(def->second[sw[c]]);  // literals folded
      } else {
        for (int c = 0; c < 4; ++c) {
          llvm::Value* at = b_.CreateConstGEP1_32(f32_, consts_, uint32_t(o.index * 4 + sw[c]));
          v[c] = b_.CreateVectorSplat(kLanes, b_.CreateLoad(f32_, at));
        }
      }
      break;
    case RegFile::Loop: {
      llvm::Value* al = b_.CreateVectorSplat(kLanes, b_.CreateSIToFP(CurrentAl(), f32_));
      v = {al, al, al, al};
      break;
    }
    case RegFile::Addr:
      for (int c = 0; c < 4; ++c) v[c] = b_.CreateSIToFP(b_.CreateLoad(vi_, AddrRegister(sw[c])), vf_);
      break;
    case RegFile::Predicate:
      // Unsigned, because a signed i1 would turn true into -1.
      for (int c = 0; c < 4; ++c) v[c] = b_.CreateUIToFP(b_.CreateLoad(vb_, PredicateRegister(sw[c])), vf_);
      break;
    default:
      for (int c = 0; c < 4; ++c) v[c] = Splat(0.0f);
      break;
  }
  for (auto& x : v) {
    // The absolute value comes first, so NegateAbs gives -3 for both 3 and -3.
    if (o.mod == SrcMod::Abs || o.mod == SrcMod::NegateAbs) x = b_.CreateUnaryIntrinsic(llvm::Intrinsic::fabs, x);
    if (o.mod == SrcMod::Negate || o.mod == SrcMod::NegateAbs) x = b_.CreateFNeg(x);
  }
  return v;
}

// Relative reads: per lane with a0, the same register for every lane with aL. Reads outside
// the register file give zero.
Vec4 Emitter::FetchRelative(const Operand& o) {
  llvm::Value* offset = o.rel_file == RegFile::Loop
                            ? b_.CreateVectorSplat(kLanes, CurrentAl())
                            : static_cast<llvm::Value*>(b_.CreateLoad(vi_, AddrRegister(o.rel_component)));
  llvm::Value* idx = b_.CreateAdd(offset, SplatI(o.index));
  const uint8_t* sw = o.swizzle;
  Vec4 v{};
  if (o.file == RegFile::Const) {
    // Unsigned, so a negative index fails as well: -1 compares as 4294967295.
    llvm::Value* in_range = b_.CreateICmpULT(idx, SplatI(256));
    // Excluded lanes point into register 0, so their addresses stay inside the file; the gather
    // then gives them zero.
    llvm::Value* safe = b_.CreateSelect(in_range, idx, SplatI(0));
    for (int c = 0; c < 4; ++c) {
      llvm::Value* element = b_.CreateAdd(b_.CreateMul(safe, SplatI(4)), SplatI(sw[c]));
      llvm::Value* ptrs = b_.CreateGEP(f32_, consts_, element);
      v[c] = b_.CreateMaskedGather(vf_, ptrs, llvm::Align(4), in_range, Splat(0.0f));
    }
    return v;
  }
  const uint32_t count = o.file == RegFile::Input ? 16 : o.file == RegFile::Texture ? 8 : 2;
  for (int c = 0; c < 4; ++c) v[c] = Splat(0.0f);
  // Inputs are packed in declaration order, so the index cannot address them directly; the
  // declared registers are compared with it instead. With registers 0 and 3 declared in that
  // order, index 3 picks row 1 and index 2 stays zero.
  for (const auto& [reg, slot] : input_slot_) {
    if (reg.first != o.file || reg.second >= count) continue;
    llvm::Value* here = b_.CreateICmpEQ(idx, SplatI(int32_t(reg.second)));
    for (int c = 0; c < 4; ++c) v[c] = b_.CreateSelect(here, InputComponent(o.file, reg.second, sw[c]), v[c]);
  }
  return v;
}

// a0 and p0 start zeroed, created when first used.
llvm::AllocaInst* Emitter::ZeroedRegister(std::array<llvm::AllocaInst*, 4>& reg, llvm::Type* type, int c) {
  if (!reg[0]) {
    llvm::IRBuilder<> at(entry_);
    for (auto& r : reg) {
      r = Slot(type, "reg");
      at.CreateStore(llvm::Constant::getNullValue(type), r);
    }
  }
  return reg[size_t(c)];
}

llvm::Value* Emitter::Predicate(const Operand& pred, int c) {
  llvm::Value* p = b_.CreateLoad(vb_, PredicateRegister(pred.swizzle[c]));
  return pred.mod == SrcMod::Negate ? b_.CreateNot(p) : p;
}

// lanes, when given, replaces exec altogether, so it must already be limited to active lanes; null
// means exec.
void Emitter::Write(const DestOperand& d, const Vec4& r, llvm::Value* lanes) {
  for (int c = 0; c < 4; ++c)
    if ((d.mask >> c) & 1u) WriteComponent(d, c, r[c], lanes);
}

void Emitter::WriteComponent(const DestOperand& d, int c, llvm::Value* v, llvm::Value* lanes) {
  auto* regs = Dest(d.file, d.index);
  if (!regs) return;
  if (d.saturate) v = Saturate(v);
  llvm::AllocaInst* reg = (*regs)[size_t(c)];
  // Outside flow control every lane runs (helper pixels too).
  if (!lanes && if_depth_ == 0 && loop_depth_ == 0) {
    b_.CreateStore(v, reg);
    return;
  }
  // The depths include the caller's flow control, so a subroutine inlined inside an if is masked
  // too.
  llvm::Value* on = LaneMask(lanes ? lanes : Exec());
  b_.CreateStore(b_.CreateSelect(on, v, b_.CreateLoad(vf_, reg)), reg);
}

// NaN makes the comparisons false except Ne, which is unordered and true; a value outside the list
// selects no lane.
llvm::Value* Emitter::Compare(shader::Compare c, llvm::Value* a, llvm::Value* b) {
  switch (c) {
    case shader::Compare::Gt:
      return b_.CreateFCmpOGT(a, b);
    case shader::Compare::Eq:
      return b_.CreateFCmpOEQ(a, b);
    case shader::Compare::Ge:
      return b_.CreateFCmpOGE(a, b);
    case shader::Compare::Lt:
      return b_.CreateFCmpOLT(a, b);
    case shader::Compare::Ne:
      return b_.CreateFCmpUNE(a, b);
    case shader::Compare::Le:
      return b_.CreateFCmpOLE(a, b);
  }
  return llvm::Constant::getNullValue(vb_);
}

// The callee takes float pointers only: the result array first, then one per vector. A name is
// declared once per module, so it must be used with the same number of vectors each time.
std::vector<llvm::Value*> Emitter::CallRuntime(const char* name, llvm::ArrayRef<llvm::Value*> vectors, int results) {
  llvm::Type* fptr = llvm::PointerType::getUnqual(f32_);
  std::vector<llvm::Type*> params(vectors.size() + 1, fptr);
  auto callee = module_->getOrInsertFunction(name, llvm::FunctionType::get(b_.getVoidTy(), params, false));
  llvm::AllocaInst* out = Slot(llvm::ArrayType::get(vf_, uint64_t(results)), "math_out");
  std::vector<llvm::Value*> args{b_.CreateBitCast(out, fptr)};
  for (llvm::Value* v : vectors) {
    llvm::AllocaInst* in = Slot(vf_, "math_in");
    b_.CreateStore(v, in);
    args.push_back(b_.CreateBitCast(in, fptr));
  }
  b_.CreateCall(callee, args);
  std::vector<llvm::Value*> r;
  for (int k = 0; k < results; ++k)
    r.push_back(b_.CreateLoad(vf_, b_.CreateConstGEP2_32(out->getAllocatedType(), out, 0, uint32_t(k))));
  return r;
}

}  // namespace lumaveil::shader::jit
