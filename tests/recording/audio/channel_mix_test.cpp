#include "recording/audio/channel_mix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(FoldLimiter, APeakDropsTheGainOfBothChannelsAtItsOwnFrameJustEnough) {
    FoldLimiter limiter = make_fold_limiter(48'000);
    EXPECT_DOUBLE_EQ(limiter.keep, std::exp(-1.0 / 9'600.0));
    // Quiet frames, then one whose left side would reach 2.5, then quiet again.
    std::vector<float> frames{0.5f, -0.25f, 0.9f, 0.1f, 2.5f, -1.25f, 0.5f, 0.5f};
    limit_folded(limiter, frames);
    EXPECT_EQ(frames[0], 0.5f);
    EXPECT_EQ(frames[1], -0.25f);
    EXPECT_EQ(frames[2], 0.9f);
    EXPECT_EQ(frames[3], 0.1f);
    // The peak lands on 1.0 and its partner keeps the ratio between them.
    EXPECT_EQ(frames[4], 1.0f);
    EXPECT_FLOAT_EQ(frames[5], -0.5f);
    // One frame on, the gain has hardly recovered yet.
    const double gain = 1.0 - (1.0 - 0.4) * limiter.keep;
    EXPECT_DOUBLE_EQ(limiter.gain, gain);
    EXPECT_EQ(frames[6], float(0.5 * gain));
    EXPECT_EQ(frames[7], frames[6]);
}

TEST(FoldLimiter, TheGainRecoversWithATwoHundredMillisecondTimeConstant) {
    struct Case {
        std::uint32_t rate;
    };
    for (const Case c : {Case{48'000}, Case{44'100}}) {
        FoldLimiter limiter = make_fold_limiter(c.rate);
        std::vector<float> burst{4.0f, 4.0f};
        limit_folded(limiter, burst);
        EXPECT_DOUBLE_EQ(limiter.gain, 0.25);
        // 200 ms of silence takes the distance to 1 down to 1/e of itself.
        std::vector<float> silence(std::size_t(c.rate / 5) * 2, 0.0f);
        limit_folded(limiter, silence);
        EXPECT_NEAR(1.0 - limiter.gain, 0.75 * std::exp(-1.0), 1e-6) << c.rate;
        EXPECT_EQ(silence, std::vector<float>(silence.size(), 0.0f));
    }
}

TEST(FoldLimiter, SamplesWithinFullScaleAtFullGainAndNonFinitePeaksLeaveTheGainAlone) {
    FoldLimiter limiter = make_fold_limiter(48'000);
    std::vector<float> frames{1.0f, -1.0f, NAN, 0.5f, INFINITY, 0.25f, -1.0f, 1.0f, 0.75f};
    limit_folded(limiter, frames);
    EXPECT_EQ(limiter.gain, 1.0);
    EXPECT_EQ(frames[0], 1.0f);
    EXPECT_EQ(frames[1], -1.0f);
    EXPECT_TRUE(std::isnan(frames[2]));
    EXPECT_EQ(frames[4], INFINITY);  // the 16-bit conversion clamps it, as before
    EXPECT_EQ(frames[8], 0.75f);     // a trailing odd sample is left alone
}
