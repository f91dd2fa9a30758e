/*
 * Checks how one captured packet of raw frames becomes a block of float samples. The packet format
 * gives channels, bytes per frame and sample type. Integers are scaled to full scale, and floats
 * are copied as they are. A silent flag or null data yields zeros. The output length is always
 * frames × channels, and bytes beyond frames × block alignment are never read.
 */
#include "recording/audio/packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Writes each value little-endian, low byte first: -1 becomes 0xFF 0xFF and 16384 becomes 0x00
// 0x40.
std::vector<std::uint8_t> pcm16(std::initializer_list<std::int16_t> values) {
    std::vector<std::uint8_t> bytes;
    for (std::int16_t v : values) {
        bytes.push_back(std::uint8_t(std::uint16_t(v) & 0xFF));
        bytes.push_back(std::uint8_t(std::uint16_t(v) >> 8));
    }
    return bytes;
}

// Little-endian integers of `width` bytes each, from their unsigned bit patterns.
std::vector<std::uint8_t> little_endian(std::initializer_list<std::uint32_t> values, std::size_t width) {
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t v : values)
        for (std::size_t b = 0; b < width; ++b) bytes.push_back(std::uint8_t(v >> (8 * b)));
    return bytes;
}

// Builds a packet format from its three fields; tests pass frames and flags to `convert_packet`
// separately.
constexpr PacketFormat format(std::uint16_t channels, std::uint16_t block_align, SampleType sample) {
    return PacketFormat{.channels = channels, .block_align = block_align, .sample = sample};
}

}  // namespace

TEST(AudioPacket, SixteenBitSamplesScaleByTwoToTheMinusFifteen) {
    const auto bytes = pcm16({-32768, 0, 32767, 1, -1, 16384});
    // Three frames of two channels. -32768 / 32768 = -1 and 16384 / 32768 = 0.5, so the full
    // positive value stays just below 1.
    const AudioBlock block = convert_packet(bytes.data(), 3, 0, format(2, 4, SampleType::Int16));
    EXPECT_EQ(block, (AudioBlock{-1.0f, 0.0f, 32767.0f / 32768.0f, 1.0f / 32768.0f, -1.0f / 32768.0f, 0.5f}));
}

TEST(AudioPacket, SixteenBitReadsNoMoreThanTheFramesHold) {
    // A block alignment of 2 for two channels: 3 frames cover 3 values, not 6.
    const auto bytes = pcm16({100, 200, 300});
    // 3 frames × 2 bytes = 6 bytes, enough for three 16-bit values. They fill samples 0..2 in
    // order, and samples 3..5 of the six are zero.
    const AudioBlock block = convert_packet(bytes.data(), 3, 0, format(2, 2, SampleType::Int16));
    ASSERT_EQ(block.size(), 6u);
    EXPECT_EQ(block[2], 300.0f / 32768.0f);
    EXPECT_EQ(block[3], 0.0f);
    EXPECT_EQ(block[5], 0.0f);
}

TEST(AudioPacket, ThirtyTwoBitFloatsAreCopiedUnchanged) {
    const std::vector<float> samples{0.25f, -1.5f, 1e-30f, 3.0f};
    std::vector<std::uint8_t> bytes(samples.size() * 4);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    EXPECT_EQ(convert_packet(bytes.data(), 2, 0, format(2, 8, SampleType::Float32)), samples);
    // Frames shorter than their samples: only what the bytes cover is read.
    const AudioBlock short_frames = convert_packet(bytes.data(), 2, 0, format(2, 4, SampleType::Float32));
    EXPECT_EQ(short_frames, (AudioBlock{0.25f, -1.5f, 0.0f, 0.0f}));
}

// Integer mixes: packed 24-bit samples are sign-extended and scaled by 2^-23,
// 32-bit ones by 2^-31; a 32-bit container with fewer valid bits holds them at
// its top, so the same scale reads it.
TEST(AudioPacket, IntegerSamplesOfEveryWidthReachFullScale) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        PacketFormat format;
        AudioBlock expected;
    };
    // Traced values: 0x800000 sign-extends to -8,388,608, giving -1, and 0xC00000 gives -0.5. In a
    // 32-bit container, 0x7FFFFF00 / 2^31 = 8,388,607 / 8,388,608 and 0xFFFFFF00 = -256 gives -1 /
    // 8,388,608.
    const Case cases[] = {
        {"24-bit",
         little_endian({0x800000, 0x7FFFFF, 0x400000, 0xFFFFFF, 0x000001, 0xC00000}, 3),
         format(2, 6, SampleType::Int24),
         {-1.0f, 8388607.0f / 8388608.0f, 0.5f, -1.0f / 8388608.0f, 1.0f / 8388608.0f, -0.5f}},
        {"32-bit",
         little_endian({0x80000000, 0x40000000, 0xFFFFFFFF, 0x00000000}, 4),
         format(2, 8, SampleType::Int32),
         {-1.0f, 0.5f, -1.0f / 2147483648.0f, 0.0f}},
        {"24 valid bits in 32",
         little_endian({0x7FFFFF00, 0xFFFFFF00}, 4),
         format(1, 4, SampleType::Int32),
         {8388607.0f / 8388608.0f, -1.0f / 8388608.0f}},
        {"24-bit frames shorter than their samples",
         little_endian({0x400000, 0x400000, 0x400000, 0x400000}, 3),
         format(2, 3, SampleType::Int24),
         {0.5f, 0.5f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        // Frames come from the expected length: six samples over two channels = 3 frames.
        const std::uint32_t frames = std::uint32_t(c.expected.size() / c.format.channels);
        EXPECT_EQ(convert_packet(c.bytes.data(), frames, 0, c.format), c.expected) << c.name;
    }
}

TEST(AudioPacket, SilenceAndNullDataGiveZerosOfFullLength) {
    const std::vector<std::uint8_t> loud(64, 0x7F);
    struct Case {
        const char* name;
        const std::uint8_t* data;
        std::uint32_t flags;
        PacketFormat format;
    };
    // The silent flag wins even with another flag set and bytes that are not zero. A null data
    // pointer gives zeros without flags.
    const Case cases[] = {
        {"silent flag", loud.data(), packet_flag_silent | 0x1, format(2, 4, SampleType::Int16)},
        {"silent float", loud.data(), packet_flag_silent, format(2, 8, SampleType::Float32)},
        {"silent 24-bit", loud.data(), packet_flag_silent, format(2, 6, SampleType::Int24)},
        {"silent 32-bit", loud.data(), packet_flag_silent, format(2, 8, SampleType::Int32)},
        {"no data", nullptr, 0, format(2, 4, SampleType::Int16)},
    };
    for (const Case& c : cases) {
        // 5 frames × 2 channels = 10 zeros, whatever the sample type or block alignment.
        const AudioBlock block = convert_packet(c.data, 5, c.flags, c.format);
        EXPECT_EQ(block, AudioBlock(10, 0.0f)) << c.name;
    }
    // Other flags (a discontinuity) do not silence a packet.
    const auto bytes = pcm16({16384});
    // Flag 0x1 alone leaves the data read normally: 16384 becomes 0.5.
    EXPECT_EQ(convert_packet(bytes.data(), 1, 0x1, format(1, 2, SampleType::Int16)), AudioBlock{0.5f});
}
