#pragma once
// The streaming resampler between the audio device's mix format and the encode
// format: linear interpolation between neighbouring input frames, then either a
// plain channel map or a fold of surround channels into stereo by weights, whose
// pairs then pass a peak limiter. Owned and used by one thread (the audio capture
// thread).
#include <cstddef>
#include <span>
#include <vector>

#include "recording/audio/channel_mix.h"

struct Resampler {
    // Interleaved input samples kept for the next call.
    std::vector<float> pending;
    // Input frames advanced per output frame: device rate / encode rate.
    double step = 1.0;
    // Read position in input frames, counted from the first frame of pending.
    double pos = 0.0;
    // Channels per input frame (the device's); at least 1.
    std::size_t in_channels = 1;
    // Channels per output frame (the encode format's), 1 or 2.
    std::size_t out_channels = 1;
    // Left and right weight of each input channel (in_channels x 2), for a fold
    // into stereo; empty for the plain channel map.
    std::vector<float> weights{};
    // The peak limiter of the folded pairs; unused by the plain channel map.
    FoldLimiter limiter{};
};

// Appends the interleaved input (in_channels per frame) to the stream and returns
// the interleaved output frames (out_channels each) that can be produced so far;
// the output may be empty. With weights (and 2 output channels) each output
// channel is the weighted sum of the interpolated input channels, in channel
// order, and the block's folded pairs then pass the limiter; otherwise output
// channel j reads input channel min(j, in - 1): a mono device feeds every output
// channel, extra device channels are left out. An output frame is made only once
// the input frame after its read position is there, so a block split in two gives
// the same output as the joined block.
// A resampler that cannot advance (no input channels, a step that is not a positive
// finite number) produces nothing and keeps nothing.
std::vector<float> resample(Resampler& resampler, std::span<const float> input);
