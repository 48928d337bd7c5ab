// Included from ../../include_paths.fx; names its neighbours relative to that file.
#include "include_paths/common.fxh"
#include "direction.fxh"
float4 Shade(float3 n) { return float4(LightColour * saturate(dot(n, LightDirection)), 1); }
