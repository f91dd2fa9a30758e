#include "workflow/tweak/layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Rect rect_of(const Control& c) { return {c.left, c.top, c.right, c.bottom}; }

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
        const TweakLayout layout = layout_tweak_controls(c.scale, 1200, 900, c.styles);
        EXPECT_EQ(layout.controls.size(), c.styles + 27);
        EXPECT_EQ(layout.slider.top, c.slider_top) << c.scale << " x " << c.styles;
        EXPECT_EQ(layout.controls[c.styles].kind, TweakCommand::PaddingSlider);
    }
}

TEST(TweakLayout, OpeningSizeAndPlace) {
    EXPECT_EQ(tweak_client_size(1.0f, 1920, 1040), (TweakClientSize{1632, 884}));
    EXPECT_EQ(tweak_client_size(1.0f, 800, 600), (TweakClientSize{760, 560}));
    EXPECT_EQ(tweak_client_size(1.0f, 780, 580), (TweakClientSize{740, 540}));  // 40 less wins
    EXPECT_EQ(tweak_client_size(1.5f, 2560, 1400), (TweakClientSize{2176, 1190}));
    EXPECT_EQ(tweak_min_track_size(1.0f), (TweakClientSize{760, 560}));
    EXPECT_EQ(tweak_min_track_size(1.25f), (TweakClientSize{950, 700}));
    EXPECT_EQ(tweak_window_origin({0, 0, 1920, 1040}, {1632, 884}), (TweakPoint{144, 78}));
    EXPECT_EQ(tweak_window_origin({-1920, 40, 0, 1080}, {1632, 884}), (TweakPoint{-1920 + 144, 40 + 78}));
    // A client larger than the work area never pushes the window above or left of it.
    EXPECT_EQ(tweak_window_origin({100, 50, 700, 550}, {760, 560}), (TweakPoint{100, 50}));
}

// At every size down to the minimum (and below it, where the blocks overlap most),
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

TEST(TweakLayout, WhereClearAndEditorOverlapTheClickRunsEditor) {
    // 760 x 560: "Clear" spans y 534..560 and "Editor" 510..540; "Editor" is painted
    // later, so the strip 534..540 shows it and a click there must not clear.
    const TweakLayout layout = layout_tweak_controls(1.0f, 760, 560, 7);
    const std::int32_t a = 760 - 250;
    const std::optional<std::size_t> hit = hit_control(layout.controls, a + 180, 537);
    ASSERT_TRUE(hit);
    EXPECT_EQ(layout.controls[*hit].kind, TweakCommand::OpenInEditor);
    // Below the Editor button Clear is what shows.
    const std::optional<std::size_t> below = hit_control(layout.controls, a + 180, 545);
    ASSERT_TRUE(below);
    EXPECT_EQ(layout.controls[*below].kind, TweakCommand::Clear);
    // Outside every control: none; edges are half-open.
    EXPECT_FALSE(hit_control(layout.controls, a - 1, 50));
    EXPECT_FALSE(hit_control(layout.controls, a + 104, 50));  // the gap between swatch columns
    EXPECT_TRUE(hit_control(layout.controls, a + 103, 71));
    EXPECT_FALSE(hit_control(layout.controls, a + 103, 72));
}
