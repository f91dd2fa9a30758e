#pragma once
#include <cstdint>

// The sound format of a recording's audio stream: PCM in, AAC out, at this rate and channel count.
struct AudioFormat {
    std::uint32_t sample_rate;
    std::uint16_t channels;
    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};
