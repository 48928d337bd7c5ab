// Texture stages (the fixed-function pixel path) and the pixel-shader path.
//
// Stage cascade: CURRENT in stage 0 is the diffuse colour, later the previous result;
// COLOROP DISABLE ends the cascade (RasterState::stage_count already counts the stages
// before it); an operation reading the texture of a stage that has none passes CURRENT
// through. Results saturate to [0, 1].
// The specular colour is added after the last stage when SPECULARENABLE is on, then fog is
// blended in (fog.h).
#include "pixel.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "cube.h"
#include "fog.h"
#include "interpreter.h"
#include "volume_sample.h"

namespace lumaveil::d3d9::core {

namespace {

constexpr int L = kBatchLanes;

struct Lanes {
  alignas(16) float c[4][L];
};

// Four lanes of one channel; the operators work lane by lane (one SSE register on x86).
using Vec4 = float __attribute__((vector_size(16)));

inline Vec4 Load(const float* p) {
  Vec4 q;
  std::memcpy(&q, p, sizeof q);
  return q;
}

inline void Store(float* p, Vec4 q) { std::memcpy(p, &q, sizeof q); }

inline Vec4 Splat(float x) { return Vec4{x, x, x, x}; }

inline float Sat(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// Sat lane by lane, without branches; NaN and -0 come through as in Sat.
inline Vec4 Sat(Vec4 x) {
#if defined(__SSE2__)
  // maxps and minps return their second operand when either is NaN.
  return _mm_min_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_setzero_ps(), x));
#else
  Vec4 low = x < 0.0f ? Splat(0.0f) : x;
  return x > 1.0f ? Splat(1.0f) : low;
#endif
}

// f(i) for i = 0, 4, ..., lanes - 4, with a fixed count (unrolled) for a full batch.
template <class F>
inline void EachFour(int lanes, F f) {
  if (lanes == L) {
    for (int i = 0; i < L; i += 4) f(i);
  } else {
    for (int i = 0; i < lanes; i += 4) f(i);
  }
}

// The channel rows of a stage argument or register, read in place.
struct Rows {
  const float* c[4];
};

// Rows of four channels of lanes: a Lanes register or a batch attribute.
inline Rows RowsOf(const float (&c)[4][L]) { return {{c[0], c[1], c[2], c[3]}}; }

// D3DTA argument with its modifiers for channels [c0, c1); constants and complements are
// written to `scratch`, everything else is read where it is.
Rows ReadArg(uint8_t arg, const Rows& current, const Rows& tex, const Rows& temp, const RasterState& st,
             const Stage& stage, const PixelBatch& b, int c0, int c1, int lanes, Lanes* scratch) {
  Rows r;
  switch (arg & 0x0F) {
    case 0:
      r = RowsOf(b.attr[kAttrDiffuse]);
      break;
    case 1:
      r = current;
      break;
    case 2:
      r = tex;
      break;
    case 4:
      r = RowsOf(b.attr[kAttrSpecular]);
      break;
    case 5:
      r = temp;
      break;
    case 3:
    case 6:
    default: {
      const float* constant = (arg & 0x0F) == 3 ? st.tfactor : stage.constant;
      for (int c = c0; c < c1; ++c)
        std::fill(scratch->c[c], scratch->c[c] + lanes, constant[(arg & 0x20) ? 3 : c]);  // ALPHAREPLICATE
      r = RowsOf(scratch->c);
      arg &= ~0x20;
      break;
    }
  }
  if (arg & 0x20) r.c[0] = r.c[1] = r.c[2] = r.c[3];  // ALPHAREPLICATE
  if (arg & 0x10) {                                   // COMPLEMENT
    for (int c = c0; c < c1; ++c) {
      const float* in = r.c[c];
      float* o = scratch->c[c];
      EachFour(lanes, [&](int i) { Store(o + i, 1.0f - Load(in + i)); });
      r.c[c] = scratch->c[c];
    }
  }
  return r;
}

// Applies a D3DTEXTUREOP up to BLENDCURRENTALPHA to channels [c0, c1) of the lanes (the
// operations the demo's frame runs: kept apart from the later ones).
void ApplyOp(uint8_t op, const Rows& a1, const Rows& a2, const Rows& current, const Rows& tex, const PixelBatch& b,
             const RasterState& st, int c0, int c1, int lanes, Lanes* out) {
  for (int c = c0; c < c1; ++c) {
    float* o = out->c[c];
    const float* x = a1.c[c];
    const float* y = a2.c[c];
    auto each = [&](auto f) { EachFour(lanes, [&](int i) { Store(o + i, f(Load(x + i), Load(y + i), i)); }); };
    auto blend = [&](const float* alpha) {
      each([alpha](Vec4 x, Vec4 y, int i) {
        Vec4 a = Load(alpha + i);
        return x * a + y * (1.0f - a);
      });
    };
    switch (op) {
      case 2:
        each([](Vec4 x, Vec4, int) { return x; });
        break;
      case 3:
        each([](Vec4, Vec4 y, int) { return y; });
        break;
      case 4:
        each([](Vec4 x, Vec4 y, int) { return x * y; });
        break;
      case 5:
        each([](Vec4 x, Vec4 y, int) { return Sat(2.0f * x * y); });
        break;
      case 6:
        each([](Vec4 x, Vec4 y, int) { return Sat(4.0f * x * y); });
        break;
      case 7:
        each([](Vec4 x, Vec4 y, int) { return Sat(x + y); });
        break;
      case 8:
        each([](Vec4 x, Vec4 y, int) { return Sat(x + y - 0.5f); });
        break;
      case 9:
        each([](Vec4 x, Vec4 y, int) { return Sat(2.0f * (x + y - 0.5f)); });
        break;
      case 10:
        each([](Vec4 x, Vec4 y, int) { return Sat(x - y); });
        break;
      case 11:
        each([](Vec4 x, Vec4 y, int) { return Sat(x + y - x * y); });
        break;
      case 12:
        blend(b.attr[kAttrDiffuse][3]);
        break;
      case 13:
        blend(tex.c[3]);
        break;
      case 14: {
        float a = st.tfactor[3];
        each([a](Vec4 x, Vec4 y, int) { return x * a + y * (1.0f - a); });
        break;
      }
      case 15: {
        const float* alpha = tex.c[3];
        each([alpha](Vec4 x, Vec4 y, int i) { return Sat(x + y * (1.0f - Load(alpha + i))); });
        break;
      }
      case 16:
        blend(current.c[3]);
        break;
      default: {  // DISABLE: pass through
        const float* pass = current.c[c];
        each([pass](Vec4, Vec4, int i) { return Load(pass + i); });
        break;
      }
    }
  }
}

// The operations from PREMODULATE on, for channels [c0, c1). `a0` is read by MULTIPLYADD
// and LERP, a1's alpha (a1.c[3]) by the MODULATE*_ADD* operations.
void ApplyLaterOp(uint8_t op, const Rows& a0, const Rows& a1, const Rows& a2, const Rows& current, int c0, int c1,
                  int lanes, Lanes* out) {
  if (op == 24) {  // DOTPRODUCT3: 4 * sum over r, g, b of (a1 - 0.5)(a2 - 0.5), in every channel
    EachFour(lanes, [&](int i) {
      Vec4 sum = Splat(0.0f);
      for (int c = 0; c < 3; ++c) sum += (Load(a1.c[c] + i) - 0.5f) * (Load(a2.c[c] + i) - 0.5f);
      Vec4 dot = Sat(4.0f * sum);
      for (int c = c0; c < c1; ++c) Store(out->c[c] + i, dot);
    });
    return;
  }
  const float* x_alpha = a1.c[3];
  for (int c = c0; c < c1; ++c) {
    float* o = out->c[c];
    const float* x = a1.c[c];
    const float* y = a2.c[c];
    const float* z = a0.c[c];
    auto each = [&](auto f) {
      EachFour(lanes, [&](int i) { Store(o + i, f(Load(x + i), Load(y + i), Load(z + i), Load(x_alpha + i))); });
    };
    switch (op) {
      case 17:  // PREMODULATE: ARG1 here; the next stage's texture is multiplied by it
        each([](Vec4 x, Vec4, Vec4, Vec4) { return x; });
        break;
      case 18:  // MODULATEALPHA_ADDCOLOR: a1 + a1.alpha * a2
        each([](Vec4 x, Vec4 y, Vec4, Vec4 xa) { return Sat(x + xa * y); });
        break;
      case 19:  // MODULATECOLOR_ADDALPHA: a1 * a2 + a1.alpha
        each([](Vec4 x, Vec4 y, Vec4, Vec4 xa) { return Sat(x * y + xa); });
        break;
      case 20:  // MODULATEINVALPHA_ADDCOLOR: (1 - a1.alpha) * a2 + a1
        each([](Vec4 x, Vec4 y, Vec4, Vec4 xa) { return Sat((1.0f - xa) * y + x); });
        break;
      case 21:  // MODULATEINVCOLOR_ADDALPHA: (1 - a1) * a2 + a1.alpha
        each([](Vec4 x, Vec4 y, Vec4, Vec4 xa) { return Sat((1.0f - x) * y + xa); });
        break;
      case 25:  // MULTIPLYADD: a0 + a1 * a2
        each([](Vec4 x, Vec4 y, Vec4 z, Vec4) { return Sat(z + x * y); });
        break;
      case 26:  // LERP: a0 * a1 + (1 - a0) * a2
        each([](Vec4 x, Vec4 y, Vec4 z, Vec4) { return x * z + y * (1.0f - z); });
        break;
      default: {  // the bump operations: pass through
        const float* pass = current.c[c];
        EachFour(lanes, [&](int i) { Store(o + i, Load(pass + i)); });
        break;
      }
    }
  }
}

bool ReadsArg(uint8_t op, int k) { return k != 0 || op == 25 || op == 26; }

bool OpUsesTexture(uint8_t op, const uint8_t arg[3]) {
  if (op == 1) return false;
  if (op == 13 || op == 15 || op == 22 || op == 23) return true;
  for (int k = 0; k < 3; ++k)
    if (ReadsArg(op, k) && (arg[k] & 0x0F) == 2) return true;
  return false;
}

bool ColorUsesTexture(const Stage& s) { return OpUsesTexture(s.color_op, s.color_arg); }
bool AlphaUsesTexture(const Stage& s) { return OpUsesTexture(s.alpha_op, s.alpha_arg); }
bool UsesTexture(const Stage& s) { return ColorUsesTexture(s) || AlphaUsesTexture(s); }
bool IsBump(uint8_t op) { return op == 22 || op == 23; }

// What a BUMPENVMAP stage hands the next one: coordinate offsets (c[0], c[1]) and, with
// luminance, the factor for its texture colour (c[2]).
struct Bump {
  bool active = false, luminance = false;
  Lanes lanes;
};

// The texture stages read a float texture's values clamped to [0, 1], as the fixed-function
// pipeline's registers hold them (a NaN reads 0).
void ClampFloatTexels(int lanes, float* const out[4]) {
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < lanes; ++i) out[c][i] = out[c][i] > 0.0f ? std::min(out[c][i], 1.0f) : 0.0f;
}

// Samples the stage's texture at its coordinates: divided by the projected component,
// moved by the previous stage's bump offsets.
void SampleStage(const Stage& stage, const PixelBatch& b, const Bump& bump, Lanes* tex) {
  const float* u = b.attr[kAttrTex0 + stage.coord][0];
  const float* v = b.attr[kAttrTex0 + stage.coord][1];
  float* out[4] = {tex->c[0], tex->c[1], tex->c[2], tex->c[3]};
  int lanes = 4 * b.quads;
  if (!stage.texture) {
    for (int c = 0; c < 4; ++c) std::fill(out[c], out[c] + lanes, 1.0f);
    return;
  }
  if (stage.texture->three_coordinates()) {
    // Cube directions and volume coordinates; bump offsets and projection apply to 2-D maps.
    const float* const coord[3] = {u, v, b.attr[kAttrTex0 + stage.coord][2]};
    if (stage.texture->faces)
      SampleCubeQuads(*stage.texture, stage.sampler, b.quads, coord, out);
    else
      SampleVolumeQuads(*stage.texture->volume, stage.sampler, b.quads, coord, out);
    if (stage.texture->float_texels) ClampFloatTexels(lanes, out);
    return;
  }
  alignas(16) float moved_u[L], moved_v[L];
  if (stage.projected >= 0 || bump.active) {
    const float* q = b.attr[kAttrTex0 + stage.coord][stage.projected >= 0 ? stage.projected : 3];
    for (int i = 0; i < lanes; ++i) {
      float inv = stage.projected < 0 ? 1.0f : (q[i] != 0.0f ? 1.0f / q[i] : 0.0f);
      moved_u[i] = u[i] * inv + (bump.active ? bump.lanes.c[0][i] : 0.0f);
      moved_v[i] = v[i] * inv + (bump.active ? bump.lanes.c[1][i] : 0.0f);
    }
    u = moved_u;
    v = moved_v;
  }
  SampleQuads(*stage.texture, stage.sampler, b.quads, u, v, out);
  if (stage.texture->float_texels) ClampFloatTexels(lanes, out);
  if (bump.active && bump.luminance)
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < lanes; ++i) out[c][i] *= bump.lanes.c[2][i];
}

// The offsets and luminance of a bump stage from its texture's du (red), dv (green) and
// luminance (blue).
void BumpFromTexture(const Stage& stage, const Lanes& tex, int lanes, Bump* bump) {
  const float* m = stage.bump_matrix;
  for (int i = 0; i < lanes; ++i) {
    float du = tex.c[0][i], dv = tex.c[1][i];
    bump->lanes.c[0][i] = m[0] * du + m[2] * dv;
    bump->lanes.c[1][i] = m[1] * du + m[3] * dv;
    bump->lanes.c[2][i] = Sat(tex.c[2][i] * stage.luminance_scale + stage.luminance_offset);
  }
  bump->active = true;
  bump->luminance = stage.color_op == 23;
}

void ShadeStages(const RasterState& st, PixelBatch& b) {
  int lanes = 4 * b.quads;
  // CURRENT and TEMP are rows in place: the diffuse colour, zeros, then a stage's result.
  // Each stage writes a buffer neither of them reads.
  alignas(16) static const float kZero[L] = {};
  Rows current = RowsOf(b.attr[kAttrDiffuse]);
  Rows temp = {{kZero, kZero, kZero, kZero}};
  Lanes tex, scratch0, scratch1, scratch2, results[3];
  Rows tex_rows = RowsOf(tex.c);
  Bump bump, next_bump;
  const Rows* premodulate = nullptr;  // the previous stage's PREMODULATE result
  Rows premodulated;
  for (int s = 0; s < st.stage_count; ++s) {
    const Stage& stage = st.stages[s];
    if (UsesTexture(stage)) {
      SampleStage(stage, b, bump, &tex);
      if (premodulate)
        for (int c = 0; c < 4; ++c)
          for (int i = 0; i < lanes; ++i) tex.c[c][i] *= premodulate->c[c][i];
    }
    bump.active = false;
    premodulate = nullptr;
    Lanes* result = &results[0];
    while (result->c[0] == current.c[0] || result->c[0] == temp.c[0]) ++result;
    // An operation that reads a texture the stage does not have passes CURRENT through,
    // so untextured draws keep their vertex colour and alpha with the default stages.
    bool no_texture = !stage.texture;
    uint8_t color_op = no_texture && ColorUsesTexture(stage) ? uint8_t(1) : stage.color_op;
    uint8_t alpha_op = no_texture && AlphaUsesTexture(stage) ? uint8_t(1) : stage.alpha_op;
    if (IsBump(color_op)) BumpFromTexture(stage, tex, lanes, &next_bump);
    // Channels each argument is read for: a1's alpha too for the later colour operations
    // (the MODULATE*_ADD* ones use it), the colour channels of the alpha arguments for an
    // alpha DOTPRODUCT3.
    int a1_end = color_op > 16 ? 4 : 3;
    Rows a0 = color_op == 25 || color_op == 26
                  ? ReadArg(stage.color_arg[0], current, tex_rows, temp, st, stage, b, 0, 3, lanes, &scratch0)
                  : current;
    Rows a1 = ReadArg(stage.color_arg[1], current, tex_rows, temp, st, stage, b, 0, a1_end, lanes, &scratch1);
    Rows a2 = ReadArg(stage.color_arg[2], current, tex_rows, temp, st, stage, b, 0, 3, lanes, &scratch2);
    if (color_op <= 16)
      ApplyOp(color_op, a1, a2, current, tex_rows, b, st, 0, 3, lanes, result);
    else
      ApplyLaterOp(color_op, a0, a1, a2, current, 0, color_op == 24 ? 4 : 3, lanes, result);
    if (color_op != 24) {  // a colour DOTPRODUCT3 writes alpha too
      int c0 = alpha_op == 24 ? 0 : 3;
      a0 = alpha_op == 25 || alpha_op == 26
               ? ReadArg(stage.alpha_arg[0], current, tex_rows, temp, st, stage, b, 3, 4, lanes, &scratch0)
               : current;
      a1 = ReadArg(stage.alpha_arg[1], current, tex_rows, temp, st, stage, b, c0, 4, lanes, &scratch1);
      a2 = ReadArg(stage.alpha_arg[2], current, tex_rows, temp, st, stage, b, c0, 4, lanes, &scratch2);
      if (alpha_op <= 16)
        ApplyOp(alpha_op, a1, a2, current, tex_rows, b, st, 3, 4, lanes, result);
      else
        ApplyLaterOp(alpha_op, a0, a1, a2, current, 3, 4, lanes, result);
    }
    (stage.result_temp ? temp : current) = RowsOf(result->c);
    if (color_op == 17) {
      premodulated = RowsOf(result->c);
      premodulate = &premodulated;
    }
    if (next_bump.active) {
      std::swap(bump, next_bump);
      next_bump.active = false;
    }
  }
  for (int c = 0; c < 4; ++c) {
    const float* specular = b.attr[kAttrSpecular][c];
    bool add = st.add_specular && c < 3;
    const float* in = current.c[c];
    float* o = b.color[c];
    EachFour(lanes, [&](int i) {
      Vec4 x = Load(in + i);
      if (add) x += Load(specular + i);
      Store(o + i, Sat(x));
    });
  }
  b.alive = lanes == 16 ? 0xFFFFu : ((1u << lanes) - 1);
}

void ShadeProgram(const RasterState& st, PixelBatch& b) {
  const PixelShaderBinding& ps = st.shader;
  const auto& inputs = ps.program->inputs();
  const int lanes = 4 * b.quads;
  // Attribute rows copied whole (lanes past the batch zero), vPos from the quads' corners,
  // vFace and unlinked inputs as constants.
  shader::LaneVec in[16];
  for (size_t k = 0; k < inputs.size() && k < 16; ++k) {
    int a = ps.input_attr[k];
    for (int c = 0; c < 4; ++c) {
      float* row = in[k].v[c];
      if (a >= 0) {
        std::copy_n(b.attr[a][c], lanes, row);
        std::fill(row + lanes, row + L, 0.0f);
      } else if (a == -1 && c < 2) {
        for (int i = 0; i < L; ++i) {
          int q = i / 4 < b.quads ? i / 4 : 0, sub = i % 4;
          row[i] = c == 0 ? float(b.quad_x[q] + (sub & 1)) : float(b.quad_y[q] + (sub >> 1));
        }
      } else {
        std::fill(row, row + L, a == -2 ? b.face : 0.0f);
      }
    }
  }
  shader::LaneVec out[16];
  uint32_t lanes_mask = b.quads == 4 ? 0xFFFFu : ((1u << (4 * b.quads)) - 1);
  b.alive = ps.executor->Run(in, out, lanes_mask);
  // Colours into 8-bit targets saturate; into float targets they keep their range.
  auto take = [&](const shader::LaneVec& from, bool unclamped, float(*to)[kBatchLanes]) {
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < lanes; ++i) to[c][i] = unclamped ? from.v[c][i] : Sat(from.v[c][i]);
  };
  if (ps.color_output >= 0)
    take(out[ps.color_output], st.unclamped_targets & 1, b.color);
  else
    for (int c = 0; c < 4; ++c) std::fill(b.color[c], b.color[c] + lanes, 0.0f);
  for (int t = 0; t < kMaxColorTargets - 1; ++t) {
    int slot = ps.more_color_output[t];
    if (slot >= 0) take(out[slot], (st.unclamped_targets >> (t + 1)) & 1, b.more_color[t]);
  }
  if (ps.depth_output >= 0)
    for (int i = 0; i < lanes; ++i) b.shader_depth[i] = out[ps.depth_output].v[0][i];
}

}  // namespace

void ShadePixels(const RasterState& state, PixelBatch& batch) {
  if (state.shader.program)
    ShadeProgram(state, batch);
  else
    ShadeStages(state, batch);
  if (state.fog.enable) ApplyFog(state, batch);
}

}  // namespace lumaveil::d3d9::core
