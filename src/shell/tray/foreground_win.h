#pragma once
// Follows the window in front for the tray menu's "Capture active window"
// (_win.cpp only): an out-of-context window-event hook on the calling thread,
// called back while that thread waits for its messages.
#include <windows.h>

#include "shell/tray/active_window.h"

// The port over the live desktop: the overlay's window facts and the monitors now.
ActiveWindowPort live_active_window_port();
// MonitorFromWindow, SetForegroundWindow and run_capture_flow.
ActiveWindowCapture live_active_window_capture();

// Keeps tracker up to date for as long as it lives, seeded with the window in
// front when it starts. One at a time per thread.
class ForegroundFollower {
public:
    ForegroundFollower(ActiveWindowTracker& tracker, const ActiveWindowPort& port);
    ~ForegroundFollower();
    ForegroundFollower(const ForegroundFollower&) = delete;
    ForegroundFollower& operator=(const ForegroundFollower&) = delete;

private:
    HWINEVENTHOOK hook_ = nullptr;
};
