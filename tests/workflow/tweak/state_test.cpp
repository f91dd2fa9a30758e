// The editor's state: its initial values, the preview's reduction, the removal that
// keeps stored indexes right, ending a text edit, and the choice tables.
#include "workflow/tweak/state.h"

#include <gtest/gtest.h>

#include "core/styles/styles.h"
#include "support/test_images.h"
#include "workflow/tweak/tables.h"

namespace {

// Builds a text annotation at 10,10 whose content the tests set, so end_text_edit can be given
// both an empty text and a non-empty one.
Annotation text(std::string s) { return {annotation::Text{std::move(s), 10, 10}, 0, 1.0f}; }
Annotation box() { return {annotation::Box{0, 0, 20, 20}, 0, 1.0f}; }

// Makes a state over a 64x48 solid capture, then replaces the annotation list directly, so any
// index a test stores afterwards refers to exactly this list.
TweakState state_with(std::vector<Annotation> annotations) {
    const RasterImage capture = solid(64, 48, {40, 80, 120, 255});
    TweakState state = make_tweak_state(capture, build_matte_styles(capture), 2, 1.0f, 900, 600, dark_palette, {});
    state.annotations = std::move(annotations);
    return state;
}

TEST(TweakState, StartsWithTheInitialValues) {
    const RasterImage capture = solid(64, 48, {40, 80, 120, 255});
    const TweakClock::time_point opened{std::chrono::seconds(7)};
    const TweakState state =
        make_tweak_state(capture, build_matte_styles(capture), 3, 1.5f, 1632, 884, light_palette, opened);
    // Every optional index and the tool start empty, so nothing is chosen, edited or hovered when
    // the editor opens.
    EXPECT_FALSE(state.tool || state.editing || state.selected || state.hovered || state.created);
    EXPECT_TRUE(state.annotations.empty());
    EXPECT_EQ(state.next_step, 1u);
    EXPECT_EQ(state.style_index, 3u);
    EXPECT_EQ(state.aspect_index, 0u);
    EXPECT_EQ(state.colour_index, 0u);
    EXPECT_EQ(state.size_index, 1u);
    // Size index 1 is the one whose factor is exactly 1.0.
    EXPECT_EQ(size_factor(state.size_index), 1.0f);
    EXPECT_EQ(state.padding, 0.1f);
    EXPECT_EQ(state.drag.handle, handle_none);
    EXPECT_EQ(state.hovered_control, -1);
    // The rendered size starts at 1x1 rather than 0x0.
    EXPECT_EQ(state.rendered_width, 1u);
    EXPECT_EQ(state.rendered_height, 1u);
    EXPECT_TRUE(state.caret_on);
    EXPECT_FALSE(state.slider_dragging || state.reshooting || state.creating);
    EXPECT_FALSE(state.compose_cache.image);
    // last_render takes the time passed in, so a test can fix the clock instead of reading it.
    EXPECT_EQ(state.last_render, opened);
    EXPECT_EQ(state.ui_scale, 1.5f);
    EXPECT_EQ(state.client_width, 1632);
    EXPECT_EQ(state.palette, light_palette);
    EXPECT_EQ(state.capture, capture);
    // The preview equals the capture at scale 1 because 64x48 is under 1200 on both sides.
    EXPECT_EQ(state.preview, capture);
    EXPECT_EQ(state.preview_scale, 1.0f);
}

TEST(TweakPreview, ReducesTheLargerSideTo1200WithAtLeastOnePixelASide) {
    struct Case {
        std::uint32_t w, h, pw, ph;
        float scale;
    };
    // Example: 2400x1000 gives scale 1200/2400 = 0.5 and a 1200x500 preview. A larger side of 1200
    // or less keeps scale 1 and the full size.
    const Case cases[] = {
        {2400, 1000, 1200, 500, 0.5f},
        {1000, 800, 1000, 800, 1.0f},
        {1200, 1200, 1200, 1200, 1.0f},
        {24000, 3, 1200, 1, 0.05f},  // 3 x 0.05 would be no row at all
    };
    for (const Case& c : cases) {
        const TweakPreview preview = make_tweak_preview(solid(c.w, c.h, {1, 2, 3, 255}));
        EXPECT_EQ(preview.image.width, c.pw) << c.w << "x" << c.h;
        EXPECT_EQ(preview.image.height, c.ph) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(preview.scale, c.scale) << c.w << "x" << c.h;
    }
}

TEST(RemoveAnnotation, EveryStoredIndexFollowsTheList) {
    // Removing index 1 of four: 1 becomes none, 2 and 3 move down, 0 stays.
    struct Case {
        std::optional<std::size_t> before, after;
    };
    // Each pair is a stored index before removing entry 1 and the index expected after.
    const Case cases[] = {{0, 0}, {1, std::nullopt}, {2, 1}, {3, 2}, {std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        TweakState state = state_with({box(), text("a"), box(), text("b")});
        // The chained assignment gives all five stored indexes the same value, so each is checked
        // against the same expectation.
        state.editing = state.selected = state.hovered = state.drag.index = state.created = c.before;
        state.drag.handle = handle_body;
        remove_annotation(state, 1);
        ASSERT_EQ(state.annotations.size(), 3u);
        EXPECT_EQ(state.editing, c.after);
        EXPECT_EQ(state.selected, c.after);
        EXPECT_EQ(state.hovered, c.after);
        EXPECT_EQ(state.drag.index, c.after);
        EXPECT_EQ(state.created, c.after);
        // The gesture itself lasts until the release.
        EXPECT_EQ(state.drag.handle, handle_body);
    }
    TweakState state = state_with({box()});
    state.selected = 0;
    // An index past the end leaves both the list and the stored indexes unchanged.
    remove_annotation(state, 5);
    EXPECT_EQ(state.annotations.size(), 1u);
    EXPECT_EQ(state.selected, 0u);
}

TEST(EndTextEdit, DropsAnEmptyTextKeepsAFullOneAndDisarmsOnlyThen) {
    {
        // An empty text sits between two boxes, so hovering index 2 shows the shift down after the
        // text is dropped.
        TweakState state = state_with({box(), text(""), box()});
        state.tool = tool_text;
        state.editing = state.selected = 1;
        state.hovered = 2;
        end_text_edit(state);
        EXPECT_EQ(state.annotations.size(), 2u);
        // Dropping an empty text keeps the text tool armed. Only a kept text disarms it, as the
        // next block shows.
        EXPECT_EQ(state.tool, tool_text);
        EXPECT_FALSE(state.editing);
        EXPECT_FALSE(state.selected);  // it named the removed text
        EXPECT_EQ(state.hovered, 1u);  // the box after it moved down
    }
    {
        TweakState state = state_with({text("hi")});
        state.tool = tool_text;
        state.editing = state.selected = 0;
        end_text_edit(state);
        EXPECT_EQ(state.annotations.size(), 1u);
        EXPECT_FALSE(state.tool);
        EXPECT_FALSE(state.editing);
        EXPECT_EQ(state.selected, 0u);
    }
    {
        TweakState state = state_with({text("")});
        state.tool = tool_box;
        // With no editing index set, the call changes nothing, even though the only text is empty.
        end_text_edit(state);  // nothing being typed
        EXPECT_EQ(state.annotations.size(), 1u);
        EXPECT_EQ(state.tool, tool_box);
    }
}

TEST(TweakTables, SliderPaddingAspectsAndScaledUnits) {
    // The slider maps linearly onto 0.04..0.18. For example, 0.5 gives 0.04 + 0.5 × 0.14 = 0.11.
    // Values outside 0..1 clamp to the nearer end, and NaN gives the low end.
    EXPECT_EQ(padding_from_slider(0.0f), 0.04f);
    EXPECT_EQ(padding_from_slider(1.0f), 0.18f);
    EXPECT_FLOAT_EQ(padding_from_slider(0.5f), 0.11f);
    EXPECT_EQ(padding_from_slider(-3.0f), 0.04f);
    EXPECT_EQ(padding_from_slider(7.0f), 0.18f);
    EXPECT_EQ(padding_from_slider(std::nanf("")), 0.04f);
    // These are the float values of 4/3 and 16/9.
    EXPECT_EQ(aspect_choices[2].aspect_ratio, 1.3333334f);
    EXPECT_EQ(aspect_choices[3].aspect_ratio, 1.7777778f);
    EXPECT_EQ(aspect_choices[4].label, "Social");
    EXPECT_EQ(ui_scale_from_dpi(144), 1.5f);
    // The factor is multiplied in and the result truncated, so 1.5 × 250 gives 375. An overflowing
    // product saturates at INT32_MAX, and NaN yields 0.
    EXPECT_EQ(tweak_scaled(1.5f, 250), 375);
    EXPECT_EQ(tweak_scaled(1.25f, 38), 47);  // 47.5 truncated
    EXPECT_EQ(tweak_scaled(1e30f, 2), INT32_MAX);
    EXPECT_EQ(tweak_scaled(std::nanf(""), 2), 0);
}

}  // namespace
