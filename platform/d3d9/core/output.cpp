// The output merger (see output.h).
#include "output.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>

#include "depth_test.h"
#include "interpreter.h"
#include "srgb.h"

namespace lumaveil::d3d9::core {

namespace {

inline bool Compare(CompareFunc f, uint32_t a, uint32_t b) {
  switch (f) {
    case CompareFunc::Never:
      return false;
    case CompareFunc::Less:
      return a < b;
    case CompareFunc::Equal:
      return a == b;
    case CompareFunc::LessEqual:
      return a <= b;
    case CompareFunc::Greater:
      return a > b;
    case CompareFunc::NotEqual:
      return a != b;
    case CompareFunc::GreaterEqual:
      return a >= b;
    case CompareFunc::Always:
      return true;
  }
  return true;
}

// D3DSTENCILOP applied to an 8-bit stencil value.
inline uint32_t StencilOp(uint8_t op, uint32_t value, uint32_t ref) {
  switch (op) {
    case 2:
      return 0;  // ZERO
    case 3:
      return ref & 0xFF;  // REPLACE
    case 4:
      return value < 255 ? value + 1 : 255;  // INCRSAT
    case 5:
      return value > 0 ? value - 1 : 0;  // DECRSAT
    case 6:
      return ~value & 0xFF;  // INVERT
    case 7:
      return (value + 1) & 0xFF;  // INCR
    case 8:
      return (value - 1) & 0xFF;  // DECR
    default:
      return value;  // KEEP
  }
}

inline float BlendFactor(uint8_t f, const float* src, const float* dst, const float* factor, int c) {
  switch (f) {
    case 1:
      return 0.0f;
    case 2:
      return 1.0f;
    case 3:
      return src[c];
    case 4:
      return 1.0f - src[c];
    case 5:
      return src[3];
    case 6:
      return 1.0f - src[3];
    case 7:
      return dst[3];
    case 8:
      return 1.0f - dst[3];
    case 9:
      return dst[c];
    case 10:
      return 1.0f - dst[c];
    case 11:
      return c == 3 ? 1.0f : std::min(src[3], 1.0f - dst[3]);
    case 12:
      return src[3];  // BOTHSRCALPHA as source; the destination side is handled by the caller
    case 13:
      return 1.0f - src[3];
    case 14:
      return factor[c];
    case 15:
      return 1.0f - factor[c];
    default:
      return 1.0f;
  }
}

inline float BlendOp(uint8_t op, float s, float d) {
  switch (op) {
    case 2:
      return s - d;
    case 3:
      return d - s;
    case 4:
      return std::min(s, d);
    case 5:
      return std::max(s, d);
    default:
      return s + d;
  }
}

inline uint32_t Pack(const float* c) {
  // A NaN (a float texel's, through a shader) stores 0.
  auto q = [](float x) { return uint32_t((x > 0.0f ? std::min(x, 1.0f) : 0.0f) * 255.0f + 0.5f); };
  return (q(c[3]) << 24) | (q(c[0]) << 16) | (q(c[1]) << 8) | q(c[2]);
}

// Pack with the colour channels encoded on the sRGB curve.
inline uint32_t PackSrgb(const float* c) {
  const float encoded[4] = {LinearToSrgb(c[0]), LinearToSrgb(c[1]), LinearToSrgb(c[2]), c[3]};
  return Pack(encoded);
}

// The bits of a 0xAARRGGBB write mask as float_texel.h's channel mask (r = bit 0 ... a = bit 3).
inline uint32_t ChannelMask(uint32_t write_mask) {
  return ((write_mask & 0x00FF0000u) ? 1u : 0u) | ((write_mask & 0x0000FF00u) ? 2u : 0u) |
         ((write_mask & 0x000000FFu) ? 4u : 0u) | ((write_mask & 0xFF000000u) ? 8u : 0u);
}

}  // namespace

OutputMerger::OutputMerger(const RasterState& st, const ColorTarget& color, const DepthTarget& depth, PixelBatch& batch,
                           uint64_t* samples_passed)
    : st_(st), color_(color), depth_(depth), batch_(batch), samples_passed_(samples_passed) {
  samples_ = color.samples;
  all_samples_ = AllSamples(samples_);
  depth_scale_ = DepthScale(depth);
  depth_mask_ = DepthMask(depth);
  stencil_ = depth.has_stencil && st.stencil.enable;
  early_depth_ = !st.alpha_test && !stencil_ &&
                 !(st.shader.program && (st.shader.depth_output >= 0 || st.shader.program->uses_texkill()));
  uint32_t write_mask = st.write_mask | (color.force_alpha ? 0xFF000000u : 0);
  more_targets_ = false;
  for (int t = 0; t < color.more_count; ++t)
    more_targets_ |= color.more[t].words && st.shader.program && st.shader.more_color_output[t] >= 0;
  plain_output_ = !st.alpha_test && !(depth.words && !early_depth_) && !st.blend.enable && write_mask == 0xFFFFFFFFu &&
                  !more_targets_ && !color.float_layout.valid() && !color.srgb;
}

void OutputMerger::Write() {
  PixelBatch& b = batch_;
  int lanes = 4 * b.quads;
#if defined(__SSE2__)
  if (plain_output_) {
    // Output without tests, blending or masks: the colours packed four lanes at a time (the
    // arithmetic of Pack), then stored to the covered samples.
    alignas(16) uint32_t packed[kBatchLanes];
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), k255 = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    auto quantise = [&](const float* c) {
      __m128 x = _mm_min_ps(_mm_max_ps(_mm_load_ps(c), zero), one);
      return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(x, k255), half));
    };
    const __m128i alpha_or = _mm_set1_epi32(color_.force_alpha ? int(0xFF000000u) : 0);
    if (samples_passed_) {
      for (int i = 0; i < lanes; ++i)
        if (b.alive & (1u << i)) *samples_passed_ += uint64_t(__builtin_popcount(b.coverage[i]));
    }
    for (int i = 0; i < lanes; i += 4) {
      __m128i a = quantise(b.color[3] + i), r = quantise(b.color[0] + i);
      __m128i g = quantise(b.color[1] + i), bl = quantise(b.color[2] + i);
      __m128i word = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(a, 24), _mm_slli_epi32(r, 16)),
                                  _mm_or_si128(_mm_slli_epi32(g, 8), bl));
      _mm_store_si128(reinterpret_cast<__m128i*>(packed + i), _mm_or_si128(word, alpha_or));
    }
    for (int q = 0; q < b.quads; ++q) {
      const uint32_t* cov = b.coverage + 4 * q;
      uint32_t alive = (b.alive >> (4 * q)) & 15;
      uint32_t* dst = color_.words + (size_t(b.quad_y[q]) * color_.width + size_t(b.quad_x[q])) * samples_;
      if (samples_ == 1 && alive == 15 && (cov[0] & cov[1] & cov[2] & cov[3])) {
        // A whole one-sample quad: its two rows of two pixels.
        std::memcpy(dst, packed + 4 * q, 2 * sizeof(uint32_t));
        std::memcpy(dst + color_.width, packed + 4 * q + 2, 2 * sizeof(uint32_t));
        continue;
      }
      for (int sub = 0; sub < 4; ++sub) {
        uint32_t c = cov[sub];
        if (!c || !((alive >> sub) & 1)) continue;
        StoreSamples(dst + (size_t(sub >> 1) * color_.width + size_t(sub & 1)) * samples_, c, packed[4 * q + sub]);
      }
    }
    return;
  }
#endif
  for (int i = 0; i < lanes; ++i) {
    if (!b.coverage[i] || !(b.alive & (1u << i))) continue;
    Output(i, b.quad_x[i / 4] + (i & 1), b.quad_y[i / 4] + ((i >> 1) & 1));
  }
}

uint32_t OutputMerger::Blend(uint32_t dst_word, const float* src, bool force_alpha, bool srgb) const {
  constexpr float k = 1.0f / 255.0f;
  float dst[4] = {float((dst_word >> 16) & 0xFF) * k, float((dst_word >> 8) & 0xFF) * k, float(dst_word & 0xFF) * k,
                  float(dst_word >> 24) * k};
  if (srgb) {  // blended in linear space: the stored colour linearised first
    const float* linear = SrgbToLinearTable();
    dst[0] = linear[(dst_word >> 16) & 0xFF];
    dst[1] = linear[(dst_word >> 8) & 0xFF];
    dst[2] = linear[dst_word & 0xFF];
  }
  if (force_alpha) dst[3] = 1.0f;
  float out[4];
  BlendColors(src, dst, out);
  return srgb ? PackSrgb(out) : Pack(out);
}

void OutputMerger::BlendColors(const float* src, const float* dst, float* out) const {
  const BlendState& bs = st_.blend;
  uint8_t sf = bs.src, df = bs.dst, sfa = bs.src_a, dfa = bs.dst_a;
  // BOTHSRCALPHA / BOTHINVSRCALPHA set both factors from the source blend.
  if (sf == 12) {
    sf = 5;
    df = 6;
  }
  if (sf == 13) {
    sf = 6;
    df = 5;
  }
  if (sfa == 12) {
    sfa = 5;
    dfa = 6;
  }
  if (sfa == 13) {
    sfa = 6;
    dfa = 5;
  }
  for (int c = 0; c < 4; ++c) {
    uint8_t s = c < 3 ? sf : sfa, d = c < 3 ? df : dfa, op = c < 3 ? bs.op : bs.op_a;
    float fs = BlendFactor(s, src, dst, bs.factor, c), fd = BlendFactor(d, src, dst, bs.factor, c);
    out[c] = (op == 4 || op == 5) ? BlendOp(op, src[c], dst[c]) : BlendOp(op, src[c] * fs, dst[c] * fd);
  }
}

// Writes `word` to the covered samples of a pixel.
void OutputMerger::StoreSamples(uint32_t* pixel, uint32_t cov, uint32_t word) const {
  if (cov == all_samples_) {
    std::fill(pixel, pixel + samples_, word);  // full_mask: the common interior pixel
  } else {
    for (uint32_t k = 0; k < samples_; ++k)
      if (cov & (1u << k)) pixel[k] = word;
  }
}

void OutputMerger::Output(int lane, int32_t px, int32_t py) {
  PixelBatch& b = batch_;
  float src[4] = {b.color[0][lane], b.color[1][lane], b.color[2][lane], b.color[3][lane]};
  // Alpha test on the 8-bit alpha against ALPHAREF.
  if (st_.alpha_test) {
    uint32_t alpha = uint32_t(std::clamp(src[3], 0.0f, 1.0f) * 255.0f + 0.5f);
    if (!Compare(st_.alpha_func, alpha, st_.alpha_ref)) return;
  }
  uint32_t cov = b.coverage[lane];
  if (depth_.words && !early_depth_) {
    // Late tests, per sample: stencil (ref & mask FUNC stored & mask), then depth; the
    // stencil operation follows from which one failed.
    uint32_t* stored = depth_.words + (size_t(py) * depth_.width + size_t(px)) * depth_.samples;
    const StencilState& sten = st_.stencil;
    const StencilFace& face = b.face > 0 ? sten.front : sten.back;
    for (uint32_t s = 0; s < samples_; ++s) {
      if (!(cov & (1u << s))) continue;
      uint32_t zq = b.depth[lane][s];
      if (st_.shader.depth_output >= 0) zq = uint32_t(QuantiseDepth(b.shader_depth[lane], depth_scale_));
      uint32_t word = stored[s];
      bool pass = !st_.depth_test || Compare(st_.depth_func, zq, word & depth_mask_);
      if (stencil_) {
        uint32_t value = word >> 24;
        bool stencil_pass = Compare(face.func, sten.ref & sten.mask, value & sten.mask);
        uint8_t op = !stencil_pass ? face.fail : !pass ? face.depth_fail : face.pass;
        uint32_t next = StencilOp(op, value, sten.ref);
        next = (value & ~uint32_t(sten.write_mask)) | (next & sten.write_mask);
        word = (word & depth_mask_) | (next << 24);
        pass = pass && stencil_pass;
      }
      if (pass && st_.depth_test && st_.depth_write) word = (word & ~depth_mask_) | zq;
      stored[s] = word;
      if (!pass) cov &= ~(1u << s);
    }
  }
  if (samples_passed_) *samples_passed_ += uint64_t(__builtin_popcount(cov));
  if (!cov) return;
  WriteColor(color_, st_.write_mask, src, px, py, cov);
  if (!more_targets_) return;
  for (int t = 0; t < color_.more_count; ++t) {
    const ColorTarget& target = color_.more[t];
    if (!target.words || st_.shader.more_color_output[t] < 0) continue;
    const float more_src[4] = {b.more_color[t][0][lane], b.more_color[t][1][lane], b.more_color[t][2][lane],
                               b.more_color[t][3][lane]};
    WriteColor(target, st_.more_write_mask[t], more_src, px, py, cov);
  }
}

void OutputMerger::WriteColor(const ColorTarget& target, uint32_t write_mask, const float* src, int32_t px, int32_t py,
                              uint32_t cov) const {
  if (write_mask == 0) return;
  if (target.float_layout.valid()) return WriteFloatColor(target, write_mask, src, px, py, cov);
  uint32_t* dst = target.words + (size_t(py) * target.width + size_t(px)) * target.samples;
  uint32_t alpha_or = target.force_alpha ? 0xFF000000u : 0;
  uint32_t packed = (target.srgb ? PackSrgb(src) : Pack(src)) | alpha_or;
  uint32_t mask = write_mask | alpha_or;
  if (!st_.blend.enable && mask == 0xFFFFFFFFu) {
    StoreSamples(dst, cov, packed);
    return;
  }
  for (uint32_t s = 0; s < samples_; ++s) {
    if (!(cov & (1u << s))) continue;
    uint32_t value = st_.blend.enable ? (Blend(dst[s], src, target.force_alpha, target.srgb) | alpha_or) : packed;
    dst[s] = (value & mask) | (dst[s] & ~mask);
  }
}

void OutputMerger::WriteFloatColor(const ColorTarget& target, uint32_t write_mask, const float* src, int32_t px,
                                   int32_t py, uint32_t cov) const {
  const FloatLayout layout = target.float_layout;
  const uint32_t bytes = layout.texel_bytes(), channels = ChannelMask(write_mask);
  uint8_t* pixel =
      reinterpret_cast<uint8_t*>(target.words) + (size_t(py) * target.width + size_t(px)) * target.samples * bytes;
  const bool blend = st_.blend.enable && layout.channel_bytes == 2;
  for (uint32_t s = 0; s < target.samples; ++s) {
    if (!(cov & (1u << s))) continue;
    uint8_t* texel = pixel + s * bytes;
    if (!blend) {
      StoreFloatTexel(layout, src, channels, texel);
      continue;
    }
    float dst[4], out[4];
    LoadFloatTexel(layout, texel, dst);
    BlendColors(src, dst, out);
    StoreFloatTexel(layout, out, channels, texel);
  }
}

}  // namespace lumaveil::d3d9::core
