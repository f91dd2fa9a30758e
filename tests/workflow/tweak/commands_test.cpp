// The editor's twelve commands: the state each one leaves, what it renders, and the
// finishing commands' output and failures.
#include "workflow/tweak/commands.h"

#include <gtest/gtest.h>

#include "core/base/utf.h"
#include "core/styles/styles.h"
#include "support/test_images.h"
#include "workflow/tweak/export.h"
#include "workflow/tweak/fake_services.h"

namespace {

constexpr std::size_t adaptive = 0;

Annotation box() { return {annotation::Box{5, 5, 30, 30}, 0, 1.0f}; }
Annotation step(std::uint32_t n) { return {annotation::Step{20, 20, n}, 0, 1.0f}; }
Annotation text(std::string s) { return {annotation::Text{std::move(s), 3, 3}, 0, 1.0f}; }

// Members are initialised in declaration order, so world must come before the services taken from
// it, and capture before the state and matte styles built from it.
struct TweakCommands : ::testing::Test {
    FakeTweakWorld world;
    TweakServices services = world.services();
    RasterImage capture = noise(80, 60, 3, true);
    TweakState state =
        make_tweak_state(capture, build_matte_styles(capture), adaptive, 1.0f, 900, 600, dark_palette, {});

    // The fake clock moves 1 ms before every command, so each run has its own now; rendered() is
    // then true only if this very command rendered, since an earlier render carries an older time.
    TweakEffects run(TweakCommand kind, std::size_t index = 0) {
        world.now += std::chrono::milliseconds(1);
        return run_tweak_command(state, services, kind, index);
    }
    bool rendered() const { return state.last_render == world.now; }
};

// Each case names its index field by pointer to member, so one loop checks all four choice
// commands.
TEST_F(TweakCommands, ChoicesSetTheirIndexRenderAndRepaint) {
    struct Case {
        TweakCommand kind;
        std::size_t index;
        std::uint64_t TweakState::*field;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {TweakCommand::SetStyle, 3, &TweakState::style_index, 3},
        {TweakCommand::SetAspect, 4, &TweakState::aspect_index, 4},
        {TweakCommand::SetColour, 2, &TweakState::colour_index, 2},
        {TweakCommand::SetSize, 0, &TweakState::size_index, 0},
    };
    for (const Case& c : cases) {
        const TweakEffects effects = run(c.kind, c.index);
        EXPECT_EQ(state.*c.field, c.expected) << int(c.kind);
        EXPECT_TRUE(effects.repaint) << int(c.kind);
        EXPECT_FALSE(effects.close || effects.error) << int(c.kind);
    }
    // With nothing selected or typed, colour and size only repaint; style and aspect render.
    run(TweakCommand::SetStyle, 1);
    EXPECT_TRUE(rendered());
    run(TweakCommand::SetColour, 1);
    EXPECT_FALSE(rendered());
}

// Casts to 12 and 200 stand for kinds outside the named ones; index 1 is passed so an index-taking
// command would have something to act on, yet the box stays.
TEST_F(TweakCommands, ThePaddingSliderAndUnknownKindsDoNothing) {
    state.annotations = {box()};
    for (auto kind : {TweakCommand::PaddingSlider, TweakCommand(12), TweakCommand(200)}) {
        const TweakEffects effects = run(kind, 1);
        EXPECT_FALSE(effects.repaint || effects.close || effects.error);
        EXPECT_FALSE(rendered());
    }
    EXPECT_EQ(state.annotations.size(), 1u);
}

// Pressing the armed tool again disarms it (tool becomes empty); pressing another while one is
// armed switches straight to it.
TEST_F(TweakCommands, ToolButtonsArmDisarmAndSwitch) {
    run(TweakCommand::ToggleTool, 2);
    EXPECT_EQ(state.tool, 2u);
    run(TweakCommand::ToggleTool, 2);
    EXPECT_FALSE(state.tool);
    run(TweakCommand::ToggleTool, 2);
    run(TweakCommand::ToggleTool, 7);
    EXPECT_EQ(state.tool, 7u);
    EXPECT_TRUE(rendered());
    // A tool pressed while a text is typed ends the text first.
    state.tool = 5;
    state.annotations = {text("")};
    state.editing = 0;
    // The typed text is empty, so ending it removes it, and tool 0 replaces tool 5 rather than
    // disarming.
    run(TweakCommand::ToggleTool, 0);
    EXPECT_TRUE(state.annotations.empty());
    EXPECT_EQ(state.tool, 0u);
}

// Size index 2 gives size 1.4 and index 0 gives 0.7; a selection is changed only when no text is
// being typed.
TEST_F(TweakCommands, ColourAndSizeChangeTheTypedTextElseTheSelection) {
    state.annotations = {box(), text("ab")};
    state.selected = 0;
    run(TweakCommand::SetColour, 3);
    run(TweakCommand::SetSize, 2);
    EXPECT_EQ(state.annotations[0].color, 3u);
    EXPECT_EQ(state.annotations[0].size, 1.4f);
    EXPECT_TRUE(rendered());
    // With editing set, the typed text at index 1 wins over the selection at 0, which keeps colour
    // 3.
    state.editing = 1;
    run(TweakCommand::SetColour, 1);
    run(TweakCommand::SetSize, 0);
    EXPECT_EQ(state.annotations[0].color, 3u);
    EXPECT_EQ(state.annotations[1].color, 1u);
    EXPECT_EQ(state.annotations[1].size, 0.7f);
    // A target that names nothing changes only the default.
    state.editing.reset();
    state.selected = 9;
    const TweakEffects effects = run(TweakCommand::SetSize, 1);
    EXPECT_TRUE(effects.repaint);
    EXPECT_EQ(state.size_index, 1u);
    EXPECT_EQ(state.annotations[0].size, 1.4f);
}

// Undo drops the last annotation; it was step 3, so next_step goes from 4 back to 3, and selection
// and hover are cleared because they could name the removed entry.
TEST_F(TweakCommands, UndoGivesAStepsNumberBackAndDropsAnEmptyTextWithTheOneBefore) {
    state.annotations = {step(1), step(2), step(3)};
    state.next_step = 4;
    state.selected = state.hovered = 2;
    run(TweakCommand::Undo);
    EXPECT_EQ(state.annotations.size(), 2u);
    EXPECT_EQ(state.next_step, 3u);
    EXPECT_FALSE(state.selected || state.hovered);
    EXPECT_TRUE(rendered());
    // With the counter already at 1, undoing step 2 leaves it at 1.
    state.next_step = 1;
    run(TweakCommand::Undo);
    EXPECT_EQ(state.next_step, 1u);

    // One Undo removes the empty text being typed and also the step before it; next_step goes 2 to
    // 1 for that step, and the armed tool is kept.
    state.annotations = {box(), step(1), text("")};
    state.next_step = 2;
    state.editing = 2;
    state.tool = 5;
    run(TweakCommand::Undo);
    EXPECT_EQ(state.annotations.size(), 1u);  // the empty text, then the step
    EXPECT_EQ(state.next_step, 1u);
    EXPECT_EQ(state.tool, 5u);

    // Undo on an empty list still repaints and clears a selection that names nothing.
    state.annotations.clear();
    state.selected = 0;
    const TweakEffects effects = run(TweakCommand::Undo);
    EXPECT_TRUE(effects.repaint);
    EXPECT_FALSE(state.selected);
}

// The drag is set up on annotation 0 with the body handle, so the test can tell that Clear drops
// the drag's index but leaves its handle for the release to end.
TEST_F(TweakCommands, ClearRemovesEverythingAndKeepsTheToolArmed) {
    state.annotations = {box(), step(1), text("x")};
    state.next_step = 2;
    state.tool = 5;
    state.editing = 2;
    state.selected = 1;
    state.hovered = 0;
    state.drag = {0, {1, 1}, handle_body, 0};
    run(TweakCommand::Clear);
    EXPECT_TRUE(state.annotations.empty());
    EXPECT_FALSE(state.editing || state.selected || state.hovered || state.drag.index);
    EXPECT_EQ(state.drag.handle, handle_body);  // the drag ends at its release
    // The step counter restarts at 1 once every step is gone.
    EXPECT_EQ(state.next_step, 1u);
    EXPECT_EQ(state.tool, 5u);
    EXPECT_TRUE(rendered());
}

TEST_F(TweakCommands, TextRecognitionReadsTheWholeCaptureAndReportsFailures) {
    state.annotations = {box()};
    // one_line joins the nested errors with ": ", so the expected line below is "ocr failed: "
    // followed by the three messages in order.
    world.ocr_error =
        make_error("recognize text", make_error("create OCR engine", make_error("Class not registered (0x80040154)")));
    const TweakEffects effects = run(TweakCommand::RecognizeText);
    ASSERT_EQ(world.recognised.size(), 1u);
    // The recogniser gets the bare capture, not a render carrying the box.
    EXPECT_EQ(world.recognised[0], capture);
    EXPECT_EQ(world.lines, std::vector<std::string>{
                               "ocr failed: recognize text: create OCR engine: Class not registered (0x80040154)"});
    // The error box says what the line says; the editor stays open with its edits.
    ASSERT_TRUE(effects.error);
    EXPECT_EQ(one_line(*effects.error), world.lines[0]);
    EXPECT_FALSE(effects.close || effects.repaint);
    EXPECT_EQ(state.annotations, std::vector<Annotation>{box()});
    EXPECT_TRUE(world.copied_images.empty());
    // Once the fake succeeds, no error is returned and no second line is written.
    world.ocr_error.reset();
    EXPECT_FALSE(run(TweakCommand::RecognizeText).error);
    EXPECT_EQ(world.lines.size(), 1u);
}

// With style 2, save_dir D:\caps and export_scale 2, the file is D:\caps\zandroval- plus the
// style's name plus .png, and both the file and the clipboard get the same image render_export
// makes from that config.
TEST_F(TweakCommands, CopySavesCopiesWithTheFileRemembersTheStyleAndCloses) {
    world.config.save_dir = u"D:\\caps";
    world.config.export_scale = 2;
    state.style_index = 2;
    state.annotations = {box()};
    const TweakEffects effects = run(TweakCommand::CopyAndClose);
    EXPECT_TRUE(effects.close);
    EXPECT_FALSE(effects.error);
    const std::u16string path = u"D:\\caps\\zandroval-" + utf8_to_utf16_lossy(state.matte_styles[2].name) + u".png";
    EXPECT_EQ(world.saved_files, std::vector<std::u16string>{path});
    ASSERT_EQ(world.copied_files.size(), 1u);
    EXPECT_EQ(world.copied_files[0], path);
    const Result<RasterImage> expected = render_export(state, world.config, FakeTextRasterizer::render);
    EXPECT_EQ(world.saved_images[0], *expected);
    EXPECT_EQ(world.copied_images[0], *expected);
    ASSERT_EQ(world.saved_configs.size(), 1u);
    // Copy writes the config once, with last_style set to the chosen style and save_dir unchanged.
    EXPECT_EQ(world.saved_configs[0].last_style, 2u);
    EXPECT_EQ(world.saved_configs[0].save_dir, world.config.save_dir);
    EXPECT_TRUE(world.lines.empty());
}

// The failed save leaves the clipboard entry with no file (nullopt), but the copy, the remembered
// style and the close all still happen.
TEST_F(TweakCommands, CopyIntoAnUnwritableFolderStillCopiesRemembersAndCloses) {
    world.save_fails = true;
    state.style_index = 4;
    const TweakEffects effects = run(TweakCommand::CopyAndClose);
    EXPECT_TRUE(effects.close);
    ASSERT_EQ(world.copied_files.size(), 1u);
    EXPECT_EQ(world.copied_files[0], std::nullopt);
    ASSERT_EQ(world.saved_configs.size(), 1u);
    EXPECT_EQ(world.saved_configs[0].last_style, 4u);
}

TEST_F(TweakCommands, FinishingWithNothingProducedStaysOpenAndSaysWhy) {
    struct Case {
        const char* name;
        TweakCommand kind;
        bool save_fails, copy_fails;
    };
    const Case cases[] = {
        {"copy, neither file nor clipboard", TweakCommand::CopyAndClose, true, true},
        {"save", TweakCommand::SaveAndClose, true, false},
        {"editor", TweakCommand::OpenInEditor, true, false},
    };
    // The fixture's world lasts across cases, so each case clears the lines, configs and opened
    // files it checks and sets both failure flags afresh.
    for (const Case& c : cases) {
        FakeTweakWorld fresh;
        // A fresh FakeTweakWorld gives the starting value of lines, whatever that is.
        world.lines = fresh.lines;
        world.saved_configs.clear();
        world.opened.clear();
        world.save_fails = c.save_fails;
        world.copy_fails = c.copy_fails;
        state.annotations = {box(), step(1)};
        const TweakEffects effects = run(c.kind);
        EXPECT_FALSE(effects.close) << c.name;
        ASSERT_TRUE(effects.error) << c.name;
        // Every case reports the save failure text, including Copy with the clipboard failing too.
        EXPECT_EQ(one_line(*effects.error), "save failed: write png: Access is denied. (os error 5)") << c.name;
        EXPECT_EQ(world.lines, std::vector<std::string>{"save failed: write png: Access is denied. (os error 5)"})
            << c.name;
        EXPECT_TRUE(world.saved_configs.empty()) << c.name;
        EXPECT_TRUE(world.opened.empty()) << c.name;
        EXPECT_EQ(state.annotations.size(), 2u) << c.name;
    }
}

// Save writes the file only, without touching the clipboard or the config; Editor writes a second
// file and opens that one.
TEST_F(TweakCommands, SaveClosesWithoutTouchingTheClipboardAndEditorOpensTheFile) {
    EXPECT_TRUE(run(TweakCommand::SaveAndClose).close);
    EXPECT_EQ(world.saved_files.size(), 1u);
    EXPECT_TRUE(world.copied_files.empty());
    EXPECT_TRUE(world.saved_configs.empty());
    EXPECT_TRUE(run(TweakCommand::OpenInEditor).close);
    ASSERT_EQ(world.saved_files.size(), 2u);
    EXPECT_EQ(world.opened, std::vector<std::u16string>{world.saved_files[1]});
}

TEST_F(TweakCommands, AnExportTooLargeIsReportedWithTheEditorOpen) {
    // A 1000 by 20000 capture with aspect 3 makes the export too large; rfind with position 0
    // returns 0 only when the text starts with the prefix.
    state.capture = blank_raster(1000, 20000);
    state.aspect_index = 3;
    const TweakEffects effects = run(TweakCommand::CopyAndClose);
    EXPECT_FALSE(effects.close);
    ASSERT_TRUE(effects.error);
    EXPECT_EQ(one_line(*effects.error).rfind("save failed: image too large: ", 0), 0u);
    ASSERT_EQ(world.lines.size(), 1u);
    EXPECT_EQ(world.lines[0].rfind("save failed: image too large: ", 0), 0u);
    // The size check fails before anything is written, copied or remembered.
    EXPECT_TRUE(world.saved_files.empty() && world.copied_files.empty() && world.saved_configs.empty());
}

}  // namespace
