// Compiles only when the caller defines NEEDS_DEFINE (lumaveil-fxc --define NEEDS_DEFINE=1).
#ifndef NEEDS_DEFINE
#error NEEDS_DEFINE is not defined
#endif
float4 PS() : COLOR { return NEEDS_DEFINE; }
technique T { pass { PixelShader = compile ps_2_0 PS(); } }
