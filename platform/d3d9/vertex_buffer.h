// IDirect3DVertexBuffer9: bytes in system memory, locked by byte range.
#pragma once

#include <vector>

#include "resource.h"

namespace lumaveil::d3d9 {

class VertexBuffer final : public Resource<IDirect3DVertexBuffer9> {
 public:
  VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

  const uint8_t* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
  DWORD usage_, fvf_;
  uint32_t lock_count_ = 0;  // nested locks outstanding
};

}  // namespace lumaveil::d3d9
