// Vertex declarations: validation, read-back.
#include "vertex_declaration.h"

#include <cstring>

namespace lumaveil::d3d9 {

bool VertexDeclaration::Validate(const D3DVERTEXELEMENT9* e, std::vector<D3DVERTEXELEMENT9>* out, const char** error) {
  out->clear();
  for (int i = 0;; ++i) {
    if (i >= MAXD3DDECLLENGTH) {
      *error = "more than 64 elements or no D3DDECL_END";
      return false;
    }
    if (e[i].Stream == 0xFF) break;
    const D3DVERTEXELEMENT9& el = e[i];
    if (el.Stream >= 16) {
      *error = "stream number out of range";
      return false;
    }
    if (DeclTypeSize(el.Type) == 0) {
      *error = "bad element type";
      return false;
    }
    if (el.Type == D3DDECLTYPE_UDEC3 || el.Type == D3DDECLTYPE_DEC3N) {
      *error = "UDEC3/DEC3N are not fetched by this device";
      return false;
    }
    if (el.Method != D3DDECLMETHOD_DEFAULT) {
      *error = "only D3DDECLMETHOD_DEFAULT is supported";
      return false;
    }
    if (el.Usage > D3DDECLUSAGE_SAMPLE) {
      *error = "bad usage";
      return false;
    }
    if (el.Offset & 3) {
      *error = "element offset is not a multiple of 4";
      return false;
    }
    for (const D3DVERTEXELEMENT9& prev : *out)
      if (prev.Usage == el.Usage && prev.UsageIndex == el.UsageIndex) {
        *error = "usage and index given twice";
        return false;
      }
    out->push_back(el);
  }
  return true;
}

VertexDeclaration::VertexDeclaration(Device* device, std::vector<D3DVERTEXELEMENT9> elements)
    : DeviceChild(device, false), elements_(std::move(elements)) {
  pretransformed_ = Find(D3DDECLUSAGE_POSITIONT, 0) != nullptr;
}

const D3DVERTEXELEMENT9* VertexDeclaration::Find(BYTE usage, BYTE index) const {
  for (const D3DVERTEXELEMENT9& e : elements_)
    if (e.Usage == usage && e.UsageIndex == index) return &e;
  return nullptr;
}

HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) {
  if (!count) return Fail(D3DERR_INVALIDCALL, "GetDeclaration", "null count");
  UINT needed = UINT(elements_.size() + 1);
  if (elements) {
    std::memcpy(elements, elements_.data(), elements_.size() * sizeof(D3DVERTEXELEMENT9));
    elements[elements_.size()] = D3DVERTEXELEMENT9 D3DDECL_END();
  }
  *count = needed;
  return D3D_OK;
}

}  // namespace lumaveil::d3d9
