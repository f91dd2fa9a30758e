#include "recording/audio/resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "recording/audio/encode_format.h"
#include "recording/mp4/mp4_samples.h"

namespace {

// Interleaved frames whose channel c of frame f holds f * 10 + c: every value says
// where it came from.
std::vector<float> ramp(std::size_t frames, std::size_t channels, std::size_t first = 0) {
    std::vector<float> samples;
    for (std::size_t f = first; f < first + frames; ++f)
        for (std::size_t c = 0; c < channels; ++c) samples.push_back(float(f * 10 + c));
    return samples;
}

Resampler resampler(double step, std::size_t in, std::size_t out) {
    return Resampler{.pending = {}, .step = step, .pos = 0.0, .in_channels = in, .out_channels = out};
}

}  // namespace

TEST(Resample, StepOneHoldsBackTheLastFrameAndThenKeepsPace) {
    Resampler r = resampler(1.0, 2, 2);
    EXPECT_EQ(resample(r, ramp(5, 2)), ramp(4, 2));
    // The held-back frame 4 comes out with the next block; every later block of m
    // frames gives m frames.
    EXPECT_EQ(resample(r, ramp(3, 2, 5)), ramp(3, 2, 4));
    EXPECT_EQ(r.pending, ramp(1, 2, 7));
    EXPECT_EQ(r.pos, 0.0);
}

TEST(Resample, FewerThanTwoFramesGiveNothingAndKeepEverything) {
    struct Case {
        const char* name;
        std::size_t in_channels;
        std::vector<float> input;
    };
    const Case cases[] = {
        {"nothing", 2, {}},
        {"one sample", 1, {0.5f}},
        {"part of a frame", 2, {0.5f}},
        {"one frame and a part", 2, {0.5f, 0.25f, 0.125f}},
    };
    for (const Case& c : cases) {
        Resampler r = resampler(1.0, c.in_channels, 2);
        EXPECT_TRUE(resample(r, c.input).empty()) << c.name;
        EXPECT_EQ(r.pending, c.input) << c.name;
        EXPECT_EQ(r.pos, 0.0) << c.name;
    }
}

TEST(Resample, StepsOfTheDeviceRatesPickOrInterpolateTheRightFrames) {
    struct Case {
        std::uint32_t device_rate;
        std::uint32_t encode_rate;
        double step;
    };
    const Case cases[] = {
        {96'000, 48'000, 2.0},      {88'200, 44'100, 2.0}, {192'000, 48'000, 4.0},
        {22'050, 48'000, 0.459375}, {48'000, 48'000, 1.0},
    };
    for (const Case& c : cases) {
        const DeviceMixFormat device{c.device_rate, 1};
        const AudioFormat encode = encode_format_for(device);
        ASSERT_EQ(encode.sample_rate, c.encode_rate) << c.device_rate;
        Resampler r = make_resampler(device, encode);
        EXPECT_EQ(r.step, c.step) << c.device_rate;
        const std::vector<float> out = resample(r, ramp(20, 1));
        // Output frame n reads at n steps: a whole step takes input frames as they
        // are (t = 0), a fraction interpolates linearly in 32-bit floats.
        double p = 0.0;
        for (std::size_t n = 0; n < out.size(); ++n, p += c.step) {
            const auto i = std::size_t(p);
            const float t = float(p - double(i));
            const float a = float(i * 10), b = float((i + 1) * 10);
            EXPECT_EQ(out[n], (b - a) * t + a) << c.device_rate << " frame " << n;
        }
        // Every frame with a successor was read.
        EXPECT_EQ(out.size(), std::size_t(std::ceil(19.0 / c.step))) << c.device_rate;
    }
}

TEST(Resample, ChannelsAreMappedNotMixed) {
    Resampler mono = resampler(1.0, 1, 2);
    EXPECT_EQ(resample(mono, std::vector<float>{1.0f, 2.0f, 3.0f}), (std::vector<float>{1.0f, 1.0f, 2.0f, 2.0f}));
    Resampler six = resampler(1.0, 6, 2);
    EXPECT_EQ(resample(six, ramp(3, 6)), (std::vector<float>{0, 1, 10, 11}));
    Resampler down = resampler(1.0, 2, 1);
    EXPECT_EQ(resample(down, ramp(3, 2)), (std::vector<float>{0, 10}));
}

// A 192 kHz device delivers 10 ms blocks of 1,918 frames; its read position steps
// 4 frames at a time and stops beyond the block's last frame. The stream must go
// on exactly where the joined block would, whatever the split.
TEST(Resample, SplitBlocksGiveTheJoinedOutputAlsoWhenTheStepPassesTheBlock) {
    struct Case {
        double step;
        std::size_t in_channels;
        std::size_t out_channels;
        std::vector<std::size_t> splits;  // frames per block
    };
    const Case cases[] = {
        {4.0, 2, 2, {1918, 1918, 1918}},  {4.0, 2, 2, {959, 1, 3, 2, 1000}},    {2.0, 1, 2, {7, 7, 7, 1}},
        {0.459375, 2, 2, {5, 11, 1, 40}}, {4.0 + 1.0 / 3.0, 6, 2, {13, 3, 29}}, {1.0, 2, 1, {1, 1, 1, 10}},
    };
    for (const Case& c : cases) {
        std::size_t total = 0;
        for (std::size_t frames : c.splits) total += frames;
        const std::vector<float> all = ramp(total, c.in_channels);

        Resampler joined = resampler(c.step, c.in_channels, c.out_channels);
        const std::vector<float> expected = resample(joined, all);

        Resampler split = resampler(c.step, c.in_channels, c.out_channels);
        std::vector<float> got;
        std::size_t at = 0;
        for (std::size_t frames : c.splits) {
            const std::span<const float> block(all.data() + at * c.in_channels, frames * c.in_channels);
            const std::vector<float> out = resample(split, block);
            got.insert(got.end(), out.begin(), out.end());
            at += frames;
            EXPECT_LE(split.pos, double(split.pending.size() / c.in_channels) + c.step) << c.step;
        }
        ASSERT_EQ(got.size(), expected.size()) << c.step;
        for (std::size_t n = 0; n < got.size(); ++n)
            EXPECT_NEAR(got[n], expected[n], 1e-3f) << "step " << c.step << " sample " << n;
    }
}

TEST(Resample, AStepPastTheBlockDropsOnlyTheFramesThatExist) {
    Resampler r = resampler(4.0, 2, 2);
    // Positions 0, 4, 8 fit in 10 frames; the loop stops at 12 with frames 0..9.
    EXPECT_EQ(resample(r, ramp(10, 2)), (std::vector<float>{0, 1, 40, 41, 80, 81}));
    EXPECT_TRUE(r.pending.empty());
    EXPECT_EQ(r.pos, 2.0);
    // Frame 12 of the stream is frame 2 of the next block.
    EXPECT_EQ(resample(r, ramp(4, 2, 10)), (std::vector<float>{120, 121}));
}

TEST(Resample, AResamplerThatCannotAdvanceProducesNothing) {
    const Resampler cases[] = {
        resampler(0.0, 2, 2),      resampler(-1.0, 2, 2), resampler(std::nan(""), 2, 2),
        resampler(INFINITY, 2, 2), resampler(1.0, 0, 2),
    };
    for (Resampler r : cases) {
        EXPECT_TRUE(resample(r, ramp(8, 2)).empty()) << r.step << " " << r.in_channels;
        EXPECT_TRUE(r.pending.empty());
    }
}

namespace {

// A surround device at the encode rate, so frames pass unchanged but for the fold.
Resampler surround(std::uint16_t channels, std::uint32_t mask) {
    return make_resampler(DeviceMixFormat{.rate = 48'000, .channels = channels, .channel_mask = mask},
                          AudioFormat{48'000, 2});
}

// Two frames with 1.0 in one channel and 0 elsewhere; the first comes out.
std::vector<float> only_channel(std::size_t channels, std::size_t lit) {
    std::vector<float> samples(channels * 2, 0.0f);
    samples[lit] = 1.0f;
    samples[channels + lit] = 1.0f;
    return samples;
}

constexpr std::uint32_t mask_5_1 = 0x3F;   // FL FR FC LFE BL BR
constexpr std::uint32_t mask_7_1 = 0x63F;  // FL FR FC LFE BL BR SL SR

}  // namespace

TEST(Resample, SurroundChannelsFoldIntoTheirSide) {
    struct Case {
        const char* name;
        std::uint16_t channels;
        std::uint32_t mask;
        std::size_t lit;
        float left;
        float right;
    };
    const Case cases[] = {
        {"5.1 front left", 6, mask_5_1, 0, 1.0f, 0.0f},
        {"5.1 front right", 6, mask_5_1, 1, 0.0f, 1.0f},
        {"5.1 centre", 6, mask_5_1, 2, 0.7071f, 0.7071f},
        {"5.1 lfe", 6, mask_5_1, 3, 0.0f, 0.0f},
        {"5.1 back left", 6, mask_5_1, 4, 0.7071f, 0.0f},
        {"5.1 back right", 6, mask_5_1, 5, 0.0f, 0.7071f},
        {"7.1 back left", 8, mask_7_1, 4, 0.7071f, 0.0f},
        {"7.1 back right", 8, mask_7_1, 5, 0.0f, 0.7071f},
        {"7.1 side left", 8, mask_7_1, 6, 0.7071f, 0.0f},
        {"7.1 side right", 8, mask_7_1, 7, 0.0f, 0.7071f},
        // 5.1 with side surrounds, as many receivers report it.
        {"5.1 side left", 6, 0x60F, 4, 0.7071f, 0.0f},
        {"5.1 side right", 6, 0x60F, 5, 0.0f, 0.7071f},
        // Front left and right of centre, back centre, a top position.
        {"left of centre", 8, 0x1C7, 3, 0.7071f, 0.0f},
        {"right of centre", 8, 0x1C7, 4, 0.0f, 0.7071f},
        {"back centre", 8, 0x1C7, 5, 0.7071f, 0.7071f},
        {"top front left", 4, 0x1007, 3, 0.0f, 0.0f},
        // A mask with fewer positions than channels: the rest are left out.
        {"beyond the mask", 6, 0x7, 4, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Resampler r = surround(c.channels, c.mask);
        EXPECT_EQ(resample(r, only_channel(c.channels, c.lit)), (std::vector<float>{c.left, c.right})) << c.name;
    }
}

namespace {

// Frames of a channels-wide mix at full scale: every channel a square wave of
// period frames_per_cycle, all in phase, as loud game sound on a virtual-surround
// headset can be.
std::vector<float> full_scale(std::size_t frames, std::size_t channels, std::size_t frames_per_cycle = 96) {
    std::vector<float> samples;
    for (std::size_t f = 0; f < frames; ++f)
        samples.insert(samples.end(), channels, (f / (frames_per_cycle / 2)) % 2 == 0 ? 1.0f : -1.0f);
    return samples;
}

}  // namespace

TEST(Resample, FoldedChannelsAddUpAndTheInterpolationGoesFirst) {
    // Within full scale the sum passes unchanged.
    Resampler r = surround(6, mask_5_1);
    const std::vector<float> out = resample(r, std::vector<float>(12, 0.25f));
    const float side = 0.25f + 0.7071f * 0.25f + 0.7071f * 0.25f;
    EXPECT_EQ(out, (std::vector<float>{side, side}));
    // The fold goes with interpolation: at 96 kHz every second frame of the centre.
    Resampler fast = make_resampler(DeviceMixFormat{.rate = 96'000, .channels = 6, .channel_mask = mask_5_1},
                                    AudioFormat{48'000, 2});
    std::vector<float> centre(6 * 5, 0.0f);
    for (std::size_t f = 0; f < 5; ++f) centre[f * 6 + 2] = float(f) * 0.25f;
    EXPECT_EQ(resample(fast, centre), (std::vector<float>{0.0f, 0.0f, 0.5f * 0.7071f, 0.5f * 0.7071f}));
}

TEST(Resample, StereoContentOnASurroundEndpointKeepsItsLevelBitForBit) {
    // Only front left and right carry sound, at full scale, as a stereo game or
    // video does on a 7.1 headset.
    std::vector<float> input;
    std::vector<float> front;
    for (std::size_t f = 0; f < 4'800; ++f) {
        const float left = f % 3 == 0 ? 1.0f : -1.0f;
        const float right = float(std::sin(double(f) * 0.01));
        front.insert(front.end(), {left, right});
        input.insert(input.end(), {left, right, 0, 0, 0, 0, 0, 0});
    }
    Resampler r = surround(8, mask_7_1);
    const std::vector<float> out = resample(r, input);
    front.resize(front.size() - 2);  // the last frame is held back
    ASSERT_EQ(out.size(), front.size());
    EXPECT_EQ(std::memcmp(out.data(), front.data(), out.size() * sizeof(float)), 0);
    EXPECT_EQ(r.limiter.gain, 1.0);
}

TEST(Resample, FullScaleOnEveryChannelStaysWithinFullScaleAndKeepsItsLevel) {
    struct Case {
        const char* name;
        std::uint16_t channels;
        std::uint32_t mask;
    };
    for (const Case& c : {Case{"5.1", 6, mask_5_1}, Case{"7.1", 8, mask_7_1}}) {
        Resampler r = surround(c.channels, c.mask);
        std::vector<float> out;
        // One second in blocks of 10 ms, as the capture thread delivers it.
        const std::vector<float> second = full_scale(48'001, c.channels);
        for (std::size_t at = 0; at < second.size(); at += 480 * c.channels) {
            const std::size_t end = std::min(second.size(), at + 480 * c.channels);
            const std::vector<float> block = resample(r, std::span<const float>(second).subspan(at, end - at));
            out.insert(out.end(), block.begin(), block.end());
        }
        ASSERT_EQ(out.size(), 96'000u) << c.name;
        float peak = 0.0f;
        for (float x : out) {
            ASSERT_LE(std::fabs(x), 1.0f) << c.name;
            // The 16-bit conversion never has to clamp: x x 32767 already fits.
            ASSERT_EQ(pcm16_from_float(x), std::int16_t(x * 32767.0f)) << c.name;
            peak = std::max(peak, std::fabs(x));
        }
        // Not made quieter than it must be: the loudest frames reach full scale.
        EXPECT_GT(peak, 0.9999f) << c.name;
        EXPECT_LT(r.limiter.gain, 0.5) << c.name;
    }
}

TEST(Resample, AfterOneLoudBurstTheGainIsBackWithinOnePercentOneSecondLater) {
    Resampler r = surround(8, mask_7_1);
    // 100 ms at full scale on every channel, then one second of quiet front sound.
    resample(r, full_scale(4'800, 8));
    EXPECT_LT(r.limiter.gain, 0.5);
    std::vector<float> quiet;
    for (std::size_t f = 0; f < 48'000; ++f) quiet.insert(quiet.end(), {0.1f, -0.1f, 0, 0, 0, 0, 0, 0});
    const std::vector<float> out = resample(r, quiet);
    EXPECT_GE(r.limiter.gain, 0.99);
    EXPECT_LE(r.limiter.gain, 1.0);
    ASSERT_GE(out.size(), 2u);
    EXPECT_GE(out[out.size() - 2], 0.099f);
    EXPECT_LE(out[out.size() - 1], -0.099f);
}

TEST(Resample, MonoStereoAndUnmaskedMixesKeepThePlainChannelMap) {
    const std::vector<float> odd{-0.0f, 0.5f, NAN, -1.0f, INFINITY, 0.25f, 1e-40f, -0.0f};
    struct Case {
        const char* name;
        DeviceMixFormat device;
        std::size_t in;
    };
    const Case cases[] = {
        {"stereo", {.rate = 48'000, .channels = 2, .channel_mask = 0x3}, 2},
        {"stereo without mask", {.rate = 48'000, .channels = 2, .channel_mask = 0}, 2},
        {"mono centre", {.rate = 48'000, .channels = 1, .channel_mask = 0x4}, 1},
        {"6 channels without mask", {.rate = 48'000, .channels = 6, .channel_mask = 0}, 6},
        {"stereo at 44.1 kHz to 48 kHz", {.rate = 44'100, .channels = 2, .channel_mask = 0x3}, 2},
    };
    for (const Case& c : cases) {
        const AudioFormat encode{48'000, 2};
        Resampler r = make_resampler(c.device, encode);
        EXPECT_TRUE(r.weights.empty()) << c.name;
        Resampler plain = resampler(double(c.device.rate) / 48'000.0, c.in, 2);
        std::vector<float> input;
        for (int n = 0; n < 6; ++n) input.insert(input.end(), odd.begin(), odd.end());
        input.resize(input.size() / c.in * c.in);
        const std::vector<float> got = resample(r, input);
        const std::vector<float> want = resample(plain, input);
        ASSERT_EQ(got.size(), want.size()) << c.name;
        EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(float)), 0) << c.name;
    }
    // Without a mask, 6 channels give channels 0 and 1.
    Resampler six = make_resampler({.rate = 48'000, .channels = 6}, {48'000, 2});
    EXPECT_EQ(resample(six, ramp(3, 6)), (std::vector<float>{0, 1, 10, 11}));
}
