// The tray window told that the user's session ends while nothing records, and a
// recording made afterwards: the user cancelled the restart on the system's
// shutdown screen, and no WM_ENDSESSION FALSE came.
#include "shell/tray/window_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/session_end.h"
#include "support/session_rig_win.h"

TEST(TrayWindowSessionEnd, ARecordingAfterAnEndThatWasCancelledRecordsItsWholeLength) {
    TrayWindowState tray;
    Result<HWND> window = create_tray_window(&tray);
    ASSERT_TRUE(window) << fmt::format("{:#}", window.error());
    EXPECT_EQ(SendMessageW(*window, WM_QUERYENDSESSION, 0, 0), TRUE);
    SendMessageW(*window, WM_ENDSESSION, TRUE, 0);
    EXPECT_FALSE(process_session_end().ending());

    // A recording over the process's own session end, as the tray's recordings are.
    SessionRig rig;
    rig.hooks.toolbar.session_end = &process_session_end();
    fake_mf::FakeSinkWriter& writer = rig.recorder.writer;
    std::size_t taken = 0;
    Status ran = rig.run([&](HWND toolbar) {
        // It records on until the user stops it, 12 frames on.
        EXPECT_TRUE(wait_until([&] { return frames_taken(rig.recorder.world) >= 15; }));
        EXPECT_TRUE(IsWindow(toolbar));
        taken = frames_taken(rig.recorder.world);
        PostMessageW(toolbar, WM_CLOSE, 0, 0);
    });
    ASSERT_TRUE(ran) << fmt::format("{:#}", ran.error());
    EXPECT_GE(taken, 15u);
    EXPECT_GE(writer.written.size(), 15u);
    EXPECT_EQ(std::count(writer.calls.begin(), writer.calls.end(), "Finalize"), 1);
    // A normal end: the GIF, the summary, the clipboard and "Recording saved".
    const std::vector<std::string> entries = rig.entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0], "gif");
    ASSERT_TRUE(entries[1].starts_with("recorded ")) << entries[1];
    EXPECT_GE(std::stoul(entries[1].substr(9)), taken);
    EXPECT_EQ(entries[2], "copy");
    EXPECT_EQ(entries[3], "window");
    writer.written.clear();
    EXPECT_EQ(rig.recorder.world.unbalanced(), std::vector<std::string>{});
    DestroyWindow(*window);
}
