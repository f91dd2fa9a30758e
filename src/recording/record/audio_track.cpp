/*
 * Counts the audio frames sent to the sink and places each incoming block against that count,
 * padding with silence or dropping frames. Every path writes through write, which stamps the
 * samples with the current clock and only then advances frames_. replace_next_ carries a silence
 * write, or a discontinuity that was dropped whole, over to the next block.
 */
#include "recording/record/audio_track.h"

#include <algorithm>

#include "recording/record/frame_loop.h"

namespace {

constexpr std::int64_t units_per_second = 10'000'000;

}  // namespace

std::vector<float> silence_block(const AudioFormat& format) {
    // At 48000 Hz stereo this is 960 frames x 2 = 1920 zeros; a rate not divisible by 50 is
    // truncated.
    return std::vector<float>(std::size_t(format.sample_rate / 50) * format.channels, 0.0f);
}

AudioTrack::AudioTrack(const AudioFormat& format, RecordingSink& sink)
    : format_(format), sink_(sink), silence_(silence_block(format)) {}

std::int64_t AudioTrack::clock() const {
    return std::int64_t(frames_ * std::uint64_t(units_per_second) / format_.sample_rate);
}

std::int64_t AudioTrack::frames_in(std::int64_t duration) const {
    const std::int64_t scaled = duration * std::int64_t(format_.sample_rate);
    const std::int64_t half = units_per_second / 2;
    // Halves round away from zero on both sides: at 48000 Hz, 50,000 units (5 ms) scales to 2.4e9,
    // and (2.4e9 + 5e6) / 1e7 gives 240 frames; -50,000 gives -240.
    return scaled >= 0 ? (scaled + half) / units_per_second : -((-scaled + half) / units_per_second);
}

Status AudioTrack::place(const TimedAudioBlock& block, std::int64_t origin) {
    const std::size_t channels = std::max<std::size_t>(format_.channels, 1);
    std::span<const float> samples(block.samples);
    // Trailing samples short of a whole frame are cut, so every later drop and write stays
    // frame-aligned.
    samples = samples.first(samples.size() / channels * channels);
    const auto drop = [&](std::uint64_t frames) {
        samples = samples.subspan(std::min<std::size_t>(samples.size(), std::size_t(frames) * channels));
    };
    if (block.time) {
        std::int64_t time = *block.time - origin;
        if (time < 0) {
            // Frames before time 0: those whose own time is below it.
            const std::int64_t rate = format_.sample_rate;
            // Rounds up, so a frame that straddles 0 is dropped; the time then moves forward to
            // the start of the first kept frame.
            const std::uint64_t early = std::uint64_t((-time * rate + units_per_second - 1) / units_per_second);
            drop(early);
            time += std::int64_t(early) * units_per_second / rate;
        }
        if (samples.empty()) {
            replace_next_ = replace_next_ || block.discontinuity;
            return {};
        }
        const std::int64_t d = time - clock();
        if (replace_next_ || block.discontinuity || d > audio_replace_limit || d < -audio_replace_limit) {
            const std::int64_t frames = frames_in(d);
            if (frames > 0) {
                if (Status s = write_silent_frames(std::uint64_t(frames)); !s) return s;
            } else {
                drop(std::uint64_t(-frames));
            }
        }
    }
    if (samples.empty()) {
        replace_next_ = replace_next_ || block.discontinuity;
        return {};
    }
    if (Status s = write(samples); !s) return s;
    replace_next_ = false;
    return {};
}

Status AudioTrack::fill_silence(std::int64_t until) {
    while (clock() < until) {
        if (Status s = write_silence_block(); !s) return s;
    }
    return {};
}

Status AudioTrack::write_silence_block() {
    if (Status s = write(silence_); !s) return s;
    // Marking replace_next_ makes the next real block reposition by its own time rather than
    // follow the padded clock.
    replace_next_ = true;
    return {};
}

Status AudioTrack::write_silent_frames(std::uint64_t frames) {
    const std::uint64_t per_block = silence_.size() / std::max<std::size_t>(format_.channels, 1);
    while (frames > 0) {
        const std::uint64_t n = std::min(frames, per_block);
        if (Status s = write(std::span<const float>(silence_).first(std::size_t(n) * format_.channels)); !s) return s;
        frames -= n;
    }
    return {};
}

Status AudioTrack::write(std::span<const float> samples) {
    auto written = sink_.write_audio(samples, clock());
    if (!written) return fail(std::move(written).error());
    frames_ += samples.size() / std::max<std::size_t>(format_.channels, 1);
    return {};
}
