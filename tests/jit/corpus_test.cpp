// Compiled programs against the interpreter on shaders nobody wrote for the JIT: every
// shader of the HLSL compiler's good corpus and of the demo's own effect.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "hlsl.h"
#include "tests/support/jit_compare.h"

namespace lumaveil::shader::jit::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Effects() {
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(fs::path(LUMAVEIL_HLSL_CORPUS) / "good"))
    if (e.path().extension() == ".fx") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  files.push_back(std::string(LUMAVEIL_CONTENT) + "/vertex_lighting.fx");
  return files;
}

class Corpus : public ::testing::TestWithParam<std::string> {};

TEST_P(Corpus, EveryShaderMatchesTheInterpreter) {
  std::ifstream in(GetParam());
  std::stringstream text;
  text << in.rdbuf();
  hlsl::CompileOptions options;
  options.fileName = GetParam();
  hlsl::CompileResult r = hlsl::CompileEffect(text.str(), options);
  if (!r.ok) {
    options.flags |= hlsl::kFlagBackwardsCompatibility;  // the corpus's compatibility-mode effects
    r = hlsl::CompileEffect(text.str(), options);
  }
  ASSERT_TRUE(r.ok) << r.messages;
  int compiled_shaders = 0;
  for (size_t s = 0; s < r.effect.shaders.size(); ++s) {
    const auto& words = r.effect.shaders[s].bytecode;
    Program program;
    std::string error;
    ASSERT_TRUE(Program::Decode(words.data(), words.size(), &program, &error)) << error;
    for (const std::string& isa : HostIsas()) {
      bool compiled = false;
      std::string diff = CompareWithInterpreter(program, isa, {12, uint32_t(s + 1), true}, &compiled);
      if (!compiled) continue;  // left to the interpreter (the message says why)
      ++compiled_shaders;
      EXPECT_EQ(diff, "") << "shader " << s << " on " << isa;
    }
  }
  EXPECT_EQ(compiled_shaders, int(r.effect.shaders.size() * HostIsas().size()));
}

INSTANTIATE_TEST_SUITE_P(Effects, Corpus, ::testing::ValuesIn(Effects()), [](const auto& info) {
  const fs::path path(info.param);
  std::string n = (path.parent_path().filename() == "content" ? "demo_" : "") + path.stem().string();
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

}  // namespace
}  // namespace lumaveil::shader::jit::test
