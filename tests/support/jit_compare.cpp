#include "jit_compare.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <sstream>

#include "assemble.h"
#include "isa.h"
#include "session.h"

namespace lumaveil::shader::jit::test {

namespace {

// Answers from the coordinates, derivatives, lod and request fields, only for requested
// lanes, so any difference in what the compiled code passes shows in its results. Like the
// device, it ignores derivatives when the lod is explicit.
struct FakeTexture : TextureSampler {
  void Sample(const SampleRequest& r) override {
    for (int l = 0; l < kLanes; ++l) {
      if (!((r.lane_mask >> l) & 1u)) continue;
      float k = float(r.sampler + 1) + 0.25f * float(r.type) + 0.125f * float(r.op);
      float d = 0.0f;
      for (int c = 0; c < 4 && r.op != Opcode::Texldl; ++c) {  // an explicit lod makes them moot
        if (r.ddx[c]) d += 0.5f * r.ddx[c][l];
        if (r.ddy[c]) d += 0.25f * r.ddy[c][l];
      }
      float lod = r.lod ? r.lod[l] : 0.0f;
      for (int c = 0; c < 4; ++c) r.out[c][l] = r.coord[c][l] * k + d + lod + float(c);
    }
  }
};

float Special(std::mt19937& rng) {
  static const float kValues[] = {0.0f, -0.0f, 1.0f, -1.0f, INFINITY, -INFINITY, NAN, 0.5f};
  return kValues[rng() % 8];
}

bool Same(float a, float b, int max_ulps) {
  if (std::isnan(a) && std::isnan(b)) return true;
  int32_t x, y;
  std::memcpy(&x, &a, 4);
  std::memcpy(&y, &b, 4);
  if (x == y) return true;
  // Ordered bit patterns of the same sign are ulps apart; infinities only match themselves.
  return std::isfinite(a) && std::isfinite(b) && (x < 0) == (y < 0) && std::abs(int64_t(x) - y) <= max_ulps;
}

std::map<std::string, std::unique_ptr<Session>>& Sessions() {
  static std::map<std::string, std::unique_ptr<Session>> sessions;
  return sessions;
}

Session* SessionFor(const std::string& isa) {
  auto& s = Sessions()[isa];
  if (!s) {
    Isa chosen;
    std::string error;
    if (!SelectIsa(isa, &chosen, &error)) return nullptr;
    s = Session::Create(chosen, &error);
  }
  return s.get();
}

}  // namespace

std::string AssembleProgram(const char* source, Program* out) {
  AssembleResult a = Assemble(source);
  if (!a.ok) return a.messages;
  std::string error;
  return Program::Decode(a.words.data(), a.words.size(), out, &error) ? "" : error;
}

void ResetSessions() { Sessions().clear(); }

const std::vector<std::string>& HostIsas() {
  static const std::vector<std::string> isas = [] {
    std::vector<std::string> v;
    for (const char* n : {"sse2", "avx2", "avx512"})
      if (HostSupports(n)) v.push_back(n);
    return v;
  }();
  return isas;
}

std::string CompareWithInterpreter(const Program& program, const std::string& isa, const CompareOptions& options,
                                   bool* compiled) {
  *compiled = false;
  Session* session = SessionFor(isa);
  if (!session) return "no session for " + isa;
  std::string why;
  CompiledBatch fn =
      session->Compile(program, &why, options.fast ? Session::Precision::Fast : Session::Precision::Exact);
  if (!fn) return why;
  *compiled = true;

  std::mt19937 rng(options.seed);
  std::uniform_real_distribution<float> value(-3.0f, 3.0f);
  auto random_float = [&] { return options.specials && rng() % 16 == 0 ? Special(rng) : value(rng); };
  std::vector<float> f(256 * 4);
  std::vector<int32_t> i(16 * 4);
  uint32_t b[16];
  const size_t n_in = program.inputs().size(), n_out = program.outputs().size();
  std::vector<LaneVec> inputs(std::max<size_t>(n_in, 1)), out_interp(std::max<size_t>(n_out, 1)),
      out_jit(std::max<size_t>(n_out, 1));
  FakeTexture texture;
  Executor interp, native;
  CompiledSlot slot;
  slot.run.store(fn);
  for (int batch = 0; batch < options.batches; ++batch) {
    for (float& x : f) x = random_float();
    // Loop counts 0..5, aL start -2..2, step -1..2: relative reads in and out of range.
    for (int r = 0; r < 16; ++r) {
      i[size_t(r * 4)] = int32_t(rng() % 6);
      i[size_t(r * 4 + 1)] = int32_t(rng() % 5) - 2;
      i[size_t(r * 4 + 2)] = int32_t(rng() % 4) - 1;
      i[size_t(r * 4 + 3)] = 0;
    }
    for (uint32_t& x : b) x = rng() % 2;
    for (LaneVec& v : inputs)
      for (auto& comp : v.v)
        for (float& x : comp) x = random_float();
    const uint32_t lane_mask = batch % 3 == 0 ? kAllLanes : uint32_t(rng()) & kAllLanes;
    ConstantSet k{f.data(), 256, i.data(), 16, b, 16};
    interp.Bind(&program, k, &texture);
    native.Bind(&program, k, &texture, &slot);
    for (LaneVec& v : out_interp) std::memset(&v, 0x7F, sizeof(v));
    for (LaneVec& v : out_jit) std::memset(&v, 0x7F, sizeof(v));
    uint32_t alive_interp = interp.Run(inputs.data(), out_interp.data(), lane_mask);
    uint32_t alive_jit = native.Run(inputs.data(), out_jit.data(), lane_mask);
    std::ostringstream diff;
    if (alive_interp != alive_jit)
      diff << "batch " << batch << ": alive lanes " << std::hex << alive_interp << " vs " << alive_jit << "\n";
    for (size_t o = 0; o < n_out; ++o)
      for (int c = 0; c < 4; ++c)
        for (int l = 0; l < kLanes; ++l)
          if (!Same(out_interp[o].v[c][l], out_jit[o].v[c][l], options.max_ulps)) {
            diff << "batch " << batch << " output " << o << "."
                 << "xyzw"[c] << " lane " << l << ": interpreter " << out_interp[o].v[c][l] << " compiled "
                 << out_jit[o].v[c][l] << "\n";
            return diff.str() + Disassemble(program);
          }
    if (!diff.str().empty()) return diff.str() + Disassemble(program);
  }
  return "";
}

}  // namespace lumaveil::shader::jit::test
