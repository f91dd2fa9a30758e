#include "recording/mp4/mp4_samples.h"

std::int16_t pcm16_from_float(float sample) {
    // Written out rather than std::clamp, which passes NaN through to an undefined
    // float-to-integer conversion.
    if (!(sample == sample)) return 0;
    const float clamped = sample < -1.0f ? -1.0f : (sample > 1.0f ? 1.0f : sample);
    const float scaled = clamped * 32767.0f;
    return std::int16_t(scaled);  // within ±32767, so truncation is exact and safe
}

std::vector<std::uint8_t> pcm16_bytes(std::span<const float> samples) {
    std::vector<std::uint8_t> bytes(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto value = std::uint16_t(pcm16_from_float(samples[i]));
        bytes[2 * i] = std::uint8_t(value & 0xFF);
        bytes[2 * i + 1] = std::uint8_t(value >> 8);
    }
    return bytes;
}

std::int64_t audio_block_duration(std::size_t sample_count, std::uint16_t channels, std::uint32_t sample_rate) {
    if (channels == 0 || sample_rate == 0) return 0;
    const auto frames = std::int64_t(sample_count / channels);
    return frames * 10'000'000 / std::int64_t(sample_rate);
}
