// Flow control on the execution mask, jumping exactly where the interpreter's program counter
// goes: if/else skip their body when no lane runs it, loops repeat while a lane is active and
// iterations remain, break narrows the mask, and subroutines are inlined at every call.
#include "emitter.h"

namespace lumaveil::shader::jit {

// A def in the program shadows the bound value and comes back as a constant, which is what lets
// rep and loop learn their exact count. Otherwise it loads from the bound array, four ints a
// register: component 1 of register 2 is element 9.
llvm::Value* Emitter::IntConstant(uint32_t reg, int c) {
  if (auto def = int_defs_.find(reg); def != int_defs_.end()) return b_.getInt32(uint32_t(def->second[c]));
  return b_.CreateLoad(i32_, b_.CreateConstGEP1_32(i32_, ints_, reg * 4 + uint32_t(c)));
}

// One byte a register, with non-zero meaning true. The result is a single i1, so a decision based
// on it is the same for all lanes.
llvm::Value* Emitter::BoolConstant(uint32_t reg) {
  if (auto def = bool_defs_.find(reg); def != bool_defs_.end()) return b_.getInt1(def->second);
  return b_.CreateICmpNE(b_.CreateLoad(i8_, b_.CreateConstGEP1_32(i8_, bools_, reg)), b_.getInt8(0));
}

// The lanes where ifc/breakc's comparison of src 0 and src 1 holds, or if_pred/break_pred's
// predicate component.
llvm::Value* Emitter::ConditionLanes(const Instruction& in, bool compares) {
  // The comparison uses component 0 after the swizzle. The bits returned are not limited to active
  // lanes, so the callers and them with exec.
  if (compares) return LaneBits(Compare(in.compare, Fetch(in.src[0])[0], Fetch(in.src[1])[0]));
  llvm::Value* p = b_.CreateLoad(vb_, PredicateRegister(in.src[0].swizzle[0]));
  return LaneBits(in.src[0].mod == SrcMod::Negate ? b_.CreateNot(p) : p);
}

// The lanes that left the innermost loop. Else and endif subtract them, since the mask they
// restore was saved before the break.
llvm::Value* Emitter::BrokenMask() {
  return loop_depth_ > 0 ? static_cast<llvm::Value*>(b_.CreateLoad(i32_, loop_pool_[size_t(loop_depth_ - 1)].broken))
                         : b_.getInt32(0);
}

void Emitter::BranchIfNoLanes(llvm::Value* bits, llvm::BasicBlock* target) {
  llvm::BasicBlock* next = llvm::BasicBlock::Create(ctx_, "", fn_);
  b_.CreateCondBr(b_.CreateICmpEQ(bits, b_.getInt32(0)), target, next);
  b_.SetInsertPoint(next);
}

bool Emitter::EmitFlow(const Instruction& in, int32_t pc, Body& body, std::string* why) {
  auto push_if = [&](llvm::Value* cond) {
    if (size_t(if_depth_) == if_pool_.size()) if_pool_.push_back({Slot(i32_, "if_saved"), Slot(i32_, "if_cond")});
    const IfFrame& f = if_pool_[size_t(if_depth_++)];
    b_.CreateStore(Exec(), f.saved);
    b_.CreateStore(cond, f.cond);
  };
  // LLVM allows nothing after a terminator, so instructions behind a ret go into a block without
  // predecessors until the next jump target starts.
  auto dead_code = [&]() { b_.SetInsertPoint(llvm::BasicBlock::Create(ctx_, "dead", fn_)); };
  switch (in.op) {
    case Opcode::If: {
      llvm::Value* take = BoolConstant(in.src[0].index);
      // The recorded condition is the whole mask or nothing: with exec 0x00FF a true constant
      // leaves else no lanes, a false one leaves it all of 0x00FF.
      push_if(b_.CreateSelect(take, Exec(), b_.getInt32(0)));
      SetExec(b_.CreateSelect(take, Exec(), b_.getInt32(0)));
      BranchIfNoLanes(Bits(take), BlockAt(body, in.target));
      return true;
    }
    case Opcode::Ifc:
    case Opcode::IfPred: {
      llvm::Value* cond = b_.CreateAnd(ConditionLanes(in, in.op == Opcode::Ifc), Exec());
      push_if(cond);
      SetExec(cond);
      BranchIfNoLanes(cond, BlockAt(body, in.target));
      return true;
    }
    case Opcode::Else: {
      const IfFrame& f = if_pool_[size_t(if_depth_ - 1)];
      llvm::Value* rest = b_.CreateAnd(b_.CreateLoad(i32_, f.saved), b_.CreateNot(b_.CreateLoad(i32_, f.cond)));
      llvm::Value* exec = b_.CreateAnd(rest, b_.CreateNot(BrokenMask()));
      SetExec(exec);
      BranchIfNoLanes(exec, BlockAt(body, in.target));
      return true;
    }
    case Opcode::EndIf: {
      const IfFrame& f = if_pool_[size_t(--if_depth_)];
      // A lane that broke inside the if must stay off: saved 0x00FF with lane 0 broken gives
      // 0x00FE.
      SetExec(b_.CreateAnd(b_.CreateLoad(i32_, f.saved), b_.CreateNot(BrokenMask())));
      return true;
    }
    case Opcode::Rep:
    case Opcode::Loop: {
      const bool loop = in.op == Opcode::Loop;
      const uint32_t reg = in.src[loop ? 1 : 0].index;
      llvm::Value* count = IntConstant(reg, 0);
      // Clamped to 0..255, so -3 skips the loop and 300 runs 255 times; the worst case assumed
      // below relies on it.
      count = b_.CreateSelect(b_.CreateICmpSLT(count, b_.getInt32(0)), b_.getInt32(0), count);
      count = b_.CreateSelect(b_.CreateICmpSGT(count, b_.getInt32(255)), b_.getInt32(255), count);
      double iterations = 255;
      if (auto* known = llvm::dyn_cast<llvm::ConstantInt>(count)) iterations = double(known->getSExtValue());
      // Skipping goes past the loop's end instruction, so on that path the frame is neither filled
      // nor read and exec stays as it was.
      llvm::Value* skip = b_.CreateOr(b_.CreateICmpEQ(count, b_.getInt32(0)), b_.CreateICmpEQ(Exec(), b_.getInt32(0)));
      llvm::BasicBlock* enter = llvm::BasicBlock::Create(ctx_, "loop_enter", fn_);
      b_.CreateCondBr(skip, BlockAt(body, in.target + 1), enter);
      b_.SetInsertPoint(enter);
      if (size_t(loop_depth_) == loop_pool_.size())
        loop_pool_.push_back({Slot(i32_, "loop_saved"), Slot(i32_, "loop_broken"), Slot(i32_, "loop_remaining"),
                              Slot(i32_, "loop_al"), Slot(i32_, "loop_step"), 0});
      LoopFrame& f = loop_pool_[size_t(loop_depth_++)];
      f.iterations = iterations;
      b_.CreateStore(Exec(), f.saved);
      b_.CreateStore(b_.getInt32(0), f.broken);
      b_.CreateStore(count, f.remaining);
      b_.CreateStore(loop ? IntConstant(reg, 1) : b_.getInt32(0), f.al);  // rep reads aL as 0
      b_.CreateStore(loop ? IntConstant(reg, 2) : b_.getInt32(0), f.step);
      // An instruction inside counts once per pass, and nesting multiplies: 20 passes of 10 make
      // 200. At least 1, because the end of the loop divides by the same number.
      weight_ *= std::max(iterations, 1.0);
      // The end instruction jumps back here, behind the stores above, so they run once per entry
      // into the loop.
      StartBlock(BlockAt(body, pc + 1));
      return true;
    }
    case Opcode::EndRep:
    case Opcode::EndLoop: {
      LoopFrame& f = loop_pool_[size_t(loop_depth_ - 1)];
      // A count of 3 goes 2, 1, 0: two repeats after the first pass.
      llvm::Value* remaining = b_.CreateSub(b_.CreateLoad(i32_, f.remaining), b_.getInt32(1));
      b_.CreateStore(remaining, f.remaining);
      b_.CreateStore(b_.CreateAdd(b_.CreateLoad(i32_, f.al), b_.CreateLoad(i32_, f.step)), f.al);
      llvm::Value* saved = b_.CreateLoad(i32_, f.saved);
      llvm::Value* live = b_.CreateAnd(saved, b_.CreateNot(b_.CreateLoad(i32_, f.broken)));
      llvm::Value* again =
          b_.CreateAnd(b_.CreateICmpSGT(remaining, b_.getInt32(0)), b_.CreateICmpNE(live, b_.getInt32(0)));
      llvm::BasicBlock* repeat = llvm::BasicBlock::Create(ctx_, "loop_again", fn_);
      llvm::BasicBlock* leave = llvm::BasicBlock::Create(ctx_, "loop_leave", fn_);
      b_.CreateCondBr(again, repeat, leave);
      b_.SetInsertPoint(repeat);
      SetExec(live);
      b_.CreateBr(BlockAt(body, in.target + 1));
      b_.SetInsertPoint(leave);
      // Lanes that broke run again after the loop, which matches the mask on the path that skipped
      // it.
      SetExec(saved);
      weight_ /= std::max(f.iterations, 1.0);
      --loop_depth_;
      return true;
    }
    case Opcode::Break: {
      const LoopFrame& f = loop_pool_[size_t(loop_depth_ - 1)];
      // exec must be read into broken before it is cleared. No jump is made here; the code that
      // follows runs with an empty mask.
      b_.CreateStore(b_.CreateOr(b_.CreateLoad(i32_, f.broken), Exec()), f.broken);
      SetExec(b_.getInt32(0));
      return true;
    }
    case Opcode::BreakC:
    case Opcode::BreakP: {
      llvm::Value* cond = ConditionLanes(in, in.op == Opcode::BreakC);
      const LoopFrame& f = loop_pool_[size_t(loop_depth_ - 1)];
      // Only active lanes break: exec 0x000F with condition 0x00F1 marks 0x0001 and leaves 0x000E.
      b_.CreateStore(b_.CreateOr(b_.CreateLoad(i32_, f.broken), b_.CreateAnd(Exec(), cond)), f.broken);
      SetExec(b_.CreateAnd(Exec(), b_.CreateNot(cond)));
      return true;
    }
    case Opcode::Call:
    case Opcode::CallNz: {
      llvm::BasicBlock* after = nullptr;
      if (in.op == Opcode::CallNz) {
        llvm::Value* take = BoolConstant(in.src[1].index);
        if (in.src[1].mod == SrcMod::Negate) take = b_.CreateNot(take);
        llvm::BasicBlock* call = llvm::BasicBlock::Create(ctx_, "call", fn_);
        after = llvm::BasicBlock::Create(ctx_, "after_call", fn_);
        b_.CreateCondBr(take, call, after);
        b_.SetInsertPoint(call);
      }
      // The copy runs until the next label and gets its own blocks, so a second call to the same
      // subroutine shares none with it.
      if (!EmitBody(in.target, int32_t(program_.code().size()), true, why)) return false;
      if (after) StartBlock(after);
      return true;
    }
    case Opcode::Ret:
      // ret ends the inlined body, not the function: a subroutine continues after its call, and
      // the main program goes on to write its outputs.
      b_.CreateBr(body.ret);
      dead_code();
      return true;
    default:  // a label in the main program does nothing
      return true;
  }
}

// A ret inside a subroutine's flow control leaves the interpreter's mask stacks as they
// were; such programs stay with the interpreter.
bool Emitter::SubroutinesReturnOutsideFlowControl(std::string* why) const {
  const auto& code = program_.code();
  int depth = 0;
  // Starts behind the main program, whose own ret may sit in flow control: it just jumps to the
  // end of the body.
  for (size_t pc = size_t(program_.main_end()); pc < code.size(); ++pc) {
    switch (code[pc].op) {
      case Opcode::Label:
        depth = 0;
        break;
      case Opcode::If:
      case Opcode::Ifc:
      case Opcode::IfPred:
      case Opcode::Rep:
      case Opcode::Loop:
        ++depth;
        break;
      case Opcode::EndIf:
      case Opcode::EndRep:
      case Opcode::EndLoop:
        --depth;
        break;
      case Opcode::Ret:
        if (depth > 0) {
          *why = "ret inside a subroutine's flow control";
          return false;
        }
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace lumaveil::shader::jit
