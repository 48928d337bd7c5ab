// lumaveil-compile-bench: wall time of compiling effect files with the platform's HLSL
// compiler, the whole pipeline from preprocessing to encoded shaders: per file, and per shader
// the effect holds (its function alone for its target, as D3DXCompileShader compiles it).
// Without arguments it times the demo's own effect (content/vertex_lighting.fx), whose
// compile must stay well under 20 ms, and the benchmark's per-pixel effect
// (bench/per_pixel_lighting.fx).
//
//   lumaveil-compile-bench [FILE.fx]... [Google Benchmark flags]
//
// Exits 1 when a file cannot be read or does not compile, 2 on an unknown option.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hlsl.h"

namespace {

bool ReadWhole(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  *out = ss.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).rfind("--", 0) == 0) {  // Initialize took the flags it knows
      std::fprintf(stderr, "lumaveil-compile-bench: unknown option '%s'\n", argv[i]);
      return 2;
    }
    files.push_back(argv[i]);
  }
  if (files.empty()) {
    files.push_back(std::string(LUMAVEIL_SOURCE_DIR) + "/content/vertex_lighting.fx");
    files.push_back(std::string(LUMAVEIL_SOURCE_DIR) + "/bench/per_pixel_lighting.fx");
  }
  std::vector<std::string> sources(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    if (!ReadWhole(files[i], &sources[i])) {
      std::fprintf(stderr, "lumaveil-compile-bench: cannot read '%s'\n", files[i].c_str());
      return 1;
    }
    lumaveil::hlsl::CompileOptions options;
    options.fileName = files[i];
    lumaveil::hlsl::CompileResult first = lumaveil::hlsl::CompileEffect(sources[i], options);
    if (!first.ok) {
      std::fprintf(stderr, "lumaveil-compile-bench: '%s' does not compile:\n%s", files[i].c_str(),
                   first.messages.c_str());
      return 1;
    }
    const std::string name = "compile/" + files[i].substr(files[i].find_last_of('/') + 1);
    benchmark::RegisterBenchmark(name.c_str(), [source = sources[i], options](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(lumaveil::hlsl::CompileEffect(source, options));
    })->Unit(benchmark::kMillisecond);
    for (const auto& shader : first.effect.shaders)
      benchmark::RegisterBenchmark((name + "/" + shader.entry + "/" + shader.profile).c_str(),
                                   [source = sources[i], options, entry = shader.entry,
                                    profile = shader.profile](benchmark::State& state) {
                                     for (auto _ : state)
                                       benchmark::DoNotOptimize(
                                           lumaveil::hlsl::CompileFunction(source, entry, profile, options));
                                   })
          ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
