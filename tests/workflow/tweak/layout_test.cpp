#include "workflow/tweak/layout.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/window_frame.h"
#include "workflow/tweak/fake_editor.h"
#include "workflow/tweak/paint.h"

namespace {

Rect rect_of(const Control& c) { return {c.left, c.top, c.right, c.bottom}; }

bool meet(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string describe(const Rect& r) { return fmt::format("({}, {}, {}, {})", r.left, r.top, r.right, r.bottom); }

// Windows 10's frame of an overlapped window at a scale, near enough: 8-pixel
// borders and a 23-pixel caption at 96 dpi, growing with the DPI.
FrameSize frame_at(float scale) { return {std::int32_t(16.0f * scale), std::int32_t(39.0f * scale)}; }

}  // namespace

TEST(TweakLayout, SevenStylesAt96DpiOnATallClient) {
    const TweakLayout layout = layout_tweak_controls(1.0f, 1632, 884, 7);
    ASSERT_EQ(layout.controls.size(), 7u + 27u);
    const std::int32_t a = 1632 - 250;
    EXPECT_EQ(tweak_panel_left(1.0f, 1632), a);
    // Swatches in two columns, four rows from y 42.
    EXPECT_EQ(rect_of(layout.controls[0]), (Rect{a, 42, a + 104, 72}));
    EXPECT_EQ(rect_of(layout.controls[1]), (Rect{a + 112, 42, a + 216, 72}));
    EXPECT_EQ(rect_of(layout.controls[6]), (Rect{a, 42 + 3 * 38, a + 104, 72 + 3 * 38}));
    EXPECT_EQ(layout.controls[6].kind, TweakCommand::SetStyle);
    EXPECT_EQ(layout.controls[6].index, 6u);
    // The slider at 224..246, and its rectangle is the control's.
    EXPECT_EQ(layout.controls[7].kind, TweakCommand::PaddingSlider);
    EXPECT_EQ(layout.slider, (Rect{a, 224, a + 216, 246}));
    EXPECT_EQ(rect_of(layout.controls[7]), layout.slider);
    // Aspect buttons in rows of three from 276, tools from 378, colours at 500.
    EXPECT_EQ(rect_of(layout.controls[8]), (Rect{a, 276, a + 66, 306}));
    EXPECT_EQ(rect_of(layout.controls[12]), (Rect{a + 74, 314, a + 140, 344}));
    EXPECT_EQ(rect_of(layout.controls[13]), (Rect{a, 378, a + 66, 408}));
    EXPECT_EQ(rect_of(layout.controls[20]), (Rect{a + 74, 454, a + 140, 484}));  // Step
    EXPECT_EQ(layout.controls[20].kind, TweakCommand::ToggleTool);
    EXPECT_EQ(layout.controls[20].index, 7u);
    EXPECT_EQ(rect_of(layout.controls[24]), (Rect{a + 102, 500, a + 128, 526}));  // colour 3
    EXPECT_EQ(layout.controls[25].kind, TweakCommand::Undo);
    EXPECT_EQ(rect_of(layout.controls[25]), (Rect{a + 148, 500, a + 216, 526}));
    EXPECT_EQ(layout.controls[26].kind, TweakCommand::Clear);
    EXPECT_EQ(rect_of(layout.controls[26]), (Rect{a + 148, 534, a + 216, 560}));
    EXPECT_EQ(rect_of(layout.controls[29]), (Rect{a + 92, 534, a + 132, 560}));  // "L"
    // The bottom block.
    EXPECT_EQ(layout.controls[30].kind, TweakCommand::RecognizeText);
    EXPECT_EQ(rect_of(layout.controls[30]), (Rect{a, 796, a + 216, 826}));
    const TweakCommand finishing[] = {TweakCommand::CopyAndClose, TweakCommand::SaveAndClose,
                                      TweakCommand::OpenInEditor};
    const std::int32_t lefts[] = {a, a + 72, a + 144}, rights[] = {a + 64, a + 136, a + 216};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(layout.controls[31 + k].kind, finishing[k]);
        EXPECT_EQ(rect_of(layout.controls[31 + k]), (Rect{lefts[k], 834, rights[k], 864}));
    }
    EXPECT_EQ(layout.preview_area, (Rect{20, 20, a - 16, 884 - 38}));
}

TEST(TweakLayout, OddStyleCountsAndScaleMoveTheSliderByWholeRows) {
    struct Case {
        float scale;
        std::size_t styles;
        std::int32_t slider_top;
    };
    const Case cases[] = {
        {1.0f, 0, 42 + 30},
        {1.0f, 1, 42 + 30 + 38},
        {1.0f, 3, 42 + 30 + 2 * 38},
        {1.5f, 7, 63 + 45 + 4 * 57},
    };
    for (const Case& c : cases) {
        // 1000 pixels hold the whole panel at 1.5, so no gap shrinks.
        const TweakLayout layout = layout_tweak_controls(c.scale, 1200, 1000, c.styles);
        EXPECT_EQ(layout.controls.size(), c.styles + 27);
        EXPECT_EQ(layout.slider.top, c.slider_top) << c.scale << " x " << c.styles;
        EXPECT_EQ(layout.controls[c.styles].kind, TweakCommand::PaddingSlider);
    }
}

TEST(TweakLayout, OpeningAndMinimumSizes) {
    // Seven styles need 656 units: the size row ends at 560, then a gap and the
    // bottom block with its margin.
    EXPECT_EQ(tweak_panel_need(1.0f, 7), 656);
    EXPECT_EQ(tweak_panel_tightest(1.0f, 7), 656 - 7 * 8);
    EXPECT_EQ(tweak_panel_need(1.5f, 7), 984);
    EXPECT_EQ(tweak_panel_need(1.0f, 0), 656 - 4 * 38);
    // 85 % of the work area, at least the need, at most the work area less the frame.
    EXPECT_EQ(tweak_client_size(1.0f, 1920, 1040, 39, 7), (TweakClientSize{1632, 884}));
    EXPECT_EQ(tweak_client_size(1.0f, 1366, 728, 39, 7), (TweakClientSize{1161, 656}));
    EXPECT_EQ(tweak_client_size(1.0f, 800, 600, 39, 7), (TweakClientSize{760, 561}));
    EXPECT_EQ(tweak_client_size(1.0f, 780, 580, 39, 7), (TweakClientSize{740, 541}));  // 40 less wins
    EXPECT_EQ(tweak_client_size(1.5f, 2560, 1400, 58, 7), (TweakClientSize{2176, 1190}));
    EXPECT_EQ(tweak_client_size(1.5f, 1920, 1020, 58, 7), (TweakClientSize{1632, 962}));
    // The minimum: 760 units wide; the need and the frame high, within the work area.
    EXPECT_EQ(tweak_min_track_size(1.0f, 7, 39, 1040), (TweakClientSize{760, 695}));
    EXPECT_EQ(tweak_panel_need(1.25f, 7), 813);
    EXPECT_EQ(tweak_min_track_size(1.25f, 7, 48, 1040), (TweakClientSize{950, 813 + 48}));
    EXPECT_EQ(tweak_min_track_size(1.0f, 7, 39, 560), (TweakClientSize{760, 560}));
    EXPECT_EQ(tweak_min_track_size(1.0f, 7, 39, 0), (TweakClientSize{760, 695}));  // no work area known
}

TEST(TweakLayout, ShortClientsShrinkTheGapsThenTheScale) {
    struct Case {
        float ui_scale;
        std::int32_t height;
        float panel_scale;  // 0: below ui_scale
        std::int32_t swatch_pitch;
    };
    const Case cases[] = {
        {1.0f, 656, 1.0f, 38},  // the need: every gap whole
        {1.0f, 655, 1.0f, 37},  // one pixel short: every gap one pixel less
        {1.0f, 607, 1.0f, 31},  // seven pixels over the tightest: gaps of one
        {1.0f, 600, 1.0f, 30},  // the tightest layout: no gaps
        {1.0f, 599, 0.0f, 0},   // below it: the panel scale
        {1.5f, 962, 1.5f, 57 - 4},
    };
    for (const Case& c : cases) {
        const TweakLayout layout = layout_tweak_controls(c.ui_scale, 1200, c.height, 7);
        if (c.panel_scale == 0.0f) {
            EXPECT_LT(layout.panel_scale, c.ui_scale) << c.height;
            EXPECT_LE(tweak_panel_tightest(layout.panel_scale, 7), c.height);
            EXPECT_GT(tweak_panel_tightest(layout.panel_scale * 1.01f, 7), c.height) << "not much too small";
        } else {
            EXPECT_EQ(layout.panel_scale, c.panel_scale) << c.height;
            EXPECT_EQ(layout.controls[2].top - layout.controls[0].top, c.swatch_pitch) << c.height;
        }
        // The title bands above the slider, aspect and tools and the spaces round
        // the slider never shrink.
        const float p = layout.panel_scale;
        const Control& last_swatch = layout.controls[6];
        EXPECT_EQ(layout.slider.top - last_swatch.top, tweak_scaled(p, 38) + tweak_scaled(p, 30)) << c.height;
        EXPECT_EQ(layout.controls[8].top - layout.slider.top, tweak_scaled(p, 52)) << c.height;
        // The finishing row stays inside the client.
        EXPECT_LE(layout.controls[33].bottom, c.height) << c.height;
    }
    // The panel scale keeps a sane floor: on a very short client it still lays out.
    EXPECT_GT(tweak_panel_scale(1.0f, 100, 7), 0.0f);
    EXPECT_LE(tweak_panel_tightest(tweak_panel_scale(1.0f, 100, 7), 7), 100);
}

// Every control the user may need is whole on the screens people have: no two
// controls overlap, none lies under a section title, in the slider's press margin or
// under the hint line, and all are inside the client. The rows open the editor as it
// opens (the frame measured, the height capped at the work area less it) or drag it to
// its minimum tracking size.
TEST(TweakLayout, EveryControlIsWholeAtEveryWindowSize) {
    struct Row {
        const char* screen;
        float scale;
        std::int32_t work_width, work_height;
        bool at_minimum;  // the client that the outer minimum tracking size gives
    };
    const Row rows[] = {
        {"1366 x 768 laptop", 1.0f, 1366, 728, false},
        {"1920 x 1080 at 150 %, Windows 10", 1.5f, 1920, 1020, false},
        {"1920 x 1080 at 150 %, Windows 11", 1.5f, 1920, 1008, false},
        {"1366 x 768 at 125 %", 1.25f, 1366, 718, false},
        {"1024 x 600 netbook", 1.0f, 1024, 560, false},
        {"minimum at 100 %", 1.0f, 1920, 1040, true},
        {"minimum at 200 %", 2.0f, 3840, 2080, true},
    };
    for (const Row& row : rows) {
        const FrameSize frame = frame_at(row.scale);
        TweakClientSize client = tweak_client_size(row.scale, row.work_width, row.work_height, frame.height, 7);
        if (row.at_minimum) {
            const TweakClientSize least = tweak_min_track_size(row.scale, 7, frame.height, row.work_height);
            client = {least.width - frame.width, least.height - frame.height};
        }
        FakeEditorWorld world;
        const TweakEditor e =
            make_editor(world, {.client_width = client.width, .client_height = client.height, .scale = row.scale});
        const TweakState& state = e.state;
        const TweakPaint plan = tweak_paint(state);
        const float p = state.panel_scale;
        SCOPED_TRACE(fmt::format("{}: client {} x {}, panel scale {}", row.screen, client.width, client.height, p));

        ASSERT_EQ(plan.titles.size(), 4u);
        std::vector<Rect> bands;  // the title bands above their first control
        for (const TweakText& t : plan.titles)
            bands.push_back({t.rect.left, t.rect.top, client.width, t.rect.top + tweak_scaled(p, 20)});
        const Rect press{state.slider.left - 8, state.slider.top - 8, state.slider.right + 8, state.slider.bottom + 8};
        const Rect& hint = plan.hint.rect;
        EXPECT_LE(hint.bottom, client.height);

        const std::vector<Control>& controls = state.controls;
        ASSERT_EQ(controls.size(), 7u + 27u);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const Rect r = rect_of(controls[i]);
            const std::string what = fmt::format("control {} {}", i, describe(r));
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.width && r.bottom <= client.height &&
                        r.left < r.right && r.top < r.bottom)
                << what << " is not inside the client";
            for (std::size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(meet(r, rect_of(controls[j]))) << what << " meets control " << j;
            for (const Rect& band : bands)
                EXPECT_FALSE(meet(r, band)) << what << " meets title band " << describe(band);
            if (controls[i].kind != TweakCommand::PaddingSlider) {
                EXPECT_FALSE(meet(r, press)) << what << " meets the slider's press margin";
            }
            EXPECT_FALSE(meet(r, hint)) << what << " meets the hint line " << describe(hint);
        }
    }
}

// At every size down to the minimum (and below it),
// the control a click reaches is the one painted on top at that point: the painter's
// map is built independently, control by control in paint order.
TEST(TweakLayout, EveryPointOfThePanelRunsTheControlPaintedThere) {
    struct Size {
        float scale;
        std::int32_t width, height;
    };
    const Size sizes[] = {{1.0f, 1632, 884}, {1.0f, 900, 648},  {1.0f, 760, 600}, {1.0f, 760, 560},
                          {1.0f, 740, 500},  {1.25f, 950, 700}, {1.5f, 1140, 840}};
    for (const Size& size : sizes) {
        const TweakLayout layout = layout_tweak_controls(size.scale, size.width, size.height, 7);
        const std::int32_t a = tweak_panel_left(size.scale, size.width);
        std::vector<int> painted(std::size_t(size.width) * std::size_t(size.height), -1);
        // List order, the slider last.
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < layout.controls.size(); ++i)
            if (layout.controls[i].kind != TweakCommand::PaddingSlider) order.push_back(i);
        order.push_back(7);
        EXPECT_EQ(tweak_paint_order(layout.controls), order);
        for (std::size_t i : order) {
            const Control& c = layout.controls[i];
            for (std::int32_t y = std::max(c.top, 0); y < std::min(c.bottom, size.height); ++y)
                for (std::int32_t x = std::max(c.left, 0); x < std::min(c.right, size.width); ++x)
                    painted[std::size_t(y) * std::size_t(size.width) + std::size_t(x)] = int(i);
        }
        int mismatches = 0;
        for (std::int32_t y = 0; y < size.height; ++y)
            for (std::int32_t x = a - 4; x < size.width; ++x) {
                const std::optional<std::size_t> hit = hit_control(layout.controls, x, y);
                const int expected = painted[std::size_t(y) * std::size_t(size.width) + std::size_t(x)];
                if ((hit ? int(*hit) : -1) != expected) ++mismatches;
            }
        EXPECT_EQ(mismatches, 0) << size.width << " x " << size.height << " at " << size.scale;
        // The centre of each painted control, where the user aims, runs it unless a later
        // control covers that point; at the tall size nothing overlaps at all.
        for (std::size_t i : order) {
            const Control& c = layout.controls[i];
            const std::int32_t cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
            if (cy >= size.height) continue;  // pushed below the client by the bottom block
            const std::optional<std::size_t> hit = hit_control(layout.controls, cx, cy);
            ASSERT_TRUE(hit);
            if (size.height == 884) {
                EXPECT_EQ(*hit, i);
            }
            EXPECT_EQ(int(*hit), painted[std::size_t(cy) * std::size_t(size.width) + std::size_t(cx)]);
        }
    }
}

// Clear and Editor used to overlap on short clients (the bottom block was anchored
// to the client's bottom alone and rose over the size row); now the block never
// comes closer than a gap below that row, so each is hit over its whole rectangle
// and the old overlap strip is Clear's.
TEST(TweakLayout, ClearAndEditorEachTakeTheirOwnClicks) {
    const TweakLayout layout = layout_tweak_controls(1.0f, 744, 656, 7);
    const std::int32_t a = 744 - 250;
    auto kind_at = [&](std::int32_t x, std::int32_t y) {
        const std::optional<std::size_t> hit = hit_control(layout.controls, x, y);
        return hit ? std::optional<TweakCommand>(layout.controls[*hit].kind) : std::nullopt;
    };
    EXPECT_EQ(kind_at(a + 180, 534), TweakCommand::Clear);  // Clear spans 534..560
    EXPECT_EQ(kind_at(a + 180, 559), TweakCommand::Clear);
    EXPECT_EQ(kind_at(a + 180, 560), std::nullopt);                 // the gap below the size row
    EXPECT_EQ(kind_at(a + 180, 606), TweakCommand::OpenInEditor);   // Editor spans 606..636
    EXPECT_EQ(kind_at(a + 100, 568), TweakCommand::RecognizeText);  // the block at 656 - 88
    // Outside every control: none; edges are half-open.
    EXPECT_FALSE(hit_control(layout.controls, a - 1, 50));
    EXPECT_FALSE(hit_control(layout.controls, a + 104, 50));  // the gap between swatch columns
    EXPECT_TRUE(hit_control(layout.controls, a + 103, 71));
    EXPECT_FALSE(hit_control(layout.controls, a + 103, 72));
}
