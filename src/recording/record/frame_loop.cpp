#include "recording/record/frame_loop.h"

#include <algorithm>

namespace {

class FrameLoop {
public:
    FrameLoop(const FrameLoopSetup& setup, FrameLoopPorts& ports, RecordingState& state)
        : setup_(setup), ports_(ports), state_(state), gif_(gif_size(setup.geometry.width, setup.geometry.height)) {
        if (setup.audio) silence_ = silence_block(*setup.audio);
    }

    Status run() {
        while (!state_.stop.load()) {
            auto time = ports_.frames.next_frame();
            if (!time) return fail(std::move(time).error());
            if (!*time) {
                ports_.sleep(std::chrono::milliseconds(4));
                continue;
            }
            Status step = take_frame(**time);
            ports_.frames.release_frame();
            if (!step) return step;
        }
        return {};
    }

    std::vector<GifFrame> gif_frames() && { return std::move(gif_frames_); }

private:
    Status take_frame(std::int64_t time) {
        if (!started_) t0_ = time;
        started_ = true;
        const std::int64_t rel = std::max<std::int64_t>(time - t0_, 0);
        if (state_.frames_written.load() != 0 && rel - last_ < frame_gate) return {};

        const RecordingGeometry& g = setup_.geometry;
        auto mapped = ports_.frames.map_frame();
        if (!mapped) return fail(std::move(mapped).error());
        const std::vector<std::uint8_t> pixels = copy_frame_pixels(*mapped, g);
        ports_.frames.unmap_frame();

        if (Status written = ports_.sink.write_video(pixels, rel, video_sample_duration); !written) return written;
        const std::uint32_t n = state_.frames_written.fetch_add(1);
        if (setup_.audio) {
            if (Status audio = write_audio(rel); !audio) return audio;
        }
        if (setup_.record_gif && n % 3 == 0 && gif_frames_.size() < gif_frame_limit)
            gif_frames_.push_back(gif_frame_from(pixels, std::uint32_t(g.width), std::uint32_t(g.height), gif_));
        last_ = rel;
        return {};
    }

    Status write_audio(std::int64_t rel) {
        while (std::optional<std::vector<float>> block = ports_.take_audio_block()) {
            if (block->empty()) continue;
            const std::vector<float> out = ports_.resample(*block);
            if (out.empty()) continue;
            if (Status s = write_audio_block(out); !s) return s;
        }
        while (audio_clock_ < rel - audio_lag_limit)
            if (Status s = write_audio_block(silence_); !s) return s;
        return {};
    }

    Status write_audio_block(std::span<const float> samples) {
        auto duration = ports_.sink.write_audio(samples, audio_clock_);
        if (!duration) return fail(std::move(duration).error());
        audio_clock_ += *duration;
        return {};
    }

    const FrameLoopSetup& setup_;
    FrameLoopPorts& ports_;
    RecordingState& state_;
    const GifSize gif_;
    std::vector<float> silence_;
    bool started_ = false;
    std::int64_t t0_ = 0;
    std::int64_t last_ = 0;
    std::int64_t audio_clock_ = 0;
    std::vector<GifFrame> gif_frames_;
};

}  // namespace

std::vector<float> silence_block(const AudioFormat& format) {
    return std::vector<float>(std::size_t(format.sample_rate / 50) * format.channels, 0.0f);
}

Result<std::vector<GifFrame>> run_frame_loop(const FrameLoopSetup& setup, FrameLoopPorts& ports,
                                             RecordingState& state) {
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
    if (!setup.record_gif) return std::vector<GifFrame>{};
    return std::move(loop).gif_frames();
}
