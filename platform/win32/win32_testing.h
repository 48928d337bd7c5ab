// Hooks for the Win32 layer's own tests and the entry point (not for the application).
#pragma once

namespace lumaveil::win32 {

// Drops every window, class, queued message, capture, script and frame count without sending
// messages, and reads the LUMAVEIL_* variables again (LUMAVEIL_SCRIPT at the next pump). SDL
// stays initialised.
void ResetForTesting();

// Destroys the remaining SDL windows (end of the process).
void ShutdownPlatform();

}  // namespace lumaveil::win32
