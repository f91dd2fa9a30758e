#include "workflow/overlay/toolbar.h"

#include <gtest/gtest.h>

TEST(OverlayToolbar, LayoutOnTheHomeMonitor) {
    // Label widths as a 15-pixel font measures them, text 19 px high.
    const std::array<std::int32_t, 6> widths = {46, 44, 42, 58, 50, 12};  // buttons 78 76 74 90 82 44 = 444
    const Rect home{1920, 0, 3840, 1080};
    ToolbarLayout layout = layout_toolbar(widths, 19, home);
    // (1920 - 444 - 48) / 2 = 714.
    EXPECT_EQ(layout.toolbar_rect, (Rect{2634, 26, 3126, 75}));
    ASSERT_EQ(layout.buttons.size(), 6u);
    const Rect want[] = {{2643, 35, 2721, 66}, {2727, 35, 2803, 66}, {2809, 35, 2883, 66},
                         {2889, 35, 2979, 66}, {2985, 35, 3067, 66}, {3073, 35, 3117, 66}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(layout.buttons[i].rect, want[i]) << i;
        EXPECT_EQ(layout.buttons[i].action, OverlayAction(i));
        EXPECT_EQ(layout.buttons[i].label, overlay_button_labels[i]);
    }
    // 9 px of panel remain at the right end.
    EXPECT_EQ(layout.toolbar_rect.right - layout.buttons.back().rect.right, 9);
    EXPECT_EQ(overlay_button_labels[3], u"\u25CF Record");
    EXPECT_EQ(overlay_button_labels[4], u"\u2193 Scroll");
    EXPECT_EQ(overlay_button_labels[5], u"\u2715");

    // Wider than a narrow monitor: the offset truncates toward zero (-491 / 2 = -245).
    ToolbarLayout narrow = layout_toolbar(widths, 19, Rect{0, 300, 1, 400});
    EXPECT_EQ(narrow.toolbar_rect.left, -245);
}

TEST(OverlayToolbar, HomeMonitorIsTheOneUnderTheCursor) {
    const std::vector<Rect> monitors = {{1920, 0, 3840, 1080}, {0, 0, 1920, 1080}};
    EXPECT_EQ(home_monitor(monitors, {100, 500}), monitors[1]);
    EXPECT_EQ(home_monitor(monitors, {1920, 0}), monitors[0]);
    EXPECT_EQ(home_monitor(monitors, {1919, 1079}), monitors[1]);
    // Off every monitor (a corner no monitor covers, or a failed cursor read): the first.
    EXPECT_EQ(home_monitor(monitors, {5000, 5000}), monitors[0]);
}
