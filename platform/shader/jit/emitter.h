// Translation of a decoded Program into one LLVM function over a batch of kLanes lanes:
//
//   uint32_t f(const BoundState* bound, const LaneVec* inputs, LaneVec* outputs, uint32_t lane_mask)
//
// with the interpreter's semantics (execute.cpp) instruction for instruction: every register
// component is a <kLanes x float> value (temps and outputs live in allocas that LLVM turns
// into SSA registers), the execution mask is an i32 of lanes, flow control jumps exactly
// where the interpreter's program counter goes, and subroutines are inlined at each call.
// One generator serves every ISA: LLVM legalises the 16-lane vectors to the target's width.
//
// The work is split by kind of instruction: emit_program.cpp (function frame, operands,
// writes, the instruction loop), emit_arith.cpp, emit_math.cpp, emit_texture.cpp,
// emit_flow.cpp.
#pragma once

#include <llvm/IR/IRBuilder.h>
#include <llvm/IR/Module.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "interpreter.h"

namespace lumaveil::shader::jit {

using Vec4 = std::array<llvm::Value*, 4>;

class Emitter {
 public:
  // `vector_pow`: pixel shaders' pow as vector code within the instruction's precision
  // (emit_math.cpp) rather than the interpreter's exact function.
  Emitter(const Program& program, llvm::Module* module, bool vector_pow);
  // Builds the function `name` into the module. False (with *why) for programs left to the
  // interpreter: a ret inside a subroutine's flow control, or more work than its budget.
  bool Emit(const std::string& name, std::string* why);

 private:
  // A pass over one body of code (the main program or an inlined subroutine): the block that
  // starts at each jump target, and where a ret goes.
  struct Body {
    std::map<int32_t, llvm::BasicBlock*> blocks;
    llvm::BasicBlock* ret = nullptr;
  };
  struct IfFrame {
    llvm::AllocaInst* saved;
    llvm::AllocaInst* cond;
  };
  struct LoopFrame {
    llvm::AllocaInst *saved, *broken, *remaining, *al, *step;
    double iterations;  // upper bound, for the budget
  };

  // emit_program.cpp
  bool EmitBody(int32_t begin, int32_t end, bool subroutine, std::string* why);
  bool EmitInstruction(const Instruction& in, int32_t pc, Body& body, std::string* why);
  llvm::BasicBlock* BlockAt(Body& body, int32_t pc);
  void StartBlock(llvm::BasicBlock* bb);                       // falls through into bb from the current block
  llvm::AllocaInst* Slot(llvm::Type* type, const char* name);  // an alloca in the entry block
  llvm::Value* Splat(float v);
  llvm::Value* SplatI(int32_t v);
  llvm::Value* LaneMask(llvm::Value* bits);  // i32 lane bits -> <kLanes x i1>
  llvm::Value* LaneBits(llvm::Value* mask);  // <kLanes x i1> -> i32 lane bits
  llvm::Value* Exec();
  void SetExec(llvm::Value* bits);
  llvm::Value* CurrentAl();
  llvm::Value* Saturate(llvm::Value* v);  // [0, 1], NaN -> 0
  llvm::AllocaInst* ZeroedRegister(std::array<llvm::AllocaInst*, 4>& reg, llvm::Type* type, int c);
  llvm::AllocaInst* AddrRegister(int c) { return ZeroedRegister(a0_, vi_, c); }
  llvm::AllocaInst* PredicateRegister(int c) { return ZeroedRegister(p0_, vb_, c); }
  llvm::Value* InputComponent(RegFile file, uint32_t reg, int c);
  std::array<llvm::AllocaInst*, 4>* Dest(RegFile file, uint32_t index);
  Vec4 Fetch(const Operand& o);
  Vec4 FetchRelative(const Operand& o);
  llvm::Value* Predicate(const Operand& pred, int c);  // <kLanes x i1> lanes where it holds
  // Writes components of `r` in dst's mask (saturated if asked) for the lanes in `lanes`
  // (i32; null = every lane of the execution mask).
  void Write(const DestOperand& d, const Vec4& r, llvm::Value* lanes);
  void WriteComponent(const DestOperand& d, int c, llvm::Value* v, llvm::Value* lanes);
  llvm::Value* Compare(shader::Compare c, llvm::Value* a, llvm::Value* b);
  // Calls a runtime.h math function over whole vectors; returns its `results` result vectors.
  std::vector<llvm::Value*> CallRuntime(const char* name, llvm::ArrayRef<llvm::Value*> vectors, int results);
  llvm::Value* Bits(llvm::Value* i1) { return b_.CreateZExt(i1, i32_); }

  // emit_arith.cpp: every instruction without flow control or textures.
  void EmitArithmetic(const Instruction& in);
  void EmitSetp(const Instruction& in);
  void EmitMova(const Instruction& in);
  llvm::Value* Rsq(llvm::Value* a);

  // emit_math.cpp
  llvm::Value* VectorPow(llvm::Value* a, llvm::Value* b);

  // emit_texture.cpp
  void EmitSample(const Instruction& in);
  void EmitTexkill(const Instruction& in);
  Vec4 Derivative(const Vec4& v, bool along_y);

  // emit_flow.cpp
  bool EmitFlow(const Instruction& in, int32_t pc, Body& body, std::string* why);
  llvm::Value* ConditionLanes(const Instruction& in, bool compares);
  llvm::Value* BrokenMask();
  void BranchIfNoLanes(llvm::Value* bits, llvm::BasicBlock* target);
  llvm::Value* IntConstant(uint32_t reg, int c);
  llvm::Value* BoolConstant(uint32_t reg);

  bool SubroutinesReturnOutsideFlowControl(std::string* why) const;

  const Program& program_;
  llvm::Module* module_;
  bool vector_pow_;
  llvm::LLVMContext& ctx_;
  llvm::IRBuilder<> b_;
  llvm::Function* fn_ = nullptr;
  llvm::BasicBlock* entry_ = nullptr;  // allocas and their initial values
  llvm::Type *f32_, *i32_, *i8_, *i1_;
  llvm::VectorType *vf_, *vi_, *vb_;
  llvm::Value *bound_ = nullptr, *inputs_ = nullptr, *outputs_ = nullptr, *lane_mask_ = nullptr;
  llvm::Value *consts_ = nullptr, *ints_ = nullptr, *bools_ = nullptr;  // loaded from bound
  llvm::AllocaInst *exec_ = nullptr, *killed_ = nullptr;
  std::map<std::pair<RegFile, uint32_t>, std::array<llvm::AllocaInst*, 4>> regs_;  // temps, outputs
  std::array<llvm::AllocaInst*, 4> a0_{}, p0_{};
  std::map<std::pair<RegFile, uint32_t>, int> input_slot_;  // register -> inputs[k]
  std::vector<IfFrame> if_pool_;
  std::vector<LoopFrame> loop_pool_;
  int if_depth_ = 0, loop_depth_ = 0;  // the interpreter's stacks at this point of the code
  double weight_ = 1;                  // executions of the current instruction, at most
  double work_ = 0;                    // instructions executed, at most
  int emitted_ = 0;                    // instructions emitted (inlining repeats subroutines)
  std::map<uint32_t, const float*> float_defs_;
  std::map<uint32_t, const int32_t*> int_defs_;
  std::map<uint32_t, bool> bool_defs_;
};

}  // namespace lumaveil::shader::jit
