// ID3DXBuffer: a reference-counted block of bytes. D3DXCreateBuffer is the public way in;
// the helpers here let other D3DX parts return text (compiler messages) without copying
// it twice.
#pragma once

#include <d3dx9core.h>

#include <string_view>

namespace lumaveil::d3dx9 {

// A buffer holding `text` followed by one NUL; its size counts the NUL.
// E_OUTOFMEMORY when the allocation fails, D3DERR_INVALIDCALL for a null out pointer.
HRESULT CreateTextBuffer(std::string_view text, ID3DXBuffer** out);

}  // namespace lumaveil::d3dx9
