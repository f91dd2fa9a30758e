/*
 * Checks the pure layout helpers of the recording-saved window: DPI scaling of design units,
 * client and minimum sizes, the button and strip rectangles from layout_recdone, the half-open
 * button hit test, and the mapping between a time in the recording and an x on the strip. Every
 * expectation is an exact pixel or tick value, so a change in rounding shows up here.
 */
#include "recording/recdone/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// recdone_scaled multiplies, truncates toward zero and clamps to the int32 range: 1e30 times 2 or
// -2 lands on either limit, and a NaN scale gives 0.
TEST(RecdoneLayout, ScaledTruncatesSaturatesAndMapsNanToZero) {
    struct Case {
        float scale;
        std::int32_t v;
        std::int32_t expected;
    };
    const Case cases[] = {
        {1.0f, 880, 880},
        {1.5f, 5, 7},       // 7.5 truncated
        {1.25f, -15, -18},  // toward zero
        {1e30f, 2, std::numeric_limits<std::int32_t>::max()},
        {1e30f, -2, std::numeric_limits<std::int32_t>::min()},
        {std::nanf(""), 24, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(recdone_scaled(c.scale, c.v), c.expected) << c.scale << " x " << c.v;
}

TEST(RecdoneLayout, ButtonsAndStripAt96And144Dpi) {
    struct Case {
        float scale;
        std::int32_t width, height;
        Rect buttons[5];
        Rect strip;
        std::int32_t min_width, min_height;
    };
    // At 1.0 the buttons sit 52 above the bottom (470 − 52 = 418), are 34 high and have 9 between
    // them. At 1.5 each width is 1.5 times its 1.0 value (74 becomes 111), but the 9 gap becomes
    // 13 because 13.5 is truncated.
    const Case cases[] = {
        {1.0f,
         880,
         470,
         {{24, 418, 98, 452}, {107, 418, 211, 452}, {220, 418, 346, 452}, {355, 418, 427, 452}, {436, 418, 516, 452}},
         {24, 112, 856, 366},
         640,
         380},
        {1.5f,
         1320,
         705,
         {{36, 627, 147, 678}, {160, 627, 316, 678}, {329, 627, 518, 678}, {531, 627, 639, 678}, {652, 627, 772, 678}},
         {36, 168, 1284, 549},
         960,
         570},
    };
    // The buttons come out in this order, which the indices used in the model tests rely on.
    const RecdoneAction actions[] = {RecdoneAction::Play, RecdoneAction::SaveTrim, RecdoneAction::ShowInFolder,
                                     RecdoneAction::Copy, RecdoneAction::Delete};
    const char16_t* labels[] = {u"Play", u"Save trim", u"Show in folder", u"Copy", u"Delete"};
    for (const Case& c : cases) {
        EXPECT_EQ(recdone_client_width(c.scale), c.width);
        EXPECT_EQ(recdone_client_height(c.scale), c.height);
        EXPECT_EQ(recdone_min_width(c.scale), c.min_width);
        EXPECT_EQ(recdone_min_height(c.scale), c.min_height);
        RecdoneLayout layout = layout_recdone(c.scale, c.width, c.height);
        ASSERT_EQ(layout.buttons.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(layout.buttons[i].rect, c.buttons[i]) << "scale " << c.scale << " button " << i;
            EXPECT_EQ(layout.buttons[i].action, actions[i]);
            EXPECT_EQ(layout.buttons[i].label, labels[i]);
        }
        EXPECT_EQ(layout.strip, c.strip);
    }
}

// Right and bottom edges are exclusive: x 97 is inside Play (24 to 98), but 98 falls in the gap
// before Save trim at 107.
TEST(RecdoneLayout, HitTestIsHalfOpenAndTakesTheFirstButton) {
    RecdoneLayout layout = layout_recdone(1.0f, 880, 470);
    EXPECT_EQ(recdone_hit_test(layout.buttons, 24, 418), 0);
    EXPECT_EQ(recdone_hit_test(layout.buttons, 97, 451), 0);
    EXPECT_EQ(recdone_hit_test(layout.buttons, 98, 430), -1);  // the gap between Play and Save trim
    EXPECT_EQ(recdone_hit_test(layout.buttons, 107, 430), 1);
    EXPECT_EQ(recdone_hit_test(layout.buttons, 515, 430), 4);
    EXPECT_EQ(recdone_hit_test(layout.buttons, 50, 452), -1);  // bottom edge is outside
    EXPECT_EQ(recdone_hit_test(layout.buttons, 50, 200), -1);
}

TEST(RecdoneLayout, TimeAndStripPositionMapBothWays) {
    const Rect strip{24, 112, 856, 366};  // 832 wide
    const std::int64_t d = 65'400'000;
    EXPECT_EQ(recdone_time_to_x(strip, d, 0), 24);
    EXPECT_EQ(recdone_time_to_x(strip, d, d), 856);
    // Half the duration maps to half of the 832-pixel width, 416 past the left edge.
    EXPECT_EQ(recdone_time_to_x(strip, d, d / 2), 24 + 416);
    EXPECT_EQ(recdone_time_to_x(strip, 0, 0), 24);  // 0/0: not a number gives the left edge
    EXPECT_EQ(recdone_time_to_x(strip, 0, 5), std::numeric_limits<std::int32_t>::max());  // saturated

    EXPECT_EQ(recdone_x_to_time(strip, d, 24), 0);
    EXPECT_EQ(recdone_x_to_time(strip, d, 856), d);
    // (440 − 24) / 832 is exactly one half, so the time comes back as d / 2.
    EXPECT_EQ(recdone_x_to_time(strip, d, 440), d / 2);
    EXPECT_EQ(recdone_x_to_time(strip, d, -5000), 0);  // clamped to the range
    EXPECT_EQ(recdone_x_to_time(strip, d, 5000), d);
    const Rect empty{24, 112, 24, 366};  // a strip of no width divides by 1
    // (25 − 24) × 10 / 1 = 10, the whole duration.
    EXPECT_EQ(recdone_x_to_time(empty, 10, 25), 10);
}
