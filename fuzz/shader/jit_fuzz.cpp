// libFuzzer target: arbitrary bytes as shader assembly; whatever assembles and decodes is
// compiled by the JIT (exact precision, the host's best ISA) and must give the interpreter's
// results lane by lane, or be left to the interpreter. Nothing may crash or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/jit_compare.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumaveil::shader;
  static int inputs = 0;
  if (++inputs % 64 == 0) jit::test::ResetSessions();  // the sessions keep every program's code
  const std::string text(reinterpret_cast<const char*>(data), size);
  Program program;
  if (!jit::test::AssembleProgram(text.c_str(), &program).empty()) return 0;
  bool compiled = false;
  const std::string diff =
      jit::test::CompareWithInterpreter(program, jit::test::HostIsas().back(), {4, 1, true}, &compiled);
  if (compiled && !diff.empty()) {
    std::fprintf(stderr, "compiled program differs from the interpreter:\n%s\n", diff.c_str());
    std::abort();
  }
  return 0;
}
