#pragma once
// The sample arithmetic of the MP4 writer's callers: 16-bit PCM from float sound,
// and the length of an audio block. Times are in 100-nanosecond units.
#include <cstdint>
#include <span>
#include <vector>

// Every video sample lasts 1/30 s, truncated.
inline constexpr std::int64_t video_sample_duration = 333'333;

// One float sample as 16-bit PCM: clamped to -1..1, times 32767, truncated toward
// zero; NaN gives 0.
std::int16_t pcm16_from_float(float sample);

// The samples in order as little-endian 16-bit PCM, two bytes each.
std::vector<std::uint8_t> pcm16_bytes(std::span<const float> samples);

// The duration of an interleaved block: whole frames (sample count ÷ channels) ×
// 10,000,000 ÷ rate, integer divisions; 0 when channels or rate is 0.
std::int64_t audio_block_duration(std::size_t sample_count, std::uint16_t channels, std::uint32_t sample_rate);
