// The frame timer and the frame-rate counter. Every frame-time quantity is a 32-bit float
// rounded at each step; counter values are 64-bit integers.
#include <cmath>

#include "app/app.h"
#include "timing/timing.h"

namespace {

const int kHistorySize = 50;

bool g_timerInitialized = false;
LONGLONG g_timerFrequency = 0;  // counts per second
LONGLONG g_timerLastCount = 0;
float g_timerSecondsPerCount = 0.0f;
float g_frameTimeHistory[kHistorySize] = {};  // newest at index 0
int g_frameTimeSampleCount = 0;
float g_averageFrameTime = 0.0f;  // seconds

float g_fpsElapsedTime = 0.0f;  // seconds since the last publication
int g_fpsFrameCount = 0;

LONGLONG ReadCounter() {
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return count.QuadPart;
}

}  // namespace

float GetElapsedTimeInSeconds() {
  if (!g_timerInitialized) {
    g_timerInitialized = true;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    g_timerFrequency = frequency.QuadPart;
    g_timerLastCount = ReadCounter();
    g_timerSecondsPerCount = 1.0f / static_cast<float>(g_timerFrequency);
  }

  const LONGLONG currentCount = ReadCounter();
  const LONGLONG delta = currentCount - g_timerLastCount;
  g_timerLastCount = currentCount;
  const float elapsed = static_cast<float>(delta) * g_timerSecondsPerCount;

  // A NaN difference fails the comparison and is dropped too.
  const float difference = std::fabs(elapsed - g_averageFrameTime);
  if (difference < 1.0f) {
    for (int i = kHistorySize - 1; i > 0; --i) g_frameTimeHistory[i] = g_frameTimeHistory[i - 1];
    g_frameTimeHistory[0] = elapsed;
    if (g_frameTimeSampleCount < kHistorySize) ++g_frameTimeSampleCount;
  }

  g_averageFrameTime = 0.0f;
  for (int i = 0; i < g_frameTimeSampleCount; ++i) g_averageFrameTime += g_frameTimeHistory[i];
  if (g_frameTimeSampleCount > 0) g_averageFrameTime /= static_cast<float>(g_frameTimeSampleCount);
  return g_averageFrameTime;
}

void UpdateFrameRate(float elapsedSeconds) {
  g_fpsElapsedTime += elapsedSeconds;
  if (g_fpsElapsedTime > 1.0f) {
    g_framesPerSecond = g_fpsFrameCount;
    g_fpsElapsedTime = 0.0f;
    g_fpsFrameCount = 0;
  } else {
    ++g_fpsFrameCount;
  }
}
