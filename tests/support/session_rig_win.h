#pragma once
// A recording session around the faked recorder (the capture service and the sink
// writer faked, the real session, toolbar, frame and writer code in between), with
// the toolbar's shutdown reason calls and the finish journalled.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/base/clock.h"
#include "core/base/session_end.h"
#include "core/base/winapi.h"
#include "recording/record/session_win.h"
#include "support/desktop_win.h"
#include "support/faked_recorder_win.h"

// Frames closed so far: the pool's frames that the recorder has taken.
inline std::size_t frames_taken(const FakeCaptureWorld& world) {
    const std::vector<std::string> calls = world.calls();
    return std::size_t(std::count_if(calls.begin(), calls.end(), [](const std::string& c) {
        return c.starts_with("frame") && c.ends_with(".Close");
    }));
}

inline bool wait_until(const std::function<bool()>& done) {
    using namespace std::chrono_literals;
    for (int i = 0; i < 1000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
            for (int i = 0; i < 300 && IsWindow(toolbar); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (IsWindow(toolbar)) PostMessageW(toolbar, WM_CLOSE, 0, 0);
        });
        Status ran = run_recording_session(target, true, hooks);
        actor.join();
        return ran;
    }
};
