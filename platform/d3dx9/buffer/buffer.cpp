// ID3DXBuffer and D3DXCreateBuffer: zero-initialised bytes owned by a COM-style object.
#include "buffer/buffer.h"

#include <atomic>
#include <cstring>
#include <new>

namespace lumaveil::d3dx9 {
namespace {

// IID_IUnknown, {00000000-0000-0000-C000-000000000046}: the only identity asked of a buffer.
bool IsIUnknown(REFIID iid) {
  static const uint8_t kTail[8] = {0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  return iid.Data1 == 0 && iid.Data2 == 0 && iid.Data3 == 0 && std::memcmp(iid.Data4, kTail, 8) == 0;
}

class Buffer final : public ID3DXBuffer {
 public:
  Buffer(unsigned char* bytes, DWORD size) : bytes_(bytes), size_(size) {}

  HRESULT QueryInterface(REFIID riid, void** ppvObj) override {
    if (ppvObj == nullptr) return E_POINTER;
    *ppvObj = nullptr;
    if (!IsIUnknown(riid)) return E_NOINTERFACE;
    AddRef();
    *ppvObj = static_cast<IUnknown*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  LPVOID GetBufferPointer() override { return bytes_; }
  DWORD GetBufferSize() override { return size_; }

 private:
  ~Buffer() override { delete[] bytes_; }

  unsigned char* bytes_;  // size_ bytes (at least one allocated so the pointer is never null)
  DWORD size_;
  std::atomic<ULONG> refs_{1};
};

HRESULT NewBuffer(DWORD size, Buffer** out) {
  auto* bytes = new (std::nothrow) unsigned char[size == 0 ? 1 : size]();
  if (bytes == nullptr) return E_OUTOFMEMORY;
  auto* buffer = new (std::nothrow) Buffer(bytes, size);
  if (buffer == nullptr) {
    delete[] bytes;
    return E_OUTOFMEMORY;
  }
  *out = buffer;
  return D3D_OK;
}

}  // namespace

HRESULT CreateTextBuffer(std::string_view text, ID3DXBuffer** out) {
  if (out == nullptr) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (text.size() >= 0xFFFFFFFFu) return E_OUTOFMEMORY;
  Buffer* buffer = nullptr;
  HRESULT hr = NewBuffer(static_cast<DWORD>(text.size() + 1), &buffer);
  if (FAILED(hr)) return hr;
  if (!text.empty()) std::memcpy(buffer->GetBufferPointer(), text.data(), text.size());
  *out = buffer;
  return D3D_OK;
}

}  // namespace lumaveil::d3dx9

HRESULT WINAPI D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER* ppBuffer) {
  if (ppBuffer == nullptr) return D3DERR_INVALIDCALL;
  *ppBuffer = nullptr;
  lumaveil::d3dx9::Buffer* buffer = nullptr;
  HRESULT hr = lumaveil::d3dx9::NewBuffer(NumBytes, &buffer);
  if (FAILED(hr)) return hr;
  *ppBuffer = buffer;
  return D3D_OK;
}
