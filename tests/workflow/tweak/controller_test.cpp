#include "workflow/tweak/controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string_view>

#include "core/base/utf.h"
#include "workflow/tweak/fake_editor.h"
#include "workflow/tweak/paint.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t vk_z = 'Z';

TweakEffects click(TweakEditor& e, ClientPoint p) {
    tweak_pressed(e, p);
    return tweak_released(e, p);
}

// Press, one move after the render interval, release.
void drag(FakeEditorWorld& world, TweakEditor& e, ClientPoint from, ClientPoint to) {
    tweak_pressed(e, from);
    world.now += 20ms;
    tweak_moved(e, to);
    tweak_released(e, to);
}

void draw_box(FakeEditorWorld& world, TweakEditor& e, float x1, float y1, float x2, float y2) {
    tweak_key(e, 'T', {});
    drag(world, e, at(e, x1, y1), at(e, x2, y2));
}

// Arms a tool by its key and draws from capture point (400, 300) to (x, y), button held.
void start_shape(FakeEditorWorld& world, TweakEditor& e, std::uint32_t key, float x, float y) {
    tweak_key(e, key, {});
    tweak_pressed(e, at(e, 400, 300));
    world.now += 1ms;
    tweak_moved(e, at(e, x, y));
}

void type(TweakEditor& e, std::u16string_view units) {
    for (char16_t u : units) tweak_char(e, u);
}

const annotation::Box& box_of(const TweakEditor& e, std::size_t i) {
    return std::get<annotation::Box>(e.state.annotations.at(i).kind);
}
const annotation::Text& text_of(const TweakEditor& e, std::size_t i) {
    return std::get<annotation::Text>(e.state.annotations.at(i).kind);
}

}  // namespace

TEST(TweakController, TheFixtureMapsCapturePointsOntoTheClient) {
    FakeEditorWorld world;
    TweakEditor e = make_editor(world);
    EXPECT_EQ(at(e, 0, 0), (ClientPoint{293, 133}));
    EXPECT_EQ(at(e, 100, 50), (ClientPoint{393, 183}));
}

TEST(TweakController, DrawingABoxSelectsItAndDisarmsTheTool) {
    FakeEditorWorld world;
    TweakEditor e = make_editor(world);
    EXPECT_EQ(tweak_key(e, 'T', {}), (TweakEffects{.repaint = true}));
    ASSERT_EQ(e.state.tool, tool_box);

    // A click that does not move adds nothing and keeps the tool.
    EXPECT_TRUE(tweak_pressed(e, at(e, 100, 100)).capture_mouse);
    EXPECT_TRUE(tweak_released(e, at(e, 100, 100)).release_mouse);
    EXPECT_TRUE(e.state.annotations.empty());
    EXPECT_EQ(e.state.tool, tool_box);

    // 3 pixels on one axis is a shape.
    drag(world, e, at(e, 100, 100), at(e, 103, 101));
    ASSERT_EQ(e.state.annotations.size(), 1u);
    EXPECT_EQ(box_of(e, 0), (annotation::Box{100, 100, 103, 101}));
    EXPECT_EQ(e.state.selected, 0u);
    EXPECT_FALSE(e.state.tool);
    EXPECT_FALSE(e.state.creating);
    EXPECT_FALSE(e.state.created);
    EXPECT_EQ(e.state.annotations[0].color, 0u);
    EXPECT_EQ(e.state.annotations[0].size, 1.0f);
}

TEST(TweakController, NewShapesAndDragsRenderAtMostEvery16Ms) {
    FakeEditorWorld world;
    TweakEditor e = make_editor(world);
    tweak_key(e, 'A', {});
    tweak_pressed(e, at(e, 10, 10));
    const auto rendered = e.state.last_render;
    world.now += 5ms;
    EXPECT_FALSE(tweak_moved(e, at(e, 50, 60)).repaint);
    EXPECT_EQ(e.state.last_render, rendered);
    const auto& arrow = std::get<annotation::Arrow>(e.state.annotations[0].kind);
    EXPECT_EQ(arrow.x2, 50.0f);  // the shape follows; only the render waits
    world.now += 11ms;
    EXPECT_TRUE(tweak_moved(e, at(e, 70, 60)).repaint);
    EXPECT_EQ(e.state.last_render, world.now);
    tweak_released(e, at(e, 70, 60));

    // Dragging the arrow's head: handle 2 follows the pointer.
    tweak_pressed(e, at(e, 70, 60));
    EXPECT_EQ(e.state.drag.handle, handle_end);
    world.now += 1ms;
    tweak_moved(e, at(e, 90, 80));
    EXPECT_EQ(std::get<annotation::Arrow>(e.state.annotations[0].kind), (annotation::Arrow{10, 10, 90, 80}));
    EXPECT_EQ(tweak_released(e, at(e, 90, 80)), (TweakEffects{.repaint = true, .release_mouse = true}));
    EXPECT_EQ(e.state.drag.handle, handle_none);
}

TEST(TweakController, PressingABoxNormalisesItAndDragsACornerOrTheBody) {
    FakeEditorWorld world;
    TweakEditor e = make_editor(world);
    draw_box(world, e, 300, 200, 100, 100);  // drawn from bottom-right to top-left
    tweak_pressed(e, at(e, 300, 200));
    EXPECT_EQ(box_of(e, 0), (annotation::Box{100, 100, 300, 200}));
    EXPECT_EQ(e.state.drag.handle, handle_corner);
    EXPECT_EQ(e.state.drag.corner, 2);
    EXPECT_EQ(tweak_cursor(e.state, at(e, 300, 200)), TweakCursor::SizeNwse);
    world.now += 20ms;
    tweak_moved(e, at(e, 320, 230));
    tweak_released(e, at(e, 320, 230));
    EXPECT_EQ(box_of(e, 0), (annotation::Box{100, 100, 320, 230}));

    // The middle of a box's top edge moves it whole.
    drag(world, e, at(e, 200, 100), at(e, 210, 90));
    EXPECT_EQ(box_of(e, 0), (annotation::Box{110, 90, 330, 220}));
    // A press inside a large box misses it and clears the selection.
    EXPECT_TRUE(tweak_pressed(e, at(e, 220, 150)).repaint);
    EXPECT_FALSE(e.state.selected);
}

// Ctrl+Z while a shape is being drawn removes that shape; the one before it no
// longer follows the pointer, and the release does not reach the control under it.
TEST(TweakController, UndoWhileDrawingLeavesTheEarlierShapeAlone) {
    FakeEditorWorld world;
    TweakEditor e = make_editor(world);
    draw_box(world, e, 100, 100, 200, 200);
    tweak_key(e, 'T', {});
    tweak_pressed(e, at(e, 400, 300));
    world.now += 20ms;
    tweak_moved(e, at(e, 450, 350));
    tweak_key(e, vk_z, {.ctrl = true});
    ASSERT_EQ(e.state.annotations.size(), 1u);
    EXPECT_FALSE(e.state.created);
    EXPECT_TRUE(e.state.creating);
    world.now += 20ms;
    tweak_moved(e, at(e, 500, 400));
    EXPECT_EQ(box_of(e, 0), (annotation::Box{100, 100, 200, 200}));
    // Released over "Clear": the gesture ends there, nothing is cleared.
    const TweakEffects released = tweak_released(e, control_centre(e, TweakCommand::Clear));
    EXPECT_TRUE(released.release_mouse);
    EXPECT_FALSE(e.state.creating);
    EXPECT_EQ(e.state.annotations.size(), 1u);
    EXPECT_EQ(box_of(e, 0), (annotation::Box{100, 100, 200, 200}));
}

// Delete while dragging removes the dragged annotation; the next one in the list
// takes its place but is not dragged.
TEST(TweakController, DeleteWhileDraggingStopsTheDragTarget) {
    FakeEditorWorld world;
    TweakEditor e = make_editor(world);
    draw_box(world, e, 100, 100, 200, 200);
    draw_box(world, e, 400, 300, 500, 400);
    tweak_pressed(e, at(e, 150, 100));
    ASSERT_EQ(e.state.drag.index, 0u);
    tweak_key(e, tweak_vk_delete, {});
    ASSERT_EQ(e.state.annotations.size(), 1u);
    EXPECT_FALSE(e.state.selected);
    EXPECT_FALSE(e.state.drag.index);
    world.now += 20ms;
    tweak_moved(e, at(e, 180, 140));
    EXPECT_EQ(box_of(e, 0), (annotation::Box{400, 300, 500, 400}));
    EXPECT_TRUE(tweak_released(e, control_centre(e, TweakCommand::Clear)).release_mouse);
    EXPECT_EQ(e.state.annotations.size(), 1u);
}

TEST(TweakController, TypingATextWithEscEnterAndDoubleClick) {
    FakeEditorWorld world;
    TweakEditor e = make_editor(world);
    draw_box(world, e, 10, 10, 60, 60);
    tweak_key(e, 'T', {});  // Box again ...
    tweak_key(e, 'T', {});  // ... and off
    EXPECT_FALSE(e.state.tool);
    click(e, control_centre(e, TweakCommand::ToggleTool, tool_text));
    ASSERT_EQ(e.state.tool, tool_text);
    click(e, at(e, 300, 300));
    ASSERT_EQ(e.state.editing, 1u);
    EXPECT_EQ(e.state.selected, 1u);
    EXPECT_EQ(e.state.tool, tool_text);  // armed while typing
    // Keys that arm tools type letters instead.
    EXPECT_EQ(tweak_key(e, 'T', {}), TweakEffects{});
    type(e, u"T&t\r\x1b\x01");
    EXPECT_EQ(text_of(e, 1).text, "T&t");
    EXPECT_EQ(tweak_hint(e.state), u"type your caption   \u00b7   Enter done   \u00b7   Esc cancel");
    tweak_key(e, tweak_vk_return, {});
    EXPECT_FALSE(e.state.editing);
    EXPECT_FALSE(e.state.tool);  // a finished text disarms

    draw_box(world, e, 500, 400, 600, 500);
    ASSERT_EQ(e.state.annotations.size(), 3u);
    // A double-click on a box only selects it (the press and release before it did).
    click(e, at(e, 550, 400));
    tweak_double_clicked(e, at(e, 550, 400));
    EXPECT_FALSE(e.state.editing);
    EXPECT_EQ(e.state.selected, 2u);
    // On the text in the middle of the list: typing again; Esc gives the text back as
    // it was when the typing began, and keeps it selected.
    const ClientPoint on_text = at(e, 305, 305);
    click(e, on_text);
    EXPECT_EQ(tweak_double_clicked(e, on_text), (TweakEffects{.repaint = true, .release_mouse = true}));
    ASSERT_EQ(e.state.editing, 1u);
    type(e, u"\b\b\bnew");
    EXPECT_EQ(text_of(e, 1).text, "new");
    EXPECT_EQ(tweak_key(e, tweak_vk_escape, {}), (TweakEffects{.repaint = true}));
    ASSERT_EQ(e.state.annotations.size(), 3u);
    EXPECT_EQ(text_of(e, 1).text, "T&t");
    EXPECT_FALSE(e.state.editing);
    EXPECT_EQ(e.state.selected, 1u);
    EXPECT_EQ(box_of(e, 2), (annotation::Box{500, 400, 600, 500}));
    // Esc when not typing asks before the box is thrown away.
    world.discard_answer = true;
    EXPECT_EQ(tweak_key(e, tweak_vk_escape, {}), (TweakEffects{.close = true}));
    EXPECT_EQ(world.discard_questions.size(), 1u);
}

TEST(TweakController, CharactersOutsideTheBmpArePairedAndBackspaceTakesOneScalar) {
    struct Case {
        std::u16string units;
        std::string text;
    };
    const Case cases[] = {
        {u"a\xD83D\xDE00"
         u"b",
         "a\xF0\x9F\x98\x80"
         "b"},  // U+1F600
        {u"\xDE00"
         u"a",
         "a"},  // a low half alone is dropped
        {u"\xD83D"
         u"a",
         "a"},                                        // a high half without its partner
        {u"\xD83D\xD83D\xDE00", "\xF0\x9F\x98\x80"},  // the first of two highs is dropped
        {u"\xE9\xD83D\xDE00\b", "\xC3\xA9"},          // Backspace removes the emoji whole
        {u"\xE9\b\b", ""},
        // DEL (Ctrl+Backspace) and the C1 controls type nothing; 126 and 160 do.
        {u"a\x7F"
         u"b",
         "ab"},
        {u"~\x80\x85\x9F\xA0", "~\xC2\xA0"},
        // Lone halves between ordinary characters, at the ends of their ranges.
        {u"a\xD800"
         u"b\xDBFF"
         u"c",
         "abc"},
        {u"a\xDC00"
         u"b\xDFFF"
         u"c",
         "abc"},
    };
    for (const Case& c : cases) {
        FakeEditorWorld world;
        TweakEditor e = make_editor(world);
        tweak_key(e, 'T', {});
        tweak_key(e, 'T', {});
        click(e, control_centre(e, TweakCommand::ToggleTool, tool_text));
        click(e, at(e, 100, 100));
        type(e, c.units);
        EXPECT_EQ(text_of(e, 0).text, c.text);
    }
}

TEST(TweakController, CaretTimerBlinksOnlyWhileTyping) {
    FakeEditorWorld world;
    TweakEditor e = make_editor(world);
    e.state.caret_on = false;
    EXPECT_EQ(tweak_caret_timer(e), TweakEffects{});
    EXPECT_TRUE(e.state.caret_on);
    click(e, control_centre(e, TweakCommand::ToggleTool, tool_text));
    click(e, at(e, 100, 100));
    EXPECT_TRUE(tweak_caret_timer(e).repaint);
    EXPECT_FALSE(e.state.caret_on);
    tweak_char(e, u'x');
    EXPECT_TRUE(e.state.caret_on);  // a character shows the caret at once
}

// Windows reports AltGr as Ctrl+Alt: only Ctrl+Z with Alt up undoes, and the letter
// and digit shortcuts act only with neither Ctrl nor Alt held.
TEST(TweakController, ShortcutsActOnlyWithTheirModifiers) {
    struct Case {
        std::uint32_t vk;
        bool ctrl, alt, typing;
        bool acts;
    };
    const Case cases[] = {
        {vk_z, true, false, false, true},  {vk_z, true, false, true, true},     // Ctrl+Z
        {vk_z, true, true, false, false},  {vk_z, true, true, true, false},     // AltGr+Z
        {vk_z, false, true, false, false}, {vk_z, false, false, false, false},  // Alt+Z, Z
        {'T', false, false, false, true},  {'T', false, false, true, false},    // T, typed
        {'T', true, true, false, false},   {'T', true, false, false, false},    // AltGr+T, Ctrl+T
        {'T', false, true, false, false},  {'A', false, false, false, true},    // Alt+T, A
        {'A', true, true, false, false},   {'R', true, true, false, false},     // AltGr+A, AltGr+R
        {'B', true, true, false, false},   {'B', false, false, false, true},    // AltGr+B, B
        {'2', false, false, false, true},  {'2', true, true, false, false},     // 2, AltGr+2
        {'4', true, false, false, false},  {'4', false, true, false, false},    // Ctrl+4, Alt+4
    };
    struct Seen {
        std::size_t annotations;
        std::optional<std::size_t> tool, editing;
        std::size_t colour;
        bool operator==(const Seen&) const = default;
    };
    auto seen = [](const TweakEditor& e) {
        return Seen{e.state.annotations.size(), e.state.tool, e.state.editing, e.state.colour_index};
    };
    for (const Case& c : cases) {
        FakeEditorWorld world;
        TweakEditor e = make_editor(world);
        draw_box(world, e, 10, 10, 60, 60);
        if (c.typing) {
            click(e, control_centre(e, TweakCommand::ToggleTool, tool_text));
            click(e, at(e, 300, 300));
            type(e, u"ab");
        }
        const Seen before = seen(e);
        tweak_key(e, c.vk, {.ctrl = c.ctrl, .alt = c.alt});
        EXPECT_EQ(seen(e) != before, c.acts)
            << char(c.vk) << " ctrl " << c.ctrl << " alt " << c.alt << " typing " << c.typing;
    }
}

// AltGr+Z types "ż" on a Polish keyboard: the key-down is Ctrl+Alt+Z, then the
// character comes. Nothing is undone, in a caption under way or in a new one.
TEST(TweakController, AnAltGrLetterIsTypedAndUndoesNothing) {
    for (const std::u16string_view before : {u"ab", u""}) {
        FakeEditorWorld world;
        TweakEditor e = make_editor(world);
        draw_box(world, e, 10, 10, 60, 60);
        click(e, control_centre(e, TweakCommand::ToggleTool, tool_text));
        click(e, at(e, 300, 300));
        type(e, before);
        EXPECT_EQ(tweak_key(e, vk_z, {.ctrl = true, .alt = true}), TweakEffects{});
        tweak_char(e, u'\u017C');
        ASSERT_EQ(e.state.annotations.size(), 2u);
        EXPECT_EQ(e.state.editing, 1u);
        EXPECT_EQ(text_of(e, 1).text, utf16_to_utf8_lossy(before) + "\u017C");
        EXPECT_EQ(box_of(e, 0), (annotation::Box{10, 10, 60, 60}));
    }
}

TEST(TweakController, CtrlZKeepsTheStepNumberWhileUndoGivesItBack) {
    FakeEditorWorld world;
    TweakEditor e = make_editor(world);
    const ClientPoint step_button = control_centre(e, TweakCommand::ToggleTool, tool_step);
    click(e, step_button);
    click(e, at(e, 50, 50));
    EXPECT_FALSE(e.state.tool);  // a step disarms at once
    EXPECT_EQ(e.state.next_step, 2u);
    tweak_key(e, vk_z, {.ctrl = true});
    EXPECT_TRUE(e.state.annotations.empty());
    EXPECT_EQ(e.state.next_step, 2u);
    click(e, step_button);
    click(e, at(e, 50, 50));
    EXPECT_EQ(std::get<annotation::Step>(e.state.annotations[0].kind).number, 2u);
    click(e, control_centre(e, TweakCommand::Undo));
    EXPECT_EQ(e.state.next_step, 2u);
}

TEST(TweakController, NumberKeysPickColoursAndTheSizeButtonsResizeTheSelection) {
    FakeEditorWorld world;
    TweakEditor e = make_editor(world);
    draw_box(world, e, 10, 10, 60, 60);
    tweak_key(e, '3', {});
    EXPECT_EQ(e.state.colour_index, 2u);
    EXPECT_EQ(e.state.annotations[0].color, 2u);
    click(e, control_centre(e, TweakCommand::SetSize, 2));
    EXPECT_EQ(e.state.annotations[0].size, 1.4f);
    tweak_key(e, tweak_vk_delete, {});
    EXPECT_TRUE(e.state.annotations.empty());
}

// Where the capture's 40-pixel margin reaches under the side panel, a press there
// neither starts nor selects a shape: the control under it acts on release.
TEST(TweakController, APressOnTheSidePanelNeverReachesTheCapture) {
    FakeEditorWorld world;
    // Client 1000 x 700: panel from x 750; the capture (714 x 500) fills the preview
    // area's width, its right edge at client x 734, its margin to 774.
    TweakEditor e =
        make_editor(world, {.capture_width = 714, .capture_height = 500, .client_width = 1000, .client_height = 700});
    ASSERT_EQ(at(e, 714, 0).x, 734);
    const ClientPoint swatch{760, 130};  // on style swatch 4, within the capture's margin
    ASSERT_TRUE(tweak_client_to_capture(e.state, swatch).inside);
    ASSERT_EQ(e.state.controls[*hit_control(e.state.controls, swatch.x, swatch.y)].kind, TweakCommand::SetStyle);

    tweak_key(e, 'T', {});
    EXPECT_EQ(tweak_cursor(e.state, swatch), TweakCursor::Arrow);
    EXPECT_EQ(tweak_pressed(e, swatch), TweakEffects{});
    EXPECT_FALSE(e.state.creating);
    tweak_released(e, swatch);
    EXPECT_EQ(e.state.style_index, 4u);  // the swatch acted
    EXPECT_TRUE(e.state.annotations.empty());

    // A highlighter reaching the capture's right edge is not selected from the panel
    // either; a press there while typing only ends the typing.
    click(e, control_centre(e, TweakCommand::SetStyle, 6));
    click(e, control_centre(e, TweakCommand::ToggleTool, tool_mark));
    drag(world, e, at(e, 600, 10), at(e, 714, 100));
    ASSERT_EQ(e.state.annotations.size(), 1u);
    e.state.selected.reset();
    click(e, control_centre(e, TweakCommand::ToggleTool, tool_text));
    click(e, at(e, 100, 300));
    ASSERT_TRUE(e.state.editing);
    EXPECT_TRUE(tweak_pressed(e, swatch).repaint);
    EXPECT_FALSE(e.state.editing);
    EXPECT_EQ(e.state.annotations.size(), 1u);  // the empty text went
    EXPECT_FALSE(e.state.selected);
    EXPECT_EQ(e.state.drag.handle, handle_none);
    // The same point left of the panel does select the highlighter.
    tweak_released(e, {990, 60});  // no control there
    EXPECT_EQ(e.state.style_index, 6u);
    tweak_key(e, 'T', {});
    tweak_key(e, 'T', {});
    ASSERT_FALSE(e.state.tool);
    tweak_pressed(e, {745, 130});
    EXPECT_EQ(e.state.selected, 0u);
}

TEST(TweakController, TheSliderDragsThePaddingWithGrace) {
    FakeEditorWorld world;
    TweakEditor e = make_editor(world, {.style = 0});
    const Rect s = e.state.slider;
    EXPECT_EQ(tweak_pressed(e, {s.left - 8, s.top - 8}), (TweakEffects{.repaint = true, .capture_mouse = true}));
    EXPECT_TRUE(e.state.slider_dragging);
    EXPECT_EQ(e.state.padding, 0.04f);
    tweak_moved(e, {s.right + 50, s.top});
    EXPECT_EQ(e.state.padding, 0.04f + 0.14f);
    tweak_moved(e, {(s.left + s.right) / 2, s.top});
    EXPECT_FLOAT_EQ(e.state.padding, 0.11f);
    EXPECT_EQ(tweak_released(e, {0, 0}), (TweakEffects{.release_mouse = true}));
    EXPECT_FALSE(e.state.slider_dragging);
    // Just outside the grace the press is an ordinary one.
    tweak_pressed(e, {s.left - 9, s.top});
    EXPECT_FALSE(e.state.slider_dragging);
}

// A dialog, a menu or Alt+Tab takes the mouse mid-gesture (WM_CAPTURECHANGED): the
// gesture ends where the pointer was last seen, as its release would, but the control
// under that point never acts and the mouse is not released again. Without a gesture
// nothing happens.
TEST(TweakController, LosingTheMouseEndsTheGestureWithoutAControlActing) {
    struct Case {
        const char* name;
        void (*start)(FakeEditorWorld&, TweakEditor&);  // ends with the pointer over "Clear"
        TweakEffects effects;
        void (*check)(const TweakEditor&);
    };
    const Case cases[] = {
        {"slider",
         [](FakeEditorWorld&, TweakEditor& e) {
             const Rect s = e.state.slider;
             tweak_pressed(e, {(s.left + s.right) / 2, s.top});
             tweak_moved(e, control_centre(e, TweakCommand::Clear));
         },
         {},
         [](const TweakEditor& e) {
             EXPECT_FALSE(e.state.slider_dragging);
             EXPECT_EQ(e.state.padding,
                       padding_from_slider(float(control_centre(e, TweakCommand::Clear).x - e.state.slider.left) /
                                           float(e.state.slider.right - e.state.slider.left)));
         }},
        {"moving a box",
         [](FakeEditorWorld& world, TweakEditor& e) {
             tweak_pressed(e, at(e, 200, 100));
             world.now += 1ms;  // too soon to render: the end renders
             tweak_moved(e, at(e, 230, 120));
             tweak_moved(e, control_centre(e, TweakCommand::Clear));  // off the capture: ignored
         },
         {.repaint = true},
         [](const TweakEditor& e) {
             EXPECT_EQ(e.state.drag.handle, handle_none);
             EXPECT_EQ(box_of(e, 0), (annotation::Box{130, 120, 330, 220}));
         }},
        {"drawing an oval",
         [](FakeEditorWorld& world, TweakEditor& e) { start_shape(world, e, 'B', 500, 350); },
         {.repaint = true},
         [](const TweakEditor& e) {
             EXPECT_FALSE(e.state.creating);
             ASSERT_EQ(e.state.annotations.size(), 2u);
             EXPECT_EQ(std::get<annotation::Oval>(e.state.annotations[1].kind), (annotation::Oval{400, 300, 500, 350}));
             EXPECT_EQ(e.state.selected, 1u);
             EXPECT_FALSE(e.state.tool);
         }},
        {"a shape under 3 pixels",
         [](FakeEditorWorld& world, TweakEditor& e) { start_shape(world, e, 'A', 402, 301); },
         {.repaint = true},
         [](const TweakEditor& e) {
             EXPECT_FALSE(e.state.creating);
             EXPECT_EQ(e.state.annotations.size(), 1u);  // not kept half-drawn
             EXPECT_EQ(e.state.tool, tool_arrow);
         }},
        {"no gesture",
         [](FakeEditorWorld&, TweakEditor& e) { tweak_moved(e, control_centre(e, TweakCommand::Clear)); },
         {},
         [](const TweakEditor& e) {
             EXPECT_EQ(e.state.controls[std::size_t(e.state.hovered_control)].kind, TweakCommand::Clear);
         }},
        {"typing, no gesture",
         [](FakeEditorWorld&, TweakEditor& e) {
             click(e, control_centre(e, TweakCommand::ToggleTool, tool_text));
             click(e, at(e, 500, 400));
             type(e, u"hi");
             tweak_moved(e, control_centre(e, TweakCommand::Clear));
         },
         {},
         [](const TweakEditor& e) {
             EXPECT_EQ(e.state.editing, 1u);
             EXPECT_EQ(text_of(e, 1).text, "hi");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEditorWorld world;
        TweakEditor e = make_editor(world);
        draw_box(world, e, 100, 100, 300, 200);
        tweak_pressed(e, at(e, 700, 500));  // deselect
        tweak_released(e, at(e, 700, 500));
        c.start(world, e);
        world.now += 1ms;
        const auto last_render = e.state.last_render;
        EXPECT_EQ(tweak_capture_lost(e), c.effects);
        EXPECT_EQ(e.state.last_render != last_render, c.effects.repaint);
        c.check(e);
        EXPECT_FALSE(e.state.annotations.empty());  // "Clear" did not act
        // The pointer moves on with no button held: nothing follows it.
        const std::vector<Annotation> annotations = e.state.annotations;
        const float padding = e.state.padding;
        tweak_moved(e, at(e, 600, 450));
        EXPECT_EQ(e.state.annotations, annotations);
        EXPECT_EQ(e.state.padding, padding);
        EXPECT_EQ(tweak_capture_lost(e), TweakEffects{});  // a second loss: no gesture
    }
}

TEST(TweakController, HoverMarksControlsAndAnnotationsAndRepaintsOnlyOnChange) {
    FakeEditorWorld world;
    TweakEditor e = make_editor(world);
    draw_box(world, e, 100, 100, 200, 200);
    const ClientPoint undo = control_centre(e, TweakCommand::Undo);
    EXPECT_TRUE(tweak_moved(e, undo).repaint);
    EXPECT_EQ(e.state.controls[std::size_t(e.state.hovered_control)].kind, TweakCommand::Undo);
    EXPECT_FALSE(tweak_moved(e, {undo.x + 1, undo.y}).repaint);
    EXPECT_TRUE(tweak_moved(e, at(e, 100, 150)).repaint);
    EXPECT_EQ(e.state.hovered_control, -1);
    EXPECT_EQ(e.state.hovered, 0u);
    EXPECT_EQ(tweak_cursor(e.state, at(e, 100, 150)), TweakCursor::SizeAll);
    EXPECT_EQ(tweak_cursor(e.state, at(e, 150, 150)), TweakCursor::Arrow);
}

TEST(TweakController, AZeroSizeKeepsTheLayout) {
    FakeEditorWorld world;
    TweakEditor e = make_editor(world);
    const std::vector<Control> before = e.state.controls;
    EXPECT_EQ(tweak_resized(e, 0, 500), TweakEffects{});
    EXPECT_EQ(tweak_resized(e, 900, 0), TweakEffects{});
    EXPECT_EQ(e.state.controls, before);
    EXPECT_EQ(e.state.client_width, 1632);
    EXPECT_EQ(tweak_resized(e, 900, 600), (TweakEffects{.repaint = true}));
    EXPECT_EQ(e.state.slider.left, 900 - 250);
}

// Below about 648 units of height "Clear" lies under "Editor": a click where Editor
// shows opens the editor and leaves the annotations alone.
TEST(TweakController, AClickWhereEditorShowsOverClearRunsEditor) {
    FakeEditorWorld world;
    TweakEditor e = make_editor(world, {.client_width = 760, .client_height = 560});
    draw_box(world, e, 10, 10, 60, 60);
    const std::int32_t a = 760 - 250;
    const TweakEffects effects = click(e, {a + 180, 537});
    EXPECT_TRUE(effects.close);
    EXPECT_EQ(e.state.annotations.size(), 1u);
    ASSERT_EQ(world.opened.size(), 1u);
}

TEST(TweakController, AFailedSaveKeepsTheEditorOpenAndShowsTheError) {
    FakeEditorWorld world;
    world.save_fails = true;
    world.copy_fails = true;
    TweakEditor e = make_editor(world);
    e.window = WindowHandle{0x2A1};
    draw_box(world, e, 10, 10, 60, 60);
    const TweakEffects effects = tweak_key(e, tweak_vk_return, {});
    EXPECT_FALSE(effects.close);
    ASSERT_EQ(world.error_boxes.size(), 1u);
    EXPECT_EQ(world.error_boxes[0], "save failed: write png: Access is denied. (os error 5)");
    EXPECT_EQ(world.error_box_owners, std::vector<WindowHandle>{WindowHandle{0x2A1}});
    EXPECT_EQ(e.state.annotations.size(), 1u);
    EXPECT_TRUE(world.saved_configs.empty());  // last_style is not written
    // With the clipboard working, Copy closes though the file failed.
    world.copy_fails = false;
    EXPECT_TRUE(tweak_key(e, tweak_vk_return, {}).close);
    EXPECT_EQ(world.error_boxes.size(), 1u);
}

// A failed recognition shows the error box over the editor, which owns it, with the
// text of the line on standard error; the edits stay.
TEST(TweakController, RecognisingTextFailsWithoutClosing) {
    FakeEditorWorld world;
    world.ocr_error = make_error("create OCR engine", make_error("Class not registered (0x80040154)"));
    TweakEditor e = make_editor(world);
    e.window = WindowHandle{0x2A0};
    draw_box(world, e, 10, 10, 60, 60);
    const TweakEffects effects = click(e, control_centre(e, TweakCommand::RecognizeText));
    EXPECT_EQ(effects, TweakEffects{});  // the box is shown; nothing else happens
    ASSERT_EQ(world.lines.size(), 1u);
    EXPECT_EQ(world.lines[0], "ocr failed: create OCR engine: Class not registered (0x80040154)");
    EXPECT_EQ(world.error_boxes, world.lines);
    EXPECT_EQ(world.error_box_owners, std::vector<WindowHandle>{WindowHandle{0x2A0}});
    EXPECT_EQ(box_of(e, 0), (annotation::Box{10, 10, 60, 60}));
}

TEST(TweakController, ReshootKeepsTheSelectionAndGuardsAgainstNesting) {
    FakeEditorWorld world;
    TweakEditor e = make_editor(world);
    // Cancelled: the editor comes back to the front.
    EXPECT_EQ(tweak_reshoot(e), (TweakEffects{.foreground = true}));
    world.overlay_answer = fail("freeze monitor: lost");
    EXPECT_EQ(tweak_reshoot(e), (TweakEffects{.foreground = true}));
    EXPECT_FALSE(e.state.outcome);
    // While one runs, a second is ignored.
    e.state.reshooting = true;
    EXPECT_EQ(tweak_reshoot(e), TweakEffects{});
    EXPECT_EQ(world.overlay_runs, 2);
    e.state.reshooting = false;
    OverlayResult chosen{OverlaySelection{OverlaySelection::Window{}}, MonitorHandle{7}};
    world.overlay_answer = std::optional<OverlayResult>{chosen};
    EXPECT_EQ(tweak_reshoot(e), (TweakEffects{.close = true}));
    ASSERT_TRUE(e.state.outcome);
    EXPECT_EQ(e.state.outcome->monitor, MonitorHandle{7});
    EXPECT_FALSE(e.state.reshooting);
}

// Closing asks first when work would be lost: Esc and WM_CLOSE with each kind of
// change, and none; Esc while typing ends only the typing. Yes closes; No leaves the
// editor as it was, and asking again asks again.
TEST(TweakController, ClosingWithChangesAsksAndEscWhileTypingEndsOnlyTheTyping) {
    enum class Change { None, Arrow, Style, Padding, Aspect, StyleAndBack };
    enum class Action { Esc, Close, EscTypingNew, EscEditingExisting };
    struct Case {
        const char* name;
        Change change;
        Action action;
        bool asks;
    };
    const Case cases[] = {
        {"nothing, Esc", Change::None, Action::Esc, false},
        {"nothing, close", Change::None, Action::Close, false},
        {"style chosen and chosen back, Esc", Change::StyleAndBack, Action::Esc, false},
        {"an arrow, Esc", Change::Arrow, Action::Esc, true},
        {"an arrow, close", Change::Arrow, Action::Close, true},
        {"a style, Esc", Change::Style, Action::Esc, true},
        {"a style, close", Change::Style, Action::Close, true},
        {"padding, Esc", Change::Padding, Action::Esc, true},
        {"padding, close", Change::Padding, Action::Close, true},
        {"an aspect, Esc", Change::Aspect, Action::Esc, true},
        {"an aspect, close", Change::Aspect, Action::Close, true},
        {"nothing, Esc typing a new caption", Change::None, Action::EscTypingNew, false},
        {"an arrow, Esc typing a new caption", Change::Arrow, Action::EscTypingNew, false},
        {"a style, Esc editing a caption", Change::Style, Action::EscEditingExisting, false},
        {"nothing, Esc editing a caption", Change::None, Action::EscEditingExisting, false},
    };
    for (const Case& c : cases) {
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (yes ? ", Yes" : ", No"));
            FakeEditorWorld world;
            world.discard_answer = yes;
            TweakEditor e = make_editor(world, {.style = 0});
            e.window = WindowHandle{42};
            switch (c.change) {
            case Change::None: break;
            case Change::Arrow:
                tweak_key(e, 'A', {});
                drag(world, e, at(e, 100, 100), at(e, 200, 150));
                break;
            case Change::Style: click(e, control_centre(e, TweakCommand::SetStyle, 2)); break;
            case Change::Padding: {
                const ClientPoint knob{e.state.slider.right - 2, (e.state.slider.top + e.state.slider.bottom) / 2};
                click(e, knob);
                break;
            }
            case Change::Aspect: click(e, control_centre(e, TweakCommand::SetAspect, 1)); break;
            case Change::StyleAndBack:
                click(e, control_centre(e, TweakCommand::SetStyle, 2));
                click(e, control_centre(e, TweakCommand::SetStyle, 0));
                break;
            }
            if (c.action == Action::EscEditingExisting) {
                click(e, control_centre(e, TweakCommand::ToggleTool, tool_text));
                click(e, at(e, 300, 300));
                type(e, u"Old");
                tweak_key(e, tweak_vk_return, {});
            }
            const std::vector<Annotation> before = e.state.annotations;
            const auto style = e.state.style_index, aspect = e.state.aspect_index;
            const float padding = e.state.padding;
            switch (c.action) {
            case Action::Esc: {
                const TweakEffects effects = tweak_key(e, tweak_vk_escape, {});
                EXPECT_EQ(effects.close, !c.asks || yes);
                break;
            }
            case Action::Close: {
                const TweakEffects effects = tweak_close_requested(e);
                EXPECT_EQ(effects.close, !c.asks || yes);
                break;
            }
            case Action::EscTypingNew: {
                click(e, control_centre(e, TweakCommand::ToggleTool, tool_text));
                click(e, at(e, 400, 400));
                type(e, u"new");
                EXPECT_FALSE(tweak_key(e, tweak_vk_escape, {}).close);
                EXPECT_FALSE(e.state.editing);
                EXPECT_EQ(e.state.tool, tool_text);  // the tool stays armed for another try
                break;
            }
            case Action::EscEditingExisting: {
                const ClientPoint on_text = at(e, 305, 305);
                click(e, on_text);
                tweak_double_clicked(e, on_text);
                ASSERT_TRUE(e.state.editing);
                type(e, u"\bX");  // "OlX"
                EXPECT_EQ(text_of(e, e.state.annotations.size() - 1).text, "OlX");
                EXPECT_FALSE(tweak_key(e, tweak_vk_escape, {}).close);
                EXPECT_FALSE(e.state.editing);
                break;
            }
            }
            EXPECT_EQ(world.discard_questions.size(), c.asks ? 1u : 0u);
            if (c.asks) {
                EXPECT_EQ(world.discard_questions[0], WindowHandle{42});  // owned by the editor
            }
            EXPECT_FALSE(e.state.asking);
            // Whatever did not close left the editor as it was: the typing undone.
            EXPECT_EQ(e.state.annotations, before);
            EXPECT_EQ(e.state.style_index, style);
            EXPECT_EQ(e.state.aspect_index, aspect);
            EXPECT_EQ(e.state.padding, padding);
            if (c.action == Action::EscTypingNew || c.action == Action::EscEditingExisting) {
                // Typing over, a second Esc asks only about what is left to lose.
                e.state.tool.reset();
                const bool left = c.change != Change::None || c.action == Action::EscEditingExisting;
                EXPECT_EQ(tweak_key(e, tweak_vk_escape, {}).close, !left || yes);
                EXPECT_EQ(world.discard_questions.size(), left ? 1u : 0u);
            }
        }
    }
}

// A new caption not typed into yet is no work to lose; a typed one is. While the
// question is open, another close does nothing.
TEST(TweakController, AnEmptyNewCaptionIsNoChangeAndOneQuestionAtATime) {
    FakeEditorWorld world;
    TweakEditor e = make_editor(world);
    click(e, control_centre(e, TweakCommand::ToggleTool, tool_text));
    click(e, at(e, 300, 300));
    ASSERT_TRUE(e.state.editing);
    EXPECT_FALSE(tweak_has_changes(e.state));
    EXPECT_TRUE(tweak_close_requested(e).close);
    type(e, u"a");
    EXPECT_TRUE(tweak_has_changes(e.state));
    EXPECT_FALSE(tweak_close_requested(e).close);
    EXPECT_EQ(world.discard_questions.size(), 1u);
    e.state.asking = true;
    EXPECT_EQ(tweak_close_requested(e), TweakEffects{});
    EXPECT_EQ(world.discard_questions.size(), 1u);
}
