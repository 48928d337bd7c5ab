// IDirect3DIndexBuffer9: 16- or 32-bit indices in system memory, locked by byte range.
#pragma once

#include <vector>

#include "resource.h"

namespace lumaveil::d3d9 {

class IndexBuffer final : public Resource<IDirect3DIndexBuffer9> {
 public:
  IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);

  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
  HRESULT Unlock() override;
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

  const uint8_t* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  D3DFORMAT format() const { return format_; }

 private:
  std::vector<uint8_t> bytes_;
  DWORD usage_;
  D3DFORMAT format_;
  uint32_t lock_count_ = 0;  // nested locks outstanding
};

}  // namespace lumaveil::d3d9
