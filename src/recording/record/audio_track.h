#pragma once
// The recording's sound track: every block is placed by its own time, and every
// sample is written at the audio clock, so that sample times stay contiguous and
// rising.
//
// The audio clock is the frames written x 10^7 / encode rate, from the running
// count (summing each block's truncated duration would drift). Per block, its
// frames before time 0 (the first video frame) are dropped; then d = block time -
// clock. The block is placed by its time when silence was written just before,
// when it is a discontinuity, or when |d| > 40 ms: for d > 0 exactly round(d x rate
// / 10^7) silent frames go first, for d < 0 that many leading frames are dropped.
// Otherwise, and for a block without a time, it is written at the clock: delivery
// jitter and the counter's own noise never make holes or cut sound.
//
// Silence from the clock alone is written, in 20 ms blocks, only while the clock
// lags the time it is told by more than the lag given (250 ms while recording:
// ordinary delivery, a 10 ms poll and a 200 ms device buffer, never needs it;
// 60 ms at the stop).
#include <cstdint>
#include <span>
#include <vector>

#include "core/base/error.h"
#include "recording/audio/channel.h"
#include "recording/mp4/audio_format.h"

class RecordingSink;

inline constexpr std::int64_t audio_silence_lag = 2'500'000;  // 250 ms
inline constexpr std::int64_t audio_replace_limit = 400'000;  // 40 ms

// 20 ms of silence in the encode format: (rate / 50) x channels zeros.
std::vector<float> silence_block(const AudioFormat& format);

class AudioTrack {
public:
    AudioTrack(const AudioFormat& format, RecordingSink& sink);

    // Writes the block; origin is time 0 on the counter (the first frame's
    // capture time).
    Status place(const TimedAudioBlock& block, std::int64_t origin);
    // Silence at the clock, 20 ms at a time, while the clock < until.
    Status fill_silence(std::int64_t until);
    // One block of silence; for a track that would otherwise stay empty.
    Status write_silence_block();

    std::int64_t clock() const;
    std::uint64_t frames() const { return frames_; }

private:
    Status write(std::span<const float> samples);
    Status write_silent_frames(std::uint64_t frames);
    // Frames for a duration: round(d x rate / 10^7), halves away from zero.
    std::int64_t frames_in(std::int64_t duration) const;

    AudioFormat format_;
    RecordingSink& sink_;
    std::vector<float> silence_;
    std::uint64_t frames_ = 0;
    // Silence was written since the last block, or a discontinuity was dropped
    // whole: the next block goes by its time.
    bool replace_next_ = false;
};
