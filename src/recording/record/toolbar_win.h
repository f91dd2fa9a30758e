#pragma once
// The recording toolbar window (_win.cpp only).
#include <windows.h>

#include <memory>

#include "core/base/error.h"
#include "recording/record/records.h"

inline constexpr wchar_t recording_toolbar_class[] = L"zandroval_recui";

// Shows the toolbar at the bottom of the monitor's work area, left out of screen
// captures, and runs the calling thread's message loop until it closes: Stop, Esc,
// WM_CLOSE from outside, or the state's stop flag seen by its 250 ms timer. A
// failure to make the window is the platform's error.
Status run_recording_toolbar(const std::shared_ptr<RecordingState>& state, HMONITOR monitor);

LRESULT CALLBACK recording_toolbar_proc(HWND window, UINT message, WPARAM wp, LPARAM lp);
