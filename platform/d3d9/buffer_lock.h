// Byte-range locking shared by vertex and index buffers.
#pragma once

#include <vector>

#include "com.h"

namespace lumaveil::d3d9 {

// SizeToLock 0 means "to the end". Locks nest: each needs its own Unlock. A lock hands out
// the buffer's own bytes, so a draw while it is held (which the runtime allows) reads what
// the buffer holds at that moment.
inline HRESULT LockRange(std::vector<uint8_t>& bytes, uint32_t* lock_count, UINT offset, UINT size, void** data,
                         const char* call) {
  if (!data) return Fail(D3DERR_INVALIDCALL, call, "null pointer");
  *data = nullptr;
  if (size == 0 && offset == 0)
    size = UINT(bytes.size());
  else if (size == 0)
    size = offset < bytes.size() ? UINT(bytes.size() - offset) : 0;
  if (uint64_t(offset) + size > bytes.size()) return Fail(D3DERR_INVALIDCALL, call, "range outside the buffer");
  *data = bytes.data() + offset;
  ++*lock_count;
  return D3D_OK;
}

}  // namespace lumaveil::d3d9
