/*
 * Tests the settings window's geometry. scaled turns 96-dpi sizes into pixels, and settings_layout
 * places 13 controls for a given scale. settings_hit_test maps a client point to a control index,
 * and settings_text_rects places the static texts. The expected numbers are a 96-dpi table and the
 * same table at 144 dpi, where every value is 1.5 times the first.
 */
#include "shell/settings/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Products are truncated toward zero: 1.5 × 15 = 22.5 gives 22, and 1.25 × -15 = -18.75 gives -18.
// Results beyond int32 clamp to its limits, and NaN gives 0.
TEST(SettingsLayout, ScaledTruncatesSaturatesAndMapsNanToZero) {
    struct Case {
        float scale;
        std::int32_t n;
        std::int32_t expected;
    };
    const Case cases[] = {
        {1.0f, 500, 500},
        {1.5f, 15, 22},     // 22.5 truncated
        {1.25f, -15, -18},  // toward zero, not down
        {1e30f, 2, std::numeric_limits<std::int32_t>::max()},
        {1e30f, -2, std::numeric_limits<std::int32_t>::min()},
        {std::nanf(""), 24, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(scaled(c.scale, c.n), c.expected) << c.scale << " x " << c.n;
    // 144 dpi over the 96-dpi base is 1.5.
    EXPECT_EQ(settings_ui_scale(144), 1.5f);
}

// The 144-dpi row is the 96-dpi row times 1.5, for example 336 to 504, 78 to 117 and 424 to 636.
// All the chosen pixels multiply out exactly, so truncation does not show here.
TEST(SettingsLayout, ControlSpansAt96And144Dpi) {
    struct Case {
        std::uint32_t dpi;
        std::int32_t width, height;
        // left, right of the 13 controls, and the top and bottom of some rows
        std::int32_t spans[13][2];
        std::int32_t folder_row[2], export_row[2], gif_row[2], audio_row[2];
    };
    // Laid out by hand: one row of the table a line.
    // clang-format off
    const Case cases[] = {
        {96, 500, 424,
         {{336, 412}, {420, 476}, {336, 412}, {420, 476},
          {24, 78}, {86, 140}, {148, 202},
          {24, 476}, {24, 476}, {24, 476},
          {174, 244}, {252, 322}, {330, 400}},
         {42, 72}, {176, 206}, {290, 318}, {324, 352}},
        {144, 750, 636,
         {{504, 618}, {630, 714}, {504, 618}, {630, 714},
          {36, 117}, {129, 210}, {222, 303},
          {36, 714}, {36, 714}, {36, 714},
          {261, 366}, {378, 483}, {495, 600}},
         {63, 108}, {264, 309}, {435, 477}, {486, 528}},
    };
    // clang-format on
    const SettingsAction actions[13] = {
        SettingsAction::ChangeSaveFolder, SettingsAction::OpenSaveFolder,   SettingsAction::ChangeVideoFolder,
        SettingsAction::OpenVideoFolder,  SettingsAction::SetExportScale,   SettingsAction::SetExportScale,
        SettingsAction::SetExportScale,   SettingsAction::StartWithWindows, SettingsAction::CapturePrintScreen,
        SettingsAction::SaveGif,          SettingsAction::RecordingAudio,   SettingsAction::RecordingAudio,
        SettingsAction::RecordingAudio,
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        // Control order is: Change and Open for each folder, the three export scales, the three
        // check boxes, then the three audio choices.
        SettingsLayout layout = settings_layout(settings_ui_scale(c.dpi));
        EXPECT_EQ(layout.client_width, c.width);
        EXPECT_EQ(layout.client_height, c.height);
        ASSERT_EQ(layout.controls.size(), 13u);
        for (std::size_t i = 0; i < 13; ++i) {
            const SettingsControl& control = layout.controls[i];
            EXPECT_EQ(control.left, c.spans[i][0]) << i;
            EXPECT_EQ(control.right, c.spans[i][1]) << i;
            EXPECT_EQ(control.action, actions[i]) << i;
        }
        EXPECT_EQ(layout.controls[0].top, c.folder_row[0]);
        EXPECT_EQ(layout.controls[1].bottom, c.folder_row[1]);
        EXPECT_EQ(layout.controls[5].top, c.export_row[0]);
        EXPECT_EQ(layout.controls[5].bottom, c.export_row[1]);
        EXPECT_EQ(layout.controls[9].top, c.gif_row[0]);
        EXPECT_EQ(layout.controls[9].bottom, c.gif_row[1]);
        EXPECT_EQ(layout.controls[12].top, c.audio_row[0]);
        EXPECT_EQ(layout.controls[12].bottom, c.audio_row[1]);
    }
    SettingsLayout layout = settings_layout(1.0f);
    // Controls 4 to 6 are the export scales and carry 1, 2 and 3 as their argument. The audio
    // controls carry the string written to the config instead.
    for (std::uint32_t k = 1; k <= 3; ++k) EXPECT_EQ(layout.controls[3 + k].arg, k);
    EXPECT_EQ(layout.controls[10].value, "off");
    EXPECT_EQ(layout.controls[11].value, "system");
    EXPECT_EQ(layout.controls[12].value, "mic");
}

// Left and top edges are inside, right and bottom edges are outside. The result is the index of
// the first control containing the point, or -1 when none does. At 96 dpi, control 0 spans x 336
// to 411 and y 42 to 71.
TEST(SettingsLayout, HitTestIsHalfOpenAndFindsTheFirstControl) {
    SettingsLayout layout = settings_layout(1.0f);
    struct Case {
        std::int32_t x, y, expected;
    };
    const Case cases[] = {
        {336, 42, 0},    // top-left corner is inside
        {411, 71, 0},    // last pixel inside
        {412, 50, -1},   // right edge is outside (gap before "Open")
        {336, 72, -1},   // bottom edge is outside
        {420, 106, 3},   // "Open" of the recordings folder
        {78, 190, -1},   // between 1x and 2x
        {86, 190, 5},    // 2x
        {475, 240, 7},   // the check box row spans to the right margin
        {100, 330, -1},  // "Recording audio" is a text, not a control
        {399, 351, 12},  // Mic
        {0, 0, -1},     {-5, 200, -1},
    };
    // Gaps between controls and the area left of the audio choices all miss; the audio label ends
    // at x 169 and Off starts at 174.
    for (const Case& c : cases)
        EXPECT_EQ(settings_hit_test(layout.controls, c.x, c.y), c.expected) << c.x << "," << c.y;
}

// At 96 dpi the path rectangles end at 326, ten pixels before the Change buttons at 336. 326 is
// the client width 500 less 24 and 150.
TEST(SettingsLayout, TextRectanglesAt96Dpi) {
    SettingsTextRects t = settings_text_rects(1.0f, 500, 424);
    EXPECT_EQ(t.save_title, (Rect{24, 20, 476, 40}));
    EXPECT_EQ(t.save_path, (Rect{24, 44, 326, 74}));
    EXPECT_EQ(t.video_title, (Rect{24, 82, 476, 102}));
    EXPECT_EQ(t.video_path, (Rect{24, 106, 326, 136}));
    EXPECT_EQ(t.export_title, (Rect{24, 152, 476, 172}));
    EXPECT_EQ(t.audio_label, (Rect{24, 324, 169, 352}));
    EXPECT_EQ(t.footer, (Rect{24, 390, 476, 414}));
    // Each size is scaled on its own: at 1.03, 2 x scaled(20) is 40 while scaled(40) is 41.
    SettingsTextRects odd = settings_text_rects(1.03f, 515, 436);
    EXPECT_EQ(odd.save_title.bottom, 40);
    // At 1.03 the right edge is the width less 24 and 154, which is scaled(150) = 154.5 truncated.
    // This gives 515 - 24 - 154 = 337. The height of 30 survives because 30.9 truncates to 30.
    EXPECT_EQ(odd.save_path, (Rect{24, 44, 515 - 24 - 154, 44 + 30}));
}
