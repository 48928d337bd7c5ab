// Texture stages (the fixed-function pixel path) and the pixel-shader path.
//
// Stage cascade: CURRENT in stage 0 is the diffuse colour, later the previous result;
// COLOROP DISABLE ends the cascade (RasterState::stage_count already counts the stages
// before it); an operation reading the texture of a stage that has none passes CURRENT
// through. Results saturate to [0, 1].
// The specular colour is added after the last stage when SPECULARENABLE is on.
#include "pixel.h"

#include <algorithm>
#include <cstring>

#include "interpreter.h"

namespace lumaveil::d3d9::core {

namespace {

constexpr int L = kBatchLanes;

struct Lanes {
  float c[4][L];
};

inline float Sat(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// D3DTA argument with its modifiers; `alpha` selects reading one channel (alpha of the arg).
void ReadArg(uint8_t arg, const Lanes& current, const Lanes& tex, const Lanes& temp, const RasterState& st,
             const Stage& stage, const PixelBatch& b, int lanes, Lanes* out) {
  const float* src[4];
  float constant[4];
  switch (arg & 0x0F) {
    case 0:
      for (int c = 0; c < 4; ++c) src[c] = b.attr[kAttrDiffuse][c];
      break;
    case 1:
      for (int c = 0; c < 4; ++c) src[c] = current.c[c];
      break;
    case 2:
      for (int c = 0; c < 4; ++c) src[c] = tex.c[c];
      break;
    case 4:
      for (int c = 0; c < 4; ++c) src[c] = b.attr[kAttrSpecular][c];
      break;
    case 5:
      for (int c = 0; c < 4; ++c) src[c] = temp.c[c];
      break;
    case 3:
    case 6:
    default:
      for (int c = 0; c < 4; ++c) constant[c] = (arg & 0x0F) == 3 ? st.tfactor[c] : stage.constant[c];
      for (int c = 0; c < 4; ++c)
        for (int i = 0; i < lanes; ++i) out->c[c][i] = constant[c];
      src[0] = nullptr;
      break;
  }
  if (src[0]) {
    for (int c = 0; c < 4; ++c) std::memcpy(out->c[c], src[c], sizeof(float) * size_t(lanes));
  }
  if (arg & 0x20) {  // ALPHAREPLICATE
    for (int c = 0; c < 3; ++c) std::memcpy(out->c[c], out->c[3], sizeof(float) * size_t(lanes));
  }
  if (arg & 0x10) {  // COMPLEMENT
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < lanes; ++i) out->c[c][i] = 1.0f - out->c[c][i];
  }
}

// Applies a D3DTEXTUREOP to channels [c0, c1) of the lanes.
void ApplyOp(uint8_t op, const Lanes& a1, const Lanes& a2, const Lanes& current, const Lanes& tex, const PixelBatch& b,
             const RasterState& st, int c0, int c1, int lanes, Lanes* out) {
  for (int c = c0; c < c1; ++c) {
    float* o = out->c[c];
    const float* x = a1.c[c];
    const float* y = a2.c[c];
    switch (op) {
      case 2:
        for (int i = 0; i < lanes; ++i) o[i] = x[i];
        break;
      case 3:
        for (int i = 0; i < lanes; ++i) o[i] = y[i];
        break;
      case 4:
        for (int i = 0; i < lanes; ++i) o[i] = x[i] * y[i];
        break;
      case 5:
        for (int i = 0; i < lanes; ++i) o[i] = Sat(2.0f * x[i] * y[i]);
        break;
      case 6:
        for (int i = 0; i < lanes; ++i) o[i] = Sat(4.0f * x[i] * y[i]);
        break;
      case 7:
        for (int i = 0; i < lanes; ++i) o[i] = Sat(x[i] + y[i]);
        break;
      case 8:
        for (int i = 0; i < lanes; ++i) o[i] = Sat(x[i] + y[i] - 0.5f);
        break;
      case 9:
        for (int i = 0; i < lanes; ++i) o[i] = Sat(2.0f * (x[i] + y[i] - 0.5f));
        break;
      case 10:
        for (int i = 0; i < lanes; ++i) o[i] = Sat(x[i] - y[i]);
        break;
      case 11:
        for (int i = 0; i < lanes; ++i) o[i] = Sat(x[i] + y[i] - x[i] * y[i]);
        break;
      case 12: {
        const float* a = b.attr[kAttrDiffuse][3];
        for (int i = 0; i < lanes; ++i) o[i] = x[i] * a[i] + y[i] * (1.0f - a[i]);
        break;
      }
      case 13:
        for (int i = 0; i < lanes; ++i) o[i] = x[i] * tex.c[3][i] + y[i] * (1.0f - tex.c[3][i]);
        break;
      case 14: {
        float a = st.tfactor[3];
        for (int i = 0; i < lanes; ++i) o[i] = x[i] * a + y[i] * (1.0f - a);
        break;
      }
      case 15:
        for (int i = 0; i < lanes; ++i) o[i] = Sat(x[i] + y[i] * (1.0f - tex.c[3][i]));
        break;
      case 16:
        for (int i = 0; i < lanes; ++i) o[i] = x[i] * current.c[3][i] + y[i] * (1.0f - current.c[3][i]);
        break;
      default:
        for (int i = 0; i < lanes; ++i) o[i] = current.c[c][i];
        break;  // DISABLE: pass through
    }
  }
}

bool ColorUsesTexture(const Stage& s) {
  auto uses = [](uint8_t arg) { return (arg & 0x0F) == 2; };
  return s.color_op != 1 && (uses(s.color_arg[1]) || uses(s.color_arg[2]) || s.color_op == 13 || s.color_op == 15);
}

bool AlphaUsesTexture(const Stage& s) {
  auto uses = [](uint8_t arg) { return (arg & 0x0F) == 2; };
  return s.alpha_op != 1 && (uses(s.alpha_arg[1]) || uses(s.alpha_arg[2]) || s.alpha_op == 13 || s.alpha_op == 15);
}

bool UsesTexture(const Stage& s) { return ColorUsesTexture(s) || AlphaUsesTexture(s); }

void SampleStage(const Stage& stage, const PixelBatch& b, Lanes* tex) {
  const float* u = b.attr[kAttrTex0 + stage.coord][0];
  const float* v = b.attr[kAttrTex0 + stage.coord][1];
  float* out[4] = {tex->c[0], tex->c[1], tex->c[2], tex->c[3]};
  if (!stage.texture) {
    for (int c = 0; c < 4; ++c) std::fill(out[c], out[c] + 4 * b.quads, 1.0f);
    return;
  }
  float dudx[kBatchQuads], dvdx[kBatchQuads], dudy[kBatchQuads], dvdy[kBatchQuads];
  for (int q = 0; q < b.quads; ++q) {
    int l = 4 * q;
    dudx[q] = u[l + 1] - u[l];
    dvdx[q] = v[l + 1] - v[l];
    dudy[q] = u[l + 2] - u[l];
    dvdy[q] = v[l + 2] - v[l];
  }
  SampleQuads(*stage.texture, stage.sampler, b.quads, u, v, dudx, dvdx, dudy, dvdy, out);
}

void ShadeStages(const RasterState& st, PixelBatch& b) {
  int lanes = 4 * b.quads;
  Lanes current, temp, tex, a1, a2, result;
  for (int c = 0; c < 4; ++c) {
    std::memcpy(current.c[c], b.attr[kAttrDiffuse][c], sizeof(float) * size_t(lanes));
    std::fill(temp.c[c], temp.c[c] + lanes, 0.0f);
  }
  for (int s = 0; s < st.stage_count; ++s) {
    const Stage& stage = st.stages[s];
    if (UsesTexture(stage)) SampleStage(stage, b, &tex);
    ReadArg(stage.color_arg[1], current, tex, temp, st, stage, b, lanes, &a1);
    ReadArg(stage.color_arg[2], current, tex, temp, st, stage, b, lanes, &a2);
    // An operation that reads a texture the stage does not have passes CURRENT through,
    // so untextured draws keep their vertex colour and alpha with the default stages.
    bool no_texture = !stage.texture;
    uint8_t color_op = no_texture && ColorUsesTexture(stage) ? uint8_t(1) : stage.color_op;
    uint8_t alpha_op = no_texture && AlphaUsesTexture(stage) ? uint8_t(1) : stage.alpha_op;
    ApplyOp(color_op, a1, a2, current, tex, b, st, 0, 3, lanes, &result);
    ReadArg(stage.alpha_arg[1], current, tex, temp, st, stage, b, lanes, &a1);
    ReadArg(stage.alpha_arg[2], current, tex, temp, st, stage, b, lanes, &a2);
    ApplyOp(alpha_op, a1, a2, current, tex, b, st, 3, 4, lanes, &result);
    Lanes& dst = stage.result_temp ? temp : current;
    for (int c = 0; c < 4; ++c) std::memcpy(dst.c[c], result.c[c], sizeof(float) * size_t(lanes));
  }
  for (int c = 0; c < 4; ++c) {
    for (int i = 0; i < lanes; ++i) {
      float x = current.c[c][i];
      if (st.add_specular && c < 3) x += b.attr[kAttrSpecular][c][i];
      b.color[c][i] = Sat(x);
    }
  }
  b.alive = lanes == 16 ? 0xFFFFu : ((1u << lanes) - 1);
}

void ShadeProgram(const RasterState& st, PixelBatch& b) {
  const PixelShaderBinding& ps = st.shader;
  const auto& inputs = ps.program->inputs();
  shader::LaneVec in[16];
  for (size_t k = 0; k < inputs.size() && k < 16; ++k) {
    int a = ps.input_attr[k];
    for (int c = 0; c < 4; ++c) {
      for (int i = 0; i < L; ++i) {
        int q = i / 4, sub = i % 4;
        float value;
        if (a >= 0)
          value = i < 4 * b.quads ? b.attr[a][c][i] : 0.0f;
        else if (a == -1)
          value = c == 0   ? float(b.quad_x[q < b.quads ? q : 0] + (sub & 1))
                  : c == 1 ? float(b.quad_y[q < b.quads ? q : 0] + (sub >> 1))
                           : 0.0f;
        else if (a == -2)
          value = b.face;
        else
          value = 0.0f;
        in[k].v[c][i] = value;
      }
    }
  }
  shader::LaneVec out[16];
  uint32_t lanes_mask = b.quads == 4 ? 0xFFFFu : ((1u << (4 * b.quads)) - 1);
  b.alive = ps.executor->Run(in, out, lanes_mask);
  int lanes = 4 * b.quads;
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < lanes; ++i) b.color[c][i] = ps.color_output >= 0 ? Sat(out[ps.color_output].v[c][i]) : 0.0f;
  if (ps.depth_output >= 0)
    for (int i = 0; i < lanes; ++i) b.shader_depth[i] = out[ps.depth_output].v[0][i];
}

}  // namespace

void ShadePixels(const RasterState& state, PixelBatch& batch) {
  if (state.shader.program)
    ShadeProgram(state, batch);
  else
    ShadeStages(state, batch);
}

}  // namespace lumaveil::d3d9::core
