/*
 * Turns each captured packet's counter position into the time of the block the resampler will make
 * from it, and measures the device clock against the counter to set the resampler's step.
 * take_packet has to run before the packet's frames go into resample, because it reads pending and
 * pos as they stand before them. make_block then wraps that resample output with the time and
 * discontinuity mark take_packet noted. The estimate (q0_, counted_, last_update_) lasts across
 * packets, and restart clears only q0_, so the step found so far is kept.
 */
#include "recording/audio/stream_clock.h"

#include <algorithm>
#include <cmath>

#include "recording/audio/packet.h"

namespace {

constexpr double units_per_second = 10'000'000.0;

}  // namespace

StreamClock::StreamClock(std::uint32_t device_rate, std::uint32_t encode_rate)
    : nominal_(double(device_rate) / double(encode_rate)), encode_rate_(encode_rate) {}

void StreamClock::take_packet(std::uint32_t frames, std::uint32_t flags, std::uint64_t counter_position,
                              Resampler& resampler) {
    // A packet is timed only when it has no timestamp-error flag and a nonzero position.
    const bool timed = (flags & packet_flag_timestamp_error) == 0 && counter_position != 0;
    if ((flags & packet_flag_discontinuity) != 0) {
        restart();
        discontinuity_ = true;
    }
    if (!timed) restart();

    // Cleared first, so an untimed packet with no block sent before it gets no time.
    next_time_.reset();
    if (timed) {
        const auto q = std::int64_t(counter_position);
        // The device's own frame length in counter units, as far as it is known.
        const double frame_units = units_per_second / (resampler.step * double(encode_rate_));
        // The expected position is q0 plus the counted frames in counter units. At step 1 and
        // 48000 Hz a frame is about 208.33 units, so 4800 counted frames put the packet at q0 +
        // 1,000,000. One arriving at q0 + 1,300,000 is 300,000 beyond, over the 200,000 limit.
        if (q0_ && double(q) - (double(*q0_) + double(counted_) * frame_units) > double(packet_gap_limit)) {
            restart();
            discontinuity_ = true;
        }
        if (!q0_) {
            q0_ = q;
            counted_ = 0;
            last_update_ = q;
        } else if (q - *q0_ >= drift_settle_time && q - last_update_ >= drift_update_interval) {
            // Example: 480,048 frames counted over 100,000,000 units at 48000 Hz gives 480048 ×
            // 10^7 / (10^8 × 48000) = 1.0001, inside 0.999..1.001 of a nominal step of 1.
            const double measured = double(counted_) * units_per_second / (double(q - *q0_) * double(encode_rate_));
            resampler.step =
                std::clamp(measured, nominal_ * (1.0 - drift_step_bound), nominal_ * (1.0 + drift_step_bound));
            last_update_ = q;
        }
        // The first output frame lies at the read position among the frames held
        // back, which came before this packet's first frame.
        const std::size_t channels = std::max<std::size_t>(resampler.in_channels, 1);
        const double held = double(resampler.pending.size() / channels);
        // Example: 100 frames held and pos 0.5 give -99.5 frames, about -20,729 units at 48 kHz,
        // so the block starts before q. This uses the step as just updated.
        const double offset = (resampler.pos - held) * units_per_second / (resampler.step * double(encode_rate_));
        next_time_ = q + std::int64_t(std::llround(offset));
    } else if (previous_time_) {
        // Example: a previous block of 480 frames at 48000 Hz adds 100,000 units.
        next_time_ = *previous_time_ +
                     std::int64_t(std::llround(double(previous_frames_) * units_per_second / double(encode_rate_)));
    }
    // Runs after the gap check, so counted_ there covers only earlier packets.
    if (q0_) counted_ += frames;
}

std::optional<TimedAudioBlock> StreamClock::make_block(AudioBlock samples, std::size_t channels) {
    // An empty output leaves discontinuity_ and the previous block untouched, so both carry over
    // to the next non-empty block.
    if (samples.empty()) return std::nullopt;
    TimedAudioBlock block{std::move(samples), next_time_, discontinuity_};
    discontinuity_ = false;
    previous_time_ = next_time_;
    previous_frames_ = block.samples.size() / std::max<std::size_t>(channels, 1);
    return block;
}
