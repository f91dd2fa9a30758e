/*
 * Tests finish_recording_session, which runs once a recording ends, against recording fakes of its
 * services, and checks that recording_files names both outputs with one stamp. Finish holds a
 * RecordingState and hands out a SessionFinishServices. Its callbacks log each call to one list
 * and can be told to fail. They also keep what the done window receives, so each test checks both
 * the order of the steps and their arguments. The step reads frames_written and the start time
 * from the state, and the GIF frames from its own argument.
 */
#include "recording/record/session.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

struct Finish {
    RecordingState state{10s};
    std::vector<std::string> calls;
    bool gif_fails = false;
    bool copy_fails = false;
    std::optional<std::u16string> recdone_gif;
    std::uint64_t recdone_seconds = 0;
    MonitorHandle recdone_monitor = MonitorHandle::none;
    // Returned by the clock callback as the current time. The 900 ms part is what truncating the
    // length to whole seconds drops.
    std::chrono::nanoseconds now = 72s + 900ms;

    // The callbacks capture this Finish by reference, so it must outlive them. In order they are:
    // GIF writing, the summary line, the clipboard copy, the done window and the clock. The GIF
    // and copy callbacks return a failure when their flag is set.
    SessionFinishServices services() {
        return SessionFinishServices{
            [&](const GifFrameList& gif, const std::u16string&) -> Status {
                calls.push_back(fmt::format("gif {}", gif.frames.size()));
                if (gif_fails) return fail("disk full");
                return {};
            },
            [&](const std::string& line) { calls.push_back(line); },
            [&](const std::u16string&) -> Status {
                calls.push_back("copy");
                if (copy_fails) return fail("clipboard busy");
                return {};
            },
            [&](const std::u16string&, const std::optional<std::u16string>& gif, std::uint32_t frames,
                std::uint64_t seconds, MonitorHandle monitor) {
                calls.push_back(fmt::format("window {}", frames));
                recdone_gif = gif;
                recdone_seconds = seconds;
                recdone_monitor = monitor;
            },
            [&] { return now; },
        };
    }
};

// Built once and shared by every test below.
const RecordingFiles files = recording_files(u"C:\\Videos\\Zandroval", "20261216-142501");

}  // namespace

TEST(RecordingSession, FilesShareOneStampInTheVideoFolder) {
    EXPECT_EQ(files.mp4, u"C:\\Videos\\Zandroval\\zandroval-20261216-142501.mp4");
    EXPECT_EQ(files.gif, u"C:\\Videos\\Zandroval\\zandroval-20261216-142501.gif");
}

TEST(RecordingSession, FinishingWritesTheGifSummaryClipboardAndWindowInOrder) {
    Finish finish;
    finish.state.frames_written = 42;
    // Two GIF frames, so the GIF callback logs "gif 2". The 42 in the summary and in the window
    // comes from frames_written, not from this list.
    const GifFrameList frames{std::vector<GifFrame>(2), 0};
    // An arbitrary handle, checked only for reaching the window unchanged.
    const auto toolbar_monitor = MonitorHandle(0x10003);
    ASSERT_TRUE(
        finish_recording_session(finish.state, frames, files, finish.services(), false, toolbar_monitor).has_value());
    EXPECT_EQ(finish.calls, (std::vector<std::string>{
                                "gif 2", "recorded 42 frames -> C:\\Videos\\Zandroval\\zandroval-20261216-142501.mp4",
                                "copy", "window 42"}));
    EXPECT_EQ(finish.recdone_gif, files.gif);
    EXPECT_EQ(finish.recdone_seconds, 62u);              // 72.9 s - 10 s, whole seconds
    EXPECT_EQ(finish.recdone_monitor, toolbar_monitor);  // the window opens where the recording was made
}

TEST(RecordingSession, AFailedGifOrCopyIsSilentAndNoFramesMeansNoGif) {
    // Cases are one frame, an empty list and no list. Each either skips the GIF or has it fail,
    // and the failed copy does not fail the session either. The window then gets no GIF path and 0
    // frames, since frames_written stays 0.
    const std::optional<GifFrameList> cases[] = {GifFrameList{std::vector<GifFrame>(1), 0}, GifFrameList{},
                                                 std::nullopt};
    for (const auto& frames : cases) {
        Finish finish;
        finish.gif_fails = true;
        finish.copy_fails = true;
        ASSERT_TRUE(finish_recording_session(finish.state, frames, files, finish.services()).has_value());
        EXPECT_FALSE(finish.recdone_gif.has_value());
        EXPECT_EQ(finish.calls.back(), "window 0");
    }
}

TEST(RecordingSession, WhileTheUsersSessionEndsOnlyTheSummaryAndTheClipboardFollow) {
    Finish finish;
    finish.state.frames_written = 7;
    // With true for the session-ending argument, the GIF and the window are skipped even though
    // two frames are given.
    ASSERT_TRUE(finish_recording_session(finish.state, GifFrameList{std::vector<GifFrame>(2), 0}, files,
                                         finish.services(), true));
    EXPECT_EQ(finish.calls, (std::vector<std::string>{
                                "recorded 7 frames -> C:\\Videos\\Zandroval\\zandroval-20261216-142501.mp4", "copy"}));
}

TEST(RecordingSession, TheRecordersErrorIsTheSessionsAndNothingElseHappens) {
    Finish finish;
    // An error already set on the state becomes the result before any service runs, so no call is
    // logged.
    finish.state.set_error("set input type (no H.264 encoder?): no encoder");
    auto result =
        finish_recording_session(finish.state, GifFrameList{std::vector<GifFrame>(3), 0}, files, finish.services());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(one_line(result.error()), "set input type (no H.264 encoder?): no encoder");
    EXPECT_TRUE(finish.calls.empty());
}
