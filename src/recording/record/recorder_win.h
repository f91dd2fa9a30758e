#pragma once
// The recorder thread's platform side (_win.cpp only): the services it reaches,
// as hooks that tests replace.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/capture/capture_hooks_win.h"
#include "recording/audio/channel.h"
#include "recording/audio/encode_format.h"
#include "recording/mp4/media_foundation_win.h"
#include "recording/record/pool_frames_win.h"
#include "recording/record/records.h"

struct RecorderHooks {
    // Media Foundation's entry points (the process's table when loaded).
    std::function<Result<const MediaFoundationApi*>()> media_foundation;
    // The audio probe: the device's mix format, or nothing (no sound then).
    std::function<std::optional<DeviceMixFormat>(AudioSource)> probe_audio;
    // Starts the audio capture thread, which sends its blocks in the given encode
    // format; the recorder never waits for it.
    std::function<void(AudioSender, std::shared_ptr<RecordingState>, AudioSource, AudioFormat)> start_audio;
    const CaptureHooks* capture = nullptr;
    // The frame loop's pause between empty polls of the pool.
    std::function<void(std::chrono::milliseconds)> sleep;
    // The capture clock: QueryPerformanceCounter in 100-ns units, the time base of
    // the frames' SystemRelativeTime.
    std::function<std::int64_t()> capture_clock;
    // The device-context calls that copy and read back frames.
    FrameCopyCalls frame_copies;
    // Gives up the time slice while the GPU finishes a kept frame's copy.
    std::function<void()> yield;
};

// The system's services.
RecorderHooks real_recorder_hooks();

// The body of the recorder thread: records job.target into job.mp4_path until
// job.state->stop is set. On failure the error's one-line form is stored in the
// state and stop is set; anything thrown inside (an allocation failure of a large
// frame, say) is stored as "recorder panicked". The GIF frames when record_gif is
// set and the recording succeeded. Sets the state's finished flag last.
std::optional<GifFrameList> recorder_thread(RecorderJob job, const RecorderHooks& hooks);
