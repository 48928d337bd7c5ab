// lumaveil-bench: the demo's frame on our device against the same scene on Mesa's llvmpipe
// and against the frame's memory floor, at three sizes and three sample counts, on one thread
// and on all threads; and the per-pixel frame (the cube lit in every pixel by three lights,
// bench/per_pixel_lighting.fx on ours, the same math in GLSL on llvmpipe) drawn in turn with
// the fixed-function frame on both. Each renderer's first frame of a configuration is checked
// (our fixed-function frame against the golden image in bench/golden/, our all-thread per-pixel
// frame against our one-thread one, llvmpipe's against ours) before it is timed. Frames whose
// times form a target's ratio are drawn in turn (ours, llvmpipe's, ours, ...), and the timed
// loop records every frame's wall time (the medians are reported) and the allocations made.
//
//   lumaveil-bench [--write-golden] [--check-only] [--loaded] [--texture PATH] [--effect PATH]
//                  [--golden-dir DIR] [--save-frames DIR] [--ratios FILE] [--min-time SECONDS]
//                  [Google Benchmark flags]
//
// --write-golden records our single-thread fixed-function frames as the golden images;
// --check-only runs the checks with one timed frame per configuration (a quick correctness run
// for ctest); --save-frames writes both renderers' checked frames to DIR for inspection;
// --ratios writes every ours / llvmpipe ratio measured to FILE, one per line (see WriteRatios),
// for bench/chart.py. --loaded keeps four cores busy (spinning processes) while ours and
// llvmpipe's frames are drawn in turn on all threads, and reports both medians and upper
// quartiles.
// The process exits 1 when a check fails or (unless --check-only) a configuration could
// not be measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_count.h"
#include "bench/busy_load.h"
#include "bench/d3d9_frame.h"
#include "bench/golden.h"
#include "bench/memory_floor.h"
#include "bench/scene.h"
#include "win32_testing.h"
#if defined(LUMAVEIL_BENCH_LLVMPIPE)
#include "bench/gl_frame.h"
#endif

namespace bench {
namespace {

struct Size {
  int width, height;
};
const Size kSizes[] = {{683, 384}, {1366, 768}, {1920, 1080}};
const int kSampleCounts[] = {1, 4, 8};

// Our frame against its golden image: the device is deterministic, so the allowance only
// absorbs rounding changes from reordered arithmetic.
const Tolerance kGoldenTolerance = {1, 8, 0.25, 0.001};
// llvmpipe against ours: the same geometry, lighting and texels, but another rasteriser with
// its own level-of-detail arithmetic, anisotropic footprint and edge sample positions, which
// move the colour map's 1-texel lines and 2-texel checks; 4x4 square means keep everything else.
const Tolerance kReferenceTolerance = {4, 24, 1.5, 0.015};
// llvmpipe's per-pixel frame against ours: the same allowance for texel detail, tighter in the
// mean, which a light term gone wrong moves (a lost spot cone, a doubled specular power or a
// dropped attenuation term each take it to 1.9 or more; the two renderers agree to 0.6).
const Tolerance kPerPixelReferenceTolerance = {4, 24, 1.0, 0.006};

struct Options {
  bool write_golden = false;
  bool check_only = false;
  bool loaded = false;  // four busy cores, all-thread frames against llvmpipe only
  std::string texture_path = LUMAVEIL_SOURCE_DIR "/content/color_map.dds";
  std::string effect_path = LUMAVEIL_SOURCE_DIR "/bench/per_pixel_lighting.fx";
  std::string ratios_path;  // empty: no ratios file
  std::string golden_dir = LUMAVEIL_SOURCE_DIR "/bench/golden";
  std::string save_dir;   // empty: checked frames are not written
  double min_time = 1.0;  // seconds per benchmark (each pair shares them)
};
Options g_options;

enum Renderer { kOurs = 0, kLlvmpipe = 1 };

// One row of the closing table: a size and sample count.
struct Row {
  double ms[2][2] = {{NAN, NAN}, {NAN, NAN}};      // [renderer][all_threads] median frame
  double q3_ms[2][2] = {{NAN, NAN}, {NAN, NAN}};   // the same, upper quartile
  double allocs[2][2] = {{NAN, NAN}, {NAN, NAN}};  // allocations per timed frame
  double eight_over_four[2] = {NAN, NAN};          // [all_threads] our 8-sample / 4-sample median
  double floor_ms = NAN;
  // The per-pixel frame's run, all four drawn in turn: [renderer][all_threads] medians and
  // upper quartiles of the per-pixel frame and of the fixed-function frame.
  double pp_ms[2][2] = {{NAN, NAN}, {NAN, NAN}};
  double pp_q3_ms[2][2] = {{NAN, NAN}, {NAN, NAN}};
  double pp_fixed_ms[2][2] = {{NAN, NAN}, {NAN, NAN}};
};
std::map<std::pair<int, int>, std::map<int, Row>> g_rows;  // (width, height) -> samples -> row
Row& RowOf(const FrameConfig& c) { return g_rows[{c.width, c.height}][c.samples]; }

int g_llvmpipe_max_samples = 0;     // 0: no llvmpipe in this build or on this machine
std::vector<std::string> g_checks;  // "PASS ..." / "FAIL ..." lines, printed at the end
bool g_failed = false;

void Report(bool ok, const std::string& line) {
  g_checks.push_back(std::string(ok ? "PASS " : "FAIL ") + line);
  if (!ok) g_failed = true;
  std::fprintf(stderr, "%s %s\n", ok ? "check ok:" : "CHECK FAILED:", line.c_str());
}

// Each renderer's first frame of a configuration and thread count; llvmpipe's is compared with
// ours as soon as both exist, whichever ran first.
std::map<std::string, Image> g_first_frames[2];  // [renderer]: label without the renderer -> frame
TextureImage g_texture;
bool g_texture_ready = false;
std::string g_texture_error = "no configuration of ours was set up";

// What a timed run measured of one contestant.
struct Timing {
  double median_ms = NAN;
  double q3_ms = NAN;   // upper quartile
  double allocs = NAN;  // per frame; NAN where allocations are not counted
};

// Wall time of every timed frame of each contestant; the medians are taken after the loop.
constexpr size_t kMaxTimedFrames = 1 << 16;
constexpr int kMaxContestants = 4;
std::array<double, kMaxTimedFrames> g_frame_ms[kMaxContestants];

// Draws one frame of a contestant; true on success.
using DrawFn = std::function<bool()>;

// Times frames of `draw[0]` and the other contestants (up to kMaxContestants) in turn (0, 1,
// 0, 1, ...), so that all see the same machine: a shared machine's speed drifts within
// seconds, and only frames taken in alternation give a ratio that holds. The allocations are
// counted over each contestant's own frames. A failed frame fails the run (false).
bool TimedFrames(benchmark::State& state, const std::string& label, const DrawFn* draw, int contestants, Timing* out) {
  size_t frames = 0;
  uint64_t allocations[kMaxContestants] = {};
  for (auto _ : state) {
    for (int k = 0; k < contestants; ++k) {
      const uint64_t allocations_before = AllocationCount();
      auto start = std::chrono::steady_clock::now();
      if (!draw[k]()) {
        state.SkipWithError("a frame failed to draw");
        Report(false, label + ": a timed frame failed to draw");
        return false;
      }
      auto end = std::chrono::steady_clock::now();
      allocations[k] += AllocationCount() - allocations_before;
      if (frames < kMaxTimedFrames)
        g_frame_ms[k][frames] = std::chrono::duration<double, std::milli>(end - start).count();
    }
    frames = std::min(frames + 1, kMaxTimedFrames);
  }
  if (frames == 0) return false;
  for (int k = 0; k < contestants; ++k) {
    std::array<double, kMaxTimedFrames>& ms = g_frame_ms[k];
    std::nth_element(ms.begin(), ms.begin() + frames / 2, ms.begin() + frames);
    out[k].median_ms = ms[frames / 2];
    std::nth_element(ms.begin() + frames / 2, ms.begin() + frames * 3 / 4, ms.begin() + frames);
    out[k].q3_ms = ms[frames * 3 / 4];
    out[k].allocs = AllocationCountAvailable() ? double(allocations[k]) / double(state.iterations()) : NAN;
  }
  state.counters["median_ms"] = out[0].median_ms;
  for (int k = 1; k < contestants; ++k) state.counters["median_ms_" + std::to_string(k + 1)] = out[k].median_ms;
  if (AllocationCountAvailable()) state.counters["allocs/frame"] = out[0].allocs;
  return true;
}

std::string GoldenPath(const FrameConfig& c) {
  return g_options.golden_dir + "/frame_" + std::to_string(c.width) + "x" + std::to_string(c.height) + "_" +
         std::to_string(c.samples) + "x.png";
}

// "1366x768/4x 1 thread": a configuration with its thread count.
std::string FrameKey(const FrameConfig& c) { return ConfigName(c) + (c.all_threads ? " all threads" : " 1 thread"); }

std::string Label(const char* renderer, const FrameConfig& c) { return std::string(renderer) + " " + FrameKey(c); }

void SaveFrame(const char* renderer, const FrameConfig& c, const Image& image) {
  if (g_options.save_dir.empty() || c.all_threads) return;
  const std::string path = g_options.save_dir + "/" + renderer + "_" + std::to_string(c.width) + "x" +
                           std::to_string(c.height) + "_" + std::to_string(c.samples) + "x" +
                           (c.shading == Shading::kPerPixel ? "_per_pixel" : "") + ".png";
  if (!WritePng(path, image)) Report(false, "cannot write " + path);
}

// Keeps a renderer's first frame and compares llvmpipe's with ours once both are there.
void KeepFirstFrame(Renderer renderer, const FrameConfig& c, Image image) {
  const std::string key = FrameKey(c);
  g_first_frames[renderer][key] = std::move(image);
  auto ours = g_first_frames[kOurs].find(key), reference = g_first_frames[kLlvmpipe].find(key);
  if (ours == g_first_frames[kOurs].end() || reference == g_first_frames[kLlvmpipe].end()) return;
  const Tolerance& t = c.shading == Shading::kPerPixel ? kPerPixelReferenceTolerance : kReferenceTolerance;
  FrameDifference d = Compare(reference->second, ours->second, t.limit, t.block);
  Report(Within(d, t), Label("llvmpipe", c) + " vs ours: " + Describe(d, t));
}

// Our all-thread per-pixel frame against our one-thread one, when that was drawn: the threads
// split the work, never the arithmetic.
void CheckAgainstOneThread(const FrameConfig& c, const Image& image) {
  FrameConfig one_thread = c;
  one_thread.all_threads = false;
  auto found = g_first_frames[kOurs].find(FrameKey(one_thread));
  if (found == g_first_frames[kOurs].end()) return;
  FrameDifference d = Compare(image, found->second, kGoldenTolerance.limit, kGoldenTolerance.block);
  Report(Within(d, kGoldenTolerance), Label("ours", c) + " vs 1 thread: " + Describe(d, kGoldenTolerance));
}

// Checks (or, with --write-golden, records) our first frame of a configuration. The per-pixel
// frame has no golden image: it is checked against llvmpipe's and against one thread.
void CheckOurFrame(D3d9Frame& frame, const FrameConfig& c) {
  Image image;
  std::string error;
  if (FAILED(frame.DrawAndRead(&image, &error))) {
    Report(false, Label("ours", c) + ": " + error);
    return;
  }
  const std::string path = GoldenPath(c);
  if (c.shading == Shading::kPerPixel) {
    if (c.all_threads) CheckAgainstOneThread(c, image);
  } else if (g_options.write_golden && !c.all_threads) {
    Report(WritePng(path, image), Label("ours", c) + ": golden written to " + path);
  } else {
    Image golden;
    if (!ReadPng(path, &golden)) {
      Report(false, Label("ours", c) + ": no golden image " + path + " (run with --write-golden)");
    } else {
      FrameDifference d = Compare(image, golden, kGoldenTolerance.limit, kGoldenTolerance.block);
      Report(Within(d, kGoldenTolerance), Label("ours", c) + " vs golden: " + Describe(d, kGoldenTolerance));
    }
  }
  SaveFrame("ours", c, image);
  KeepFirstFrame(kOurs, c, std::move(image));
}

// A renderer's frames by label: the two most recently used stay alive (a pair of one
// renderer's frames is timed together); a frame that could not be set up is kept as null.
template <typename Frame>
class RecentFrames {
 public:
  bool Find(const std::string& key, Frame** out) {
    for (auto it = live_.begin(); it != live_.end(); ++it)
      if (it->first == key) {
        std::rotate(it, it + 1, live_.end());  // now the most recently used
        *out = live_.back().second.get();
        return true;
      }
    return false;
  }
  Frame* Add(const std::string& key, std::unique_ptr<Frame> frame) {
    if (live_.size() == 2) live_.erase(live_.begin());
    live_.emplace_back(key, std::move(frame));
    return live_.back().second.get();
  }
  void Clear() { live_.clear(); }

 private:
  std::vector<std::pair<std::string, std::unique_ptr<Frame>>> live_;
};

// Our device for a configuration, set up and checked on first use; null when it could not be
// set up.
D3d9Frame* OurFrame(const FrameConfig& c) {
  static RecentFrames<D3d9Frame> live;
  const std::string key = Label("ours", c);
  D3d9Frame* found = nullptr;
  if (live.Find(key, &found)) return found;
  std::string error;
  std::unique_ptr<D3d9Frame> frame =
      D3d9Frame::Create(c, g_options.texture_path.c_str(), g_options.effect_path.c_str(), &error);
  if (!frame) {
    Report(false, key + ": " + error);
  } else {
    CheckOurFrame(*frame, c);
    if (!g_texture_ready) g_texture_ready = SUCCEEDED(frame->ReadTexture(&g_texture, &g_texture_error));
    for (int i = 0; i < 3; ++i) frame->Draw();  // warm caches and worker threads
  }
  return live.Add(key, std::move(frame));
}

DrawFn DrawOf(D3d9Frame* frame) {
  return [frame] { return SUCCEEDED(frame->Draw()); };
}

void Record(Row& row, Renderer renderer, bool all_threads, const Timing& t) {
  row.ms[renderer][all_threads] = t.median_ms;
  row.q3_ms[renderer][all_threads] = t.q3_ms;
  row.allocs[renderer][all_threads] = t.allocs;
}

// Our frame alone (where llvmpipe has no such frame to alternate with).
void OursBenchmark(benchmark::State& state, FrameConfig c) {
  D3d9Frame* frame = OurFrame(c);
  if (!frame) {
    state.SkipWithError("our device could not be set up (see the check lines)");
    return;
  }
  const DrawFn draw[1] = {DrawOf(frame)};
  Timing t[1];
  if (TimedFrames(state, Label("ours", c), draw, 1, t)) Record(RowOf(c), kOurs, c.all_threads, t[0]);
}

// Our 8-sample frame in turn with our 4-sample frame of the same size.
void EightOverFourBenchmark(benchmark::State& state, FrameConfig c) {
  FrameConfig four = c;
  four.samples = 4;
  // The 4-sample frame first: it is alive from the benchmarks before.
  D3d9Frame* four_frame = OurFrame(four);
  D3d9Frame* eight_frame = OurFrame(c);
  if (!eight_frame || !four_frame) {
    state.SkipWithError("our device could not be set up (see the check lines)");
    return;
  }
  const DrawFn draw[2] = {DrawOf(eight_frame), DrawOf(four_frame)};
  Timing t[2];
  if (!TimedFrames(state, Label("ours", c) + " vs 4x", draw, 2, t)) return;
  Row& row = RowOf(c);
  if (std::isnan(row.ms[kOurs][c.all_threads])) Record(row, kOurs, c.all_threads, t[0]);
  row.eight_over_four[c.all_threads] = t[0].median_ms / t[1].median_ms;
}

void FloorBenchmark(benchmark::State& state, FrameConfig c) {
  MemoryFloor floor(c.width, c.height, c.samples);
  const DrawFn draw[1] = {[&] {
    floor.Run(0xFF6495ED, 0x00FFFFFF);
    benchmark::DoNotOptimize(floor.output());
    return true;
  }};
  Timing t[1];
  if (TimedFrames(state, "floor " + ConfigName(c), draw, 1, t)) RowOf(c).floor_ms = t[0].median_ms;
}

#if defined(LUMAVEIL_BENCH_LLVMPIPE)
// llvmpipe's frame for a configuration, set up and checked on first use; null when it could
// not be set up. Frames of one thread count live together: llvmpipe starts again for the other.
GlFrame* LlvmpipeFrame(const FrameConfig& c) {
  static RecentFrames<GlFrame> live;
  static bool live_all_threads = false;
  const std::string key = Label("llvmpipe", c);
  GlFrame* found = nullptr;
  if (live_all_threads == c.all_threads && live.Find(key, &found)) return found;
  if (live_all_threads != c.all_threads) live.Clear();
  live_all_threads = c.all_threads;
  std::unique_ptr<GlFrame> frame;
  std::string error;
  if (!g_texture_ready) {
    Report(false, key + ": llvmpipe has no texture (reading the colour map from our device: " + g_texture_error + ")");
  } else if (!(frame = GlFrame::Create(c, g_texture, &error))) {
    Report(false, key + ": " + error);
  } else if (!frame->Draw()) {
    Report(false, key + ": the first frame failed to draw");
    frame.reset();
  } else {
    Image image;
    frame->CopyFrame(&image);
    SaveFrame("llvmpipe", c, image);
    KeepFirstFrame(kLlvmpipe, c, std::move(image));
    for (int i = 0; i < 3; ++i) frame->Draw();  // compile the shaders, start the threads
  }
  return live.Add(key, std::move(frame));
}

// Our frame in turn with llvmpipe's frame of the same configuration.
void OursVsLlvmpipeBenchmark(benchmark::State& state, FrameConfig c) {
  D3d9Frame* ours = OurFrame(c);
  GlFrame* llvmpipe = ours ? LlvmpipeFrame(c) : nullptr;
  if (!ours || !llvmpipe) {
    state.SkipWithError("a renderer could not be set up (see the check lines)");
    return;
  }
  const DrawFn draw[2] = {DrawOf(ours), [llvmpipe] { return llvmpipe->Draw(); }};
  Timing t[2];
  if (!TimedFrames(state, Label("ours", c) + " vs llvmpipe", draw, 2, t)) return;
  Record(RowOf(c), kOurs, c.all_threads, t[0]);
  Record(RowOf(c), kLlvmpipe, c.all_threads, t[1]);
}
#endif

// The per-pixel frame in turn with the fixed-function frame of the same size, sample count
// and thread count, on ours and, where it renders the sample count, on llvmpipe: the four
// frames give both renderers' per-pixel ratio and each renderer's per-pixel / fixed-function
// cost from one stretch of the machine.
void PerPixelBenchmark(benchmark::State& state, FrameConfig c) {
  FrameConfig fixed = c;
  fixed.shading = Shading::kFixedFunction;
  const bool with_llvmpipe = c.samples <= g_llvmpipe_max_samples;
  // The fixed-function frames first: they are usually alive from the benchmark before.
  D3d9Frame* ours_fixed = OurFrame(fixed);
  D3d9Frame* ours = ours_fixed ? OurFrame(c) : nullptr;
  bool ready = ours != nullptr;
  DrawFn draw[4] = {DrawOf(ours), DrawOf(ours_fixed)};
#if defined(LUMAVEIL_BENCH_LLVMPIPE)
  if (ready && with_llvmpipe) {
    GlFrame* llvmpipe_fixed = LlvmpipeFrame(fixed);
    GlFrame* llvmpipe = llvmpipe_fixed ? LlvmpipeFrame(c) : nullptr;
    ready = llvmpipe != nullptr;
    draw[2] = [llvmpipe] { return llvmpipe->Draw(); };
    draw[3] = [llvmpipe_fixed] { return llvmpipe_fixed->Draw(); };
  }
#endif
  if (!ready) {
    state.SkipWithError("a renderer could not be set up (see the check lines)");
    return;
  }
  Timing t[4];
  if (!TimedFrames(state, Label("ours", c) + " vs fixed function", draw, with_llvmpipe ? 4 : 2, t)) return;
  Row& row = RowOf(c);
  for (Renderer r : {kOurs, kLlvmpipe}) {
    if (r == kLlvmpipe && !with_llvmpipe) break;
    row.pp_ms[r][c.all_threads] = t[2 * r].median_ms;
    row.pp_q3_ms[r][c.all_threads] = t[2 * r].q3_ms;
    row.pp_fixed_ms[r][c.all_threads] = t[2 * r + 1].median_ms;
  }
}

void Register(const char* name, void (*fn)(benchmark::State&, FrameConfig), const FrameConfig& c) {
  std::string full = std::string(name) + "/" + ConfigName(c) + (c.all_threads ? "/all_threads" : "/1_thread");
  benchmark::internal::Benchmark* b =
      benchmark::RegisterBenchmark(full.c_str(), fn, c)->UseRealTime()->Unit(benchmark::kMillisecond);
  if (g_options.check_only)
    b->Iterations(1);
  else
    b->MinTime(g_options.min_time);
}

// Frames whose ratio is a target are timed in turn: ours with llvmpipe's of the same size and
// sample count, and our 8-sample frame with our 4-sample one.
void RegisterAll() {
  int max_samples = 0;  // llvmpipe's, 0 without it
#if defined(LUMAVEIL_BENCH_LLVMPIPE)
  max_samples = GlMaxSamples();
  if (max_samples == 0) Report(false, "llvmpipe: no context could be created");
  if (max_samples > 0 && max_samples < 8)
    std::printf("llvmpipe renders at most %d samples: no llvmpipe figure for 8 samples\n", max_samples);
#else
  Report(false, "llvmpipe: this build has no EGL/OpenGL (install libegl-dev libgl-dev libgl1-mesa-dri)");
#endif
  g_llvmpipe_max_samples = max_samples;
  if (g_options.loaded) {
#if defined(LUMAVEIL_BENCH_LLVMPIPE)
    for (const Size& s : kSizes)
      for (int samples : kSampleCounts)
        if (samples <= std::max(max_samples, 1)) {
          Register("loaded_ours_vs_llvmpipe", OursVsLlvmpipeBenchmark, {s.width, s.height, samples, true});
          Register("loaded_per_pixel", PerPixelBenchmark, {s.width, s.height, samples, true, Shading::kPerPixel});
        }
#endif
    return;
  }
  for (bool all : {false, true})
    for (const Size& s : kSizes)
      for (int samples : kSampleCounts) {
        const FrameConfig c{s.width, s.height, samples, all};
#if defined(LUMAVEIL_BENCH_LLVMPIPE)
        if (samples <= std::max(max_samples, 1)) Register("ours_vs_llvmpipe", OursVsLlvmpipeBenchmark, c);
#endif
        if (samples == 8)
          Register("ours_8x_vs_4x", EightOverFourBenchmark, c);
        else if (samples > std::max(max_samples, 1))
          Register("ours", OursBenchmark, c);
        Register("per_pixel", PerPixelBenchmark, {s.width, s.height, samples, all, Shading::kPerPixel});
      }
  for (const Size& s : kSizes)
    for (int samples : kSampleCounts) Register("floor", FloorBenchmark, {s.width, s.height, samples, false});
}

std::string Ms(double v) {
  if (std::isnan(v)) return "    n/a";
  char text[32];
  std::snprintf(text, sizeof text, "%7.3f", v);
  return text;
}

// "0.42", or "  n/a" for a figure that was not measured.
std::string Figure(double v) {
  if (std::isnan(v)) return "  n/a";
  char text[32];
  std::snprintf(text, sizeof text, "%5.2f", v);
  return text;
}

std::string Ratio(double a, double b) { return b > 0 ? Figure(a / b) : Figure(NAN); }

// Two worst ratios measured over a set of configurations; complete until one is missing.
struct Worst {
  double figure[2] = {0, 0};
  bool complete = true;
  void Add(int which, double ours, double llvmpipe) {
    if (std::isnan(ours) || std::isnan(llvmpipe))
      complete = false;
    else
      figure[which] = std::max(figure[which], ours / llvmpipe);
  }
};

// The per-pixel frame's worst ratios over every size and sample count llvmpipe renders: one
// thread and all threads, or (loaded) the all-thread median and upper quartile.
Worst PerPixelWorst(bool loaded) {
  Worst worst;
  worst.complete = g_llvmpipe_max_samples > 0;
  for (const Size& s : kSizes)
    for (int samples : kSampleCounts) {
      if (samples > g_llvmpipe_max_samples) continue;
      const Row& row = RowOf({s.width, s.height, samples, loaded});
      if (loaded) {
        worst.Add(0, row.pp_ms[kOurs][1], row.pp_ms[kLlvmpipe][1]);
        worst.Add(1, row.pp_q3_ms[kOurs][1], row.pp_q3_ms[kLlvmpipe][1]);
      } else {
        for (int t = 0; t < 2; ++t) worst.Add(t, row.pp_ms[kOurs][t], row.pp_ms[kLlvmpipe][t]);
      }
    }
  return worst;
}

// The per-pixel frame's table: both renderers' medians (with four cores busy also the upper
// quartiles), their ratio and each one's per-pixel frame / fixed-function frame (drawn in turn);
// one thread and all threads, or all threads under load.
void PrintPerPixelTable(bool loaded) {
  std::printf(
      "\nPer-pixel frame (three lights per pixel), frame (ms)%s; R = ours / llvmpipe;\n"
      "/ff = per-pixel frame / fixed-function frame of the same renderer (medians, drawn in turn).\n",
      loaded ? ", four cores busy, all threads: median and upper quartile (q3)"
             : ", median; 1 = one thread, N = all threads");
  if (loaded)
    std::printf("%-12s %3s | %7s %7s | %7s %7s | %5s %5s | %7s %7s\n", "size", "spp", "ours", "ours q3", "llvm",
                "llvm q3", "R", "R q3", "ours/ff", "llvm/ff");
  else
    std::printf("%-12s %3s | %7s %7s %5s %7s %7s | %7s %7s %5s %7s %7s\n", "size", "spp", "ours1", "llvm1", "R1",
                "ours/ff", "llvm/ff", "oursN", "llvmN", "R2", "ours/ff", "llvm/ff");
  for (auto& [size, by_samples] : g_rows)
    for (auto& [samples, row] : by_samples) {
      char name[32];
      std::snprintf(name, sizeof name, "%dx%d", size.first, size.second);
      std::printf("%-12s %3d", name, samples);
      for (int all = loaded ? 1 : 0; all < 2; ++all) {
        const double ours = row.pp_ms[kOurs][all], llvm = row.pp_ms[kLlvmpipe][all];
        const std::string over_fixed =
            Ratio(ours, row.pp_fixed_ms[kOurs][all]) + "   " + Ratio(llvm, row.pp_fixed_ms[kLlvmpipe][all]);
        if (loaded) {
          const double ours_q3 = row.pp_q3_ms[kOurs][all], llvm_q3 = row.pp_q3_ms[kLlvmpipe][all];
          std::printf(" | %s %s | %s %s | %s %s |   %s", Ms(ours).c_str(), Ms(ours_q3).c_str(), Ms(llvm).c_str(),
                      Ms(llvm_q3).c_str(), Ratio(ours, llvm).c_str(), Ratio(ours_q3, llvm_q3).c_str(),
                      over_fixed.c_str());
        } else {
          std::printf(" | %s %s %s   %s", Ms(ours).c_str(), Ms(llvm).c_str(), Ratio(ours, llvm).c_str(),
                      over_fixed.c_str());
        }
      }
      std::printf("\n");
    }
}

// "worst <what> vs llvmpipe<when>: <first> R1, <second> R2"
void PrintWorst(const char* what, const char* when, const char* first, const char* second, const Worst& worst) {
  if (worst.complete)
    std::printf("worst %s vs llvmpipe%s: %s %.2f, %s %.2f\n", what, when, first, worst.figure[0], second,
                worst.figure[1]);
  else
    std::printf("worst %s vs llvmpipe%s: %s n/a, %s n/a (some configurations were not measured)\n", what, when, first,
                second);
}

// The check lines, then the per-pixel frame's worst ratios, then as the last line the
// fixed-function frame's: "worst ratio vs llvmpipe<when>: <first> R1, <second> R2".
void PrintChecksAndWorst(const char* when, const char* first, const char* second, const Worst& fixed,
                         const Worst& per_pixel) {
  std::printf("\nChecks:\n");
  for (const std::string& line : g_checks) std::printf("  %s\n", line.c_str());
  PrintWorst("per-pixel ratio", when, first, second, per_pixel);
  PrintWorst("ratio", when, first, second, fixed);
}

// One line per ratio measured, for bench/chart.py: shading, threads, configuration, ours /
// llvmpipe (the medians), tab-separated, e.g. "per-pixel<TAB>all threads, loaded<TAB>683x384/1x<TAB>3.12".
bool WriteRatios(const std::string& path, bool loaded) {
  FILE* out = std::fopen(path.c_str(), "w");
  if (!out) return false;
  for (auto& [size, by_samples] : g_rows)
    for (auto& [samples, row] : by_samples)
      for (int all = loaded ? 1 : 0; all < 2; ++all) {
        const char* threads = loaded ? "all threads, loaded" : all ? "all threads" : "1 thread";
        const struct {
          const char* shading;
          double ours, llvmpipe;
        } ratios[2] = {{"fixed", row.ms[kOurs][all], row.ms[kLlvmpipe][all]},
                       {"per-pixel", row.pp_ms[kOurs][all], row.pp_ms[kLlvmpipe][all]}};
        for (const auto& r : ratios)
          if (!std::isnan(r.ours) && !std::isnan(r.llvmpipe) && r.llvmpipe > 0)
            std::fprintf(out, "%s\t%s\t%dx%d/%dx\t%.3f\n", r.shading, threads, size.first, size.second, samples,
                         r.ours / r.llvmpipe);
      }
  return std::fclose(out) == 0;
}

// The loaded mode's tables: all threads, medians and upper quartiles of both renderers, and the
// worst ratios of both frames; returns false when one of them is missing.
bool PrintLoadedSummary() {
  std::printf("\nFour cores busy, all threads, frame (ms): median and upper quartile (q3); R = ours / llvmpipe.\n");
  std::printf("%-12s %3s | %7s %7s | %7s %7s | %5s %5s\n", "size", "spp", "ours", "ours q3", "llvm", "llvm q3", "R",
              "R q3");
  Worst fixed;  // median, upper quartile
  fixed.complete = g_llvmpipe_max_samples > 0;
  for (const Size& s : kSizes)
    for (int samples : kSampleCounts) {
      if (samples > g_llvmpipe_max_samples) continue;
      const Row& row = RowOf({s.width, s.height, samples, true});
      const double ours = row.ms[kOurs][1], ours_q3 = row.q3_ms[kOurs][1];
      const double llvm = row.ms[kLlvmpipe][1], llvm_q3 = row.q3_ms[kLlvmpipe][1];
      char name[32];
      std::snprintf(name, sizeof name, "%dx%d", s.width, s.height);
      std::printf("%-12s %3d | %s %s | %s %s | %s %s\n", name, samples, Ms(ours).c_str(), Ms(ours_q3).c_str(),
                  Ms(llvm).c_str(), Ms(llvm_q3).c_str(), Ratio(ours, llvm).c_str(), Ratio(ours_q3, llvm_q3).c_str());
      fixed.Add(0, ours, llvm);
      fixed.Add(1, ours_q3, llvm_q3);
    }
  PrintPerPixelTable(true);
  const Worst per_pixel = PerPixelWorst(true);
  PrintChecksAndWorst(" with four cores busy", "median", "upper quartile", fixed, per_pixel);
  return fixed.complete && per_pixel.complete;
}

// The closing table and the worst ratios over every size and every sample count llvmpipe
// renders; returns false when one of those ratios is missing.
bool PrintSummary() {
  std::printf(
      "\nMedian frame (ms); 1 = one thread, N = all threads. R = ours / llvmpipe; /floor = ours1 / floor;\n"
      "8x/4x = our 8-sample frame / our 4-sample frame (one thread, drawn in turn); alloc = our allocations per "
      "frame.\n");
  std::printf("%-12s %3s | %7s %7s %5s | %7s %7s %5s | %7s %6s %5s | %6s %6s\n", "size", "spp", "ours1", "llvm1", "R1",
              "oursN", "llvmN", "R2", "floor", "/floor", "8x/4x", "alloc1", "allocN");
  for (auto& [size, by_samples] : g_rows) {
    for (auto& [samples, row] : by_samples) {
      std::string eight_over_four = "     ";
      if (samples == 8) eight_over_four = Figure(row.eight_over_four[0]);
      char name[32];
      std::snprintf(name, sizeof name, "%dx%d", size.first, size.second);
      auto allocs = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, std::isnan(v) ? "   n/a" : "%6.1f", v);
        return std::string(text);
      };
      std::printf("%-12s %3d | %s %s %s | %s %s %s | %s %6s %s | %s %s\n", name, samples, Ms(row.ms[kOurs][0]).c_str(),
                  Ms(row.ms[kLlvmpipe][0]).c_str(), Ratio(row.ms[kOurs][0], row.ms[kLlvmpipe][0]).c_str(),
                  Ms(row.ms[kOurs][1]).c_str(), Ms(row.ms[kLlvmpipe][1]).c_str(),
                  Ratio(row.ms[kOurs][1], row.ms[kLlvmpipe][1]).c_str(), Ms(row.floor_ms).c_str(),
                  Ratio(row.ms[kOurs][0], row.floor_ms).c_str(), eight_over_four.c_str(),
                  allocs(row.allocs[kOurs][0]).c_str(), allocs(row.allocs[kOurs][1]).c_str());
    }
  }
  Worst fixed;
  fixed.complete = g_llvmpipe_max_samples > 0;
  for (const Size& s : kSizes)
    for (int samples : kSampleCounts) {
      if (samples > g_llvmpipe_max_samples) continue;  // llvmpipe offers no such frame: no ratio
      const Row& row = RowOf({s.width, s.height, samples, false});
      for (int t = 0; t < 2; ++t) fixed.Add(t, row.ms[kOurs][t], row.ms[kLlvmpipe][t]);
    }
  PrintPerPixelTable(false);
  const Worst per_pixel = PerPixelWorst(false);
  const bool complete = fixed.complete;
  const double* worst = fixed.figure;
  // Our 8-sample frame against our 4-sample frame, and the allocations, over what was measured.
  double worst_eight = 0, most_allocations = 0;
  bool eight_measured = false, allocations_measured = false;
  for (auto& [size, by_samples] : g_rows)
    for (auto& [samples, row] : by_samples) {
      for (int t = 0; t < 2; ++t) {
        if (!std::isnan(row.eight_over_four[t])) {
          worst_eight = std::max(worst_eight, row.eight_over_four[t]);
          eight_measured = true;
        }
        if (!std::isnan(row.allocs[kOurs][t])) {
          most_allocations = std::max(most_allocations, row.allocs[kOurs][t]);
          allocations_measured = true;
        }
      }
    }
  // "met (worst 0.42)", "MISSED (worst 2.10)" or "not measured".
  auto verdict = [](bool measured, bool met, double figure) {
    char text[64];
    if (!measured) return std::string("not measured");
    std::snprintf(text, sizeof text, "%s (worst %.2f)", met ? "met" : "MISSED", figure);
    return std::string(text);
  };
  std::printf("\nTargets:\n");
  std::printf("  one thread, ours <= 0.5 x llvmpipe:     %s\n", verdict(complete, worst[0] <= 0.5, worst[0]).c_str());
  std::printf("  all threads, ours <= 1.0 x llvmpipe:    %s\n", verdict(complete, worst[1] <= 1.0, worst[1]).c_str());
  const double* pp = per_pixel.figure;
  std::printf("  one thread, per-pixel <= 0.7 x llvmpipe: %s\n",
              verdict(per_pixel.complete, pp[0] <= 0.7, pp[0]).c_str());
  std::printf("  all threads, per-pixel <= 1.0 x llvmpipe: %s\n",
              verdict(per_pixel.complete, pp[1] <= 1.0, pp[1]).c_str());
  std::printf("  8 samples <= 1.5 x our 4-sample frame:  %s\n",
              verdict(eight_measured, worst_eight <= 1.5, worst_eight).c_str());
  std::printf("  no allocation per frame (our device):   %s\n",
              verdict(allocations_measured, most_allocations == 0, most_allocations).c_str());
  PrintChecksAndWorst("", "single thread", "all threads", fixed, per_pixel);
  return complete && per_pixel.complete;
}

bool TakesValue(const std::string& arg) {
  return arg == "--texture" || arg == "--effect" || arg == "--golden-dir" || arg == "--save-frames" ||
         arg == "--ratios" || arg == "--min-time";
}

// Takes our own flags out of argv, leaving Google Benchmark's.
bool ParseOptions(int* argc, char** argv) {
  int out = 1;
  for (int i = 1; i < *argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--write-golden") {
      g_options.write_golden = true;
    } else if (arg == "--check-only") {
      g_options.check_only = true;
    } else if (arg == "--loaded") {
      g_options.loaded = true;
    } else if (TakesValue(arg) && i + 1 < *argc) {
      std::string value = argv[++i];
      if (arg == "--save-frames") g_options.save_dir = value;
      if (arg == "--texture") g_options.texture_path = value;
      if (arg == "--effect") g_options.effect_path = value;
      if (arg == "--ratios") g_options.ratios_path = value;
      if (arg == "--golden-dir") g_options.golden_dir = value;
      if (arg == "--min-time") {
        char* end = nullptr;
        g_options.min_time = std::strtod(value.c_str(), &end);
        if (*end || !(g_options.min_time > 0 && g_options.min_time < 3600)) {
          std::fprintf(stderr, "--min-time: expected seconds, got '%s'\n", value.c_str());
          return false;
        }
      }
    } else if (TakesValue(arg)) {
      std::fprintf(stderr, "%s needs a value\n", arg.c_str());
      return false;
    } else {
      argv[out++] = argv[i];
    }
  }
  *argc = out;
  return true;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  using namespace bench;
  if (!ParseOptions(&argc, argv)) return 2;
  // Started first, while this is the only thread: the children fork from a quiet process.
  std::unique_ptr<BusyLoad> load;
  if (g_options.loaded) {
    load = std::make_unique<BusyLoad>(4);
    if (load->started() != 4)
      Report(false, "the busy load started " + std::to_string(load->started()) + " of 4 processes");
  }
  // Headless: SDL's offscreen driver, and a screen large enough for the biggest window.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  setenv("LUMAVEIL_SCREEN", "1920x1080", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  load.reset();
  const bool complete = g_options.loaded ? PrintLoadedSummary() : PrintSummary();
  if (!g_options.ratios_path.empty() && !WriteRatios(g_options.ratios_path, g_options.loaded)) {
    std::fprintf(stderr, "cannot write %s\n", g_options.ratios_path.c_str());
    g_failed = true;
  }
  lumaveil::win32::ShutdownPlatform();
  return g_failed || (!complete && !g_options.check_only) ? 1 : 0;
}
