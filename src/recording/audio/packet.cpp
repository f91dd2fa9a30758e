#include "recording/audio/packet.h"

#include <algorithm>
#include <cstring>

namespace {

// The values of width bytes each that the packet holds: all its samples, but no
// more than its frames' bytes cover.
std::size_t readable_values(std::uint32_t frames, const PacketFormat& format, std::size_t width) {
    const std::size_t samples = std::size_t(frames) * format.channels;
    return std::min(std::size_t(frames) * format.block_align / width, samples);
}

std::size_t sample_width(SampleType sample) {
    switch (sample) {
    case SampleType::Int16: return 2;
    case SampleType::Int24: return 3;
    case SampleType::Float32:
    case SampleType::Int32: return 4;
    }
    return 4;
}

// Little-endian signed integers of 2, 3 or 4 bytes, as 32-bit values whose top
// holds the sample (a 24-bit one is shifted up a byte, which sign-extends it on
// the way down).
std::int32_t integer_at(const std::uint8_t* p, std::size_t width) {
    std::uint32_t v = 0;
    for (std::size_t b = 0; b < width; ++b) v |= std::uint32_t(p[b]) << (8 * (4 - width + b));
    return std::int32_t(v);
}

}  // namespace

PacketFormat packet_format(const DeviceMixFormat& format) {
    return PacketFormat{.channels = format.channels, .block_align = format.block_align, .sample = format.sample};
}

AudioBlock convert_packet(const std::uint8_t* data, std::uint32_t frames, std::uint32_t flags,
                          const PacketFormat& format) {
    AudioBlock block(std::size_t(frames) * format.channels, 0.0f);
    if ((flags & packet_flag_silent) != 0 || data == nullptr) return block;
    const std::size_t width = sample_width(format.sample);
    const std::size_t count = readable_values(frames, format, width);
    switch (format.sample) {
    case SampleType::Float32: std::memcpy(block.data(), data, count * sizeof(float)); break;
    case SampleType::Int16:
        for (std::size_t n = 0; n < count; ++n) block[n] = float(integer_at(data + 2 * n, 2) >> 16) * (1.0f / 32768.0f);
        break;
    case SampleType::Int24:
        for (std::size_t n = 0; n < count; ++n)
            block[n] = float(integer_at(data + 3 * n, 3) >> 8) * (1.0f / 8388608.0f);
        break;
    case SampleType::Int32:
        for (std::size_t n = 0; n < count; ++n) block[n] = float(integer_at(data + 4 * n, 4)) * (1.0f / 2147483648.0f);
        break;
    }
    return block;
}
