// The recording toolbar on the desktop, with a recording state and no recorder:
// where it sits, what it shows, and the ways it closes. And "--record-test", whose
// recorder under Wine fails at the device wrapping and closes the toolbar itself.
#include "recording/record/toolbar_win.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "recording/record/toolbar.h"
#include "support/desktop_win.h"
#include "support/process_win.h"

namespace {

using namespace std::chrono_literals;

// Runs the toolbar on this thread while `act` works on it from another.
Status run_with(const std::shared_ptr<RecordingState>& state, const std::function<void(HWND)>& act) {
    std::thread actor([&] {
        HWND window = wait_for_shown_window(recording_toolbar_class);
        ASSERT_NE(window, nullptr);
        act(window);
    });
    HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    Status shown = run_recording_toolbar(state, primary);
    actor.join();
    return shown;
}

std::shared_ptr<RecordingState> fresh_state() {
    return std::make_shared<RecordingState>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()));
}

}  // namespace

TEST(RecordingToolbarWindow, ShowsAtTheBottomOfTheWorkAreaAndEscEndsIt) {
    const auto state = fresh_state();
    Status shown = run_with(state, [](HWND window) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
        const ToolbarPosition at =
            toolbar_position(Rect{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom});
        RECT r{};
        GetWindowRect(window, &r);
        EXPECT_EQ(r.left, at.x);
        EXPECT_EQ(r.top, at.y);
        EXPECT_EQ(r.right - r.left, toolbar_width);
        EXPECT_EQ(r.bottom - r.top, toolbar_height);
        wchar_t title[32] = {};
        GetWindowTextW(window, title, 32);
        EXPECT_STREQ(title, L"Recording");
        EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
        // The hover state shows on the Stop button.
        PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(120, 20));
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(save_screenshot_of("recording-toolbar.png", window));
        PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    EXPECT_TRUE(shown.has_value());
    EXPECT_EQ(FindWindowW(recording_toolbar_class, nullptr), nullptr);
}

TEST(RecordingToolbarWindow, ClosesOnWmCloseFromOutsideAndOnTheRecordersStop) {
    EXPECT_TRUE(run_with(fresh_state(), [](HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); }).has_value());
    const auto state = fresh_state();
    // The recorder failing sets stop; the next 250 ms tick closes the toolbar.
    EXPECT_TRUE(run_with(state, [&](HWND) { state->stop = true; }).has_value());
    EXPECT_EQ(FindWindowW(recording_toolbar_class, nullptr), nullptr);
}

// A quit meant for an outer loop (the tray's) ends the toolbar's loop with the window
// still standing: the window must go before the state it reads, and the quit must
// still reach the outer loop.
TEST(RecordingToolbarWindow, AQuitForTheOuterLoopClosesTheWindowAndIsPostedAgain) {
    const DWORD thread = GetCurrentThreadId();
    Status shown = run_with(fresh_state(), [thread](HWND) { PostThreadMessageW(thread, WM_QUIT, 7, 0); });
    EXPECT_TRUE(shown.has_value());
    EXPECT_EQ(FindWindowW(recording_toolbar_class, nullptr), nullptr);
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST(RecordTestCommand, FailsCleanlyWhereWineLacksTheCaptureInterop) {
    const ProcessResult result = run_process(zandroval_exe(), {L"--record-test", L"30"}, 60s);
    ASSERT_FALSE(result.timed_out);
    EXPECT_EQ(result.exit_code, 1u);
    EXPECT_EQ(first_line(result.stderr_text).rfind("Error: CreateDirect3D11DeviceFromDXGIDevice is not available", 0),
              0u)
        << result.stderr_text;
}
