// Frame timing: a smoothed frame time from the performance counter and the
// frames-per-second figure it drives.
#pragma once

// The mean of up to the last 50 accepted frame intervals, in seconds; an interval one
// second or more away from the current mean is dropped.
float GetElapsedTimeInSeconds();
// Adds the smoothed frame time to a running total and publishes g_framesPerSecond once
// the total passes one second.
void UpdateFrameRate(float elapsedSeconds);
