/*
 * Checks the pure helpers that turn float audio into 16-bit PCM and that time audio blocks in
 * 100-nanosecond units. The tests pin the conversion, the byte order and the duration arithmetic,
 * including its zero and partial-frame cases.
 */
#include "recording/mp4/mp4_samples.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

TEST(Mp4Samples, FloatSamplesBecomeTruncatedClampedPcm) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        std::int16_t out;
    };
    // Samples are scaled by 32767, truncated toward zero and clamped symmetrically, so -32768
    // never appears. For example, 0.5 × 32767 = 16383.5 becomes 16383, and -0.5 becomes -16383.
    // NaN of either sign becomes 0.
    const Case cases[] = {{1.5f, 32767}, {1.0f, 32767}, {-1.0f, -32767}, {-1.5f, -32767}, {0.5f, 16383}, {nan, 0},
                          {-nan, 0},     {inf, 32767},  {-inf, -32767},  {-0.5f, -16383}, {0.0f, 0}};
    for (const Case& c : cases) EXPECT_EQ(pcm16_from_float(c.in), c.out) << c.in;
}

TEST(Mp4Samples, PcmBytesAreLittleEndianInSampleOrder) {
    const std::vector<float> samples = {0.5f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
    // 16383 = 0x3FFF, -32767 = 0x8001.
    EXPECT_EQ(pcm16_bytes(samples), (std::vector<std::uint8_t>{0xFF, 0x3F, 0x01, 0x80, 0x00, 0x00}));
    EXPECT_TRUE(pcm16_bytes({}).empty());
}

TEST(Mp4Samples, BlockDurationCountsWholeFramesWithIntegerDivision) {
    struct Case {
        std::size_t samples;
        std::uint16_t channels;
        std::uint32_t rate;
        std::int64_t duration;
    };
    // The duration is whole frames × 10,000,000 / rate, multiplied before dividing. 960 frames at
    // 48 kHz give exactly 200,000, where 960 × 208 would give only 199,680. One frame gives
    // 10,000,000 / 48,000, rounded down to 208. Zero channels or a zero rate give 0 instead of
    // dividing.
    const Case cases[] = {
        {441 * 2, 2, 44'100, 100'000},
        {1, 1, 48'000, 208},
        // The recorder's 20 ms silence blocks.
        {960 * 2, 2, 48'000, 200'000},
        {960, 1, 48'000, 200'000},
        {882 * 2, 2, 44'100, 200'000},
        {882, 1, 44'100, 200'000},
        // A half frame does not count.
        {3, 2, 48'000, 208},
        {0, 2, 48'000, 0},
        {100, 0, 48'000, 0},
        {100, 2, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(audio_block_duration(c.samples, c.channels, c.rate), c.duration)
            << c.samples << " samples, " << c.channels << " ch, " << c.rate << " Hz";
}

}  // namespace
