/*
 * Checks the thumbnail planner, the evenly spaced seek times and the nearest-pixel scaler against
 * hand-worked numbers. In every plan case the thumbnail width is strip height × frame width ÷
 * frame height, truncated and raised to at least 2, and the count is ceil(strip width ÷ that
 * width), held between 3 and 24; a zero size or one above max_probe_side is refused with "bad
 * probe size".
 */
#include "recording/trim/thumbnail_plan.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ThumbnailPlan, WidthFollowsTheAspectAndCountFillsTheStripWithinThreeToTwentyFour) {
    struct Case {
        std::uint32_t strip_w, strip_h, frame_w, frame_h;
        ThumbnailPlan expected;
    };
    // In the last case 16384 × 1 ÷ 16384 = 1 is raised to 2, and the resulting 16384 ÷ 2 = 8192
    // thumbnails are capped at 24.
    const Case cases[] = {
        {832, 254, 1920, 1080, {451, 3}},  // 451.55 truncated; ceil(832 / 451) = 2, raised to 3
        {6, 54, 1920, 1080, {96, 3}},      // the developer command's strip
        {100, 1, 1920, 1080, {2, 24}},     // 1.77 raised to 2; 50 thumbnails capped at 24
        {1000, 54, 320, 240, {72, 14}},    // ceil(13.9)
        {16384, 16384, 1, 16384, {2, 24}},
    };
    for (const Case& c : cases) {
        Result<ThumbnailPlan> plan = plan_thumbnails(c.strip_w, c.strip_h, c.frame_w, c.frame_h);
        ASSERT_TRUE(plan) << c.strip_w;
        EXPECT_EQ(*plan, c.expected) << c.strip_w << "x" << c.strip_h;
    }
}

TEST(ThumbnailPlan, ZeroOrAbsurdSizesOfADamagedFileAreRefused) {
    const std::uint32_t huge = max_probe_side + 1;
    // Each row makes one of the four sizes zero or too large in turn, including a strip height of
    // the largest uint32.
    const std::uint32_t cases[][4] = {
        {832, 254, 1920, 0},     {832, 254, 0, 1080},
        {0, 254, 1920, 1080},    {832, 0, 1920, 1080},
        {832, 254, huge, 1080},  {832, 254, 1920, huge},
        {huge, 254, 1920, 1080}, {832, std::numeric_limits<std::uint32_t>::max(), 1920, 1080},
    };
    for (const auto& c : cases) {
        Result<ThumbnailPlan> plan = plan_thumbnails(c[0], c[1], c[2], c[3]);
        ASSERT_FALSE(plan) << c[0] << " " << c[1] << " " << c[2] << " " << c[3];
        EXPECT_EQ(plan.error().outermost(), "bad probe size");
    }
}

TEST(ThumbnailPlan, TimesSplitTheDurationWithoutOverflow) {
    EXPECT_EQ(thumbnail_time(0, 3, 20'000'000), 0);
    EXPECT_EQ(thumbnail_time(1, 3, 20'000'000), 6'666'666);
    EXPECT_EQ(thumbnail_time(2, 3, 20'000'000), 13'333'333);
    EXPECT_EQ(thumbnail_time(2, 3, 0), 0);
    // k × duration would overflow 64 bits.
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    // The expected value writes the duration as q × 24 + r, so k × q plus k × r ÷ 24 gives the
    // same floor as k × duration ÷ 24 without forming the product.
    EXPECT_EQ(thumbnail_time(23, 24, max), max / 24 * 23 + (max % 24) * 23 / 24);
}

TEST(ThumbnailScale, NearestSourcePixelsKeepTheirColourAndGetOpaqueAlpha) {
    // 4 x 2 frame: pixel (x, y) = {10 * y + x, 100 + x, 200 + y, 7}.
    std::vector<std::uint8_t> frame;
    for (std::uint8_t y = 0; y < 2; ++y)
        for (std::uint8_t x = 0; x < 4; ++x)
            frame.insert(frame.end(), {std::uint8_t(10 * y + x), std::uint8_t(100 + x), std::uint8_t(200 + y), 7});
    // Every source pixel has alpha 7, which must come out as 255.
    const Thumbnail t = scale_thumbnail(frame, 4, 2, 2, 3);
    EXPECT_EQ(t.width, 2u);
    EXPECT_EQ(t.height, 3u);
    // Rows take source rows 0, 0, 1; columns source columns 0, 2.
    const std::vector<std::uint8_t> expected = {
        0,  100, 200, 255, 2,  102, 200, 255,  //
        0,  100, 200, 255, 2,  102, 200, 255,  //
        10, 100, 201, 255, 12, 102, 201, 255,
    };
    EXPECT_EQ(t.pixels, expected);
}
