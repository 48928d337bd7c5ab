// Vertex fetch and fixed-function transform and lighting (equations in vertex.h).
#include "vertex.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fog.h"
#include "half_float.h"
#include "interpreter.h"

namespace lumaveil::d3d9::core {

namespace {

inline float Dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline void Normalize3(float* v) {
  float len = std::sqrt(Dot3(v, v));
  if (len > 0) {
    float inv = 1.0f / len;
    v[0] *= inv;
    v[1] *= inv;
    v[2] *= inv;
  }
}

}  // namespace

void FetchElementValue(const FetchElement& e, uint32_t index, float out[4]) {
  out[0] = out[1] = out[2] = 0.0f;
  out[3] = 1.0f;
  if (index >= e.limit) return;
  const uint8_t* p = e.base + size_t(index) * e.stride;
  switch (e.type) {
    case 0:
    case 1:
    case 2:
    case 3:
      std::memcpy(out, p, 4 * size_t(e.type + 1));
      break;
    case 4:
      out[2] = p[0] / 255.0f;
      out[1] = p[1] / 255.0f;
      out[0] = p[2] / 255.0f;
      out[3] = p[3] / 255.0f;
      break;
    case 5:
      for (int i = 0; i < 4; ++i) out[i] = float(p[i]);
      break;
    case 8:
      for (int i = 0; i < 4; ++i) out[i] = p[i] / 255.0f;
      break;
    case 6:
    case 7:
    case 9:
    case 10: {
      int n = (e.type == 6 || e.type == 9) ? 2 : 4;
      bool normalized = e.type >= 9;
      for (int i = 0; i < n; ++i) {
        int16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        out[i] = normalized ? std::max(-1.0f, float(v) / 32767.0f) : float(v);
      }
      break;
    }
    case 11:
    case 12: {
      int n = e.type == 11 ? 2 : 4;
      for (int i = 0; i < n; ++i) {
        uint16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        out[i] = float(v) / 65535.0f;
      }
      break;
    }
    case 15:
    case 16: {
      int n = e.type == 15 ? 2 : 4;
      for (int i = 0; i < n; ++i) {
        uint16_t v;
        std::memcpy(&v, p + 2 * i, 2);
        out[i] = half::ToFloat(v);
      }
      break;
    }
    default:
      break;
  }
}

namespace {

// Components a declaration type gives (the rest read as 0, 0, 0, 1).
int DeclComponents(uint8_t type) {
  switch (type) {
    case 0:
    case 1:
    case 2:
    case 3:
      return type + 1;
    case 6:
    case 9:
    case 11:
    case 15:
      return 2;
    case 13:
    case 14:
      return 3;
    default:
      return 4;
  }
}

}  // namespace

void ProcessFixedFunction(const FixedFunction& ff, const FetchLayout& layout, uint32_t first, uint32_t count,
                          Vertex* out) {
  for (uint32_t n = 0; n < count; ++n) {
    uint32_t index = first + n;
    Vertex& v = out[n];
    float pos[4] = {0, 0, 0, 1};
    if (ff.position >= 0) FetchElementValue(layout.element[ff.position], index, pos);
    float colors[2][4] = {{1, 1, 1, 1}, {0, 0, 0, 0}};
    for (int c = 0; c < 2; ++c)
      if (ff.color[c] >= 0) FetchElementValue(layout.element[ff.color[c]], index, colors[c]);
    float* fog = v.attr[kAttrFog];
    fog[0] = colors[1][3];  // the specular alpha, unless vertex fog computes the factor
    fog[1] = fog[2] = 0.0f;
    fog[3] = 1.0f;
    float sets[8][4];
    for (int t = 0; t < 8; ++t) {
      sets[t][0] = sets[t][1] = sets[t][2] = 0.0f;
      sets[t][3] = 1.0f;
      if (ff.texcoord[t] >= 0) FetchElementValue(layout.element[ff.texcoord[t]], index, sets[t]);
    }
    if (ff.pretransformed) {
      // x, y in pixels, z in 0..1, rhw = 1/w: clip space that maps back to the same screen point.
      float w = pos[3] > 0.0f ? 1.0f / pos[3] : 1.0f;
      v.pos[0] = pos[0] * w;
      v.pos[1] = pos[1] * w;
      v.pos[2] = pos[2] * w;
      v.pos[3] = w;
      std::memcpy(v.attr[kAttrDiffuse], colors[0], 16);
      std::memcpy(v.attr[kAttrSpecular], colors[1], 16);
      for (int t = 0; t < 8; ++t) std::memcpy(v.attr[kAttrTex0 + t], sets[ff.texgen[t].source], 16);
      continue;
    }
    float vc[3];  // camera-space position
    bool has_normal = ff.normal >= 0;
    float nc[3] = {0, 0, 0};
    float nm[4];
    if (has_normal) FetchElementValue(layout.element[ff.normal], index, nm);
    if (ff.blend.matrices) {
      float camera[4];
      BlendVertex(ff.blend, layout, index, pos, has_normal ? nm : nullptr, camera, nc);
      const float(*proj)[4] = ff.blend.projection;
      for (int j = 0; j < 4; ++j)
        v.pos[j] = camera[0] * proj[0][j] + camera[1] * proj[1][j] + camera[2] * proj[2][j] + camera[3] * proj[3][j];
      for (int j = 0; j < 3; ++j) vc[j] = camera[j];
    } else {
      for (int j = 0; j < 4; ++j)
        v.pos[j] = pos[0] * ff.world_view_proj[0][j] + pos[1] * ff.world_view_proj[1][j] +
                   pos[2] * ff.world_view_proj[2][j] + ff.world_view_proj[3][j];
      if (ff.position >= 0 && layout.element[ff.position].type == 3)
        for (int j = 0; j < 4; ++j) v.pos[j] += (pos[3] - 1.0f) * ff.world_view_proj[3][j];
      for (int j = 0; j < 3; ++j)
        vc[j] = pos[0] * ff.world_view[0][j] + pos[1] * ff.world_view[1][j] + pos[2] * ff.world_view[2][j] +
                ff.world_view[3][j];
      if (has_normal)
        for (int j = 0; j < 3; ++j)
          nc[j] = nm[0] * ff.normal_matrix[0][j] + nm[1] * ff.normal_matrix[1][j] + nm[2] * ff.normal_matrix[2][j];
    }
    if (has_normal && ff.normalize) Normalize3(nc);
    const EyeVertex eye{vc, nc, ff.local_viewer};
    for (int t = 0; t < 8; ++t) {
      const TexCoordGen& gen = ff.texgen[t];
      float* tc = v.attr[kAttrTex0 + t];
      if (gen.mode == TexGen::PassThru && gen.count == 0) {
        std::memcpy(tc, sets[gen.source], 16);
        continue;
      }
      int dims = ff.texcoord[gen.source] >= 0 ? DeclComponents(layout.element[ff.texcoord[gen.source]].type) : 0;
      MakeTexCoords(gen, sets[gen.source], dims, eye, tc);
    }
    if (ff.fog_mode != FogMode::None) {
      float d = ff.range_fog ? std::sqrt(Dot3(vc, vc)) : vc[2];
      fog[0] = FogFactor(ff.fog_mode, d, ff.fog_start, ff.fog_end, ff.fog_density);
    }
    if (!ff.lighting) {
      std::memcpy(v.attr[kAttrDiffuse], colors[0], 16);
      std::memcpy(v.attr[kAttrSpecular], colors[1], 16);
      continue;
    }
    // Material colours, possibly from the vertex (only when the chosen colour exists).
    auto source = [&](int src, const float* material) -> const float* {
      if (!ff.color_vertex) return material;
      if (src == 1 && ff.color[0] >= 0) return colors[0];
      if (src == 2 && ff.color[1] >= 0) return colors[1];
      return material;
    };
    const float* cd = source(ff.diffuse_source, ff.mat_diffuse);
    const float* ca = source(ff.ambient_source, ff.mat_ambient);
    const float* cs = source(ff.specular_source, ff.mat_specular);
    const float* ce = source(ff.emissive_source, ff.mat_emissive);
    float amb[3] = {ff.global_ambient[0], ff.global_ambient[1], ff.global_ambient[2]};
    float dif[3] = {0, 0, 0}, spe[3] = {0, 0, 0};
    for (int i = 0; i < ff.light_count; ++i) {
      const FixedLight& l = ff.lights[i];
      float L[3];
      float atten = 1.0f, spot = 1.0f;
      if (l.type == 3) {
        L[0] = -l.direction[0];
        L[1] = -l.direction[1];
        L[2] = -l.direction[2];
      } else {
        float d[3] = {l.position[0] - vc[0], l.position[1] - vc[1], l.position[2] - vc[2]};
        float dist = std::sqrt(Dot3(d, d));
        if (dist > l.range) continue;  // beyond Range: no contribution at all
        float inv = dist > 0 ? 1.0f / dist : 0.0f;
        L[0] = d[0] * inv;
        L[1] = d[1] * inv;
        L[2] = d[2] * inv;
        float denom = l.att0 + l.att1 * dist + l.att2 * dist * dist;
        atten = denom > 0 ? 1.0f / denom : 1.0f;
        if (l.type == 2) {
          float rho = -Dot3(l.direction, L);
          if (rho > l.cos_half_theta)
            spot = 1.0f;
          else if (rho <= l.cos_half_phi)
            spot = 0.0f;
          else
            spot = std::pow((rho - l.cos_half_phi) / (l.cos_half_theta - l.cos_half_phi), l.falloff);
        }
      }
      float k = atten * spot;
      for (int c = 0; c < 3; ++c) amb[c] += k * l.ambient[c];
      if (!has_normal) continue;
      float ndl = Dot3(nc, L);
      if (ndl <= 0) continue;
      for (int c = 0; c < 3; ++c) dif[c] += l.diffuse[c] * ndl * k;
      if (!ff.specular) continue;
      float h[3];
      if (ff.local_viewer) {
        float e[3] = {-vc[0], -vc[1], -vc[2]};
        Normalize3(e);
        h[0] = e[0] + L[0];
        h[1] = e[1] + L[1];
        h[2] = e[2] + L[2];
      } else {
        h[0] = L[0];
        h[1] = L[1];
        h[2] = L[2] + 1.0f;
      }
      Normalize3(h);
      float ndh = Dot3(nc, h);
      if (ndh <= 0) continue;
      float p = ff.mat_power > 0 ? std::pow(ndh, ff.mat_power) : 1.0f;
      for (int c = 0; c < 3; ++c) spe[c] += l.specular[c] * p * k;
    }
    float* od = v.attr[kAttrDiffuse];
    float* os = v.attr[kAttrSpecular];
    for (int c = 0; c < 3; ++c) {
      od[c] = std::clamp(ce[c] + ca[c] * amb[c] + cd[c] * dif[c], 0.0f, 1.0f);
      os[c] = ff.specular ? std::clamp(cs[c] * spe[c], 0.0f, 1.0f) : 0.0f;
    }
    od[3] = std::clamp(cd[3], 0.0f, 1.0f);
    os[3] = 0.0f;
  }
}

void ProcessVertexShader(shader::Executor* executor, const FetchLayout& layout, const ShaderVertexLinks& links,
                         uint32_t first, uint32_t count, Vertex* out) {
  shader::LaneVec in[16], result[16];
  for (uint32_t base = 0; base < count; base += shader::kLanes) {
    uint32_t n = std::min<uint32_t>(shader::kLanes, count - base);
    for (int k = 0; k < links.input_count; ++k) {
      for (uint32_t l = 0; l < uint32_t(shader::kLanes); ++l) {
        float v[4] = {0, 0, 0, 1};
        if (links.input_element[k] >= 0 && l < n)
          FetchElementValue(layout.element[links.input_element[k]], first + base + l, v);
        for (int c = 0; c < 4; ++c) in[k].v[c][l] = v[c];
      }
    }
    executor->Run(in, result, n == uint32_t(shader::kLanes) ? shader::kAllLanes : ((1u << n) - 1));
    for (uint32_t l = 0; l < n; ++l) {
      Vertex& vx = out[base + l];
      for (int a = 0; a < kMaxAttributes; ++a) {
        vx.attr[a][0] = vx.attr[a][1] = vx.attr[a][2] = 0.0f;
        vx.attr[a][3] = a == kAttrSpecular ? 0.0f : 1.0f;
      }
      vx.attr[kAttrFog][0] = 1.0f;
      for (int c = 0; c < 4; ++c) vx.pos[c] = result[links.position_output].v[c][l];
      for (int k = 0; k < links.output_count; ++k)
        if (links.output_attr[k] >= 0)
          for (int c = 0; c < 4; ++c) vx.attr[links.output_attr[k]][c] = result[k].v[c][l];
    }
  }
}

void StoreFogDepth(Vertex* vertices, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    vertices[i].attr[kAttrFog][1] = vertices[i].pos[2];
    vertices[i].attr[kAttrFog][2] = vertices[i].pos[3];
  }
}

}  // namespace lumaveil::d3d9::core
