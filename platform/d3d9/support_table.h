// What the device draws, as one table of state values: the state checks (state_checks.cpp)
// print the "drawn without" line for a value no drawn row covers, ValidateDevice refuses such
// texture-stage and sampler values, and the caps (caps.cpp) advertise exactly the bits of the
// drawn rows, so the three cannot disagree.
#pragma once

#include <d3d9.h>

#include <cstdint>
#include <span>

namespace lumaveil::d3d9 {

enum class StateKind : uint8_t {
  Render,   // D3DRENDERSTATETYPE
  Sampler,  // D3DSAMPLERSTATETYPE
  Stage,    // D3DTEXTURESTAGESTATETYPE
};

// Values lo..hi of one state (compared after clearing the `ignore` bits, e.g. an argument's
// modifiers), whether the device draws them, and the caps bit that advertises them: `bit`
// itself, or `bit << (value - lo)` for each value when `per_value`.
struct Support {
  StateKind kind;
  DWORD state;
  const char* name;  // the state's D3D name, for the "drawn without" line
  DWORD lo, hi;
  bool drawn;
  DWORD D3DCAPS9::*caps = nullptr;  // null: no caps bit
  DWORD bit = 0;
  bool per_value = false;
  DWORD ignore = 0;

  bool Covers(StateKind k, DWORD s, DWORD value) const {
    const DWORD v = value & ~ignore;
    return k == kind && s == state && v >= lo && v <= hi;
  }
  // The caps bits this row stands for.
  DWORD Bits() const;
};

std::span<const Support> SupportTable();

// Whether the device draws `value` of `state`: a state the table has no rows for draws every
// value; otherwise the row covering the value says (no covering row: not drawn). `*name`
// receives the state's D3D name when the table has rows for it.
bool Drawn(StateKind kind, DWORD state, DWORD value, const char** name = nullptr);

}  // namespace lumaveil::d3d9
