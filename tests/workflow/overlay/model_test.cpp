#include "workflow/overlay/model.h"

#include <map>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "workflow/overlay/desks.h"
#include "workflow/overlay/paint.h"

namespace {

constexpr WindowHandle editor_window = static_cast<WindowHandle>(0x501);
// What a handler asks the window to do.
constexpr OverlayEffects no_effect{}, repaints{.repaint = true}, closes{.close = true};
const std::array<std::int32_t, 6> label_widths = {46, 44, 42, 58, 50, 12};

// A size label that always measures width × height, whatever its text.
MeasureText label_of(std::int32_t width, std::int32_t height) {
    return [=](std::u16string_view) { return TextExtent{width, height}; };
}
OverlayPaintPlan plan_of(const OverlayModel& model) { return plan_overlay_paint(model, label_of(90, 24)); }

// Freezing a desk of three 4K monitors takes a while: once per desk.
const FrozenDesktop& frozen_pattern(const Desk& desk) {
    static std::map<std::string, FrozenDesktop> cache;
    auto it = cache.find(desk.name);
    if (it == cache.end()) it = cache.emplace(desk.name, freeze_pattern(desk)).first;
    return it->second;
}

// A desk and an overlay over it, with a fake cursor and the platform's nearest-
// monitor rule.
struct Overlay {
    Desk desk;
    OverlayModel model;
    OverlayPoint cursor;  // virtual-screen pixels
    OverlayServices services;

    // windows: facts in Z order; the toolbar goes on the monitor under `cursor`.
    Overlay(Desk d, std::vector<WindowFacts> windows, OverlayPoint start_cursor)
        : desk(std::move(d)), cursor(start_cursor) {
        FrozenDesktop frozen = frozen_pattern(desk);
        auto targets = collect_targets(windows, frozen.layout);
        const OverlayPoint at{cursor.x - frozen.layout.origin.x, cursor.y - frozen.layout.origin.y};
        ToolbarLayout toolbar = layout_toolbar(label_widths, 19, home_monitor(frozen.layout.monitors, at));
        model = make_overlay_model(std::move(frozen), std::move(targets), std::move(toolbar));
        services.cursor_pos = [this] { return cursor; };
        services.monitor_from_point = [this](OverlayPoint p) { return nearest_monitor(desk, p); };
    }

    OverlayPoint canvas(OverlayPoint v) const { return OverlayPoint{v.x - model.origin.x, v.y - model.origin.y}; }
    OverlayEffects move(OverlayPoint v) { return overlay_moved(model, canvas(v)); }
    OverlayEffects down(OverlayPoint v) { return overlay_pressed(model, canvas(v)); }
    OverlayEffects up(OverlayPoint v) { return overlay_released(model, canvas(v), services); }
    OverlayEffects key(std::uint32_t vk) { return overlay_key(model, vk, services); }
    OverlayEffects drag(OverlayPoint from, OverlayPoint to) {
        move(from);
        down(from);
        move(to);
        return up(to);
    }
    OverlayEffects click(OverlayPoint at) {
        move(at);
        down(at);
        return up(at);
    }
    OverlayPoint button_centre(OverlayAction action) const {
        const Rect& r = model.buttons[std::size_t(action)].rect;
        return OverlayPoint{(r.left + r.right) / 2 + model.origin.x, (r.top + r.bottom) / 2 + model.origin.y};
    }
};

WindowFacts titled_window(WindowHandle window, Rect bounds) {
    WindowFacts f;
    f.window = window;
    f.visible = true;
    f.class_name = u"Editor";
    f.title_length = 5;
    f.frame_bounds = bounds;
    return f;
}

WindowFacts own_picker(Rect bounds) {
    WindowFacts f = titled_window(static_cast<WindowHandle>(0x777), bounds);
    f.own_process = true;
    f.class_name = u"zandroval_picker";
    return f;
}

Desk desk_named(const std::string& name) {
    for (Desk& d : real_desks())
        if (d.name == name) return d;
    ADD_FAILURE() << name;
    return {};
}

// The desk "left_of_primary" with an editor window on the left monitor and the
// program's own picker on the primary; cursor on the primary.
Overlay standard_overlay() {
    return Overlay(desk_named("left_of_primary"),
                   {titled_window(editor_window, {-1500, 100, -500, 700}), own_picker({600, 700, 1300, 900})},
                   {960, 540});
}

// Checks that an image is exactly the canvas content of a virtual-screen rectangle.
void expect_image_of(const Desk& desk, const OverlaySelection& selection, Rect v) {
    const auto* image = std::get_if<OverlaySelection::Image>(&selection.value);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->image.width, std::uint32_t(v.width()));
    ASSERT_EQ(image->image.height, std::uint32_t(v.height()));
    for (std::int32_t y = 0; y < v.height(); y += std::max(1, v.height() / 37)) {
        for (std::int32_t x = 0; x < v.width(); x += std::max(1, v.width() / 41)) {
            const std::uint8_t* p = image->image.row(std::uint32_t(y)) + std::size_t(x) * 4;
            auto want = expected_pixel(desk, {v.left + x, v.top + y});
            ASSERT_EQ((std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]}), want)
                << "at " << v.left + x << "," << v.top + y;
        }
    }
}

}  // namespace

// A region dragged on each monitor of each desk gives exactly those pixels; with
// the record toggle on, the same drag gives the rectangle in virtual-screen
// pixels and the monitor it starts on.
TEST(OverlayModel, DragOnEveryMonitorMapsToItsPixels) {
    for (const Desk& desk : real_desks()) {
        for (std::size_t i = 0; i < desk.monitors.size(); ++i) {
            const Rect& m = desk.monitors[i].rect;
            const Rect v{m.left + 37, m.top + 23, m.left + 37 + 301, m.top + 23 + 157};
            for (bool record : {false, true}) {
                Overlay o(desk, {}, {m.left + 5, m.top + 5});
                if (record) o.key(overlay_key_record);
                // Dragged from bottom-right to top-left: the rectangle is normalised.
                ASSERT_EQ(o.drag({v.right, v.bottom}, {v.left, v.top}), closes) << desk.name;
                ASSERT_TRUE(o.model.result);
                if (!record) {
                    expect_image_of(desk, *o.model.result, v);
                    continue;
                }
                const auto* region = std::get_if<OverlaySelection::RecordRegion>(&o.model.result->value);
                ASSERT_NE(region, nullptr) << desk.name;
                EXPECT_EQ(region->rect, v) << desk.name;
                EXPECT_EQ(region->monitor, desk.monitors[i].handle) << desk.name << " monitor " << i;
            }
        }
    }
}

// A drag that crosses into a corner no monitor covers yields transparent pixels
// there; its scrolling region is cut to the monitor it lies on.
TEST(OverlayModel, DragAcrossUncoveredCorner) {
    const Desk desk = desk_named("mixed_unaligned");
    // The right monitor (2560, 200)-(4480, 1280) leaves (2560..4480, 0..200) uncovered.
    const Rect v{2400, 100, 2700, 300};
    Overlay still(desk, {}, {100, 100});
    ASSERT_EQ(still.drag({v.left, v.top}, {v.right, v.bottom}), closes);
    expect_image_of(desk, *still.model.result, v);
    const auto& image = std::get<OverlaySelection::Image>(still.model.result->value).image;
    EXPECT_EQ(image.row(0)[200 * 4 + 3], 0);      // (2600, 100): uncovered
    EXPECT_EQ(image.row(150)[200 * 4 + 3], 255);  // (2600, 250): right monitor

    Overlay scroll(desk, {}, {100, 100});
    scroll.key(overlay_key_scroll);
    // It starts 150 px above the right monitor and 440 px right of the primary.
    ASSERT_EQ(scroll.drag({3000, 50}, {3100, 300}), closes);
    const auto* region = std::get_if<OverlaySelection::ScrollRegion>(&scroll.model.result->value);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->rect, (Rect{3000, 200, 3100, 300}));
    EXPECT_EQ(region->monitor, desk.monitors[1].handle);
}

// The pointer stops on a monitor's last column and row: a drag to there takes them
// in, so a drag from corner to corner is the whole screen. Anywhere else the
// rectangle ends before the pointer, as it always did.
TEST(OverlayModel, ADragToTheLastColumnAndRowTakesThemIn) {
    struct Case {
        const char* desk;
        OverlayPoint from, to;
        Rect region;  // virtual-screen pixels
    };
    const Case cases[] = {
        {"single", {0, 0}, {1919, 1079}, {0, 0, 1920, 1080}},
        {"single", {1919, 1079}, {0, 0}, {0, 0, 1920, 1080}},
        {"single", {100, 100}, {1918, 1078}, {100, 100, 1918, 1078}},
        {"single", {1800, 40}, {1919, 300}, {1800, 40, 1920, 300}},
        // The left monitor's last column borders the primary.
        {"left_of_primary", {-1900, 10}, {-1, 1079}, {-1900, 10, 0, 1080}},
        // Past the edge onto the next monitor: its own rule, not the edge's.
        {"left_of_primary", {-100, 10}, {0, 500}, {-100, 10, 0, 500}},
        {"mixed_unaligned", {3000, 300}, {4479, 1279}, {3000, 300, 4480, 1280}},
    };
    for (const Case& c : cases) {
        for (bool record : {false, true}) {
            SCOPED_TRACE(fmt::format("{} {},{} to {},{}{}", c.desk, c.from.x, c.from.y, c.to.x, c.to.y,
                                     record ? " (record)" : ""));
            Overlay o(desk_named(c.desk), {}, c.from);
            o.key(overlay_key_region);
            if (record) o.key(overlay_key_record);
            o.down(c.from);
            o.move(c.to);
            EXPECT_EQ(plan_of(o.model).label->text, size_label_text(c.region.width(), c.region.height()));
            ASSERT_EQ(o.up(c.to), closes);
            if (!record) {
                expect_image_of(o.desk, *o.model.result, c.region);
                continue;
            }
            const auto* region = std::get_if<OverlaySelection::RecordRegion>(&o.model.result->value);
            ASSERT_NE(region, nullptr);
            EXPECT_EQ(region->rect, c.region);
        }
    }
}

// A recording or a scrolling capture sees one monitor: the region is cut to the
// monitor that holds most of it, and carries that monitor.
TEST(OverlayModel, RecordAndScrollRegionsStayOnTheMonitorHoldingMostOfThem) {
    struct Case {
        const char* what;
        const char* desk;
        std::uint32_t toggle;
        OverlayPoint from, to;  // a drag; from == to: a click
        Rect region;
        std::size_t monitor;
    };
    const Case cases[] = {
        {"inside one", "left_of_primary", overlay_key_scroll, {100, 100}, {400, 300}, {100, 100, 400, 300}, 0},
        {"mostly right", "left_of_primary", overlay_key_record, {-100, 100}, {300, 400}, {0, 100, 300, 400}, 0},
        {"mostly left", "left_of_primary", overlay_key_scroll, {-300, 100}, {100, 400}, {-300, 100, 0, 400}, 1},
        {"picker on both", "left_of_primary", overlay_key_scroll, {100, 600}, {100, 600}, {0, 500, 250, 700}, 0},
        // Partly in the corner that no monitor covers; then wholly in it: as dragged,
        // with the nearest monitor.
        {"half uncovered", "mixed_unaligned", overlay_key_scroll, {2400, 100}, {2700, 300}, {2400, 100, 2560, 300}, 0},
        {"uncovered", "mixed_unaligned", overlay_key_record, {3000, 20}, {3100, 150}, {3000, 20, 3100, 150}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Overlay o(desk_named(c.desk), {own_picker({-50, 500, 250, 700})}, {5, 5});
        o.key(c.toggle);
        ASSERT_EQ(c.from == c.to ? o.click(c.from) : o.drag(c.from, c.to), closes);
        Rect rect;
        MonitorHandle monitor = MonitorHandle::none;
        if (auto* r = std::get_if<OverlaySelection::RecordRegion>(&o.model.result->value)) {
            rect = r->rect, monitor = r->monitor;
        } else if (auto* s = std::get_if<OverlaySelection::ScrollRegion>(&o.model.result->value)) {
            rect = s->rect, monitor = s->monitor;
        } else {
            FAIL() << "not a region";
        }
        EXPECT_EQ(rect, c.region);
        EXPECT_EQ(monitor, o.desk.monitors[c.monitor].handle);
    }
}

// The size label stays on the monitor under the drag point, also where monitors of
// different sizes leave parts of the canvas that no monitor shows.
TEST(OverlayModel, TheSizeLabelStaysOnTheMonitorUnderThePointer) {
    const Desk short_right{"short_right", {monitor_at(1, {0, 0, 1920, 1080}), monitor_at(2, {1920, 0, 3200, 720})}};
    const Desk short_left{"short_left", {monitor_at(1, {0, 0, 1280, 720}), monitor_at(2, {1280, 0, 3200, 1080})}};
    struct Case {
        const Desk& desk;
        OverlayPoint press, pointer;
        OverlayPoint label;
    };
    const Case cases[] = {
        // Near the bottom of the shorter monitor: above its bottom, not the canvas's.
        {short_right, {2500, 300}, {3000, 710}, {3014, 720 - 24}},
        {short_left, {900, 300}, {1275, 700}, {1280 - 90, 720 - 24}},
        // On the taller monitor the canvas's edges are its own.
        {short_left, {2500, 300}, {3150, 1070}, {3200 - 90, 1080 - 24}},
        {short_right, {1000, 300}, {1500, 600}, {1514, 614}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} at {},{}", c.desk.name, c.pointer.x, c.pointer.y));
        Overlay o(c.desk, {}, c.press);
        o.down(c.press);
        o.move(c.pointer);
        const OverlayPaintPlan plan = plan_of(o.model);
        ASSERT_TRUE(plan.label);
        EXPECT_EQ(plan.label->at, c.label);
    }
}

// The label is clamped by its measured size, so a wide one stays whole at the right
// and bottom edges: " 1615 × 775 " is wider than 90 px in the toolbar font.
TEST(OverlayModel, TheSizeLabelIsKeptWholeByItsMeasuredSize) {
    const Desk desk{"one", {monitor_at(1, {0, 0, 1920, 1080})}};
    // 9 px a character and 19 px high, as the toolbar font draws digits.
    const MeasureText per_character = [](std::u16string_view text) {
        return TextExtent{std::int32_t(text.size()) * 9, 19};
    };
    struct Case {
        OverlayPoint press, pointer;
        OverlayPoint label;
    };
    const Case cases[] = {
        // " 1615 × 775 " is 12 characters, 108 px: at the right edge it ends there.
        {{300, 300}, {1915, 1075}, {1920 - 108, 1080 - 19}},
        {{300, 200}, {1900, 600}, {1920 - 108, 614}},
        // " 15 × 775 " (90 px) near the bottom: only the height limits it.
        {{300, 300}, {315, 1075}, {329, 1080 - 19}},
        // Away from the edges it follows the pointer.
        {{300, 300}, {700, 500}, {714, 514}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{},{} to {},{}", c.press.x, c.press.y, c.pointer.x, c.pointer.y));
        Overlay o(desk, {}, c.press);
        o.down(c.press);
        o.move(c.pointer);
        const OverlayPaintPlan plan = plan_overlay_paint(o.model, per_character);
        ASSERT_TRUE(plan.label);
        EXPECT_EQ(plan.label->at, c.label);
        // The whole label is on the monitor.
        const TextExtent extent = per_character(plan.label->text);
        EXPECT_LE(plan.label->at.x + extent.width, 1920);
        EXPECT_LE(plan.label->at.y + extent.height, 1080);
    }
}

TEST(OverlayModel, ScreenTakesTheMonitorUnderTheCursor) {
    for (const Desk& desk : real_desks()) {
        for (std::size_t i = 0; i < desk.monitors.size(); ++i) {
            const Rect& m = desk.monitors[i].rect;
            // Toggles do not matter: "Screen" is always a still image.
            for (std::uint32_t toggle : {0u, overlay_key_record, overlay_key_scroll}) {
                Overlay o(desk, {}, {0, 0});
                if (toggle != 0) o.key(toggle);
                o.cursor = OverlayPoint{m.right - 1, m.bottom - 1};
                ASSERT_EQ(o.key(overlay_key_screen), closes);
                expect_image_of(desk, *o.model.result, m);
            }
        }
    }
    // A cursor off every monitor takes the whole canvas, uncovered corners included.
    const Desk desk = desk_named("mixed_unaligned");
    Overlay o(desk, {}, {0, 0});
    o.cursor = OverlayPoint{3000, 50};
    ASSERT_EQ(o.key(overlay_key_screen), closes);
    expect_image_of(desk, *o.model.result, Rect{-1280, 0, 4480, 1524});
}

// Clicks on each kind of target, plain and with each toggle.
TEST(OverlayModel, ClickSelections) {
    const Rect picker_v{600, 700, 1300, 900};
    const Rect left_monitor_v{-1920, 0, 0, 1080};
    struct Case {
        const char* what;
        std::uint32_t toggle;
        OverlayPoint at;
        std::size_t variant;
    };
    const Case cases[] = {
        {"live window", 0, {-1000, 400}, 0},
        {"own picker: its rectangle", 0, {900, 800}, 1},
        {"empty desktop: the whole monitor", 0, {-1800, 900}, 1},
        {"record a live window", overlay_key_record, {-1000, 400}, 2},
        {"record the picker's rectangle", overlay_key_record, {900, 800}, 3},
        {"scroll a live window", overlay_key_scroll, {-1000, 400}, 4},
        {"scroll a monitor", overlay_key_scroll, {-1800, 900}, 5},
    };
    for (const Case& c : cases) {
        Overlay o = standard_overlay();
        if (c.toggle != 0) o.key(c.toggle);
        ASSERT_EQ(o.click(c.at), closes) << c.what;
        const OverlaySelection& s = *o.model.result;
        ASSERT_EQ(s.value.index(), c.variant) << c.what;
        if (auto* w = std::get_if<OverlaySelection::Window>(&s.value)) {
            EXPECT_EQ(w->window, editor_window);
        }
        if (auto* w = std::get_if<OverlaySelection::RecordWindow>(&s.value)) {
            EXPECT_EQ(w->window, editor_window);
        }
        if (auto* w = std::get_if<OverlaySelection::ScrollWindow>(&s.value)) {
            EXPECT_EQ(w->window, editor_window);
        }
        if (auto* r = std::get_if<OverlaySelection::RecordRegion>(&s.value)) {
            EXPECT_EQ(r->rect, picker_v);
            EXPECT_EQ(r->monitor, o.desk.monitors[0].handle);
        }
        if (auto* r = std::get_if<OverlaySelection::ScrollRegion>(&s.value)) {
            EXPECT_EQ(r->rect, left_monitor_v);
            EXPECT_EQ(r->monitor, o.desk.monitors[1].handle);
        }
        if (s.value.index() == 1) {
            expect_image_of(o.desk, s, c.at.x < 0 ? left_monitor_v : picker_v);
        }
    }
}

// Moves of at most 6 px keep a press a click; 7 px on either axis starts a drag.
// A drag needs 8 px both ways, else it is dropped and the overlay stays open.
TEST(OverlayModel, ClickDragThresholds) {
    struct Case {
        OverlayPoint offset;
        OverlayEffects release;
        std::size_t variant;  // when closed
    };
    const Case cases[] = {
        {{6, 6}, closes, 0},                                                    // a click on the live window
        {{-6, 0}, closes, 0},    {{7, 100}, repaints, 0},                       // a drag, too narrow: dropped
        {{100, 7}, repaints, 0}, {{-7, -7}, repaints, 0}, {{8, 8}, closes, 1},  // the smallest region
        {{-8, 9}, closes, 1},
    };
    const OverlayPoint press{-1000, 400};  // on the editor window
    for (const Case& c : cases) {
        Overlay o = standard_overlay();
        o.move(press);
        o.down(press);
        const OverlayPoint to{press.x + c.offset.x, press.y + c.offset.y};
        const bool drags = std::abs(c.offset.x) >= 7 || std::abs(c.offset.y) >= 7;
        EXPECT_EQ(o.move(to), drags ? repaints : no_effect) << c.offset.x << "," << c.offset.y;
        // The release point does not count, only the last move.
        ASSERT_EQ(o.up(press), c.release) << c.offset.x << "," << c.offset.y;
        if (c.release.close) {
            EXPECT_EQ(o.model.result->value.index(), c.variant);
            if (c.variant == 1) {
                const auto& image = std::get<OverlaySelection::Image>(o.model.result->value).image;
                EXPECT_EQ(image.width, std::uint32_t(std::abs(c.offset.x)));
                EXPECT_EQ(image.height, std::uint32_t(std::abs(c.offset.y)));
            }
        } else {
            EXPECT_FALSE(o.model.result);
            EXPECT_FALSE(o.model.press_point);
            EXPECT_FALSE(o.model.drag_point);
            EXPECT_TRUE(plan_of(o.model).toolbar);  // the toolbar returns
        }
    }
    // Once started, a drag follows every move, even back within 7 px of the press.
    Overlay o = standard_overlay();
    o.down(press);
    o.move({press.x + 20, press.y + 20});
    EXPECT_EQ(o.move({press.x + 2, press.y + 2}), repaints);
    EXPECT_EQ(o.model.drag_point, o.canvas({press.x + 2, press.y + 2}));
}

TEST(OverlayModel, ClicksThatSelectNothingKeepTheOverlayOpen) {
    // Region mode: nothing is hovered, so a click does nothing.
    Overlay region = standard_overlay();
    region.key(overlay_key_region);
    EXPECT_EQ(region.click({-1000, 400}), no_effect);
    EXPECT_FALSE(region.model.press_point);
    EXPECT_FALSE(region.model.result);
    // W brings window mode back.
    region.key(overlay_key_window);
    EXPECT_EQ(region.click({-1000, 400}), closes);

    // A corner of the canvas that no monitor covers.
    Overlay mixed(desk_named("mixed_unaligned"), {}, {100, 100});
    EXPECT_EQ(mixed.click({3000, 50}), no_effect);
    EXPECT_FALSE(mixed.model.result);
}

// Hovering does not change while the button is held: a press on a window and a
// release over a toolbar button is a click on the window, not the button; a
// press on the toolbar released elsewhere does nothing.
TEST(OverlayModel, PressAndReleaseOnDifferentPlaces) {
    Overlay o = standard_overlay();
    const OverlayPoint cancel = o.button_centre(OverlayAction::CancelOverlay);
    o.move({-1000, 400});
    o.down({-1000, 400});
    EXPECT_EQ(o.up(cancel), closes);
    ASSERT_TRUE(o.model.result);
    EXPECT_EQ(o.model.result->value.index(), 0u);

    Overlay t = standard_overlay();
    const OverlayPoint region = t.button_centre(OverlayAction::RegionMode);
    t.move(region);
    EXPECT_EQ(t.down(region), no_effect);
    EXPECT_FALSE(t.model.press_point);
    EXPECT_EQ(t.up({-1000, 400}), no_effect);
    EXPECT_FALSE(t.model.region_mode);
    // A press and release on a button runs it.
    t.down(region);
    EXPECT_EQ(t.up(region), repaints);
    EXPECT_TRUE(t.model.region_mode);
    EXPECT_EQ(t.click(t.button_centre(OverlayAction::CancelOverlay)), closes);
    EXPECT_FALSE(t.model.result);
}

TEST(OverlayModel, KeysAndToggles) {
    struct Case {
        std::vector<std::uint32_t> keys;
        bool region, record, scroll;
    };
    const Case cases[] = {
        {{overlay_key_record}, false, true, false},
        {{overlay_key_record, overlay_key_record}, false, false, false},
        {{overlay_key_record, overlay_key_scroll}, false, false, true},
        {{overlay_key_scroll, overlay_key_record}, false, true, false},
        {{overlay_key_region}, true, false, false},
        {{overlay_key_region, overlay_key_region, overlay_key_window}, false, false, false},
        {{'A', 0x10, 0x0D}, false, false, false},
    };
    for (const Case& c : cases) {
        Overlay o = standard_overlay();
        for (std::uint32_t k : c.keys) o.key(k);
        EXPECT_EQ(o.model.region_mode, c.region);
        EXPECT_EQ(o.model.record, c.record);
        EXPECT_EQ(o.model.scroll, c.scroll);
        EXPECT_FALSE(o.model.result);
        // The toolbar shows the state: Window or Region, and the toggle that is on.
        auto looks = plan_of(o.model).looks;
        EXPECT_EQ(looks[0] == ButtonLook::Active, !c.region);
        EXPECT_EQ(looks[1] == ButtonLook::Active, c.region);
        EXPECT_NE(looks[2], ButtonLook::Active);
        EXPECT_EQ(looks[3] == ButtonLook::Active, c.record);
        EXPECT_EQ(looks[4] == ButtonLook::Active, c.scroll);
        EXPECT_NE(looks[5], ButtonLook::Active);
    }
    for (std::uint32_t k : {0x41u, 0x10u, 0x0Du, 0x20u}) {
        Overlay o = standard_overlay();
        EXPECT_EQ(o.key(k), no_effect);
    }
    // Esc cancels, also in the middle of a drag.
    Overlay o = standard_overlay();
    o.down({-1000, 400});
    o.move({-900, 500});
    EXPECT_EQ(o.key(overlay_key_escape), closes);
    EXPECT_FALSE(o.model.result);
}

TEST(OverlayModel, HoverFollowsThePointer) {
    Overlay o = standard_overlay();
    EXPECT_EQ(o.move({-1000, 400}), repaints);
    EXPECT_EQ(o.model.hovered_target, 0u);
    EXPECT_EQ(o.move({-999, 401}), no_effect);  // same target: no repaint
    const OverlayPoint screen = o.button_centre(OverlayAction::CaptureScreen);
    EXPECT_EQ(o.move(screen), repaints);
    EXPECT_FALSE(o.model.hovered_target);
    EXPECT_EQ(o.model.hovered_button, 2);
    EXPECT_EQ(o.move({screen.x + 1, screen.y}), no_effect);
    EXPECT_EQ(plan_of(o.model).looks[2], ButtonLook::Hovered);
    EXPECT_EQ(plan_of(o.model).looks[5], ButtonLook::Idle);
    // Back on the canvas: the button loses its hover even over the same target.
    EXPECT_EQ(o.move({-1000, 400}), repaints);
    EXPECT_EQ(o.model.hovered_button, -1);
    // R clears the hover; in region mode moving over windows hovers nothing.
    o.key(overlay_key_region);
    EXPECT_FALSE(o.model.hovered_target);
    EXPECT_EQ(o.move({-1001, 400}), no_effect);
    EXPECT_FALSE(o.model.hovered_target);
}

TEST(OverlayModel, CursorShapeFollowsTheToolbar) {
    Overlay o = standard_overlay();
    const Rect& t = o.model.toolbar_rect;
    const OverlayPoint origin = o.model.origin;
    EXPECT_TRUE(cursor_over_toolbar(o.model, {t.left + origin.x, t.top + origin.y}));
    EXPECT_FALSE(cursor_over_toolbar(o.model, {t.right + origin.x, t.top + origin.y}));
    EXPECT_FALSE(cursor_over_toolbar(o.model, {t.left + origin.x, t.bottom + origin.y}));
    // The toolbar sits on the monitor under the cursor at the start, not the first one.
    EXPECT_GE(t.left, 1920);
}

TEST(OverlayModel, PaintPlans) {
    Overlay o = standard_overlay();
    // Idle, nothing hovered: the toolbar alone.
    OverlayPaintPlan idle = plan_of(o.model);
    EXPECT_TRUE(idle.toolbar);
    EXPECT_FALSE(idle.bright);
    EXPECT_FALSE(idle.frame);

    // A hovered target: its bright rectangle and a 2-pixel accent frame inside it.
    o.move({-1000, 400});
    OverlayPaintPlan hover = plan_of(o.model);
    const Rect editor{420, 100, 1420, 700};
    EXPECT_EQ(hover.bright, editor);
    ASSERT_TRUE(hover.frame);
    EXPECT_EQ(hover.frame->colour, FrameColour::Accent);
    EXPECT_EQ(frame_rects(hover.frame->rect, hover.frame->thickness),
              (std::array<Rect, 4>{Rect{420, 100, 1420, 102}, Rect{420, 698, 1420, 700}, Rect{420, 100, 422, 700},
                                   Rect{1418, 100, 1420, 700}}));
    EXPECT_TRUE(hover.toolbar);

    // Pressed: the toolbar hides, the hovered frame stays.
    o.down({-1000, 400});
    OverlayPaintPlan pressed = plan_of(o.model);
    EXPECT_FALSE(pressed.toolbar);
    EXPECT_EQ(pressed.bright, editor);

    // Dragging: the drag's rectangle, a white 1-pixel frame and the size label only.
    o.move({-1100, 300});
    OverlayPaintPlan drag = plan_of(o.model);
    EXPECT_FALSE(drag.toolbar);
    EXPECT_EQ(drag.bright, (Rect{820, 300, 920, 400}));
    ASSERT_TRUE(drag.frame);
    EXPECT_EQ(drag.frame->colour, FrameColour::White);
    EXPECT_EQ(frame_rects(drag.frame->rect, drag.frame->thickness),
              (std::array<Rect, 4>{Rect{820, 300, 920, 301}, Rect{820, 399, 920, 400}, Rect{820, 300, 821, 400},
                                   Rect{919, 300, 920, 400}}));
    ASSERT_TRUE(drag.label);
    EXPECT_EQ(drag.label->text, u" 100 \u00D7 100 ");
    EXPECT_EQ(drag.label->at, (OverlayPoint{834, 314}));

    // Near the right and bottom edges the label stays inside.
    Overlay edge = standard_overlay();
    edge.down({1800, 1000});
    edge.move({1915, 1078});
    OverlayPaintPlan near = plan_of(edge.model);
    EXPECT_EQ(near.label->at, (OverlayPoint{3840 - 90, 1080 - 24}));
    EXPECT_EQ(near.label->text, u" 115 \u00D7 78 ");
}
