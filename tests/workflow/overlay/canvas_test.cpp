/*
 * Tests building the frozen desktop canvas. layout_canvas returns the bounding box of the
 * monitors: its origin is the top-left virtual-screen point, and each monitor rectangle is shifted
 * by minus that origin. freeze_desktop captures every monitor through FreezeServices, places the
 * shots on the canvas and times the work with the injected clock. A failed capture is wrapped with
 * "freeze monitor: ". The desks come from desks.h, whose pattern lets each pixel be checked
 * against the monitor and point it came from. place_shot and the two crop rules are tested alone
 * on small rectangles.
 */
#include "workflow/overlay/canvas.h"

#include <gtest/gtest.h>

#include "workflow/overlay/desks.h"

namespace {

// Reads four RGBA bytes at canvas coordinates without checking bounds, so callers pass only points
// inside the image.
std::array<std::uint8_t, 4> pixel_at(const RasterImage& image, std::int32_t x, std::int32_t y) {
    const std::uint8_t* p = image.row(std::uint32_t(y)) + std::size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace

TEST(OverlayCanvas, BoundingBoxOfRealDesks) {
    struct Case {
        const char* desk;
        OverlayPoint origin;
        std::int32_t width, height;
    };
    // Example: for mixed_unaligned, left is -1280 and right is 4480, giving a width of 5760. Top
    // is 0 and the lowest bottom is 1524. For above_primary, the top is -1080 and the bottom is
    // 1440, giving 2520.
    const Case cases[] = {
        {"single", {0, 0}, 1920, 1080},
        {"left_of_primary", {-1920, 0}, 3840, 1080},
        {"above_primary", {0, -1080}, 2560, 2520},
        {"mixed_unaligned", {-1280, 0}, 5760, 1524},
        {"three_4k", {-3840, 0}, 11520, 2160},
    };
    auto desks = real_desks();
    for (const Case& c : cases) {
        // The result of find_if is used unchecked; every case names a desk that real_desks
        // contains.
        const Desk& desk = *std::find_if(desks.begin(), desks.end(), [&](const Desk& d) { return d.name == c.desk; });
        auto layout = layout_canvas(desk.monitors);
        ASSERT_TRUE(layout) << c.desk;
        EXPECT_EQ(layout->origin, c.origin) << c.desk;
        EXPECT_EQ(layout->width, c.width) << c.desk;
        EXPECT_EQ(layout->height, c.height) << c.desk;
        ASSERT_EQ(layout->monitors.size(), desk.monitors.size());
        for (std::size_t i = 0; i < desk.monitors.size(); ++i)
            EXPECT_EQ(layout->monitors[i], offset_rect(desk.monitors[i].rect, -c.origin.x, -c.origin.y)) << c.desk;
    }
}

TEST(OverlayCanvas, NoMonitorsIsAnError) {
    auto layout = layout_canvas({});
    ASSERT_FALSE(layout);
    EXPECT_EQ(one_line(layout.error()), "no monitors found");
}

// Every canvas pixel shows the virtual-screen pixel at canvas + origin; corners no
// monitor covers are transparent black.
TEST(OverlayCanvas, FrozenPixelsComeFromTheirMonitor) {
    for (const Desk& desk : real_desks()) {
        FrozenDesktop frozen = freeze_pattern(desk);
        const CanvasLayout& layout = frozen.layout;
        ASSERT_EQ(frozen.canvas.width, std::uint32_t(layout.width));
        ASSERT_EQ(frozen.canvas.height, std::uint32_t(layout.height));
        // Every monitor edge, and a grid that crosses the uncovered areas.
        std::vector<OverlayPoint> points;
        for (const MonitorEntry& m : desk.monitors) {
            const Rect& r = m.rect;
            // Four inside corners per monitor, plus one pixel just left of the top-left and one
            // just right of the bottom-right. These two may land on a neighbouring monitor, on an
            // uncovered area or off the canvas.
            for (OverlayPoint v : {OverlayPoint{r.left, r.top}, OverlayPoint{r.right - 1, r.top},
                                   OverlayPoint{r.left, r.bottom - 1}, OverlayPoint{r.right - 1, r.bottom - 1},
                                   OverlayPoint{r.left - 1, r.top}, OverlayPoint{r.right, r.bottom - 1}})
                points.push_back(v);
        }
        // A coarse grid in virtual-screen coordinates, so it also samples areas that no monitor
        // covers.
        for (std::int32_t y = 0; y < layout.height; y += 97)
            for (std::int32_t x = 0; x < layout.width; x += 101)
                points.push_back(OverlayPoint{x + layout.origin.x, y + layout.origin.y});
        for (OverlayPoint v : points) {
            const std::int32_t x = v.x - layout.origin.x, y = v.y - layout.origin.y;
            // Points left of or above the canvas, such as the left neighbour of the leftmost
            // monitor, are skipped.
            if (x < 0 || y < 0 || x >= layout.width || y >= layout.height) continue;
            ASSERT_EQ(pixel_at(frozen.canvas, x, y), expected_pixel(desk, v))
                << desk.name << " at " << v.x << "," << v.y;
        }
    }
}

TEST(OverlayCanvas, FreezeTimesTheCapturesAndNamesAFailedMonitor) {
    // Desk 1 is left_of_primary, which has two monitors, so two captures are expected.
    const Desk desk = real_desks()[1];
    // The fake clock starts at 5000 ns and each capture advances it by 20 ms. started is therefore
    // 5000 ns and freeze is 2 * 20 = 40 ms.
    std::chrono::nanoseconds clock{5'000};
    int captures = 0;
    FreezeServices services{
        [&](MonitorHandle handle) -> Result<RasterImage> {
            ++captures;
            clock += std::chrono::milliseconds(20);
            return pattern_shot(desk, handle == desk.monitors[0].handle ? 0 : 1);
        },
        [&] { return clock; },
    };
    auto frozen = freeze_desktop(desk.monitors, services);
    ASSERT_TRUE(frozen);
    EXPECT_EQ(captures, 2);
    EXPECT_EQ(frozen->started, std::chrono::nanoseconds(5'000));
    EXPECT_EQ(frozen->freeze, std::chrono::milliseconds(40));
    // The freeze is printed in whole milliseconds and the total of 41,287,700 ns as 41.2877ms.
    EXPECT_EQ(overlay_ready_line(frozen->freeze, std::chrono::nanoseconds(41'287'700)),
              "timing: overlay ready \u2014 freeze 40ms, total 41.2877ms");

    captures = 0;
    // Swapping the capture makes the second monitor fail. The whole freeze then fails with the
    // capture's text behind the "freeze monitor: " prefix.
    services.capture_monitor = [&](MonitorHandle) -> Result<RasterImage> {
        if (++captures == 2) return fail(make_error("no capture frame arrived within 3s"));
        return pattern_shot(desk, 0);
    };
    auto failed = freeze_desktop(desk.monitors, services);
    ASSERT_FALSE(failed);
    EXPECT_EQ(one_line(failed.error()), "freeze monitor: no capture frame arrived within 3s");
}

// A shot whose size disagrees with its monitor (a capture that changed resolution
// meanwhile) is left out when it would not fit; the rest of the canvas stands.
TEST(OverlayCanvas, ShotThatDoesNotFitIsLeftOut) {
    RasterImage canvas = blank_raster(4, 3);
    RasterImage shot = blank_raster(2, 2);
    std::fill(shot.pixels.begin(), shot.pixels.end(), std::uint8_t(9));
    struct Case {
        OverlayPoint at;
        bool fits;
    };
    // The shot is 2 x 2 and the canvas is 4 x 3. At (2, 1) it covers x 2..3 and y 1..2 exactly. At
    // (3, 1) it runs past the right edge, and at (2, 2) past the bottom. Negative starts are
    // refused, and so is a start at INT32_MAX.
    const Case cases[] = {{{2, 1}, true},   {{3, 1}, false},  {{2, 2}, false},
                          {{-1, 0}, false}, {{0, -1}, false}, {{2147483647, 0}, false}};
    for (const Case& c : cases) {
        RasterImage copy = canvas;
        EXPECT_EQ(place_shot(copy, shot, c.at), c.fits) << c.at.x << "," << c.at.y;
        if (!c.fits) {
            // A refused shot leaves the canvas byte for byte as it was.
            EXPECT_EQ(copy, canvas);
        }
    }
    ASSERT_TRUE(place_shot(canvas, shot, {2, 1}));
    // (1, 1) lies left of the placed shot and (2, 0) above it, so both stay 0. (2, 1) and (3, 2)
    // are the shot's corners and hold 9.
    EXPECT_EQ(pixel_at(canvas, 1, 1)[0], 0);
    EXPECT_EQ(pixel_at(canvas, 2, 1)[0], 9);
    EXPECT_EQ(pixel_at(canvas, 3, 2)[0], 9);
    EXPECT_EQ(pixel_at(canvas, 2, 0)[0], 0);
}

TEST(OverlayCanvas, CropRules) {
    // Canvas 100 x 50.
    struct Case {
        Rect in;
        Rect target;  // rule A
        Rect drag;    // rule B
    };
    // Both rules clip to the 100 x 50 canvas. A negative start moves to 0 while keeping the width:
    // {-5, -5, 20, 10} becomes {0, 0, 25, 15}. The rules differ only on an empty input, where the
    // target rule widens it to one pixel and the drag rule keeps it empty.
    const Case cases[] = {
        {{10, 5, 30, 25}, {10, 5, 30, 25}, {10, 5, 30, 25}},
        // Zero-sized: A keeps one pixel, B keeps none.
        {{10, 5, 10, 5}, {10, 5, 11, 6}, {10, 5, 10, 5}},
        // Running past the canvas is cut at its edge.
        {{90, 40, 130, 70}, {90, 40, 100, 50}, {90, 40, 100, 50}},
        // At the far edge nothing is left.
        {{100, 50, 120, 60}, {100, 50, 100, 50}, {100, 50, 100, 50}},
        // A negative start moves to 0 and keeps the width.
        {{-5, -5, 20, 10}, {0, 0, 25, 15}, {0, 0, 25, 15}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(crop_rect_for_target(c.in, 100, 50), c.target) << c.in.left << "," << c.in.top;
        EXPECT_EQ(crop_rect_for_drag(c.in, 100, 50), c.drag) << c.in.left << "," << c.in.top;
    }
}
