// One LLVM ORC JIT for one ISA: turns programs into native batch functions. Compiled code
// stays valid as long as the session. Not thread-safe: one thread compiles.
#pragma once

#include <memory>
#include <string>

#include "interpreter.h"
#include "isa.h"

namespace lumaveil::shader::jit {

class Session {
 public:
  // Null with *error when LLVM has no target for this machine.
  static std::unique_ptr<Session> Create(const Isa& isa, std::string* error);
  ~Session();

  // Fast: pixel shaders' pow within its documented precision (emit_math.cpp) on AVX2 and
  // AVX-512; Exact: every result the interpreter's to the bit.
  enum class Precision { Fast, Exact };
  // The compiled form of `program`; null with *why for a program left to the interpreter, and
  // *llvm_failed set when LLVM itself failed (rather than the program being one the JIT
  // leaves to the interpreter).
  CompiledBatch Compile(const Program& program, std::string* why, Precision precision = Precision::Fast,
                        bool* llvm_failed = nullptr);
  const Isa& isa() const;

  struct Impl;

 private:
  explicit Session(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace lumaveil::shader::jit
