// The rendering protocol: Begin saves what the current technique's passes can change,
// BeginPass applies a pass (its state assignments in source order, then the constants and
// samplers of its shaders), CommitChanges re-sends what depends on parameter values, End
// puts the saved state back. Nothing here allocates: the save plans and scratch space
// were sized at creation.
#include <cstring>

#include "effect/effect.h"

namespace lumaveil::d3dx9 {
namespace {

// DWORD states whose value is a float's bit pattern.
bool IsFloatRenderState(DWORD state) {
  switch (state) {
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
    case D3DRS_POINTSIZE:
    case D3DRS_POINTSIZE_MIN:
    case D3DRS_POINTSCALE_A:
    case D3DRS_POINTSCALE_B:
    case D3DRS_POINTSCALE_C:
    case D3DRS_POINTSIZE_MAX:
    case D3DRS_TWEENFACTOR:
    case D3DRS_SLOPESCALEDEPTHBIAS:
    case D3DRS_DEPTHBIAS:
    case D3DRS_MINTESSELLATIONLEVEL:
    case D3DRS_MAXTESSELLATIONLEVEL:
    case D3DRS_ADAPTIVETESS_X:
    case D3DRS_ADAPTIVETESS_Y:
    case D3DRS_ADAPTIVETESS_Z:
    case D3DRS_ADAPTIVETESS_W:
      return true;
    default:
      return false;
  }
}

bool IsFloatStageState(DWORD state) {
  return (state >= D3DTSS_BUMPENVMAT00 && state <= D3DTSS_BUMPENVMAT11) || state == D3DTSS_BUMPENVLSCALE ||
         state == D3DTSS_BUMPENVLOFFSET;
}

// A colour given as 3 or 4 floats becomes a D3DCOLOR (alpha 1 when absent), each channel
// clamped and scaled as D3DCOLOR_COLORVALUE does (times 255, truncated).
DWORD ColorFromFloats(const float* v, uint32_t count) {
  auto byte = [](float f) -> DWORD {
    if (!(f > 0.0f)) return 0;
    if (f >= 1.0f) return 255;
    return static_cast<DWORD>(f * 255.0f);
  };
  const DWORD a = count >= 4 ? byte(v[3]) : 255;
  return (a << 24) | (byte(v[0]) << 16) | (byte(v[1]) << 8) | byte(v[2]);
}

float FloatBits(uint32_t word) {
  float f;
  std::memcpy(&f, &word, 4);
  return f;
}

// A float feeding a DWORD state: float states take its bits, others its integer value.
DWORD DwordFromFloat(float f, bool float_state) {
  if (float_state) {
    DWORD word;
    std::memcpy(&word, &f, 4);
    return word;
  }
  return f >= 0.0f && f < 4294967040.0f ? static_cast<DWORD>(f) : 0;
}

}  // namespace

// >>state values

DWORD Effect::StateDword(const hlsl::StateValue& value, bool float_state) const {
  switch (value.kind) {
    case hlsl::StateValue::Kind::Constant: {
      if (value.words.empty()) return 0;
      if (value.is_float && value.words.size() >= 3) {
        float v[4] = {};
        for (size_t k = 0; k < 4 && k < value.words.size(); ++k) v[k] = FloatBits(value.words[k]);
        return ColorFromFloats(v, static_cast<uint32_t>(std::min<size_t>(value.words.size(), 4)));
      }
      return value.words[0];
    }
    case hlsl::StateValue::Kind::Parameter: {
      if (value.parameter >= values_.size()) return 0;
      const hlsl::Parameter& p = desc_->parameters[value.parameter];
      const std::vector<uint8_t>& bytes = values_[value.parameter];
      if (bytes.size() < 4) return 0;
      uint32_t word;
      std::memcpy(&word, bytes.data(), 4);
      if (p.type != hlsl::ParamType::Float) return word;  // bool 0/1 or int
      if (bytes.size() >= 12) {
        float v[4] = {};
        const uint32_t count = static_cast<uint32_t>(std::min<size_t>(bytes.size() / 4, 4));
        std::memcpy(v, bytes.data(), count * 4);
        return ColorFromFloats(v, count);
      }
      return DwordFromFloat(FloatBits(word), float_state);
    }
    case hlsl::StateValue::Kind::Expression: {
      auto found = state_expressions_.find(&value);
      if (found == state_expressions_.end()) return 0;
      found->second->Evaluate(values_);
      if (value.expression_scalars >= 3 && value.expression_scalars <= 4)
        return ColorFromFloats(found->second->Output(0), value.expression_scalars);
      return DwordFromFloat(found->second->Output(0)[0], float_state);
    }
    case hlsl::StateValue::Kind::Shader:
    case hlsl::StateValue::Kind::Null:
      return 0;
  }
  return 0;
}

void Effect::StateFloats(const hlsl::StateValue& value, float* out, uint32_t count) const {
  for (uint32_t k = 0; k < count; ++k) out[k] = 0.0f;
  if (value.kind == hlsl::StateValue::Kind::Constant) {
    for (uint32_t k = 0; k < count && k < value.words.size(); ++k)
      out[k] = value.is_float ? FloatBits(value.words[k]) : static_cast<float>(static_cast<int32_t>(value.words[k]));
  } else if (value.kind == hlsl::StateValue::Kind::Expression) {
    auto found = state_expressions_.find(&value);
    if (found == state_expressions_.end() || count == 0) return;
    found->second->Evaluate(values_);
    const size_t rows = value.expression.outputs.size();
    for (uint32_t k = 0; k < count && k < value.expression_scalars && k / 4 < rows; ++k)
      out[k] = found->second->Output(k / 4)[k % 4];
  } else if (value.kind == hlsl::StateValue::Kind::Parameter && value.parameter < values_.size()) {
    const hlsl::Parameter& p = desc_->parameters[value.parameter];
    const std::vector<uint8_t>& bytes = values_[value.parameter];
    for (uint32_t k = 0; k < count && 4 * (k + 1) <= bytes.size(); ++k) {
      uint32_t word;
      std::memcpy(&word, bytes.data() + 4 * k, 4);
      out[k] = p.type == hlsl::ParamType::Float ? FloatBits(word) : static_cast<float>(static_cast<int32_t>(word));
    }
  }
}

IDirect3DBaseTexture9* Effect::TextureOfParameter(const hlsl::StateValue& value) const {
  if (value.kind != hlsl::StateValue::Kind::Parameter || value.parameter >= top_parameters_.size()) return nullptr;
  const uint32_t slot = nodes_[top_parameters_[value.parameter]].texture_slot;
  return slot == kNoNode ? nullptr : textures_[slot];
}

// >>applying a pass

void Effect::ApplySampler(uint32_t parameter, DWORD sampler) {
  if (parameter >= desc_->parameters.size()) return;
  for (const hlsl::StateAssignment& s : desc_->parameters[parameter].sampler_states) {
    if (s.kind == hlsl::StateKind::SamplerState)
      device_->SetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(s.state),
                               StateDword(s.value, s.state == D3DSAMP_MIPMAPLODBIAS));
    else if (s.kind == hlsl::StateKind::Texture)
      device_->SetTexture(sampler, TextureOfParameter(s.value));
  }
}

void Effect::ApplyState(const hlsl::StateAssignment& s) {
  const hlsl::EffectDesc& desc = *desc_;
  switch (s.kind) {
    case hlsl::StateKind::RenderState:
      device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(s.state),
                              StateDword(s.value, IsFloatRenderState(s.state)));
      break;
    case hlsl::StateKind::SamplerState:
      device_->SetSamplerState(s.index, static_cast<D3DSAMPLERSTATETYPE>(s.state),
                               StateDword(s.value, s.state == D3DSAMP_MIPMAPLODBIAS));
      break;
    case hlsl::StateKind::TextureStage:
      device_->SetTextureStageState(s.index, static_cast<D3DTEXTURESTAGESTATETYPE>(s.state),
                                    StateDword(s.value, IsFloatStageState(s.state)));
      break;
    case hlsl::StateKind::Texture:
      device_->SetTexture(s.index, TextureOfParameter(s.value));
      break;
    case hlsl::StateKind::Sampler:
      if (s.value.kind == hlsl::StateValue::Kind::Parameter) ApplySampler(s.value.parameter, s.index);
      break;
    case hlsl::StateKind::VertexShader: {
      const bool valid = s.value.kind == hlsl::StateValue::Kind::Shader && s.value.shader < desc.shaders.size();
      device_->SetVertexShader(valid ? vertex_shaders_[s.value.shader] : nullptr);
      break;
    }
    case hlsl::StateKind::PixelShader: {
      const bool valid = s.value.kind == hlsl::StateValue::Kind::Shader && s.value.shader < desc.shaders.size();
      device_->SetPixelShader(valid ? pixel_shaders_[s.value.shader] : nullptr);
      break;
    }
    case hlsl::StateKind::Transform: {
      float m[16];
      StateFloats(s.value, m, 16);
      D3DMATRIX matrix;
      std::memcpy(matrix.m, m, sizeof m);
      device_->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(s.state), &matrix);
      break;
    }
    case hlsl::StateKind::LightEnable:
      device_->LightEnable(s.index, StateDword(s.value, false) != 0 ? TRUE : FALSE);
      break;
    case hlsl::StateKind::Light: {
      D3DLIGHT9 light;
      if (FAILED(device_->GetLight(s.index, &light))) {
        // The documented default light: white directional light along +z.
        std::memset(&light, 0, sizeof light);
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        light.Direction = {0.0f, 0.0f, 1.0f};
      }
      float v[4];
      StateFloats(s.value, v, 4);
      switch (static_cast<hlsl::LightProperty>(s.state)) {
        case hlsl::LightProperty::Type:
          light.Type = static_cast<D3DLIGHTTYPE>(StateDword(s.value, false));
          break;
        case hlsl::LightProperty::Diffuse:
          light.Diffuse = {v[0], v[1], v[2], v[3]};
          break;
        case hlsl::LightProperty::Specular:
          light.Specular = {v[0], v[1], v[2], v[3]};
          break;
        case hlsl::LightProperty::Ambient:
          light.Ambient = {v[0], v[1], v[2], v[3]};
          break;
        case hlsl::LightProperty::Position:
          light.Position = {v[0], v[1], v[2]};
          break;
        case hlsl::LightProperty::Direction:
          light.Direction = {v[0], v[1], v[2]};
          break;
        case hlsl::LightProperty::Range:
          light.Range = v[0];
          break;
        case hlsl::LightProperty::Falloff:
          light.Falloff = v[0];
          break;
        case hlsl::LightProperty::Attenuation0:
          light.Attenuation0 = v[0];
          break;
        case hlsl::LightProperty::Attenuation1:
          light.Attenuation1 = v[0];
          break;
        case hlsl::LightProperty::Attenuation2:
          light.Attenuation2 = v[0];
          break;
        case hlsl::LightProperty::Theta:
          light.Theta = v[0];
          break;
        case hlsl::LightProperty::Phi:
          light.Phi = v[0];
          break;
      }
      device_->SetLight(s.index, &light);
      break;
    }
    case hlsl::StateKind::Material: {
      D3DMATERIAL9 material;
      if (FAILED(device_->GetMaterial(&material))) std::memset(&material, 0, sizeof material);
      float v[4];
      StateFloats(s.value, v, 4);
      switch (static_cast<hlsl::MaterialProperty>(s.state)) {
        case hlsl::MaterialProperty::Diffuse:
          material.Diffuse = {v[0], v[1], v[2], v[3]};
          break;
        case hlsl::MaterialProperty::Ambient:
          material.Ambient = {v[0], v[1], v[2], v[3]};
          break;
        case hlsl::MaterialProperty::Specular:
          material.Specular = {v[0], v[1], v[2], v[3]};
          break;
        case hlsl::MaterialProperty::Emissive:
          material.Emissive = {v[0], v[1], v[2], v[3]};
          break;
        case hlsl::MaterialProperty::Power:
          material.Power = v[0];
          break;
      }
      device_->SetMaterial(&material);
      break;
    }
  }
}

void Effect::UploadConstants(const hlsl::Shader& shader) {
  const bool vertex = shader.stage == hlsl::ShaderStage::Vertex;
  for (const hlsl::ConstantBinding& b : shader.constants) {
    if (b.set == hlsl::RegisterSet::Sampler || b.parameter >= values_.size() || b.register_count == 0) continue;
    const std::vector<uint8_t>& value = values_[b.parameter];
    hlsl::ExpandBinding(b, value.data(), value.size(), scratch_.data());
    static_assert(sizeof(int) == sizeof(uint32_t) && sizeof(BOOL) == sizeof(uint32_t));
    const auto* ints = reinterpret_cast<const int*>(scratch_.data());  // same size, signedness only differs
    switch (b.set) {
      case hlsl::RegisterSet::Float4:
        std::memcpy(scratch_floats_.data(), scratch_.data(), b.register_count * 16u);
        if (vertex)
          device_->SetVertexShaderConstantF(b.first_register, scratch_floats_.data(), b.register_count);
        else
          device_->SetPixelShaderConstantF(b.first_register, scratch_floats_.data(), b.register_count);
        break;
      case hlsl::RegisterSet::Int4:
        if (vertex)
          device_->SetVertexShaderConstantI(b.first_register, ints, b.register_count);
        else
          device_->SetPixelShaderConstantI(b.first_register, ints, b.register_count);
        break;
      case hlsl::RegisterSet::Bool:
        if (vertex)
          device_->SetVertexShaderConstantB(b.first_register, ints, b.register_count);
        else
          device_->SetPixelShaderConstantB(b.first_register, ints, b.register_count);
        break;
      case hlsl::RegisterSet::Sampler:
        break;
    }
  }
  const size_t index = static_cast<size_t>(&shader - desc_->shaders.data());
  if (index >= preshaders_.size() || !preshaders_[index]) return;
  PreshaderEvaluator& preshader = *preshaders_[index];
  preshader.Evaluate(values_);
  for (size_t k = 0; k < shader.preshader.outputs.size(); ++k) {
    const uint32_t reg = shader.preshader.outputs[k];
    if (reg == hlsl::kPreshaderUnread) continue;
    if (vertex)
      device_->SetVertexShaderConstantF(reg, preshader.Output(k), 1);
    else
      device_->SetPixelShaderConstantF(reg, preshader.Output(k), 1);
  }
}

void Effect::ApplyShaderSamplers(const hlsl::Shader& shader) {
  const DWORD base = shader.stage == hlsl::ShaderStage::Vertex ? D3DVERTEXTEXTURESAMPLER0 : 0;
  for (const hlsl::SamplerBinding& b : shader.samplers) ApplySampler(b.parameter, base + b.sampler_register);
}

void Effect::ApplyPass(const hlsl::Pass& pass, bool parameters_only) {
  const hlsl::Shader* vertex_shader = nullptr;
  const hlsl::Shader* pixel_shader = nullptr;
  for (const hlsl::StateAssignment& s : pass.states) {
    const bool from_parameters = s.value.kind == hlsl::StateValue::Kind::Parameter ||
                                 s.value.kind == hlsl::StateValue::Kind::Expression;
    if (!parameters_only || from_parameters) ApplyState(s);
    if (s.kind != hlsl::StateKind::VertexShader && s.kind != hlsl::StateKind::PixelShader) continue;
    const hlsl::Shader* shader = s.value.kind == hlsl::StateValue::Kind::Shader &&
                                         s.value.shader < desc_->shaders.size()
                                     ? &desc_->shaders[s.value.shader]
                                     : nullptr;
    (s.kind == hlsl::StateKind::VertexShader ? vertex_shader : pixel_shader) = shader;
  }
  for (const hlsl::Shader* shader : {vertex_shader, pixel_shader}) {
    if (shader == nullptr) continue;
    UploadConstants(*shader);
    ApplyShaderSamplers(*shader);
  }
}

// >>save and restore

void Effect::SaveState(SavePlan& plan) {
  const bool shaders = (begin_flags_ & D3DXFX_DONOTSAVESHADERSTATE) == 0;
  const bool samplers = (begin_flags_ & D3DXFX_DONOTSAVESAMPLERSTATE) == 0;
  for (size_t k = 0; k < plan.render_states.size(); ++k)
    device_->GetRenderState(plan.render_states[k], &plan.render_values[k]);
  if (samplers)
    for (size_t k = 0; k < plan.sampler_states.size(); ++k)
      device_->GetSamplerState(plan.sampler_states[k].first, plan.sampler_states[k].second, &plan.sampler_values[k]);
  for (size_t k = 0; k < plan.stage_states.size(); ++k)
    device_->GetTextureStageState(plan.stage_states[k].first, plan.stage_states[k].second, &plan.stage_values[k]);
  for (size_t k = 0; k < plan.texture_stages.size(); ++k) {
    plan.textures[k] = nullptr;
    device_->GetTexture(plan.texture_stages[k], &plan.textures[k]);
  }
  if (shaders) {
    plan.saved_vertex_shader = nullptr;
    plan.saved_pixel_shader = nullptr;
    if (plan.vertex_shader) device_->GetVertexShader(&plan.saved_vertex_shader);
    if (plan.pixel_shader) device_->GetPixelShader(&plan.saved_pixel_shader);
    for (const SavePlan::ConstantRange& r : plan.constants) {
      const bool vertex = r.stage == hlsl::ShaderStage::Vertex;
      // Each range lives in the store of its register set (the other may be empty).
      float* floats = r.set == hlsl::RegisterSet::Float4 ? plan.constant_floats.data() + r.offset : nullptr;
      int* ints = r.set == hlsl::RegisterSet::Int4 || r.set == hlsl::RegisterSet::Bool
                      ? plan.constant_ints.data() + r.offset
                      : nullptr;
      switch (r.set) {
        case hlsl::RegisterSet::Float4:
          if (vertex)
            device_->GetVertexShaderConstantF(r.first, floats, r.count);
          else
            device_->GetPixelShaderConstantF(r.first, floats, r.count);
          break;
        case hlsl::RegisterSet::Int4:
          if (vertex)
            device_->GetVertexShaderConstantI(r.first, ints, r.count);
          else
            device_->GetPixelShaderConstantI(r.first, ints, r.count);
          break;
        case hlsl::RegisterSet::Bool:
          if (vertex)
            device_->GetVertexShaderConstantB(r.first, ints, r.count);
          else
            device_->GetPixelShaderConstantB(r.first, ints, r.count);
          break;
        case hlsl::RegisterSet::Sampler:
          break;
      }
    }
  }
  for (size_t k = 0; k < plan.transforms.size(); ++k)
    device_->GetTransform(plan.transforms[k], &plan.transform_values[k]);
  for (size_t k = 0; k < plan.light_enables.size(); ++k) {
    plan.light_enable_values[k] = FALSE;
    device_->GetLightEnable(plan.light_enables[k], &plan.light_enable_values[k]);
  }
  for (size_t k = 0; k < plan.lights.size(); ++k)
    plan.light_saved[k] = SUCCEEDED(device_->GetLight(plan.lights[k], &plan.light_values[k])) ? 1 : 0;
  if (plan.material) device_->GetMaterial(&plan.material_value);
}

void Effect::RestoreState(SavePlan& plan) {
  const bool shaders = (begin_flags_ & D3DXFX_DONOTSAVESHADERSTATE) == 0;
  const bool samplers = (begin_flags_ & D3DXFX_DONOTSAVESAMPLERSTATE) == 0;
  for (size_t k = 0; k < plan.render_states.size(); ++k)
    device_->SetRenderState(plan.render_states[k], plan.render_values[k]);
  if (samplers)
    for (size_t k = 0; k < plan.sampler_states.size(); ++k)
      device_->SetSamplerState(plan.sampler_states[k].first, plan.sampler_states[k].second, plan.sampler_values[k]);
  for (size_t k = 0; k < plan.stage_states.size(); ++k)
    device_->SetTextureStageState(plan.stage_states[k].first, plan.stage_states[k].second, plan.stage_values[k]);
  for (size_t k = 0; k < plan.texture_stages.size(); ++k) {
    device_->SetTexture(plan.texture_stages[k], plan.textures[k]);
    if (plan.textures[k] != nullptr) plan.textures[k]->Release();
    plan.textures[k] = nullptr;
  }
  if (shaders) {
    if (plan.vertex_shader) device_->SetVertexShader(plan.saved_vertex_shader);
    if (plan.pixel_shader) device_->SetPixelShader(plan.saved_pixel_shader);
    if (plan.saved_vertex_shader != nullptr) plan.saved_vertex_shader->Release();
    if (plan.saved_pixel_shader != nullptr) plan.saved_pixel_shader->Release();
    plan.saved_vertex_shader = nullptr;
    plan.saved_pixel_shader = nullptr;
    for (const SavePlan::ConstantRange& r : plan.constants) {
      const bool vertex = r.stage == hlsl::ShaderStage::Vertex;
      const float* floats = r.set == hlsl::RegisterSet::Float4 ? plan.constant_floats.data() + r.offset : nullptr;
      const int* ints = r.set == hlsl::RegisterSet::Int4 || r.set == hlsl::RegisterSet::Bool
                            ? plan.constant_ints.data() + r.offset
                            : nullptr;
      switch (r.set) {
        case hlsl::RegisterSet::Float4:
          if (vertex)
            device_->SetVertexShaderConstantF(r.first, floats, r.count);
          else
            device_->SetPixelShaderConstantF(r.first, floats, r.count);
          break;
        case hlsl::RegisterSet::Int4:
          if (vertex)
            device_->SetVertexShaderConstantI(r.first, ints, r.count);
          else
            device_->SetPixelShaderConstantI(r.first, ints, r.count);
          break;
        case hlsl::RegisterSet::Bool:
          if (vertex)
            device_->SetVertexShaderConstantB(r.first, ints, r.count);
          else
            device_->SetPixelShaderConstantB(r.first, ints, r.count);
          break;
        case hlsl::RegisterSet::Sampler:
          break;
      }
    }
  }
  for (size_t k = 0; k < plan.transforms.size(); ++k)
    device_->SetTransform(plan.transforms[k], &plan.transform_values[k]);
  for (size_t k = 0; k < plan.lights.size(); ++k)
    if (plan.light_saved[k]) device_->SetLight(plan.lights[k], &plan.light_values[k]);
  for (size_t k = 0; k < plan.light_enables.size(); ++k)
    device_->LightEnable(plan.light_enables[k], plan.light_enable_values[k]);
  if (plan.material) device_->SetMaterial(&plan.material_value);
}

// >>protocol

HRESULT Effect::SetTechnique(D3DXHANDLE hTechnique) {
  const uint32_t t = FindTechnique(hTechnique);
  if (t == kNoNode) return Fail(D3DERR_INVALIDCALL, "ID3DXEffect::SetTechnique", "unknown technique");
  current_technique_ = nodes_[t].technique;
  return D3D_OK;
}

D3DXHANDLE Effect::GetCurrentTechnique() {
  return current_technique_ == kNoNode ? nullptr : Handle(techniques_[current_technique_]);
}

HRESULT Effect::ValidateTechnique(D3DXHANDLE hTechnique) {
  // Every shader was accepted by the device at creation, so any technique of ours is valid.
  return FindTechnique(hTechnique) == kNoNode
             ? Fail(D3DERR_INVALIDCALL, "ID3DXEffect::ValidateTechnique", "unknown technique")
             : D3D_OK;
}

HRESULT Effect::FindNextValidTechnique(D3DXHANDLE hTechnique, D3DXHANDLE* pTechnique) {
  if (pTechnique == nullptr) return Fail(D3DERR_INVALIDCALL, "ID3DXEffect::FindNextValidTechnique", "NULL out pointer");
  *pTechnique = nullptr;
  uint32_t next = 0;
  if (hTechnique != nullptr) {
    const uint32_t t = FindTechnique(hTechnique);
    if (t == kNoNode) return Fail(D3DERR_INVALIDCALL, "ID3DXEffect::FindNextValidTechnique", "unknown technique");
    next = nodes_[t].technique + 1;
  }
  if (next < techniques_.size()) *pTechnique = Handle(techniques_[next]);
  return D3D_OK;
}

BOOL Effect::IsParameterUsed(D3DXHANDLE hParameter, D3DXHANDLE hTechnique) {
  const uint32_t p = FindParameter(hParameter);
  const uint32_t t = FindTechnique(hTechnique);
  if (p == kNoNode || t == kNoNode) return FALSE;
  return used_params_[nodes_[t].technique][nodes_[p].top_level] ? TRUE : FALSE;
}

HRESULT Effect::Begin(UINT* pPasses, DWORD Flags) {
  if (begun_technique_ != kNoNode)
    return Fail(D3DERR_INVALIDCALL, "ID3DXEffect::Begin", "already between Begin and End");
  if (current_technique_ == kNoNode)
    return Fail(D3DERR_INVALIDCALL, "ID3DXEffect::Begin", "the effect has no technique");
  begun_technique_ = current_technique_;
  begin_flags_ = Flags;
  current_pass_ = kNoNode;
  if ((Flags & D3DXFX_DONOTSAVESTATE) == 0) SaveState(save_plans_[begun_technique_]);
  if (pPasses != nullptr) *pPasses = static_cast<UINT>(desc_->techniques[begun_technique_].passes.size());
  return D3D_OK;
}

HRESULT Effect::BeginPass(UINT Pass) {
  if (begun_technique_ == kNoNode || current_pass_ != kNoNode)
    return Fail(D3DERR_INVALIDCALL, "ID3DXEffect::BeginPass", "not between Begin and End, or a pass is active");
  const hlsl::Technique& technique = desc_->techniques[begun_technique_];
  if (Pass >= technique.passes.size()) return Fail(D3DERR_INVALIDCALL, "ID3DXEffect::BeginPass", "no such pass");
  current_pass_ = Pass;
  ApplyPass(technique.passes[Pass], false);
  return D3D_OK;
}

HRESULT Effect::CommitChanges() {
  if (begun_technique_ == kNoNode || current_pass_ == kNoNode)
    return Fail(D3DERR_INVALIDCALL, "ID3DXEffect::CommitChanges", "no active pass");
  ApplyPass(desc_->techniques[begun_technique_].passes[current_pass_], true);
  return D3D_OK;
}

HRESULT Effect::EndPass() {
  current_pass_ = kNoNode;
  return D3D_OK;
}

HRESULT Effect::End() {
  if (begun_technique_ == kNoNode) return Fail(D3DERR_INVALIDCALL, "ID3DXEffect::End", "Begin was not called");
  current_pass_ = kNoNode;
  if ((begin_flags_ & D3DXFX_DONOTSAVESTATE) == 0) RestoreState(save_plans_[begun_technique_]);
  begun_technique_ = kNoNode;
  return D3D_OK;
}

// >>device and managers

HRESULT Effect::GetDevice(LPDIRECT3DDEVICE9* ppDevice) {
  if (ppDevice == nullptr) return Fail(D3DERR_INVALIDCALL, "ID3DXEffect::GetDevice", "NULL out pointer");
  device_->AddRef();
  *ppDevice = device_;
  return D3D_OK;
}

// The effect keeps no default-pool resources and saves state explicitly, so a device
// reset needs nothing from it.
HRESULT Effect::OnLostDevice() { return D3D_OK; }
HRESULT Effect::OnResetDevice() { return D3D_OK; }

HRESULT Effect::GetPool(LPD3DXEFFECTPOOL* ppPool) {
  if (ppPool == nullptr) return Fail(D3DERR_INVALIDCALL, "ID3DXEffect::GetPool", "NULL out pointer");
  *ppPool = nullptr;  // effects are created without pools
  return D3D_OK;
}

HRESULT Effect::SetStateManager(LPD3DXEFFECTSTATEMANAGER pManager) {
  if (pManager == nullptr) return D3D_OK;
  return Fail(E_NOTIMPL, "ID3DXEffect::SetStateManager", "state managers are not supported");
}

HRESULT Effect::GetStateManager(LPD3DXEFFECTSTATEMANAGER* ppManager) {
  if (ppManager == nullptr) return Fail(D3DERR_INVALIDCALL, "ID3DXEffect::GetStateManager", "NULL out pointer");
  *ppManager = nullptr;
  return D3D_OK;
}

}  // namespace lumaveil::d3dx9
