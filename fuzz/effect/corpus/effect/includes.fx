#include "missing.fxh"
#include "vertex_lighting.fx"
float4 x;
