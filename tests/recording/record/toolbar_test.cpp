/*
 * Tests the toolbar's window-free logic: its place in a work area, the clock text, and how a
 * ToolbarModel turns mouse moves, keys, timer ticks and session-end messages into ToolbarEffects.
 * Each handler returns the effects to carry out. The model remembers the hover and whether
 * shutdown is blocked, so later results depend on earlier calls.
 */
#include "recording/record/toolbar.h"

#include <gtest/gtest.h>

TEST(RecordingToolbar, SitsAtTheBottomCentreOfTheWorkArea) {
    // x = left + (width − 196) / 2 fits all three cases, and y sits 64 above the bottom. A work
    // area narrower than the toolbar gives a negative x rather than being clamped.
    EXPECT_EQ(toolbar_position(Rect{0, 0, 1920, 1040}), (ToolbarPosition{862, 976}));
    EXPECT_EQ(toolbar_position(Rect{1920, 0, 3840, 1080}), (ToolbarPosition{2782, 1016}));
    EXPECT_EQ(toolbar_position(Rect{0, 0, 100, 700}), (ToolbarPosition{-48, 636}));
}

TEST(RecordingToolbar, ClockShowsMinutesAndSecondsWithoutAMinuteLimit) {
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "00:00"}, {5, "00:05"}, {61, "01:01"}, {3'600, "60:00"}, {6'000, "100:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(toolbar_clock_text(seconds), text);
}

TEST(RecordingToolbar, HoverRepaintsOncePerChangeAndEscOrAStoppedRecordingCloses) {
    // Effects are compared whole, so an extra flag set by mistake fails the check.
    constexpr ToolbarEffects none{}, repaint{.repaint = true}, close{.close = true};
    ToolbarModel model;
    EXPECT_EQ(toolbar_moved(model, 50, 20), none);     // on the clock
    // An effect comes only when the hover changes. (104, 7) enters the Stop button, (151, 32)
    // stays on it, and x 152 leaves it.
    EXPECT_EQ(toolbar_moved(model, 104, 7), repaint);  // the button's corner
    EXPECT_EQ(toolbar_moved(model, 151, 32), none);
    EXPECT_EQ(toolbar_moved(model, 152, 20), repaint);  // right edge is outside
    EXPECT_FALSE(model.stop_hover);
    // Row 32 is on the button and row 33 is not, so the bottom edge is exclusive.
    EXPECT_FALSE(on_stop_button(120, 33));

    // 0x1B is the Escape virtual key and 0x0D is Enter.
    EXPECT_EQ(toolbar_key(0x1B), close);
    EXPECT_EQ(toolbar_key(0x0D), none);
    // The timer is given whether the recording has stopped.
    EXPECT_EQ(toolbar_timer(false), repaint);
    EXPECT_EQ(toolbar_timer(true), close);
    EXPECT_EQ(toolbar_hint_rect, (Rect{158, 0, 188, 40}));
    EXPECT_EQ(toolbar_mark_rect, (Rect{14, 15, 24, 25}));
}

TEST(RecordingToolbar, ASessionEndSetsTheReasonWhileRecordingAndAlwaysDropsIt) {
    ToolbarModel model;
    // A recording that has stopped needs no reason.
    EXPECT_EQ(toolbar_query_end_session(model, true), ToolbarEffects{});
    EXPECT_EQ(toolbar_query_end_session(model, false), (ToolbarEffects{.block_shutdown = true}));
    EXPECT_EQ(toolbar_query_end_session(model, false), ToolbarEffects{});  // set once
    // Cancelled: the reason goes and the recording goes on.
    EXPECT_EQ(toolbar_end_session(model, false), (ToolbarEffects{.unblock_shutdown = true}));
    EXPECT_FALSE(model.shutdown_blocked);
    // Ending: the wait, then the reason goes; without a reason only the wait.
    toolbar_query_end_session(model, false);
    EXPECT_EQ(toolbar_end_session(model, true),
              (ToolbarEffects{.wait_for_session_end = true, .unblock_shutdown = true}));
    EXPECT_EQ(toolbar_end_session(model, true), (ToolbarEffects{.wait_for_session_end = true}));
    EXPECT_EQ(toolbar_shutdown_reason, "Saving the recording");
}
