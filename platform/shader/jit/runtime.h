// The functions compiled programs call: the texture fetch and the transcendental
// instructions, once per batch of kLanes lanes. Their addresses are given to the JIT by name.
#pragma once

#include <cstdint>

#include "interpreter.h"

namespace lumaveil::shader::jit {

// A texture instruction's rows in the compiled function's frame: coordinates, ddx, ddy (each
// 4 x kLanes, component-major) and the result written here.
struct SampleRows {
  float coord[4][kLanes];
  float ddx[4][kLanes];
  float ddy[4][kLanes];
  float out[4][kLanes];
};

// `info`: the sampler register (bits 0..7), its TextureType (8..15), the Opcode (16..23),
// bit 24 = derivatives given, bit 25 = coord.w is the lod / lod bias.
constexpr uint32_t kSampleHasDerivatives = 1u << 24;
constexpr uint32_t kSampleHasLod = 1u << 25;

extern "C" {
// Fills rows->out with (0, 0, 0, 1), then asks the bound sampler for the lanes in lane_mask.
void lumaveil_jit_sample(const BoundState* bound, uint32_t info, uint32_t lane_mask, SampleRows* rows);
// out[l] = f(a[l]) (or f(a[l], b[l])) over kLanes lanes, as the interpreter computes f.
void lumaveil_jit_exp2(float* out, const float* a);
void lumaveil_jit_log2(float* out, const float* a);
void lumaveil_jit_pow(float* out, const float* a, const float* b);
// out[0..kLanes) = cos(a), out[kLanes..2 kLanes) = sin(a).
void lumaveil_jit_sincos(float* out, const float* a);
}

// The names above with their addresses, for the JIT's symbol table.
struct RuntimeSymbol {
  const char* name;
  void* address;
};
extern const RuntimeSymbol kRuntimeSymbols[];
extern const int kRuntimeSymbolCount;

}  // namespace lumaveil::shader::jit
