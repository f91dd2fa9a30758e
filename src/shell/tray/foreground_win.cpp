#include "shell/tray/foreground_win.h"

#include <optional>

#include "core/base/winapi_handles.h"
#include "core/capture/capture.h"
#include "workflow/flow/flow.h"
#include "workflow/overlay/window_facts_win.h"

namespace {

// The hook's callback has no user data; it runs on the thread that set the hook.
struct Following {
    ActiveWindowTracker* tracker = nullptr;
    const ActiveWindowPort* port = nullptr;
};
thread_local Following following;

void CALLBACK on_foreground(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG, DWORD, DWORD) {
    if (following.tracker == nullptr || event != EVENT_SYSTEM_FOREGROUND || object != OBJID_WINDOW) return;
    note_foreground_window(*following.tracker, from_hwnd(window), *following.port);
}

}  // namespace

ActiveWindowPort live_active_window_port() {
    return {
        .facts = [](WindowHandle window) { return window_facts(to_hwnd(window)); },
        .desktop = [] { return layout_canvas(display_monitors()); },
    };
}

ActiveWindowCapture live_active_window_capture() {
    return {
        .monitor_of =
            [](WindowHandle window) {
                return from_hmonitor(MonitorFromWindow(to_hwnd(window), MONITOR_DEFAULTTOPRIMARY));
            },
        .capture_reads_screen = capture_reads_screen,
        .bring_to_front = [](WindowHandle window) { SetForegroundWindow(to_hwnd(window)); },
        .run_capture_flow =
            [](WindowHandle window, MonitorHandle monitor) {
                return run_capture_flow(CaptureSource{CaptureSource::Window{window}}, monitor, std::nullopt);
            },
    };
}

ForegroundFollower::ForegroundFollower(ActiveWindowTracker& tracker, const ActiveWindowPort& port) {
    following = Following{&tracker, &port};
    // Out of context: no DLL goes into other processes, and the callback comes on
    // this thread. Our own windows coming to the front are not reported at all.
    hook_ = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, on_foreground, 0, 0,
                            WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    note_foreground_window(tracker, from_hwnd(GetForegroundWindow()), port);
}

ForegroundFollower::~ForegroundFollower() {
    if (hook_ != nullptr) UnhookWinEvent(hook_);
    following = Following{};
}
