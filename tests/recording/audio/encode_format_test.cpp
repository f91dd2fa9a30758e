/*
 * Checks the rule that picks an encode format from a device mix format, the log line that names
 * both formats, and the first state of a resampler built between them. The case table fixes the
 * expected rate family and channel count for each device format.
 */
#include "recording/audio/encode_format.h"

#include <gtest/gtest.h>

TEST(EncodeFormat, RateFollowsTheDeviceFamilyAndChannelsAreOneOrTwo) {
    struct Case {
        DeviceMixFormat device;
        AudioFormat encode;
    };
    // The expected rates show multiples of 44,100 (88,200) staying in the 44.1 kHz family. 22,050
    // is half of 44,100, not a multiple, and its case expects 48 kHz. More than two channels come
    // down to two.
    const Case cases[] = {
        {{48'000, 2}, {48'000, 2}},
        {{44'100, 2}, {44'100, 2}},
        {{88'200, 2}, {44'100, 2}},
        {{96'000, 2}, {48'000, 2}},
        {{192'000, 2}, {48'000, 2}},
        {{22'050, 2}, {48'000, 2}},
        // A multiple of both (44,100 x 160 = 48,000 x 147) counts as the 48 kHz family.
        {{7'056'000, 2}, {48'000, 2}},
        {{44'100, 1}, {44'100, 1}},
        {{48'000, 6}, {48'000, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encode_format_for(c.device), c.encode) << c.device.rate << " Hz " << c.device.channels << " ch";
}

TEST(EncodeFormat, LineNamesBothFormats) {
    EXPECT_EQ(audio_format_line({44'100, 6}, {44'100, 2}), "audio: device 44100 Hz/6 ch -> encode 44100 Hz/2 ch");
}

TEST(EncodeFormat, ResamplerStartsEmptyAtTheDeviceToEncodeStep) {
    const Resampler r = make_resampler({22'050, 1}, {48'000, 1});
    EXPECT_TRUE(r.pending.empty());
    EXPECT_EQ(r.pos, 0.0);
    // The step is device rate over encode rate: 22,050 / 48,000 = 0.459375 input frames per output
    // frame.
    EXPECT_EQ(r.step, 0.459375);
    EXPECT_EQ(r.in_channels, 1u);
    EXPECT_EQ(r.out_channels, 1u);
}
