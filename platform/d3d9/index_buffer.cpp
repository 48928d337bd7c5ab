// Index buffers in system memory.
#include "index_buffer.h"

#include "buffer_lock.h"

namespace lumaveil::d3d9 {

// Keeps the index bytes in a zero-filled vector and hands out ranges of it through LockRange,
// which receives lock_count_ by pointer. Unlock takes one off that count, so each nested lock
// needs its own Unlock.
IndexBuffer::IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : Resource(device, pool, D3DRTYPE_INDEXBUFFER), bytes_(length, 0), usage_(usage), format_(format) {}

HRESULT IndexBuffer::Lock(UINT offset, UINT size, void** data, DWORD) {
  return LockRange(bytes_, &lock_count_, offset, size, data, "IDirect3DIndexBuffer9::Lock");
}

HRESULT IndexBuffer::Unlock() {
  // The count is unsigned: lowering it at 0 would wrap around and leave locked() true.
  if (lock_count_ == 0) return Fail(D3DERR_INVALIDCALL, "IDirect3DIndexBuffer9::Unlock", "not locked");
  --lock_count_;
  return D3D_OK;
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return Fail(D3DERR_INVALIDCALL, "IDirect3DIndexBuffer9::GetDesc", "null pointer");
  desc->Format = format_;
  desc->Type = D3DRTYPE_INDEXBUFFER;
  desc->Usage = usage_;
  desc->Pool = pool();
  desc->Size = UINT(bytes_.size());
  return D3D_OK;
}

}  // namespace lumaveil::d3d9
