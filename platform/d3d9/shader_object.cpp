// Finding the extent of a bytecode stream (the API passes no length).
#include "shader_object.h"

namespace lumaveil::d3d9 {

size_t ShaderLength(const DWORD* words, size_t max_words) {
  size_t i = 1;  // after the version token
  while (i < max_words) {
    uint32_t token = words[i];
    if (token == shader::kEndToken) return i + 1;
    if (token & 0x80000000u) return 0;  // a parameter where an instruction belongs
    i += 1 + shader::TokenLength(token);
  }
  return 0;
}

}  // namespace lumaveil::d3d9
