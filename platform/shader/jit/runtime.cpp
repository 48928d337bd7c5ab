// The functions compiled programs call (see runtime.h).
#include "runtime.h"

#include "math_ops.h"

namespace lumaveil::shader::jit {

extern "C" {

// Carries calls from compiled code back into C++. A texture fetch unpacks the info word and points
// a request at the rows in the caller's frame, where the bound sampler finds its coordinates and
// leaves its results. The math functions loop over the lanes with the shared math helpers, and the
// table at the end pairs each function's name with its address.
void lumaveil_jit_sample(const BoundState* bound, uint32_t info, uint32_t lane_mask, SampleRows* rows) {
  for (int c = 0; c < 4; ++c)
    for (int l = 0; l < kLanes; ++l) rows->out[c][l] = c == 3 ? 1.0f : 0.0f;
  // Returning here leaves (0, 0, 0, 1) in every lane, so the caller loads defined values even
  // without a sampler.
  if (!bound->sampler || !lane_mask) return;
  SampleRequest req;
  req.sampler = info & 0xFFu;
  req.type = TextureType((info >> 8) & 0xFFu);
  req.op = Opcode((info >> 16) & 0xFFu);
  req.lane_mask = lane_mask;
  for (int c = 0; c < 4; ++c) {
    req.coord[c] = rows->coord[c];
    // EmitSample stores the gradient rows only when it sets this bit; otherwise they are
    // uninitialised stack memory and must not be read.
    if (info & kSampleHasDerivatives) {
      req.ddx[c] = rows->ddx[c];
      req.ddy[c] = rows->ddy[c];
    }
    req.out[c] = rows->out[c];
  }
  if (info & kSampleHasLod) req.lod = rows->coord[3];
  bound->sampler->Sample(req);
}

void lumaveil_jit_exp2(float* out, const float* a) {
  for (int l = 0; l < kLanes; ++l) out[l] = math::Exp2(a[l]);
}
void lumaveil_jit_log2(float* out, const float* a) {
  for (int l = 0; l < kLanes; ++l) out[l] = math::Log2(a[l]);
}
void lumaveil_jit_pow(float* out, const float* a, const float* b) {
  for (int l = 0; l < kLanes; ++l) out[l] = math::Pow(a[l], b[l]);
}
void lumaveil_jit_sincos(float* out, const float* a) {
  for (int l = 0; l < kLanes; ++l) {
    out[l] = math::Cos(a[l]);
    out[kLanes + l] = math::Sin(a[l]);
  }
}

}  // extern "C"

// Compiled modules link to these by name, so an entry must match the name the emitter declares.
const RuntimeSymbol kRuntimeSymbols[] = {
    {"lumaveil_jit_sample", reinterpret_cast<void*>(&lumaveil_jit_sample)},
    {"lumaveil_jit_exp2", reinterpret_cast<void*>(&lumaveil_jit_exp2)},
    {"lumaveil_jit_log2", reinterpret_cast<void*>(&lumaveil_jit_log2)},
    {"lumaveil_jit_pow", reinterpret_cast<void*>(&lumaveil_jit_pow)},
    {"lumaveil_jit_sincos", reinterpret_cast<void*>(&lumaveil_jit_sincos)},
};
const int kRuntimeSymbolCount = int(sizeof(kRuntimeSymbols) / sizeof(kRuntimeSymbols[0]));

}  // namespace lumaveil::shader::jit
