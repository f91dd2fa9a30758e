#include "recording/audio/packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<std::uint8_t> pcm16(std::initializer_list<std::int16_t> values) {
    std::vector<std::uint8_t> bytes;
    for (std::int16_t v : values) {
        bytes.push_back(std::uint8_t(std::uint16_t(v) & 0xFF));
        bytes.push_back(std::uint8_t(std::uint16_t(v) >> 8));
    }
    return bytes;
}

}  // namespace

TEST(AudioPacket, SixteenBitSamplesScaleByTwoToTheMinusFifteen) {
    const auto bytes = pcm16({-32768, 0, 32767, 1, -1, 16384});
    const AudioBlock block = convert_packet(bytes.data(), 3, 0, {.channels = 2, .block_align = 4, .bits_per_sample = 16});
    EXPECT_EQ(block, (AudioBlock{-1.0f, 0.0f, 32767.0f / 32768.0f, 1.0f / 32768.0f, -1.0f / 32768.0f, 0.5f}));
}

TEST(AudioPacket, SixteenBitReadsNoMoreThanTheFramesHold) {
    // A block alignment of 2 for two channels: 3 frames cover 3 values, not 6.
    const auto bytes = pcm16({100, 200, 300});
    const AudioBlock block = convert_packet(bytes.data(), 3, 0, {.channels = 2, .block_align = 2, .bits_per_sample = 16});
    ASSERT_EQ(block.size(), 6u);
    EXPECT_EQ(block[2], 300.0f / 32768.0f);
    EXPECT_EQ(block[3], 0.0f);
    EXPECT_EQ(block[5], 0.0f);
}

TEST(AudioPacket, ThirtyTwoBitFloatsAreCopiedUnchanged) {
    const std::vector<float> samples{0.25f, -1.5f, 1e-30f, 3.0f};
    std::vector<std::uint8_t> bytes(samples.size() * 4);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    EXPECT_EQ(convert_packet(bytes.data(), 2, 0, {.channels = 2, .block_align = 8, .bits_per_sample = 32}), samples);
    // Frames shorter than their samples: only what the bytes cover is read.
    const AudioBlock short_frames =
        convert_packet(bytes.data(), 2, 0, {.channels = 2, .block_align = 4, .bits_per_sample = 32});
    EXPECT_EQ(short_frames, (AudioBlock{0.25f, -1.5f, 0.0f, 0.0f}));
}

TEST(AudioPacket, SilenceNullDataAndOtherDepthsGiveZerosOfFullLength) {
    const std::vector<std::uint8_t> loud(64, 0x7F);
    struct Case {
        const char* name;
        const std::uint8_t* data;
        std::uint32_t flags;
        PacketFormat format;
    };
    const Case cases[] = {
        {"silent flag", loud.data(), packet_flag_silent | 0x1, {2, 4, 16}},
        {"silent 32-bit", loud.data(), packet_flag_silent, {2, 8, 32}},
        {"no data", nullptr, 0, {2, 4, 16}},
        {"24-bit", loud.data(), 0, {2, 6, 24}},
        {"8-bit", loud.data(), 0, {2, 2, 8}},
    };
    for (const Case& c : cases) {
        const AudioBlock block = convert_packet(c.data, 5, c.flags, c.format);
        EXPECT_EQ(block, AudioBlock(10, 0.0f)) << c.name;
    }
    // Other flags (a discontinuity) do not silence a packet.
    const auto bytes = pcm16({16384});
    EXPECT_EQ(convert_packet(bytes.data(), 1, 0x1, {1, 2, 16}), AudioBlock{0.5f});
}
