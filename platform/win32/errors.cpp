// Thread last-error value and the debug trace of API failures.
#include "state.h"

#include <cstdio>

namespace {
thread_local DWORD t_last_error = 0;
}

namespace lumaveil::win32 {

void Fail(DWORD code, const char* call, const char* why) {
  t_last_error = code;
#ifndef NDEBUG
  std::fprintf(stderr, "win32: %s: %s\n", call, why);
#else
  (void)call;
  (void)why;
#endif
}

}  // namespace lumaveil::win32

DWORD WINAPI GetLastError(void) { return t_last_error; }
void WINAPI SetLastError(DWORD dwErrCode) { t_last_error = dwErrCode; }
