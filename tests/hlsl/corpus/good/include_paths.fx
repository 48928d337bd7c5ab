// Includes as effects written on Windows name them: letter case that differs from the
// files on disk, and a path written relative to the top file inside a nested include
// (looked up in the including file's directory first, then in those of the files that
// included it), and an #include <...> name with backslashes.
#include "INCLUDE_PATHS/Lighting/Light.fxh"

float4 PS(float3 n : TEXCOORD0) : COLOR { return Shade(n); }
technique T { pass { PixelShader = compile ps_2_0 PS(); } }
// run: T 0 ps
// in: TEXCOORD0 = 0 0 1
// out: COLOR0 = 0.5 0.25 0.125 1
