// libFuzzer target: compiles arbitrary bytes as effect source, then decodes and runs every
// shader it produced. Nothing may crash, hang or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "hlsl.h"
#include "interpreter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lumaveil::hlsl::CompileOptions opts;
  opts.fileName = "fuzz.fx";
  lumaveil::hlsl::CompileResult r =
      lumaveil::hlsl::CompileEffect(std::string_view(reinterpret_cast<const char*>(data), size), opts);
  if (!r.ok) return 0;
  for (const auto& s : r.effect.shaders) {
    lumaveil::shader::Program p;
    std::string error;
    if (!lumaveil::shader::Program::Decode(s.bytecode.data(), s.bytecode.size(), &p, &error)) __builtin_trap();
    lumaveil::shader::Executor ex;
    ex.Bind(&p, {}, nullptr);
    lumaveil::shader::LaneVec in[32] = {}, out[32];
    ex.Run(in, out, lumaveil::shader::kAllLanes);
  }
  return 0;
}
