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

}  // namespace

AudioBlock convert_packet(const std::uint8_t* data, std::uint32_t frames, std::uint32_t flags,
                          const PacketFormat& format) {
    AudioBlock block(std::size_t(frames) * format.channels, 0.0f);
    if ((flags & packet_flag_silent) != 0 || data == nullptr) return block;
    if (format.bits_per_sample == 16) {
        const std::size_t count = readable_values(frames, format, 2);
        for (std::size_t n = 0; n < count; ++n) {
            const auto v = std::int16_t(std::uint16_t(data[2 * n] | (data[2 * n + 1] << 8)));
            block[n] = float(v) * (1.0f / 32768.0f);
        }
    } else if (format.bits_per_sample == 32) {
        const std::size_t count = readable_values(frames, format, 4);
        std::memcpy(block.data(), data, count * sizeof(float));
    }
    return block;
}
