// A recording while the user's session ends, under Wine with the capture service
// and the sink writer faked: the system's messages are sent to the recording's
// toolbar mid-recording, as the system sends them to every top-level window.
#include "recording/record/session_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/session_rig_win.h"

TEST(RecordingSessionEnd, SigningOutMidRecordingFinalizesTheFileBeforeTheHandlerReturns) {
    SessionRig rig;
    fake_mf::FakeSinkWriter& writer = rig.recorder.writer;
    std::vector<std::string> calls_at_return;
    std::size_t samples_at_return = 0;
    Status ran = rig.run([&](HWND toolbar) {
        EXPECT_EQ(SendMessageW(toolbar, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
        EXPECT_EQ(rig.entries(), std::vector<std::string>{"toolbar block Saving the recording"});
        EXPECT_FALSE(rig.session_end.ending());
        SendMessageW(toolbar, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        // The handler stopped the recording itself and waited for the file: the
        // toolbar still stands, and the writer is finalized. The end is over once
        // the handler has returned.
        EXPECT_TRUE(IsWindow(toolbar));
        EXPECT_FALSE(rig.session_end.ending());
        calls_at_return = writer.calls;
        samples_at_return = writer.written.size();
        EXPECT_EQ(rig.entries(), (std::vector<std::string>{"toolbar block Saving the recording", "toolbar unblock"}));
    });
    ASSERT_TRUE(ran) << fmt::format("{:#}", ran.error());
    ASSERT_FALSE(calls_at_return.empty());
    EXPECT_EQ(calls_at_return.back(), "Finalize");
    EXPECT_GE(samples_at_return, 3u);
    // Nothing was written after that moment, and the file was finalized once.
    EXPECT_EQ(writer.written.size(), samples_at_return);
    EXPECT_EQ(std::count(writer.calls.begin(), writer.calls.end(), "Finalize"), 1);
    // The summary and the clipboard; no GIF, no "Recording saved" window.
    EXPECT_EQ(rig.entries(), (std::vector<std::string>{"toolbar block Saving the recording", "toolbar unblock",
                                                       "recorded " + std::to_string(samples_at_return - 1), "copy"}));
    EXPECT_EQ(FindWindowW(recording_toolbar_class, nullptr), nullptr);
    writer.written.clear();
    EXPECT_EQ(rig.recorder.world.unbalanced(), std::vector<std::string>{});
}

TEST(RecordingSessionEnd, ACancelledSignOutDropsTheReasonAndTheRecordingGoesOn) {
    SessionRig rig;
    fake_mf::FakeSinkWriter& writer = rig.recorder.writer;
    Status ran = rig.run([&](HWND toolbar) {
        EXPECT_EQ(SendMessageW(toolbar, WM_QUERYENDSESSION, 0, 0), TRUE);
        SendMessageW(toolbar, WM_ENDSESSION, FALSE, 0);
        EXPECT_EQ(rig.entries(), (std::vector<std::string>{"toolbar block Saving the recording", "toolbar unblock"}));
        EXPECT_FALSE(rig.session_end.ending());
        // Still recording: more frames are taken, until the user stops.
        const std::size_t taken = frames_taken(rig.recorder.world);
        EXPECT_TRUE(wait_until([&] { return frames_taken(rig.recorder.world) >= taken + 3; }));
        PostMessageW(toolbar, WM_CLOSE, 0, 0);
    });
    ASSERT_TRUE(ran) << fmt::format("{:#}", ran.error());
    EXPECT_EQ(std::count(writer.calls.begin(), writer.calls.end(), "Finalize"), 1);
    // A normal end: the GIF, the summary, the clipboard and the "Recording saved" window.
    const std::vector<std::string> entries = rig.entries();
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[2], "gif");
    EXPECT_TRUE(entries[3].starts_with("recorded ")) << entries[3];
    EXPECT_EQ(entries[4], "copy");
    EXPECT_EQ(entries[5], "window");
    writer.written.clear();
    EXPECT_EQ(rig.recorder.world.unbalanced(), std::vector<std::string>{});
}
