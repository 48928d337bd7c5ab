// Internal to the optimiser: the passes opt.cpp runs and the def-use facts they share.
//
// Most passes rely on single assignment: in a program without loops, lowering writes every
// component of a virtual temporary at most once, before all its reads, so a component read
// anywhere holds the value of its one definition. DefUse checks that per component, and a
// pass touches only values for which it holds.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "ir.h"
#include "ir_query.h"

namespace lumaveil::hlsl {

using std::size_t;

struct DefUse {
  static constexpr int kNone = -1, kMany = -2;
  std::vector<std::array<int, 4>> def;  // per vreg component: the instruction writing it
  std::vector<int> reads;               // source operands that read each vreg

  explicit DefUse(const IrProgram& prog);
  // The one instruction that writes every component in `comps` of v (each written once),
  // or kNone.
  int SoleDef(uint32_t v, uint8_t comps) const;
  // Every component in `comps` of v is written exactly once.
  bool SingleAssignment(uint32_t v, uint8_t comps) const;
};

// Turns an instruction into a removed one (dropped by EraseRemoved).
void Remove(IrInst& in);
void EraseRemoved(IrProgram& prog);
// Composes a read of a register through a move: `use` reads the destination of a mov whose
// source is `moved`; the result reads `moved` directly at the positions in `positions`.
IrSrc ComposeSwizzle(const IrSrc& moved, const IrSrc& use, uint8_t positions);

// Whether source k (every source) of `in` has a swizzle the program's profile accepts.
bool SwizzleFits(const IrProgram& prog, const IrInst& in, int k);
bool SwizzlesAllowed(const IrProgram& prog, const IrInst& in);

// Shader model 2 pixel shaders write colour and depth outputs with mov only.
bool MovOnlyOutput(const IrProgram& prog, RegFile f);
// Whether an output register (not a temporary) may be written by an arithmetic instruction.
bool ArithmeticOutput(const IrProgram& prog, RegFile f);

// Whether an instruction strictly between `from` and `to` writes the address register.
bool AddressWrittenBetween(const IrProgram& prog, size_t from, size_t to);
// Whether every source of `in` (at instruction `from`) still holds the same value at `to`:
// its temporaries are single-assignment and no relative read sees the address register change.
bool SourcesStable(const IrProgram& prog, const DefUse& du, const IrInst& in, size_t from, size_t to);

// The literal value source s reads at position p, if it reads the literal pool there (plain
// or negated).
std::optional<float> LiteralAt(const IrProgram& prog, const IrSrc& s, int p);
bool IsLiteral(const IrProgram& prog, const IrSrc& s);
// Bitwise float equality (tells 0 from -0), for literal pool entries.
bool SameBits(float a, float b);
// The literal that component `comp` of temporary v holds, if a mov from the pool wrote it.
bool LiteralComponent(const IrProgram& prog, const DefUse& du, uint32_t v, uint8_t comp, float* out);
// A literal source reading values[p] at each position p in `positions`: one pool component
// replicated when the values agree, else a register holding them in position order. An
// existing pool register is reused where it holds them already.
IrSrc PlaceLiterals(IrProgram& prog, const float (&values)[4], uint8_t positions);

// Each pass returns whether it changed the program.
bool RemoveDeadCode(IrProgram& prog);
bool ShareAddressLoads(IrProgram& prog);
bool PropagateCopies(IrProgram& prog, bool unwritten_sources_only = false);
bool EliminateCommonSubexpressions(IrProgram& prog);
bool FuseMultiplyAdd(IrProgram& prog);
bool GatherOutputMoves(IrProgram& prog, bool required_only = false);
bool CoalesceMoves(IrProgram& prog);
bool MergeComponentChains(IrProgram& prog);
bool MergeLiteralGathers(IrProgram& prog);
bool PlaceLiteralsForSwizzles(IrProgram& prog);
bool FoldLiteralComponents(IrProgram& prog);
bool FoldLiteralChains(IrProgram& prog);
bool FoldLiteralLanes(IrProgram& prog);
bool DropUnreadLiterals(IrProgram& prog);

}  // namespace lumaveil::hlsl
