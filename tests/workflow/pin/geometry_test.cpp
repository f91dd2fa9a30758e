#include "workflow/pin/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const Rect work_1080{0, 0, 1920, 1040};

TEST(PinGeometry, PlacementFromWorkAreaAndCursor) {
    struct Case {
        Rect work;
        PinPoint cursor;
        std::uint32_t width, height;
        float zoom;
        Rect window;
    };
    const Case cases[] = {
        // The height's ratio, 572 / 1080, is the smaller; 1018 x 574 centred on x 960.
        {work_1080, {960, 500}, 1920, 1080, 1040.0f * 0.55f / 1080.0f, {451, 460, 1469, 1034}},
        // Never enlarged; pushed back inside from the bottom-right corner.
        {work_1080, {1900, 1030}, 300, 200, 1.0f, {1618, 838, 1920, 1040}},
        // A failed work-area query: the 400 x 300 minimums, at (0, 0).
        {{0, 0, 0, 0}, {960, 500}, 1920, 1080, 400.0f * 0.55f / 1920.0f, {0, 0, 222, 125}},
        // Near the top-left corner: pushed right and down.
        {work_1080, {10, 5}, 300, 200, 1.0f, {0, 0, 302, 202}},
        // A monitor left of the primary, with a taskbar at its top.
        {{-1280, 40, 0, 1024}, {-100, 300}, 300, 200, 1.0f, {-302, 260, 0, 462}},
        // Wider than tall: the width's ratio.
        {work_1080, {960, 500}, 4000, 100, 1920.0f * 0.55f / 4000.0f, {431, 460, 1489, 488}},
    };
    for (const Case& c : cases) {
        const PinPlacement p = place_pin(c.work, c.cursor, c.width, c.height);
        EXPECT_EQ(p.zoom, c.zoom) << c.width << "x" << c.height;
        EXPECT_EQ(p.window, c.window) << c.width << "x" << c.height << " at " << c.cursor.x << "," << c.cursor.y;
    }
}

// A pin larger than its work area keeps its top-left corner inside it.
TEST(PinGeometry, PinLargerThanTheWorkAreaStartsAtItsCorner) {
    const PinPlacement p = place_pin({100, 50, 300, 150}, {5000, 5000}, 400, 300);
    EXPECT_EQ(p.window.left, 100);
    EXPECT_EQ(p.window.top, 50);
    EXPECT_EQ(p.window.width(), 222);
}

TEST(PinGeometry, HitTestBands) {
    const Rect w{100, 200, 400, 400};  // 300 x 200
    struct Case {
        PinPoint point;
        PinHit hit;
    };
    const Case cases[] = {
        {{100, 200}, PinHit::TopLeft},
        {{109, 209}, PinHit::TopLeft},
        {{110, 210}, PinHit::Caption},
        {{250, 300}, PinHit::Caption},
        {{105, 300}, PinHit::Left},
        {{391, 300}, PinHit::Right},
        {{390, 300}, PinHit::Caption},
        {{399, 205}, PinHit::TopRight},
        {{399, 399}, PinHit::BottomRight},
        {{105, 395}, PinHit::BottomLeft},
        {{250, 203}, PinHit::Top},
        {{250, 391}, PinHit::Bottom},
        {{250, 390}, PinHit::Caption},
        // Outside the rectangle the nearest bands answer as well.
        {{50, 300}, PinHit::Left},
        {{250, 500}, PinHit::Bottom},
    };
    for (const Case& c : cases) EXPECT_EQ(pin_hit_test(w, c.point), c.hit) << c.point.x << "," << c.point.y;
}

TEST(PinGeometry, NarrowPinPrefersLeftAndTop) {
    const Rect narrow{0, 0, 15, 15};
    EXPECT_EQ(pin_hit_test(narrow, {7, 8}), PinHit::TopLeft);  // in all four bands
    const Rect flat{0, 0, 100, 12};
    EXPECT_EQ(pin_hit_test(flat, {50, 5}), PinHit::Top);  // in the top and bottom bands
    // Coordinates at the ends of the range do not wrap.
    const Rect far{std::numeric_limits<std::int32_t>::min(), 0, std::numeric_limits<std::int32_t>::max(), 100};
    EXPECT_EQ(pin_hit_test(far, {0, 50}), PinHit::Caption);
}

TEST(PinGeometry, WheelZoomStepsAndLimits) {
    struct Case {
        float zoom;
        std::int32_t delta;
        float expected;
    };
    const Case cases[] = {
        {1.0f, 120, 1.1f},
        {1.0f, -120, 1.0f / 1.1f},
        {1.0f, 0, 1.0f / 1.1f},  // no direction counts as down
        {3.9f, 120, 4.0f},
        {4.0f, 240, 4.0f},
        {0.15f, -120, 0.15f},
        {0.16f, -120, 0.15f},
        {std::numeric_limits<float>::quiet_NaN(), 120, 0.15f},
    };
    for (const Case& c : cases) EXPECT_EQ(pin_wheel_zoom(c.zoom, c.delta), c.expected) << c.zoom << " " << c.delta;
}

TEST(PinGeometry, KeepAspectWhileSizing) {
    struct Case {
        Rect proposed;
        std::uint32_t edge;
        Rect expected;
    };
    // A 400 x 300 capture: the window's ratio is 402 / 302.
    const Case cases[] = {
        {{10, 20, 500, 222}, pin_sizing_bottom, {10, 20, 278, 222}},  // height 202 -> width 268
        {{10, 20, 500, 222}, pin_sizing_top, {10, 20, 278, 222}},
        {{10, 20, 212, 900}, 2 /* right */, {10, 20, 212, 171}},  // width 202 -> height 151
        {{10, 20, 212, 900}, 1 /* left */, {10, 20, 212, 171}},
        {{10, 20, 212, 900}, 8 /* bottom-right */, {10, 20, 212, 171}},
        {{10, 20, 212, 900}, 4 /* top-left */, {10, 20, 212, 171}},
    };
    for (const Case& c : cases) EXPECT_EQ(pin_keep_aspect(c.proposed, c.edge, 400, 300), c.expected) << c.edge;
    // Far beyond the range: saturated, not wrapped.
    const Rect huge = pin_keep_aspect({0, 0, 10, std::numeric_limits<std::int32_t>::max()}, pin_sizing_bottom, 1000, 1);
    EXPECT_EQ(huge.right, std::numeric_limits<std::int32_t>::max());
}

TEST(PinGeometry, ResizedZoomFollowsTheWidth) {
    EXPECT_EQ(pin_resized_zoom(1018, 1920), (1018.0f - 2.0f) / 1920.0f);
    EXPECT_EQ(pin_resized_zoom(302, 300), 1.0f);
    EXPECT_EQ(pin_resized_zoom(3, 300), 1.0f / 300.0f);
    EXPECT_EQ(pin_resized_zoom(2, 300), std::nullopt);
    EXPECT_EQ(pin_resized_zoom(0, 300), std::nullopt);
}

TEST(PinGeometry, PaintDrawsTheImageInsideAOnePixelBorder) {
    const PinPaint p = pin_paint(300, 200, 0.5f);
    EXPECT_EQ(p.image_width, 150);
    EXPECT_EQ(p.image_height, 100);
    EXPECT_EQ(p.border[0], (Rect{0, 0, 152, 1}));
    EXPECT_EQ(p.border[1], (Rect{0, 101, 152, 102}));
    EXPECT_EQ(p.border[2], (Rect{0, 0, 1, 102}));
    EXPECT_EQ(p.border[3], (Rect{151, 0, 152, 102}));
    // Sides truncate toward zero and the window adds the border.
    EXPECT_EQ(pin_image_side(1080, 1040.0f * 0.55f / 1080.0f), 572);
    EXPECT_EQ(pin_window_side(1920, 0.529629648f), 1018);
    EXPECT_EQ(pin_image_side(100, std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(pin_window_side(4'000'000'000u, 4.0f), std::numeric_limits<std::int32_t>::max());
}

}  // namespace
