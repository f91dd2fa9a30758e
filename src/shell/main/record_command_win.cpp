// "--record-test [seconds]".
#include <windows.h>

#include <span>
#include <string>
#include <thread>

#include "recording/record/session.h"
#include "recording/record/toolbar_win.h"
#include "shell/main/record_test.h"

Status run_record_test_command(std::span<const std::string> operands) {
    const std::uint64_t seconds = record_test_seconds(operands);
    HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    // Shares nothing with the main thread; the process may end before it wakes.
    std::thread([seconds] {
        stop_recording_later(
            seconds, [](std::chrono::milliseconds ms) { Sleep(DWORD(ms.count())); },
            [] {
                if (HWND toolbar = FindWindowW(recording_toolbar_class, nullptr)) PostMessageW(toolbar, WM_CLOSE, 0, 0);
            });
    }).detach();

    CaptureTarget target;
    target.kind = CaptureTarget::region_kind;
    target.handle = reinterpret_cast<std::uintptr_t>(primary);
    target.rect = Rect{0, 0, 640, 480};
    if (Status recorded = run_recording_session(target, true); !recorded) return recorded;

    // Five seconds for the "Recording saved" window to be seen and used.
    const ULONGLONG until = GetTickCount64() + 5000;
    while (GetTickCount64() < until) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(20);
    }
    return {};
}
