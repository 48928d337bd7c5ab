// Included from ../../include_paths.fx; names its neighbours relative to that file, and
// one in <> with Windows separators.
#include "include_paths/common.fxh"
#include "direction.fxh"
#include <..\lighting\..\strength.fxh>
float4 Shade(float3 n) { return float4(LightColour * Strength * saturate(dot(n, LightDirection)), 1); }
