#pragma once
// The records that pass between the threads of one recording: the session (main
// thread), the toolbar window, the recorder thread, the audio capture thread and its
// stop watcher, and the GIF export. Data only.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/base/handles.h"
#include "recording/audio/audio_source.h"

// Shared by reference count between the session, the toolbar, the recorder thread
// and the audio stop watcher; the only record shared while a recording runs.
class RecordingState {
public:
    explicit RecordingState(std::chrono::nanoseconds start) : start(start) {}

    // A monotonic instant, taken when the session makes the state; the toolbar's
    // clock and the recording's length count from it.
    const std::chrono::nanoseconds start;
    // Added to by the recorder after every video frame written.
    std::atomic<std::uint32_t> frames_written{0};
    // Set by the session once the toolbar has closed (or the user's session ends),
    // and by the recorder when it fails; read by the recorder, the toolbar's timer
    // and the audio stop watcher.
    std::atomic<bool> stop{false};
    // Set by the recorder thread as its last act, on every path: the file is as
    // final as it gets. What a session that ends waits for, since the join cannot
    // run while a window's handler waits.
    std::atomic<bool> finished{false};

    // Written once, by the recorder, when it fails.
    void set_error(std::string text) {
        std::lock_guard lock(mutex_);
        error_ = std::move(text);
    }
    // Read by the session after the recorder has ended.
    std::optional<std::string> error() const {
        std::lock_guard lock(mutex_);
        return error_;
    }

private:
    mutable std::mutex mutex_;
    std::optional<std::string> error_;
};

// The state's stop flag as the audio threads hold it: a reference that shares the
// state's ownership, so the state lives as long as they do.
inline std::shared_ptr<const std::atomic<bool>> stop_flag(const std::shared_ptr<RecordingState>& state) {
    return {state, &state->stop};
}

// The recorder thread's input, moved into it whole.
struct RecorderJob {
    // kind region: handle is the monitor and rect the region in virtual-screen
    // pixels; any other kind: handle is the window and rect is not read.
    CaptureTarget target;
    std::u16string mp4_path;
    std::shared_ptr<RecordingState> state;
    bool record_gif = false;
    AudioSource audio_source = AudioSource::Off;
};

// One frame of the GIF: RGBA rows top-down, no gap between rows; pixels holds
// exactly width * height * 4 bytes. time is when the recorder wrote it, in 100-ns
// units from the recording's first frame: it shows until the next frame's time.
struct GifFrame {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int64_t time = 0;
};

// The GIF of a recording: its frames in recording order and the time the recording
// stopped, on the frames' time base, where the last frame stops showing.
struct GifFrameList {
    std::vector<GifFrame> frames;
    std::int64_t stop = 0;
};
