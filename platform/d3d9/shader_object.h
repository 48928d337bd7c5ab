// IDirect3DVertexShader9 / IDirect3DPixelShader9: the bytecode as given and its decoded,
// validated program (the shader library's interpreter runs it, and the JIT compiles it
// natively where the build has one).
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "com.h"
#include "interpreter.h"
#ifdef LUMAVEIL_SHADER_JIT
#include "jit.h"
#endif

namespace lumaveil::d3d9 {

template <class Interface>
class ShaderObject final : public com::Object<Interface>, public DeviceChild {
 public:
  ShaderObject(Device* device, std::vector<uint32_t> words, std::unique_ptr<shader::Program> program)
      : DeviceChild(device, false), words_(std::move(words)), program_(std::move(program)) {}

  HRESULT GetDevice(IDirect3DDevice9** out) override { return GetDeviceRef(out); }
  ULONG references() const override { return this->refs(); }
  HRESULT GetFunction(void* data, UINT* size) override {
    if (!size) return Fail(D3DERR_INVALIDCALL, "GetFunction", "null size");
    UINT bytes = UINT(words_.size() * 4);
    if (data) {
      if (*size < bytes) return Fail(D3DERR_INVALIDCALL, "GetFunction", "buffer too small");
      std::memcpy(data, words_.data(), bytes);
    }
    *size = bytes;
    return D3D_OK;
  }

  const shader::Program& program() const { return *program_; }

  // Where the program's compiled form appears (see jit.h): requested when first drawn, null
  // without the JIT.
  const shader::CompiledSlot* compiled() {
#ifdef LUMAVEIL_SHADER_JIT
    if (!jit_requested_) {
      jit_requested_ = true;
      compiled_ = shader::jit::Request(words_.data(), words_.size(), *program_);
    }
#endif
    return compiled_;
  }

 private:
  std::vector<uint32_t> words_;
  std::unique_ptr<shader::Program> program_;
  bool jit_requested_ = false;
  const shader::CompiledSlot* compiled_ = nullptr;
};

using VertexShader = ShaderObject<IDirect3DVertexShader9>;
using PixelShader = ShaderObject<IDirect3DPixelShader9>;

}  // namespace lumaveil::d3d9
