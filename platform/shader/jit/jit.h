// Shaders compiled to native SIMD code, for the device (see README.md for why LLVM ORC).
//
//   const CompiledSlot* slot = jit::Request(words, count, program);  // when first drawn
//   executor.Bind(&program, constants, sampler, slot);               // interprets until ready
//
// LUMAVEIL_JIT: unset (or anything else): compile on a background thread while the
// interpreter draws; "0": interpreter only; "sync": every request waits for its compile.
// LUMAVEIL_JIT_ISA=sse2|avx2|avx512 forces a lower instruction set than the host's best.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interpreter.h"

namespace lumaveil::shader::jit {

enum class Mode { Off, Background, Sync };
Mode ConfiguredMode();  // from LUMAVEIL_JIT, read once

// The slot in which the compiled form of `program` (decoded from `words`) appears, compiled
// once per distinct bytecode and kept for the process; null when the JIT is off. The first
// request starts LLVM on the compile thread; a program the JIT cannot take, or a machine
// without an LLVM target (one line on stderr), leaves the slot empty for good.
const CompiledSlot* Request(const uint32_t* words, size_t word_count, const Program& program);

// Blocks until every program requested so far has been compiled or refused.
void WaitForCompiles();

}  // namespace lumaveil::shader::jit
