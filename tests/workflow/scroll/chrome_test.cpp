/*
 * Checks that detect_chrome, given a page's top frame and the frame 30 rows further down, reports
 * the static header and footer only when each is under a quarter of the frame, and reports none
 * for frames of unequal height.
 */
#include "workflow/scroll/chrome.h"

#include <gtest/gtest.h>

#include "fake_page.h"

TEST(ScrollChrome, StaticRowsUnderAQuarterOfTheFrame) {
    struct Case {
        std::uint32_t header, footer;
        Chrome chrome;
    };
    // 1000-row frames: a quarter is 250 rows.
    const Case cases[] = {
        {60, 0, {60, 0}},       {0, 45, {0, 45}},   {60, 45, {60, 45}},
        {249, 249, {249, 249}}, {250, 30, {0, 30}},  // a static top quarter is no header
        {0, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        // The viewport takes whatever header and footer leave, so every frame has 1000 rows.
        const FakePage page(96, 2000, 1000 - c.header - c.footer, c.header, c.footer, 10);
        EXPECT_EQ(detect_chrome(page.frame_at(0), page.frame_at(30)), c.chrome) << c.header << " " << c.footer;
    }
    const FakePage page(96, 2000, 900, 60, 40, 10);
    RasterImage shorter = page.frame_at(30);
    shorter.height -= 1;
    shorter.pixels.resize(shorter.pixels.size() - shorter.stride());
    EXPECT_EQ(detect_chrome(page.frame_at(0), shorter), Chrome{});
}
