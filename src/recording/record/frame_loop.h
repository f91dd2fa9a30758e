#pragma once
// The recorder's frame loop, apart from the platform: frames come from a frame
// source (the capture pool), samples go to a media sink (the MP4 writer), audio
// blocks come from the audio channel, and the capture clock tells the time on the
// frames' own time base. Times are in 100-nanosecond units, relative to the first
// frame taken.
//
// Per frame taken: the first frame fixes time 0; a frame closer than 1/60 s to the
// last written one is not written then, but the source keeps it on the GPU as the
// newest captured frame; a written frame carries its own time (or one unit after
// the newest video sample, when it was captured before that) and a duration of
// 1/30 s. A kept frame that is still the newest when the gate opens again (1/60 s
// after the last written frame, at the first poll once the clock has passed that)
// is read back and written then, at the gate's time, as a captured frame; when the
// source gave its copy up, the newest written frame stands for it. Written frames
// become GIF frames by time (gif_selection.h).
//
// The pool gives frames only when the content changes, so a still screen gives
// none. Once the clock has passed the newest video sample by 100 ms, an empty
// poll writes the newest captured frame again, 100 ms after that sample;
// repeats leave the gate and frames_written alone (and add no picture of their
// own to the GIF).
//
// Sound: after each written frame and on each empty poll (once a frame was
// written) the waiting blocks, already in the encode format, are placed by their
// own time on the audio track (audio_track.h), then silence fills the track while
// it lags the frame's time or the clock by more than 250 ms. At the stop the
// channel is drained, silence fills up to 60 ms before the stop, and the newest
// frame is written once more at the stop time, so the file lasts as long as the
// recording. A track with no sound yet at the stop gets one silence block.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/base/error.h"
#include "recording/audio/channel.h"
#include "recording/mp4/audio_format.h"
#include "recording/mp4/mp4_samples.h"
#include "recording/record/audio_track.h"
#include "recording/record/frame_copy.h"
#include "recording/record/geometry.h"
#include "recording/record/records.h"

inline constexpr std::int64_t frame_gate = 166'666;               // 1/60 s, truncated
inline constexpr std::int64_t audio_lag_limit = 600'000;          // 60 ms, at the stop
inline constexpr std::int64_t still_repeat_interval = 1'000'000;  // 100 ms

class RecordingFrameSource {
public:
    virtual ~RecordingFrameSource() = default;
    // The next frame's capture time; nullopt when the pool has none (or could not
    // say). An error when a frame came but its time could not be read.
    virtual Result<std::optional<std::int64_t>> next_frame() = 0;
    // The current frame's texture, copied and mapped.
    virtual Result<MappedFrameView> map_frame() = 0;
    // Keeps a copy of the current frame's texture without reading it back, for a
    // later map_kept; once it returns, the frame may be let go as usual. False when
    // the copy was given up (a busy GPU did not finish it in time): the source then
    // holds no kept frame at all, an earlier one included.
    virtual Result<bool> keep_frame() = 0;
    // The copy that the last keep_frame kept, mapped.
    virtual Result<MappedFrameView> map_kept() = 0;
    // Ends map_frame or map_kept.
    virtual void unmap_frame() = 0;
    // Lets the current frame go (mapped or not).
    virtual void release_frame() = 0;
    // Closes the session and the pool at the normal end; failures are ignored.
    virtual void close() = 0;
};

class RecordingSink {
public:
    virtual ~RecordingSink() = default;
    // width x height x 4 bytes, blue, green, red, alpha.
    virtual Status write_video(std::span<const std::uint8_t> bgra, std::int64_t time, std::int64_t duration) = 0;
    // Interleaved samples in the encode format; answers the block's duration.
    virtual Result<std::int64_t> write_audio(std::span<const float> samples, std::int64_t time) = 0;
    virtual Status finalize() = 0;
};

struct FrameLoopSetup {
    RecordingGeometry geometry;
    bool record_gif = false;
    // The encode format when the recording has audio.
    std::optional<AudioFormat> audio;
};

struct FrameLoopPorts {
    RecordingFrameSource& frames;
    RecordingSink& sink;
    // The next audio block waiting in the channel; nullopt when it is empty or closed.
    std::function<std::optional<TimedAudioBlock>()> take_audio_block;
    std::function<void(std::chrono::milliseconds)> sleep;
    // The capture clock: the performance counter in 100-ns units, the base of the
    // frames' capture times.
    std::function<std::int64_t()> now;
};

// Runs until state.stop is set, ends the tracks at the stop time, then finalizes
// the sink ("finalize mp4") and closes the source; "no frames captured" when no
// frame was written. A failure of a step
// ends the loop at once; what was written is still finalized (a failure of that is
// ignored) and the error is the step's own. The GIF frames when record_gif is set,
// with the time of the file's last sample as their stop.
Result<GifFrameList> run_frame_loop(const FrameLoopSetup& setup, FrameLoopPorts& ports, RecordingState& state);
