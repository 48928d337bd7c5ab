// KERNEL32: version, performance counter and the millisecond clocks built on it (including
// WINMM's timeGetTime), sleeping, the module handle, debug output, MulDiv, CPU affinity and the
// pseudo-handles.
#include "state.h"

#include <mmsystem.h>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace lumaveil::win32 {
namespace {

constexpr LONGLONG kCounterHz = 10000000;  // 100 ns ticks, what current Windows reports
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(LONG_PTR(-1));
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(LONG_PTR(-2));

// Bits in an affinity mask: 64, or 32 where pointers are 32-bit (WebAssembly), as on Windows.
constexpr int kMaskBits = int(sizeof(DWORD_PTR) * 8);

DWORD_PTR MaskFromSet(const cpu_set_t& set) {
  DWORD_PTR mask = 0;
  for (int cpu = 0; cpu < kMaskBits; ++cpu)
    if (CPU_ISSET(cpu, &set)) mask |= DWORD_PTR(1) << cpu;
  return mask;
}

DWORD_PTR ThreadMask() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (pthread_getaffinity_np(pthread_self(), sizeof(set), &set) != 0) return 0;
  return MaskFromSet(set);
}

DWORD_PTR g_process_mask = 0;  // the process's mask as it started (see RecordProcessAffinity)

}  // namespace

void RecordProcessAffinity() {
  if (g_process_mask) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) g_process_mask = MaskFromSet(set);
}

uint64_t CounterTicksPerFrame() { return uint64_t(GetConfig().frame_ms) * (kCounterHz / 1000); }

uint64_t Milliseconds() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return uint64_t(counter.QuadPart) / uint64_t(kCounterHz / 1000);
}

}  // namespace lumaveil::win32

using namespace lumaveil::win32;

// Windows 7 SP1 (6.1, build 7601), the system Direct3D 9 and D3DX 9 applications of this kind were
// written for and tested on. Encoded as documented: low byte major, next byte minor, high word
// build; bit 31 clear marks the NT family.
DWORD WINAPI GetVersion(void) { return DWORD(6) | DWORD(1) << 8 | DWORD(7601) << 16; }

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (!lpFrequency) {
    Fail(ERROR_INVALID_PARAMETER, "QueryPerformanceFrequency", "null pointer");
    return FALSE;
  }
  lpFrequency->QuadPart = kCounterHz;
  return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (!lpPerformanceCount) {
    Fail(ERROR_INVALID_PARAMETER, "QueryPerformanceCounter", "null pointer");
    return FALSE;
  }
  if (GetConfig().frame_ms > 0) {
    // Deterministic time: exactly LUMAVEIL_FRAME_MS per presented frame and nothing in between.
    lpPerformanceCount->QuadPart = LONGLONG(PresentedFrames() * CounterTicksPerFrame());
    return TRUE;
  }
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  lpPerformanceCount->QuadPart = LONGLONG(ts.tv_sec) * kCounterHz + ts.tv_nsec / 100;
  return TRUE;
}

DWORD WINAPI GetTickCount(void) { return DWORD(Milliseconds()); }

ULONGLONG WINAPI GetTickCount64(void) { return Milliseconds(); }

DWORD WINAPI timeGetTime(void) { return DWORD(Milliseconds()); }

MMRESULT WINAPI timeBeginPeriod(UINT uPeriod) { return uPeriod ? TIMERR_NOERROR : TIMERR_NOCANDO; }

MMRESULT WINAPI timeEndPeriod(UINT uPeriod) { return uPeriod ? TIMERR_NOERROR : TIMERR_NOCANDO; }

void WINAPI Sleep(DWORD dwMilliseconds) {
  timespec ts{time_t(dwMilliseconds / 1000), long(dwMilliseconds % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

namespace lumaveil::win32 {
std::string& ProcessCommandLine() {
  static std::string line;
  return line;
}
}  // namespace lumaveil::win32

LPSTR WINAPI GetCommandLineA(void) { return ProcessCommandLine().data(); }

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
  if (lpModuleName) {
    Fail(ERROR_MOD_NOT_FOUND, "GetModuleHandleA", "only the program's own module (NULL) is known");
    return nullptr;
  }
  return ProgramModule();
}

void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
  if (!lpOutputString) return;
  std::fputs(lpOutputString, stderr);
  std::fflush(stderr);
}

int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) {
  if (nDenominator == 0) return -1;
  int64_t product = int64_t(nNumber) * nNumerator;
  bool negative = (product < 0) != (nDenominator < 0);
  uint64_t magnitude = product < 0 ? uint64_t(-product) : uint64_t(product);
  uint64_t divisor = nDenominator < 0 ? uint64_t(-int64_t(nDenominator)) : uint64_t(nDenominator);
  uint64_t quotient = (magnitude + divisor / 2) / divisor;  // half away from zero
  if (quotient > (negative ? uint64_t(INT32_MAX) + 1 : uint64_t(INT32_MAX))) return -1;
  return negative ? int(-int64_t(quotient)) : int(quotient);
}

HANDLE WINAPI GetCurrentProcess(void) { return kCurrentProcess; }
HANDLE WINAPI GetCurrentThread(void) { return kCurrentThread; }

BOOL WINAPI CloseHandle(HANDLE hObject) {
  // The pseudo-handles are the only kernel handles the platform hands out; closing them is a no-op.
  if (hObject == kCurrentProcess || hObject == kCurrentThread) return TRUE;
  Fail(ERROR_INVALID_HANDLE, "CloseHandle", "not a handle of this process");
  return FALSE;
}

BOOL WINAPI GetProcessAffinityMask(HANDLE hProcess, PDWORD_PTR lpProcessAffinityMask, PDWORD_PTR lpSystemAffinityMask) {
  if (hProcess != kCurrentProcess) {
    Fail(ERROR_INVALID_HANDLE, "GetProcessAffinityMask", "only the current process is known");
    return FALSE;
  }
  if (!lpProcessAffinityMask || !lpSystemAffinityMask) {
    Fail(ERROR_INVALID_PARAMETER, "GetProcessAffinityMask", "null pointer");
    return FALSE;
  }
  RecordProcessAffinity();
  long configured = sysconf(_SC_NPROCESSORS_CONF);
  if (configured < 1) configured = 1;
  DWORD_PTR system = configured >= kMaskBits ? ~DWORD_PTR(0) : (DWORD_PTR(1) << configured) - 1;
  *lpProcessAffinityMask = g_process_mask;
  *lpSystemAffinityMask = system | g_process_mask;
  return TRUE;
}

DWORD_PTR WINAPI SetThreadAffinityMask(HANDLE hThread, DWORD_PTR dwThreadAffinityMask) {
  if (hThread != kCurrentThread) {
    Fail(ERROR_INVALID_HANDLE, "SetThreadAffinityMask", "only the current thread is known");
    return 0;
  }
  RecordProcessAffinity();
  if (!dwThreadAffinityMask || (dwThreadAffinityMask & ~g_process_mask)) {
    Fail(ERROR_INVALID_PARAMETER, "SetThreadAffinityMask", "mask is empty or not within the process mask");
    return 0;
  }
  DWORD_PTR previous = ThreadMask();
  if (!previous) {
    Fail(ERROR_INVALID_PARAMETER, "SetThreadAffinityMask", "cannot read the thread's mask");
    return 0;
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0; cpu < kMaskBits; ++cpu)
    if (dwThreadAffinityMask & (DWORD_PTR(1) << cpu)) CPU_SET(cpu, &set);
  if (pthread_setaffinity_np(pthread_self(), sizeof(set), &set) != 0) {
    Fail(ERROR_INVALID_PARAMETER, "SetThreadAffinityMask", "no usable CPU in the mask");
    return 0;
  }
  return previous;
}
