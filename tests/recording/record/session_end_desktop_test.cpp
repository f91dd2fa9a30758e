// A recording while the user's session ends, under Wine with the capture service
// and the sink writer faked: the system's messages are sent to the recording's
// toolbar mid-recording, as the system sends them to every top-level window.
#include "recording/record/session_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/base/clock.h"
#include "core/base/winapi.h"
#include "support/desktop_win.h"
#include "support/faked_recorder_win.h"

namespace {

using namespace std::chrono_literals;

// Frames closed so far: the pool's frames that the recorder has taken.
std::size_t frames_taken(const FakeCaptureWorld& world) {
    const std::vector<std::string> calls = world.calls();
    return std::size_t(std::count_if(calls.begin(), calls.end(), [](const std::string& c) {
        return c.starts_with("frame") && c.ends_with(".Close");
    }));
}

bool wait_until(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// A session around a faked recorder whose pool gives a frame every 100 ms of its
// clock, which runs at most four times as fast as the real one; the reason calls,
// the finish and a session end of its own journalled.
struct SessionRig {
    FakedRecorder recorder;
    SessionEnd session_end;
    std::mutex mutex;
    std::vector<std::string> journal;
    RecordingSessionHooks hooks;

    SessionRig() {
        recorder.real_pause = true;
        recorder.hooks.probe_audio = [](AudioSource) { return std::optional<DeviceMixFormat>(); };
        for (int k = 0; k < 1200; ++k)
            recorder.world.add_frame({.seed = std::uint8_t(k), .system_relative_time = 1'000'000 + k * 1'000'000LL});
        hooks.recorder = recorder.hooks;
        hooks.toolbar = ToolbarServices{
            .block_shutdown = [this](HWND window,
                                     const wchar_t* reason) { note(window, "block " + utf8_from_wide_lossy(reason)); },
            .unblock_shutdown = [this](HWND window) { note(window, "unblock"); },
            .timing = steady_session_end_timing(),
            .session_end = &session_end,
        };
        hooks.finish = SessionFinishServices{
            [this](const GifFrameList&, const std::u16string&) -> Status {
                note(nullptr, "gif");
                return {};
            },
            [this](const std::string& line) { note(nullptr, line.substr(0, line.find(" frames"))); },
            [this](const std::u16string&) -> Status {
                note(nullptr, "copy");
                return {};
            },
            [this](const std::u16string&, const std::optional<std::u16string>&, std::uint32_t, std::uint64_t,
                   MonitorHandle) { note(nullptr, "window"); },
            monotonic_now,
        };
    }

    // Entries for the toolbar's window say "toolbar"; others say nothing of a window.
    void note(HWND window, std::string entry) {
        std::lock_guard lock(mutex);
        if (window != nullptr)
            entry = (window == FindWindowW(recording_toolbar_class, nullptr) ? "toolbar " : "other ") + entry;
        journal.push_back(std::move(entry));
    }
    std::vector<std::string> entries() {
        std::lock_guard lock(mutex);
        return journal;
    }

    // Runs the session on this thread while act works on its toolbar from another.
    Status run(const std::function<void(HWND)>& act) {
        CaptureTarget target;
        target.kind = CaptureTarget::window_kind;
        target.handle = reinterpret_cast<std::uintptr_t>(GetDesktopWindow());
        std::thread actor([&] {
            HWND toolbar = wait_for_shown_window(recording_toolbar_class);
            ASSERT_NE(toolbar, nullptr);
            // Recording for a while: some frames taken.
            ASSERT_TRUE(wait_until([&] { return frames_taken(recorder.world) >= 3; }));
            act(toolbar);
            // A recording that nothing stopped is stopped here: the test then fails
            // on its checks instead of waiting for ever.
            for (int i = 0; i < 300 && IsWindow(toolbar); ++i) std::this_thread::sleep_for(10ms);
            if (IsWindow(toolbar)) PostMessageW(toolbar, WM_CLOSE, 0, 0);
        });
        Status ran = run_recording_session(target, true, hooks);
        actor.join();
        return ran;
    }
};

}  // namespace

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
        // toolbar still stands, and the writer is finalized.
        EXPECT_TRUE(IsWindow(toolbar));
        EXPECT_TRUE(rig.session_end.ending());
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
