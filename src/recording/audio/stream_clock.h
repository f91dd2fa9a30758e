#pragma once
// The time of a capture stream's blocks, and the device clock's drift, taken up by
// the resampler.
//
// Each packet carries the performance counter, in 100-ns units, at which the
// device recorded its first frame. A block's time is that of its first output
// frame: the packet's time, moved back by the input frames the resampler still
// held from earlier packets (less its read position among them). A packet flagged
// with a timestamp error, or with position 0, is untimed; its block follows on
// from the block before it (its time plus its length), or has no time when there
// was none.
//
// The device's clock is not the counter: a few hundred parts per million apart is
// common, which over an hour is a second. From the stream's first timed packet
// (q0) the device frames are counted; from 10 s on, once a second, the step
// becomes frames x 10^7 / ((q - q0) x encode rate), q being the newest timed
// packet's time, bounded to the nominal step x (1 +- 0.001). The resampler then
// gives exactly encode-rate frames per counter second, so the recorder never has
// to fill or drop sound for drift. The count starts again at a discontinuity
// flag, at a timestamp error, and when a packet lies more than 20 ms beyond where
// the counted frames put it (loopback delivers nothing while nothing plays); the
// step found so far is kept, as the device's clock has not changed. The first
// block of a stream, and the first after a discontinuity flag or a gap, is
// marked as a discontinuity: the recorder places it by its time.
#include <cstdint>
#include <optional>

#include "recording/audio/channel.h"
#include "recording/audio/resampler.h"

inline constexpr std::int64_t drift_settle_time = 100'000'000;     // 10 s before the first estimate
inline constexpr std::int64_t drift_update_interval = 10'000'000;  // 1 s
inline constexpr std::int64_t packet_gap_limit = 200'000;          // 20 ms
inline constexpr double drift_step_bound = 0.001;

class StreamClock {
public:
    // The stream's nominal rates: the resampler's nominal step is device / encode.
    StreamClock(std::uint32_t device_rate, std::uint32_t encode_rate);

    // Takes a packet before its frames go into the resampler: updates the drift
    // estimate (and the resampler's step) and notes the time its output will have.
    void take_packet(std::uint32_t frames, std::uint32_t flags, std::uint64_t counter_position, Resampler& resampler);

    // The resampler's output for the packet last taken, as a block with its time;
    // nothing for an empty output (a discontinuity then passes to the next block).
    std::optional<TimedAudioBlock> make_block(AudioBlock samples, std::size_t channels);

    double nominal_step() const { return nominal_; }

private:
    void restart() { q0_.reset(); }

    double nominal_;
    std::uint32_t encode_rate_;
    // The estimate: the first timed packet's time, the device frames since it and
    // when the step was last set.
    std::optional<std::int64_t> q0_;
    std::uint64_t counted_ = 0;
    std::int64_t last_update_ = 0;
    // The block being made.
    std::optional<std::int64_t> next_time_;
    bool discontinuity_ = true;
    // The block sent last: its time and its frames.
    std::optional<std::int64_t> previous_time_;
    std::uint64_t previous_frames_ = 0;
};
