#pragma once
// The sound format of the recording's audio stream, as the MP4 writer encodes it.
#include <cstdint>

struct AudioFormat {
    std::uint32_t sample_rate;  // 44,100 or 48,000 Hz
    std::uint16_t channels;     // 1 or 2

    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};
