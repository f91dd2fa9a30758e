// A scrolling capture called off by the user stays an error on its way through the
// routing, and the error still says it was a cancel (the tray reports it as such).
// Only the overlay and the scrolling capture are given: the routing calls nothing
// else, so no capture is taken, no picker opens and nothing is saved.
#include <gtest/gtest.h>

#include "workflow/flow/ports.h"

TEST(ScrollCancel, StaysACancelThroughTheRouting) {
    const OverlayResult region{OverlaySelection{OverlaySelection::ScrollRegion{Rect{0, 0, 300, 400}, MonitorHandle{6}}},
                               MonitorHandle{6}};
    std::vector<CaptureTarget> scrolls;
    FlowPorts ports;
    ports.run_overlay = [&]() -> Result<std::optional<OverlayResult>> { return region; };
    ports.run_scroll_capture = [&](const CaptureTarget& target) -> Result<RasterImage> {
        scrolls.push_back(target);
        return fail(make_cancelled_error());
    };
    Status result = snip_with_overlay(ports);
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().is_cancelled());
    EXPECT_EQ(one_line(result.error()), "cancelled");
    ASSERT_EQ(scrolls.size(), 1u);
    EXPECT_EQ(scrolls[0].kind, CaptureTarget::region_kind);
    EXPECT_EQ(scrolls[0].rect, (Rect{0, 0, 300, 400}));
}
