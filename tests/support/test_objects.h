// Reference counting for fakes that a test owns: the count is kept for the test to check,
// and the object is never deleted by Release.
#pragma once

#include <d3d9.h>

template <typename Base>
class RefCounted : public Base {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  ULONG refs = 1;
};
