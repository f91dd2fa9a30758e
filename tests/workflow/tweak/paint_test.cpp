#include "workflow/tweak/paint.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "workflow/tweak/fake_editor.h"

namespace {

const TweakControlLook& look_of(const TweakPaint& plan, const TweakEditor& e, TweakCommand kind,
                                std::uint64_t index = 0) {
    for (const TweakControlLook& look : plan.controls) {
        const Control& c = e.state.controls[look.position];
        if (c.kind == kind && c.index == index) return look;
    }
    throw std::logic_error("no such control");
}

const Control& look_control(const TweakEditor& e, TweakCommand kind) {
    for (const Control& c : e.state.controls)
        if (c.kind == kind) return c;
    throw std::logic_error("no such control");
}

}  // namespace

TEST(TweakPaint, IdleEditorShowsTitlesButtonsAndTheSlider) {
    FakeEditorWorld world;
    TweakEditor e = make_editor(world, {.style = 2});
    const Palette& p = dark_palette;
    const TweakPaint plan = tweak_paint(e.state);
    EXPECT_EQ(plan.background, p.background);
    ASSERT_EQ(plan.titles.size(), 4u);
    const std::int32_t a = 1632 - 250;
    EXPECT_EQ(plan.titles[0].text, u"MATTE");
    EXPECT_EQ(plan.titles[0].rect, (Rect{a, 22, a + 1400, 44}));
    EXPECT_EQ(plan.titles[1].text, u"PADDING");
    EXPECT_EQ(plan.titles[1].rect.top, 204);
    EXPECT_EQ(plan.titles[3].text, u"ANNOTATE  (drag on the preview)");
    EXPECT_EQ(plan.titles[3].colour, p.text_dim);
    // The hint ends 16 units short of the panel, with an ellipsis where it is longer.
    EXPECT_EQ(plan.hint.rect, (Rect{20, 884 - 34, a - 16, 884 - 12}));
    EXPECT_TRUE(plan.hint.end_ellipsis);
    EXPECT_EQ(plan.hint.font, TweakFont::Small);

    // 33 controls apart from the slider; the chosen style and "Copy" are filled.
    EXPECT_EQ(plan.controls.size(), 33u);
    const TweakControlLook& aurora = look_of(plan, e, TweakCommand::SetStyle, 2);
    EXPECT_EQ(aurora.fill, p.accent);
    ASSERT_TRUE(aurora.label);
    EXPECT_EQ(aurora.label->text, u"Aurora");
    EXPECT_EQ(aurora.label->colour, p.accent_text);
    const TweakControlLook& deep = look_of(plan, e, TweakCommand::SetStyle, 1);
    EXPECT_EQ(deep.fill, p.control);
    EXPECT_EQ(deep.pen, p.border);
    EXPECT_EQ(deep.label->colour, p.text_dim);
    EXPECT_EQ(look_of(plan, e, TweakCommand::CopyAndClose).fill, p.accent);
    EXPECT_EQ(look_of(plan, e, TweakCommand::SaveAndClose).fill, p.control);
    EXPECT_EQ(look_of(plan, e, TweakCommand::SetAspect, 0).label->text, u"Auto");
    EXPECT_EQ(look_of(plan, e, TweakCommand::SetSize, 1).fill, p.accent);  // "M"
    EXPECT_EQ(look_of(plan, e, TweakCommand::RecognizeText).label->text, u"Copy text (OCR)");
    // Colour swatches: their colour, a 2-pixel pen, the current one in accent.
    const TweakControlLook& red = look_of(plan, e, TweakCommand::SetColour, 0);
    EXPECT_EQ(red.fill, 0x004444EFu);
    EXPECT_EQ(red.pen, p.accent);
    EXPECT_EQ(red.pen_width, 2);
    EXPECT_EQ(red.corner, 8);
    EXPECT_FALSE(red.label);
    EXPECT_EQ(look_of(plan, e, TweakCommand::SetColour, 1).pen, p.border);

    // Padding 0.1 puts the knob 92 pixels along the 216-pixel track.
    ASSERT_TRUE(plan.slider);
    const std::int32_t cy = (224 + 246) / 2;
    EXPECT_EQ(plan.slider->track, (Rect{a, cy - 2, a + 216, cy + 2}));
    EXPECT_EQ(plan.slider->filled, (Rect{a, cy - 2, a + 92, cy + 2}));
    EXPECT_EQ(plan.slider->knob, (Rect{a + 92 - 7, cy - 7, a + 92 + 7, cy + 7}));
}

// At 200 % the small font's line is 32 pixels high (Segoe UI: ascent 2210 and
// descent 514 in 2048 units of its em, at an em of 12 units = 24 pixels). The label
// boxes hold it, and each title's line, centred in its box, ends above its control.
TEST(TweakPaint, LabelsHoldTheSmallFontsLineAtHighDpi) {
    FakeEditorWorld world;
    const TweakEditor e = make_editor(world, {.client_width = 3000, .client_height = 1700, .scale = 2.0f});
    ASSERT_EQ(e.state.panel_scale, 2.0f);
    const std::int32_t em = tweak_scaled(2.0f, 12);
    const std::int32_t line = (em * (2210 + 514) + 2047) / 2048;
    ASSERT_EQ(line, 32);
    const TweakPaint plan = tweak_paint(e.state);
    EXPECT_GE(plan.hint.rect.height(), line);
    EXPECT_LE(plan.hint.rect.bottom, 1700);
    const TweakCommand firsts[] = {TweakCommand::SetStyle, TweakCommand::PaddingSlider, TweakCommand::SetAspect,
                                   TweakCommand::ToggleTool};
    ASSERT_EQ(plan.titles.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const Rect& box = plan.titles[i].rect;
        EXPECT_GE(box.height(), line) << i;
        const Control& first = look_control(e, firsts[i]);
        const std::int32_t line_bottom = box.top + (box.height() + line) / 2;
        EXPECT_LE(line_bottom, first.top) << i;
    }
}

TEST(TweakPaint, OutlinesAndHandlesFollowSelectionHoverAndTool) {
    FakeEditorWorld world;
    TweakEditor e = make_editor(world);
    e.state.annotations.push_back({annotation::Box{100, 100, 200, 150}, 0, 1.0f});
    e.state.annotations.push_back({annotation::Arrow{10, 20, 30, 40}, 0, 1.0f});
    e.state.selected = 0;
    e.state.hovered = 1;
    e.state.hovered_control = 0;
    TweakPaint plan = tweak_paint(e.state);
    ASSERT_EQ(plan.outlines.size(), 2u);
    // Capture (x, y) shows at (293 + x, 133 + y); outlines grow by 6.
    EXPECT_EQ(plan.outlines[0], (TweakOutline{{393 - 6, 233 - 6, 493 + 6, 283 + 6}, dark_palette.accent, false}));
    EXPECT_EQ(plan.outlines[1].rect, (Rect{303 - 6, 153 - 6, 323 + 6, 173 + 6}));
    EXPECT_TRUE(plan.outlines[1].dotted);
    EXPECT_EQ(plan.outlines[1].colour, dark_palette.text_dim);
    ASSERT_EQ(plan.handles.size(), 4u);
    EXPECT_EQ(plan.handles[0], (Rect{389, 229, 398, 238}));
    EXPECT_EQ(plan.handles[2], (Rect{489, 279, 498, 288}));
    EXPECT_EQ(plan.picture, (Rect{293, 133, 1093, 733}));
    EXPECT_EQ(plan.controls[0].label->colour, dark_palette.text);  // hovered swatch

    // The arrow selected: its two ends; hovering the selected one adds no second outline.
    e.state.selected = 1;
    plan = tweak_paint(e.state);
    EXPECT_EQ(plan.outlines.size(), 1u);
    ASSERT_EQ(plan.handles.size(), 2u);
    EXPECT_EQ(plan.handles[1], (Rect{323 - 4, 173 - 4, 323 + 5, 173 + 5}));

    // A Step has no handles; an index beyond the list draws nothing.
    e.state.annotations.push_back({annotation::Step{50, 50, 1}, 0, 1.0f});
    e.state.selected = 2;
    e.state.hovered = 9;
    plan = tweak_paint(e.state);
    EXPECT_EQ(plan.outlines.size(), 1u);
    EXPECT_TRUE(plan.handles.empty());

    // An armed tool hides them all and changes the hint; typing changes it again.
    e.state.tool = tool_box;
    plan = tweak_paint(e.state);
    EXPECT_TRUE(plan.outlines.empty());
    EXPECT_TRUE(plan.handles.empty());
    EXPECT_EQ(plan.hint.text, u"drag on the preview to draw   \u00b7   tool clears after each add");
    EXPECT_EQ(look_of(plan, e, TweakCommand::ToggleTool, tool_box).fill, dark_palette.accent);
    e.state.editing = 0;
    EXPECT_EQ(tweak_paint(e.state).hint.text, u"type your caption   \u00b7   Enter done   \u00b7   Esc cancel");
    e.state.tool.reset();
    e.state.editing.reset();
    EXPECT_EQ(tweak_paint(e.state).hint.text,
              u"drag annotations to move   \u00b7   grab arrow tips / box corners to reshape   \u00b7   double-click "
              u"text to edit   \u00b7   Del removes   \u00b7   A/R/T/B tools");
}
