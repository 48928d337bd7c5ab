// Vertex buffers in system memory.
#include "vertex_buffer.h"

#include "buffer_lock.h"

namespace lumaveil::d3d9 {

VertexBuffer::VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : Resource(device, pool, D3DRTYPE_VERTEXBUFFER), bytes_(length, 0), usage_(usage), fvf_(fvf) {}

HRESULT VertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD) {
  return LockRange(bytes_, &lock_count_, offset, size, data, "IDirect3DVertexBuffer9::Lock");
}

HRESULT VertexBuffer::Unlock() {
  if (lock_count_ == 0) return Fail(D3DERR_INVALIDCALL, "IDirect3DVertexBuffer9::Unlock", "not locked");
  --lock_count_;
  return D3D_OK;
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return Fail(D3DERR_INVALIDCALL, "IDirect3DVertexBuffer9::GetDesc", "null pointer");
  desc->Format = D3DFMT_VERTEXDATA;
  desc->Type = D3DRTYPE_VERTEXBUFFER;
  desc->Usage = usage_;
  desc->Pool = pool();
  desc->Size = UINT(bytes_.size());
  desc->FVF = fvf_;
  return D3D_OK;
}

}  // namespace lumaveil::d3d9
