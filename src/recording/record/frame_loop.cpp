#include "recording/record/frame_loop.h"

#include <algorithm>

#include "recording/record/gif_selection.h"

namespace {

class FrameLoop {
public:
    FrameLoop(const FrameLoopSetup& setup, FrameLoopPorts& ports, RecordingState& state)
        : setup_(setup),
          ports_(ports),
          state_(state),
          gif_(std::uint32_t(setup.geometry.width), std::uint32_t(setup.geometry.height),
               gif_size(setup.geometry.width, setup.geometry.height)) {
        if (setup.audio) track_.emplace(*setup.audio, ports.sink);
    }

    Status run() {
        while (!state_.stop.load()) {
            auto time = ports_.frames.next_frame();
            if (!time) return fail(std::move(time).error());
            if (!*time) {
                if (Status idle = on_empty_poll(); !idle) return idle;
                ports_.sleep(std::chrono::milliseconds(4));
                continue;
            }
            Status step = take_frame(**time);
            ports_.frames.release_frame();
            if (!step) return step;
        }
        return end_tracks();
    }

    GifFrameList gif_frames() && { return std::move(gif_).finish(gif_stop_); }

private:
    Status take_frame(std::int64_t time) {
        if (!started_) t0_ = time;
        started_ = true;
        const std::int64_t rel = std::max<std::int64_t>(time - t0_, 0);
        if (state_.frames_written.load() != 0 && rel - gate_last_ < frame_gate) {
            // Dropped by the gate, but still the newest picture: when the screen
            // stands still after it, this is the frame that the repeats show. The
            // source keeps a copy; its rows are read only when a repeat needs them.
            // A copy given up leaves the newest written frame as the one shown.
            auto kept = ports_.frames.keep_frame();
            if (!kept) return fail(std::move(kept).error());
            newest_kept_in_source_ = *kept;
            return {};
        }

        auto mapped = ports_.frames.map_frame();
        if (!mapped) return fail(std::move(mapped).error());
        std::vector<std::uint8_t> pixels = frame_pixels(*mapped);
        ports_.frames.unmap_frame();
        return write_captured(std::move(pixels), rel);
    }

    // A captured picture written at rel: it counts as a written frame, brings the
    // sound up to it, may become a GIF frame and restarts the gate.
    Status write_captured(std::vector<std::uint8_t> pixels, std::int64_t rel) {
        // Capture stamps a frame when it was rendered, which can be before a repeat
        // already written: sample times never go back.
        const std::int64_t sample_time = newest_sample_ && rel <= *newest_sample_ ? *newest_sample_ + 1 : rel;
        if (Status written = ports_.sink.write_video(pixels, sample_time, video_sample_duration); !written)
            return written;
        newest_sample_ = sample_time;
        state_.frames_written.fetch_add(1);
        if (Status audio = write_audio(sample_time, audio_silence_lag); !audio) return audio;
        if (setup_.record_gif) gif_.written(pixels, sample_time);
        gate_last_ = rel;
        newest_pixels_ = std::move(pixels);
        newest_kept_in_source_ = false;
        return {};
    }

    // The recorded area of a mapped texture, in the encode size.
    std::vector<std::uint8_t> frame_pixels(const MappedFrameView& mapped) const {
        return copy_frame_pixels(mapped, setup_.geometry);
    }

    // Nothing new on screen: a gated frame that is still the newest is written once
    // the gate opens (so the last picture of a movement is not held back until the
    // repeat); keep the sound going and, after 100 ms, show the newest frame again.
    Status on_empty_poll() {
        if (!newest_sample_) return {};
        const std::int64_t now = clock_rel();
        if (newest_kept_in_source_ && now >= gate_last_ + frame_gate) {
            auto mapped = ports_.frames.map_kept();
            if (!mapped) return fail(std::move(mapped).error());
            std::vector<std::uint8_t> pixels = frame_pixels(*mapped);
            ports_.frames.unmap_frame();
            if (Status written = write_captured(std::move(pixels), gate_last_ + frame_gate); !written) return written;
        }
        if (now > *newest_sample_ + still_repeat_interval) {
            // The screen has come to rest: the GIF shows where the movement ended.
            if (setup_.record_gif) gif_.hold_newest(newest_pixels_);
            if (Status repeated = write_newest(*newest_sample_ + still_repeat_interval); !repeated) return repeated;
        }
        return write_audio(now, audio_silence_lag);
    }

    // The stop: all sound that came, silence up to 60 ms before the stop, and the
    // newest frame at the stop time, so the file ends where the recording did.
    Status end_tracks() {
        if (!newest_sample_) return {};
        const std::int64_t stop = clock_rel();
        if (Status audio = write_audio(stop, audio_lag_limit); !audio) return audio;
        // A recording stopped within 60 ms still gets one block: the MPEG-4 sink may
        // refuse to finalize a stream without samples.
        if (track_ && track_->frames() == 0) {
            if (Status s = track_->write_silence_block(); !s) return s;
        }
        if (setup_.record_gif) gif_.hold_newest(newest_pixels_);
        gif_stop_ = std::max(stop, *newest_sample_);
        if (stop > *newest_sample_) return write_newest(stop);
        return {};
    }

    Status write_newest(std::int64_t sample_time) {
        if (newest_kept_in_source_) {
            auto mapped = ports_.frames.map_kept();
            if (!mapped) return fail(std::move(mapped).error());
            newest_pixels_ = frame_pixels(*mapped);
            ports_.frames.unmap_frame();
            newest_kept_in_source_ = false;
        }
        if (Status written = ports_.sink.write_video(newest_pixels_, sample_time, video_sample_duration); !written)
            return written;
        newest_sample_ = sample_time;
        return {};
    }

    // The clock relative to the first frame; 0 before it.
    std::int64_t clock_rel() const { return std::max<std::int64_t>(ports_.now() - t0_, 0); }

    // The waiting blocks, each by its time, then silence while the audio clock
    // lags time by more than lag.
    Status write_audio(std::int64_t time, std::int64_t lag) {
        if (!track_) return {};
        while (std::optional<TimedAudioBlock> block = ports_.take_audio_block()) {
            if (Status s = track_->place(*block, t0_); !s) return s;
        }
        return track_->fill_silence(time - lag);
    }

    const FrameLoopSetup& setup_;
    FrameLoopPorts& ports_;
    RecordingState& state_;
    GifFrameSelection gif_;
    // Where the GIF's last frame ends: the file's last sample.
    std::int64_t gif_stop_ = 0;
    std::optional<AudioTrack> track_;
    bool started_ = false;
    std::int64_t t0_ = 0;
    // The gate's own time: the last written captured frame's. Repeats leave it.
    std::int64_t gate_last_ = 0;
    // The newest video sample's time, captured or repeated; none before the first.
    std::optional<std::int64_t> newest_sample_;
    // The newest captured frame: its pixels, or, after a gated frame, a copy that
    // the source keeps until a repeat reads it.
    std::vector<std::uint8_t> newest_pixels_;
    bool newest_kept_in_source_ = false;
};

}  // namespace

Result<GifFrameList> run_frame_loop(const FrameLoopSetup& setup, FrameLoopPorts& ports, RecordingState& state) {
    FrameLoop loop(setup, ports, state);
    if (Status ran = loop.run(); !ran) {
        // Keep what was written playable; the loop's own failure is what counts.
        (void)ports.sink.finalize();
        return fail(std::move(ran).error());
    }
    if (Status finalized = ports.sink.finalize(); !finalized)
        return fail(std::move(finalized).error().context("finalize mp4"));
    ports.frames.close();
    if (state.frames_written.load() == 0) return fail("no frames captured");
    if (!setup.record_gif) return GifFrameList{};
    return std::move(loop).gif_frames();
}
