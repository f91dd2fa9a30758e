#include "workflow/overlay/targets.h"

#include <gtest/gtest.h>

#include "workflow/overlay/desks.h"

namespace {

constexpr WindowHandle hwnd(std::uintptr_t n) { return static_cast<WindowHandle>(n); }

// An ordinary titled window of another process, fully answered by the compositor.
WindowFacts ordinary(Rect bounds) {
    WindowFacts f;
    f.window = hwnd(0x100);
    f.visible = true;
    f.class_name = u"Notepad";
    f.title_length = 8;
    f.cloaked = 0;
    f.frame_bounds = bounds;
    f.window_rect = Rect{bounds.left - 7, bounds.top, bounds.right + 7, bounds.bottom + 7};
    return f;
}

}  // namespace

// The filter on a desk whose origin is negative (a monitor left of the primary):
// accepted rectangles come out in canvas pixels, clipped to the canvas.
TEST(OverlayTargets, FilterRules) {
    const CanvasLayout canvas = layout_canvas(real_desks()[1].monitors).value();  // origin (-1920, 0)
    const Rect inside{100, 100, 600, 500};
    const Rect inside_canvas{2020, 100, 2520, 500};
    // A window of this process with the given class.
    auto own = [](std::u16string name) {
        return [name](WindowFacts& f) {
            f.own_process = true;
            f.class_name = name;
        };
    };
    struct Case {
        const char* what;
        std::function<void(WindowFacts&)> change;
        std::optional<OverlayTarget> expected;
    };
    const Case cases[] = {
        {"ordinary window", [](WindowFacts&) {}, OverlayTarget{hwnd(0x100), inside_canvas}},
        {"invisible", [](WindowFacts& f) { f.visible = false; }, std::nullopt},
        {"minimised", [](WindowFacts& f) { f.iconic = true; }, std::nullopt},
        {"untitled", [](WindowFacts& f) { f.title_length = 0; }, std::nullopt},
        {"cloaked", [](WindowFacts& f) { f.cloaked = 2; }, std::nullopt},
        {"cloak query failed counts as shown", [](WindowFacts& f) { f.cloaked.reset(); },
         OverlayTarget{hwnd(0x100), inside_canvas}},
        {"desktop Progman", [](WindowFacts& f) { f.class_name = u"Progman"; }, std::nullopt},
        {"desktop WorkerW", [](WindowFacts& f) { f.class_name = u"WorkerW"; }, std::nullopt},
        {"taskbar without title",
         [](WindowFacts& f) {
             f.class_name = u"Shell_TrayWnd";
             f.title_length = 0;
         },
         OverlayTarget{std::nullopt, inside_canvas}},
        {"secondary taskbar", [](WindowFacts& f) { f.class_name = u"Shell_SecondaryTrayWnd"; },
         OverlayTarget{std::nullopt, inside_canvas}},
        {"class names compare case-sensitively", [](WindowFacts& f) { f.class_name = u"progman"; },
         OverlayTarget{hwnd(0x100), inside_canvas}},
        {"own picker stands for its rectangle",
         [](WindowFacts& f) {
             f.own_process = true;
             f.class_name = u"zandroval_picker";
             f.title_length = 0;
         },
         OverlayTarget{std::nullopt, inside_canvas}},
        {"own tweak editor", own(u"zandroval_tweak"), OverlayTarget{std::nullopt, inside_canvas}},
        {"own settings", own(u"zandroval_settings"), OverlayTarget{std::nullopt, inside_canvas}},
        {"own pin never", own(u"zandroval_pin"), std::nullopt},
        {"own tray never", own(u"zandroval_tray"), std::nullopt},
        {"own cloaked picker",
         [](WindowFacts& f) {
             f.own_process = true;
             f.class_name = u"zandroval_picker";
             f.cloaked = 1;
         },
         std::nullopt},
        {"bounds failed", [](WindowFacts& f) { f.frame_bounds.reset(); }, std::nullopt},
        {"no compositor: window rectangle stands in",
         [](WindowFacts& f) {
             f.frame_bounds.reset();
             f.frame_bounds_not_implemented = true;
         },
         OverlayTarget{hwnd(0x100), Rect{2013, 100, 2527, 507}}},
        {"no compositor and no window rectangle",
         [](WindowFacts& f) {
             f.frame_bounds.reset();
             f.frame_bounds_not_implemented = true;
             f.window_rect.reset();
         },
         std::nullopt},
        {"partly off the left edge is clipped",
         [](WindowFacts& f) {
             f.frame_bounds = Rect{-2000, -30, -1800, 40};
         },
         OverlayTarget{hwnd(0x100), Rect{0, 0, 120, 40}}},
        {"partly off the right edge is clipped",
         [](WindowFacts& f) {
             f.frame_bounds = Rect{1800, 1000, 2100, 1200};
         },
         OverlayTarget{hwnd(0x100), Rect{3720, 1000, 3840, 1080}}},
        {"touching the canvas edge does not overlap",
         [](WindowFacts& f) {
             f.frame_bounds = Rect{1920, 0, 2400, 300};
         },
         std::nullopt},
        {"above the canvas",
         [](WindowFacts& f) {
             f.frame_bounds = Rect{0, -300, 400, 0};
         },
         std::nullopt},
        {"left of the canvas",
         [](WindowFacts& f) {
             f.frame_bounds = Rect{-2400, 0, -1920, 300};
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        WindowFacts facts = ordinary(inside);
        c.change(facts);
        EXPECT_EQ(window_target(facts, canvas), c.expected) << c.what;
    }
}

// Windows keep their Z order and the monitors follow them, so the topmost window
// under the pointer wins and a monitor is hit only where no window is.
TEST(OverlayTargets, TopmostWindowWinsThenMonitors) {
    const CanvasLayout canvas = layout_canvas(real_desks()[1].monitors).value();
    WindowFacts top = ordinary({100, 100, 300, 300});
    top.window = hwnd(1);
    WindowFacts hidden = ordinary({0, 0, 1000, 1000});
    hidden.window = hwnd(2);
    hidden.visible = false;
    WindowFacts below = ordinary({200, 200, 800, 800});
    below.window = hwnd(3);
    const WindowFacts windows[] = {top, hidden, below};
    auto targets = collect_targets(windows, canvas);
    ASSERT_EQ(targets.size(), 4u);
    EXPECT_EQ(targets[0].window, hwnd(1));
    EXPECT_EQ(targets[1].window, hwnd(3));
    EXPECT_EQ(targets[2], (OverlayTarget{std::nullopt, Rect{1920, 0, 3840, 1080}}));
    EXPECT_EQ(targets[3], (OverlayTarget{std::nullopt, Rect{0, 0, 1920, 1080}}));

    // In canvas pixels the upper window is (2020, 100, 2220, 300), the lower one
    // (2120, 200, 2720, 800).
    struct Probe {
        OverlayPoint at;
        std::optional<std::size_t> hit;
    };
    const Probe probes[] = {
        {{2150, 250}, 0},   // on both windows: the upper one
        {{2020, 100}, 0},   // its top-left pixel is inside
        {{2019, 150}, 2},   // just left of it: the primary monitor
        {{2150, 300}, 1},   // its bottom edge is outside: the lower window
        {{500, 500}, 3},    // the left monitor, no window there
        {{3839, 1079}, 2},  // the primary's last pixel
        {{3840, 0}, std::nullopt},
    };
    for (const Probe& p : probes) EXPECT_EQ(hit_target(targets, p.at), p.hit) << p.at.x << "," << p.at.y;
}
