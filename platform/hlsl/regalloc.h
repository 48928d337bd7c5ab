// Back end of one shader: temporary register allocation (linear scan
// over live ranges, loops extending the ranges that cross them) and encoding into bytecode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ir.h"

namespace lumaveil::hlsl {

struct RegAllocResult {
  std::vector<uint32_t> words;  // the encoded program
  uint32_t temps_needed = 0;    // physical temporaries the program needs
  uint32_t slots = 0;           // instruction slots (arithmetic and flow control)
  uint32_t tex_slots = 0;       // texture instruction slots (texld*, texkill)
  bool reads_too_deep = false;  // the registers found chain texture reads past third order
};

// Fails when more than max_temps temporaries are needed (temps_needed says how many), when
// dependent reads are limited and no assignment found keeps them to third order
// (reads_too_deep), or the program is malformed (error says why).
bool AllocateAndEncode(IrProgram& prog, uint32_t max_temps, RegAllocResult* out, std::string* error);

}  // namespace lumaveil::hlsl
