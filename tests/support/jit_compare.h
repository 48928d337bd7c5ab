// Runs a program in the interpreter and compiled for an instruction set the host has, on
// random batches (inputs, constants, lane masks, a deterministic fake texture), and reports
// the first lane where they differ. Shared by the JIT's tests and its fuzz target.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interpreter.h"

namespace lumaveil::shader::jit::test {

// Assembles and decodes; the messages when either fails, else empty.
std::string AssembleProgram(const char* source, Program* out);

// The ISAs this host runs ("sse2", "avx2", "avx512").
const std::vector<std::string>& HostIsas();

struct CompareOptions {
  int batches = 24;
  uint32_t seed = 1;
  bool specials = true;  // some inputs and constants are 0, -0, inf or NaN
  bool fast = false;     // compiled with Session::Precision::Fast
  int max_ulps = 0;      // how far finite results may be from the interpreter's
};

// Empty when every output lane and every returned mask match (NaN matches NaN, finite
// values within max_ulps, everything else to the bit);
// otherwise what differed. *compiled is set to false when the JIT refused the program (why
// in the message), which is not a mismatch.
std::string CompareWithInterpreter(const Program& program, const std::string& isa, const CompareOptions& options,
                                   bool* compiled);

// Drops the JIT sessions (and the code they hold) the comparisons made.
void ResetSessions();

}  // namespace lumaveil::shader::jit::test
