// IDirect3DVertexDeclaration9: the validated element list of a vertex layout.
#pragma once

#include <vector>

#include "com.h"
#include "decl_type_size.h"

namespace lumaveil::d3d9 {

class VertexDeclaration final : public com::Object<IDirect3DVertexDeclaration9>, public DeviceChild {
 public:
  // Checks the elements (terminated by D3DDECL_END); *error says why on failure.
  static bool Validate(const D3DVERTEXELEMENT9* elements, std::vector<D3DVERTEXELEMENT9>* out, const char** error);

  VertexDeclaration(Device* device, std::vector<D3DVERTEXELEMENT9> elements);

  HRESULT GetDevice(IDirect3DDevice9** out) override { return GetDeviceRef(out); }
  ULONG references() const override { return refs(); }
  HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) override;

  // Without the terminator.
  const std::vector<D3DVERTEXELEMENT9>& elements() const { return elements_; }
  // True when the declaration carries a pre-transformed POSITIONT.
  bool pretransformed() const { return pretransformed_; }
  const D3DVERTEXELEMENT9* Find(BYTE usage, BYTE index) const;

 private:
  std::vector<D3DVERTEXELEMENT9> elements_;
  bool pretransformed_ = false;
};

}  // namespace lumaveil::d3d9
