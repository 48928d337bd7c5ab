#define FEATURE 3
#if FEATURE > 2
#error FEATURE levels above 2 are not supported
#endif
#include "does_not_exist.fxh"
// expect: error X1003 at 3,1
// expect: error X1507 at 5,2
