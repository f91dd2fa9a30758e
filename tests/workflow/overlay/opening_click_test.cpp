#include "workflow/overlay/opening_click.h"

#include <gtest/gtest.h>

namespace {

// Windows' defaults: 500 ms and a 4 x 4 rectangle; the click at (1900, 1060).
constexpr OpeningClick click{.time = 10'000,
                             .cursor = {1900, 1060},
                             .double_click_time = 500,
                             .double_click_width = 4,
                             .double_click_height = 4};

}  // namespace

TEST(OpeningClick, PressRule) {
    struct Case {
        const char* what;
        OpeningClick click;
        std::uint32_t time;
        OverlayPoint press;
        bool completes;
    };
    OpeningClick wrapping = click;
    wrapping.time = 0xFFFF'FF00u;
    const Case cases[] = {
        {"the same place, soon after", click, 10'150, {1900, 1060}, true},
        {"at the double-click time", click, 10'500, {1900, 1060}, true},
        {"just after it", click, 10'501, {1900, 1060}, false},
        {"at half the rectangle each way", click, 10'150, {1902, 1058}, true},
        {"one pixel further right", click, 10'150, {1903, 1060}, false},
        {"one pixel further up", click, 10'150, {1900, 1057}, false},
        {"one pixel further left", click, 10'150, {1897, 1060}, false},
        // The press's message time can predate the callback's arrival.
        {"timed before the click", click, 9'990, {1900, 1060}, true},
        {"across the tick count's wrap", wrapping, 0x40, {1900, 1060}, true},
        {"long after, across the wrap", wrapping, 0x200, {1900, 1060}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(completes_double_click(c.click, c.time, c.press), c.completes) << c.what;
}

// Only the overlay's first press is weighed: ignored with its release, and every
// later press counts, wherever and whenever it lands.
TEST(OpeningClick, GuardIgnoresThatPressAndItsReleaseOnly) {
    PressGuard guard{click};
    EXPECT_FALSE(ignore_release(guard));
    EXPECT_TRUE(ignore_press(guard, 10'150, {1900, 1060}));
    EXPECT_TRUE(ignore_release(guard));
    EXPECT_FALSE(ignore_press(guard, 10'300, {1900, 1060}));
    EXPECT_FALSE(ignore_release(guard));

    PressGuard elsewhere{click};
    EXPECT_FALSE(ignore_press(elsewhere, 10'150, {400, 300}));
    EXPECT_FALSE(ignore_release(elsewhere));
    EXPECT_FALSE(ignore_press(elsewhere, 10'200, {1900, 1060}));

    // PrtScn and re-shoots open the overlay with no click.
    PressGuard none;
    EXPECT_FALSE(ignore_press(none, 10'150, {1900, 1060}));
    EXPECT_FALSE(ignore_release(none));
}
