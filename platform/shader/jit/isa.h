// The instruction set compiled code targets: the host's best of SSE2 (4 lanes per register),
// AVX2 (8) and AVX-512 (16), or a lower one forced with LUMAVEIL_JIT_ISA=sse2|avx2|avx512
// so every path can be checked against the others.
#pragma once

#include <string>

namespace lumaveil::shader::jit {

struct Isa {
  std::string name;      // "sse2", "avx2", "avx512", or "native" off x86
  std::string cpu;       // LLVM CPU name
  std::string features;  // LLVM feature string
  int vector_bits = 128;
};

// The host's ISA, or the one `forced` names when the host has it. False with *error when
// `forced` is unknown or beyond the host (*out is then the host's).
bool SelectIsa(const std::string& forced, Isa* out, std::string* error);

// Whether the host can run code built for `name`.
bool HostSupports(const std::string& name);

}  // namespace lumaveil::shader::jit
