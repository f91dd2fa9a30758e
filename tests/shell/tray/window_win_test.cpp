// The tray window when the user's session ends: the system's messages sent to it as
// to every top-level window, with work registered that is still writing its file.
#include "shell/tray/window_win.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/base/session_end.h"

using namespace std::chrono_literals;

TEST(TrayWindow, ASessionThatEndsWaitsForTheWorkStillWritingAndACancelledOneStopsNothing) {
    TrayWindowState state;
    Result<HWND> window = create_tray_window(&state);
    ASSERT_TRUE(window) << fmt::format("{:#}", window.error());
    // Work that finishes 300 ms after it is asked to stop (an auto-copy worker writes
    // its PNG without being asked).
    std::atomic<bool> asked{false};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 500 && !asked; ++i) std::this_thread::sleep_for(10ms);
        if (asked) std::this_thread::sleep_for(300ms);
        done = true;
    });
    SessionEnd& session_end = process_session_end();
    const std::uint64_t id = session_end.add({[&] { asked = true; }, [&] { return done.load(); }});

    EXPECT_EQ(SendMessageW(*window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    SendMessageW(*window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
    EXPECT_FALSE(asked);
    EXPECT_FALSE(session_end.ending());

    const auto start = std::chrono::steady_clock::now();
    SendMessageW(*window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    // Returned once the work had finished, well within the deadline.
    EXPECT_TRUE(asked);
    EXPECT_TRUE(done);
    EXPECT_LT(std::chrono::steady_clock::now() - start, session_end_limit);
    session_end.remove(id);
    worker.join();
    DestroyWindow(*window);
}
