#pragma once
// The sound a recording encodes: sample rate and channel count.
#include <cstdint>

struct AudioFormat {
    std::uint32_t sample_rate = 0;
    std::uint16_t channels = 0;
    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};
