// Included first by every math source: no fused multiply-add contraction, so each result is
// the same float whichever instructions the target offers. Expressions are written out in a
// fixed order for the same reason.
#pragma once

#if defined(__clang__)
#pragma clang fp contract(off)
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif
