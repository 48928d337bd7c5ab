// <crtdbg.h>: the Microsoft C runtime's debug heap and assertion names. There is no debug heap
// here: the flags are accepted and reported back, leak dumps find nothing, and the assertion
// macros are the C library's assert (active unless NDEBUG).
#pragma once

#include <assert.h>

#define _CRTDBG_ALLOC_MEM_DF 0x01
#define _CRTDBG_DELAY_FREE_MEM_DF 0x02
#define _CRTDBG_CHECK_ALWAYS_DF 0x04
#define _CRTDBG_CHECK_CRT_DF 0x10
#define _CRTDBG_LEAK_CHECK_DF 0x20
#define _CRTDBG_REPORT_FLAG -1

#define _ASSERT(expr) assert(expr)
#define _ASSERTE(expr) assert(expr)

// Returns the flags in effect before the call (_CRTDBG_REPORT_FLAG: only reads them).
inline int _CrtSetDbgFlag(int flags) {
  static int current = _CRTDBG_ALLOC_MEM_DF;
  const int before = current;
  if (flags != _CRTDBG_REPORT_FLAG) current = flags;
  return before;
}
// No debug heap, so no leaks are reported: FALSE.
inline int _CrtDumpMemoryLeaks(void) { return 0; }
