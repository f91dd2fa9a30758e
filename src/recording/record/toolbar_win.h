#pragma once
// The recording toolbar window (_win.cpp only).
#include <windows.h>

#include <functional>
#include <memory>

#include "core/base/error.h"
#include "core/base/session_end.h"
#include "recording/record/records.h"

inline constexpr wchar_t recording_toolbar_class[] = L"zandroval_recui";

// What the toolbar does when the user's session ends.
struct ToolbarServices {
    // ShutdownBlockReasonCreate and ShutdownBlockReasonDestroy for the toolbar's
    // window, called on its own thread; failures are ignored.
    std::function<void(HWND window, const wchar_t* reason)> block_shutdown;
    std::function<void(HWND window)> unblock_shutdown;
    // The clock and sleeper of the wait for the recording.
    SessionEndTiming timing;
    // Where the session's work is registered: the process's own.
    SessionEnd* session_end = nullptr;
};

// user32's calls, the steady clock and process_session_end.
ToolbarServices real_toolbar_services();

// Shows the toolbar at the bottom of the monitor's work area, left out of screen
// captures, and runs the calling thread's message loop until it closes: Stop, Esc,
// WM_CLOSE from outside, or the state's stop flag seen by its 250 ms timer. A
// failure to make the window is the platform's error. While the recording runs,
// WM_QUERYENDSESSION sets the reason "Saving the recording" and answers TRUE;
// WM_ENDSESSION ends the session's work through services.session_end (the
// recording's stop included) when the session ends, and drops the reason either way.
Status run_recording_toolbar(const std::shared_ptr<RecordingState>& state, HMONITOR monitor,
                             const ToolbarServices& services = real_toolbar_services());

LRESULT CALLBACK recording_toolbar_proc(HWND window, UINT message, WPARAM wp, LPARAM lp);
