/*
 * Drives RecdoneModel through its free functions, with every outside service replaced by fakes
 * that record their calls. make_recdone_model probes the recording and builds the information
 * line. recdone_pressed, recdone_moved and recdone_released then move the trim handles or run
 * button actions, and return RecdoneEffects telling the caller what to repaint, capture or close.
 * Save trim takes two calls: the release only sets a progress status and asks for the trim, and
 * recdone_save_trim later trims and copies. The last test checks recdone_paint's draw list built
 * from the same model.
 */
#include "recording/recdone/model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// w × h pixels of four bytes each, with every byte 255. The width is widened to size_t before
// multiplying.
Thumbnail thumb(std::uint32_t w, std::uint32_t h) {
    return {std::vector<std::uint8_t>(std::size_t(w) * h * 4, 255), w, h};
}

Error plain(std::string text) { return make_error(std::move(text)); }

// Services that record every call; the probe, size and outcomes are set per test.
struct Fakes {
    // Two 100 × 254 thumbnails and a duration of 654'000'000. The trim label reads this as 65.4 s,
    // matching 0.3 s being 3'000'000 in the handle tests.
    Result<RecordingProbe> probe_result = RecordingProbe{{thumb(100, 254), thumb(100, 254)}, 654'000'000};
    // 12'345'678 bytes is 11.77 MiB, which the information line shows as 11.8 MB.
    std::optional<std::uint64_t> size = 12'345'678;
    // Default-constructed Status values mean success, the same as the empty braces delete_file
    // returns.
    Status trim_result;
    Status copy_result;
    std::vector<std::pair<std::u16string, Status>> delete_results;  // by path; others succeed

    // Only trim and copy append here, so this records the order of those two calls.
    std::vector<std::string> calls;
    std::uint32_t probed_w = 0, probed_h = 0;
    std::u16string trim_destination;
    std::int64_t trim_start = -1, trim_end = -1;
    std::vector<std::u16string> copied, deleted, opened, shown;

    // Each call builds a fresh service set whose lambdas hold this pointer, so the Fakes object
    // must outlive every call given those services. Changes to the result fields take effect on
    // the next call.
    RecdoneServices services() {
        RecdoneServices s;
        // Records the thumbnail size asked for, which the first test expects to be the strip's
        // width and height.
        s.probe = [this](const std::u16string&, std::uint32_t w, std::uint32_t h) {
            probed_w = w;
            probed_h = h;
            return probe_result;
        };
        s.trim = [this](const std::u16string&, const std::u16string& dest, std::int64_t a, std::int64_t b) {
            calls.push_back("trim");
            trim_destination = dest;
            trim_start = a;
            trim_end = b;
            return trim_result;
        };
        s.file_size = [this](const std::u16string&) { return size; };
        s.open_file = [this](const std::u16string& p) { opened.push_back(p); };
        s.show_in_folder = [this](const std::u16string& p) { shown.push_back(p); };
        s.copy_file = [this](const std::u16string& p) {
            calls.push_back("copy");
            copied.push_back(p);
            return copy_result;
        };
        // The first entry with a matching path gives the result; any other path deletes
        // successfully.
        s.delete_file = [this](const std::u16string& p) -> Status {
            deleted.push_back(p);
            for (const auto& [path, result] : delete_results)
                if (path == p) return result;
            return {};
        };
        return s;
    }
};

const std::u16string mp4 = u"C:\\Videos\\Zandroval\\rec 1.mp4";
const std::u16string gif = u"C:\\Videos\\Zandroval\\rec 1.gif";

// Scale 1.0 gives the 880 × 470 design layout. The last two arguments are the frame count and the
// length in seconds; 65 shows as 01:05.
RecdoneModel open_model(Fakes& fakes, std::optional<std::u16string> gif_path = std::nullopt) {
    return make_recdone_model(fakes.services(), 1.0f, mp4, std::move(gif_path), 1950, 65);
}

// The click point of a button.
std::pair<std::int32_t, std::int32_t> centre(const RecdoneModel& m, RecdoneAction action) {
    // Integer division picks the middle pixel. An action with no button gives (-1, -1).
    for (const RecdoneButton& b : m.buttons)
        if (b.action == action) return {(b.rect.left + b.rect.right) / 2, (b.rect.top + b.rect.bottom) / 2};
    return {-1, -1};
}

// Only a release is sent, because a release at a button's centre is what makes the button act.
RecdoneEffects click(RecdoneModel& m, Fakes& fakes, RecdoneAction action) {
    auto [x, y] = centre(m, action);
    return recdone_released(m, fakes.services(), x, y);
}

}  // namespace

TEST(RecdoneModel, OpeningProbesTheStripAndWritesTheInformationLine) {
    Fakes fakes;
    RecdoneModel m = open_model(fakes);
    // 832 × 254 are the strip's width (856 − 24) and height (366 − 112) at scale 1.0.
    EXPECT_EQ(fakes.probed_w, 832u);
    EXPECT_EQ(fakes.probed_h, 254u);
    EXPECT_EQ(m.info_text, u"01:05   \u00b7   1950 frames   \u00b7   11.8 MB");
    EXPECT_EQ(m.duration, 654'000'000);
    EXPECT_EQ(m.trim_start, 0);
    EXPECT_EQ(m.trim_end, 654'000'000);
    EXPECT_EQ(m.thumbnails.size(), 2u);
    EXPECT_EQ(m.strip, (Rect{24, 112, 856, 366}));
    EXPECT_EQ(m.hover, -1);
    EXPECT_EQ(m.drag, RecdoneDrag::None);
    EXPECT_FALSE(m.status);

    RecdoneModel with_gif = open_model(fakes, gif);
    EXPECT_EQ(with_gif.info_text, u"01:05   \u00b7   1950 frames   \u00b7   11.8 MB   \u00b7   + GIF");

    // A failed probe leaves no strip; an unreadable size shows 0.0.
    fakes.probe_result = std::unexpected(plain("open reader"));
    fakes.size = std::nullopt;
    // 6000 seconds shows as 100:00, because minutes are not wrapped into hours.
    RecdoneModel failed = make_recdone_model(fakes.services(), 1.0f, mp4, std::nullopt, 3, 6000);
    EXPECT_TRUE(failed.thumbnails.empty());
    EXPECT_EQ(failed.duration, 0);
    EXPECT_EQ(failed.trim_end, 0);
    EXPECT_EQ(failed.info_text, u"100:00   \u00b7   3 frames   \u00b7   0.0 MB");
}

TEST(RecdoneModel, TrimLabelAndDestination) {
    // 654'000'000 is 65.4 s, shown as 01:05 with a length of 65s.
    EXPECT_EQ(recdone_trim_label(0, 654'000'000), u"trim  00:00 \u2013 01:05   (65s)");
    // From 0.3 s to 0.9 s: both ends show 00:00, while the 0.6 s length shows as 1s.
    EXPECT_EQ(recdone_trim_label(3'000'000, 9'000'000), u"trim  00:00 \u2013 00:00   (1s)");
    // 61 s to 600 s shows as 01:01 – 10:00, and 600 − 61 = 539.
    EXPECT_EQ(recdone_trim_label(610'000'000, 6'000'000'000), u"trim  01:01 \u2013 10:00   (539s)");

    struct Case {
        std::u16string path, destination;
    };
    // The suffix goes before the last dot of the file name, so a.b keeps its inner dot. With no
    // dot, the suffix and .mp4 are both appended.
    const Case cases[] = {
        {u"C:\\v\\rec.mp4", u"C:\\v\\rec-trim.mp4"},
        {u"C:\\v\\a.b.mp4", u"C:\\v\\a.b-trim.mp4"},
        {u"C:/v/rec", u"C:/v/rec-trim.mp4"},
        {u"C:\\v\\", u"C:\\v\\-trim.mp4"},                      // no stem
        {u"C:\\v\\x\xd800y.mp4", u"C:\\v\\x\xfffdy-trim.mp4"},  // an unpaired surrogate is replaced
    };
    for (const Case& c : cases) EXPECT_EQ(recdone_trim_destination(c.path), c.destination);
}

// The range is held inside [0, duration] and at least 3'000'000 wide. When the duration itself is
// shorter than that, neither handle leaves its end.
TEST(RecdoneModel, HandleRulesKeepTheRangeInsideAndApart) {
    struct Case {
        std::int64_t duration, start, end;
        bool move_end;
        std::int64_t to;
        std::int64_t expected_start, expected_end;
    };
    const std::int64_t d = 654'000'000;
    const Case cases[] = {
        {d, 0, d, false, d, d - 3'000'000, d},                    // start dragged far right stops 0.3 s before the end
        {d, 0, d, true, 0, 0, 3'000'000},                         // end dragged far left stops 0.3 s after the start
        {d, 0, d, false, -50, 0, d},                              // never below 0
        {d, 10'000'000, 20'000'000, true, d + 1, 10'000'000, d},  // never beyond the duration
        {2'000'000, 0, 2'000'000, false, 1'500'000, 0, 2'000'000},  // shorter than 0.3 s: start stays at 0
        {2'000'000, 0, 2'000'000, true, 100, 0, 2'000'000},         // and the end stays at the duration
    };
    for (const Case& c : cases) {
        RecdoneModel m;
        m.duration = c.duration;
        m.trim_start = c.start;
        m.trim_end = c.end;
        if (c.move_end) recdone_move_end(m, c.to);
        else recdone_move_start(m, c.to);
        EXPECT_EQ(m.trim_start, c.expected_start) << c.to;
        EXPECT_EQ(m.trim_end, c.expected_end) << c.to;
    }
}

// The grab zone is the strip widened by 8 on each side and by 6 above and below, so x 16 to 864
// and y 106 to 372, both inclusive. Inside it, the handle nearer the pointer's x is taken. At x
// 440, equally far from 24 and 856, the start handle wins.
TEST(RecdoneModel, PressGrabsTheNearerHandleWithinTheWidenedStrip) {
    Fakes fakes;
    struct Case {
        std::int32_t x, y;
        bool grabs;
        RecdoneDrag handle;
    };
    // Strip (24, 112, 856, 366); at first start at x 24, end at x 856.
    const Case cases[] = {
        {16, 200, true, RecdoneDrag::Start},                                         // 8 left of the strip
        {15, 200, false, RecdoneDrag::None},                                         // 9 left
        {864, 200, true, RecdoneDrag::End},                                          // 8 right
        {865, 200, false, RecdoneDrag::None}, {300, 106, true, RecdoneDrag::Start},  // 6 above
        {300, 105, false, RecdoneDrag::None}, {700, 372, true, RecdoneDrag::End},    // 6 below
        {700, 373, false, RecdoneDrag::None}, {440, 200, true, RecdoneDrag::Start},  // equidistant: the start
        {441, 200, true, RecdoneDrag::End},
    };
    for (const Case& c : cases) {
        RecdoneModel m = open_model(fakes);
        RecdoneEffects e = recdone_pressed(m, c.x, c.y);
        EXPECT_EQ(m.drag, c.handle) << c.x << "," << c.y;
        EXPECT_EQ(e.capture_mouse, c.grabs);
        EXPECT_EQ(e.repaint, c.grabs ? RecdoneRepaint::Whole : RecdoneRepaint::None);
    }

    // The grabbed handle jumps to the pointer.
    RecdoneModel m = open_model(fakes);
    recdone_pressed(m, 440, 200);
    // x 440 is half way along the strip, so the grabbed start handle jumps to half the duration.
    EXPECT_EQ(m.trim_start, 654'000'000 / 2);

    // Without a duration (the probe failed) presses do nothing.
    fakes.probe_result = std::unexpected(plain("open reader"));
    RecdoneModel none = open_model(fakes);
    EXPECT_EQ(recdone_pressed(none, 300, 200), RecdoneEffects{});
    EXPECT_EQ(none.drag, RecdoneDrag::None);
}

TEST(RecdoneModel, DragFollowsThePointerAndReleaseOnlyEndsIt) {
    Fakes fakes;
    RecdoneModel m = open_model(fakes);
    // x 30 is nearer the start handle at 24.
    recdone_pressed(m, 30, 200);
    // The captured handle follows a pointer far past the window, clamped 0.3 s before the end.
    RecdoneEffects step = recdone_moved(m, 5000, 200);  // captured: beyond the window
    EXPECT_EQ(m.trim_start, 654'000'000 - 3'000'000);
    EXPECT_EQ(step.repaint, RecdoneRepaint::Area);
    // Only the area around the strip is repainted: 10 beyond it on each side, and from 106 down to
    // 396.
    EXPECT_EQ(step.area, (Rect{14, 106, 866, 396}));
    EXPECT_EQ(m.hover, -1);  // no hover test while dragging

    // Released over Delete: the drag ends and nothing acts.
    auto [x, y] = centre(m, RecdoneAction::Delete);
    recdone_moved(m, x, y);
    // A release after a drag only ends it and lets the mouse go. Delete under the pointer does not
    // run.
    RecdoneEffects up = recdone_released(m, fakes.services(), x, y);
    EXPECT_TRUE(up.release_mouse);
    EXPECT_FALSE(up.close);
    EXPECT_TRUE(fakes.deleted.empty());
    EXPECT_EQ(m.drag, RecdoneDrag::None);

    // A probe with a duration but no thumbnail still lets the range move, and Save
    // trim uses it.
    fakes.probe_result = RecordingProbe{{}, 20'000'000};
    RecdoneModel bare = open_model(fakes);
    // 856 is the end handle; moving it to 440 puts the end at half of 20'000'000.
    recdone_pressed(bare, 856, 200);
    recdone_moved(bare, 440, 200);
    recdone_released(bare, fakes.services(), 440, 200);
    EXPECT_EQ(bare.trim_end, 10'000'000);
    // The release over Save trim only returns save_trim. recdone_save_trim is the second step and
    // uses the moved range.
    ASSERT_TRUE(click(bare, fakes, RecdoneAction::SaveTrim).save_trim);
    recdone_save_trim(bare, fakes.services());
    EXPECT_EQ(fakes.trim_start, 0);
    EXPECT_EQ(fakes.trim_end, 10'000'000);
}

// A dialog or Alt+Tab takes the mouse (WM_CAPTURECHANGED): a drag ends where the last
// move left it, with no button acting and no second release; without a drag nothing
// happens.
TEST(RecdoneModel, LosingTheMouseEndsADragWithoutAButtonActing) {
    struct Case {
        const char* name;
        std::int32_t press_x;  // 0: no press
    };
    const Case cases[] = {{"start handle", 30}, {"end handle", 850}, {"no drag", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fakes fakes;
        RecdoneModel m = open_model(fakes);
        // Grabs the start or the end handle. With no press, the move below only changes hover.
        if (c.press_x != 0) recdone_pressed(m, c.press_x, 200);
        auto [x, y] = centre(m, RecdoneAction::Delete);
        recdone_moved(m, x, y);  // over Delete; a drag takes the handle there
        const std::int64_t start = m.trim_start, end = m.trim_end;
        // Losing capture returns no effects. It keeps the range where the last move left it and
        // runs no button.
        EXPECT_EQ(recdone_capture_lost(m), RecdoneEffects{});
        EXPECT_EQ(m.drag, RecdoneDrag::None);
        EXPECT_EQ(m.trim_start, start);
        EXPECT_EQ(m.trim_end, end);
        EXPECT_TRUE(fakes.deleted.empty());
        // The pointer moves on with no button held: the handles stay.
        recdone_moved(m, 600, 200);
        EXPECT_EQ(m.trim_start, start);
        EXPECT_EQ(m.trim_end, end);
    }
}

TEST(RecdoneModel, HoverChangesRepaintOnlyWhenTheButtonChanges) {
    Fakes fakes;
    RecdoneModel m = open_model(fakes);
    auto [x, y] = centre(m, RecdoneAction::Copy);
    EXPECT_EQ(recdone_moved(m, x, y).repaint, RecdoneRepaint::Whole);
    // Index 3 is Copy, the fourth button.
    EXPECT_EQ(m.hover, 3);
    // Another pixel inside the same button leaves hover unchanged, so nothing is repainted.
    EXPECT_EQ(recdone_moved(m, x + 1, y).repaint, RecdoneRepaint::None);
    EXPECT_EQ(recdone_moved(m, 300, 200).repaint, RecdoneRepaint::Whole);
    EXPECT_EQ(m.hover, -1);
}

TEST(RecdoneModel, PlayShowAndCopyActOnTheRecording) {
    Fakes fakes;
    RecdoneModel m = open_model(fakes);
    // Play, Show in folder and Copy each return no effects; their services receive the recording's
    // path.
    EXPECT_EQ(click(m, fakes, RecdoneAction::Play), RecdoneEffects{});
    EXPECT_EQ(click(m, fakes, RecdoneAction::ShowInFolder), RecdoneEffects{});
    fakes.copy_result = std::unexpected(plain("open clipboard"));  // dropped
    EXPECT_EQ(click(m, fakes, RecdoneAction::Copy), RecdoneEffects{});
    EXPECT_EQ(fakes.opened, std::vector<std::u16string>{mp4});
    EXPECT_EQ(fakes.shown, std::vector<std::u16string>{mp4});
    EXPECT_EQ(fakes.copied, std::vector<std::u16string>{mp4});
    // The failed copy above still left no status.
    EXPECT_FALSE(m.status);
    // A release away from every button does nothing.
    EXPECT_EQ(recdone_released(m, fakes.services(), 600, 430), RecdoneEffects{});
}

TEST(RecdoneModel, DeleteClosesOnlyWhenBothFilesAreGone) {
    struct Case {
        const char* name;
        std::optional<std::u16string> gif_path;
        std::vector<std::pair<std::u16string, Status>> results;
        bool closes;
        std::optional<std::u16string> status;
    };
    const Error busy =
        plain("The process cannot access the file because it is being used by another process. (os error 32)");
    // The window closes only when every delete succeeds. When both deletes fail, the status
    // carries the recording's error, not the GIF's.
    const Case cases[] = {
        {"mp4 alone", std::nullopt, {}, true, std::nullopt},
        {"mp4 and gif", gif, {}, true, std::nullopt},
        {"mp4 held open",
         gif,
         {{mp4, std::unexpected(busy)}, {gif, std::unexpected(plain("second"))}},
         false,
         u"delete failed: The process cannot access the file because it is being used by another process. (os error "
         u"32)"},
        {"gif held open",
         gif,
         {{gif, std::unexpected(plain("Access is denied. (os error 5)"))}},
         false,
         u"delete failed: Access is denied. (os error 5)"},
    };
    for (const Case& c : cases) {
        Fakes fakes;
        fakes.delete_results = c.results;
        RecdoneModel m = open_model(fakes, c.gif_path);
        RecdoneEffects e = click(m, fakes, RecdoneAction::Delete);
        EXPECT_EQ(e.close, c.closes) << c.name;
        EXPECT_EQ(m.status, c.status) << c.name;
        // A failure repaints so the status shows; a close needs no repaint.
        EXPECT_EQ(e.repaint, c.closes ? RecdoneRepaint::None : RecdoneRepaint::Whole) << c.name;
        // The recording first, then the GIF, which is tried even after the recording failed.
        std::vector<std::u16string> expected{mp4};
        if (c.gif_path) expected.push_back(*c.gif_path);
        EXPECT_EQ(fakes.deleted, expected) << c.name;
    }
}

TEST(RecdoneModel, SaveTrimShowsProgressThenTheOutcome) {
    Fakes fakes;
    RecdoneModel m = open_model(fakes);
    // 24 + 208 is a quarter of the 832-pixel strip, so the start handle jumps to a quarter of the
    // duration.
    recdone_pressed(m, 24 + 832 / 4, 200);
    // A release at (0, 0), outside every button, only ends the drag.
    recdone_released(m, fakes.services(), 0, 0);

    RecdoneEffects e = click(m, fakes, RecdoneAction::SaveTrim);
    EXPECT_TRUE(e.save_trim);
    EXPECT_EQ(e.repaint, RecdoneRepaint::Whole);
    EXPECT_EQ(m.status, u"trimming\u2026");
    EXPECT_TRUE(fakes.calls.empty());  // nothing runs before the status is painted

    // Trims the chosen range into a file next to the recording, then copies that new file rather
    // than the recording.
    recdone_save_trim(m, fakes.services());
    EXPECT_EQ(fakes.calls, (std::vector<std::string>{"trim", "copy"}));
    EXPECT_EQ(fakes.trim_destination, u"C:\\Videos\\Zandroval\\rec 1-trim.mp4");
    EXPECT_EQ(fakes.trim_start, 654'000'000 / 4);
    EXPECT_EQ(fakes.trim_end, 654'000'000);
    EXPECT_EQ(fakes.copied.back(), fakes.trim_destination);
    // The status names the file without its folder.
    EXPECT_EQ(m.status, u"saved rec 1-trim.mp4 \u00b7 copied");

    // A copy that fails does not claim it was copied.
    fakes.copy_result = std::unexpected(plain("clipboard busy"));
    recdone_save_trim(m, fakes.services());
    EXPECT_EQ(m.status, u"saved rec 1-trim.mp4");
    fakes.copy_result = {};

    // A failed trim shows its outermost context and copies nothing.
    fakes.calls.clear();
    // An error with a cause: only the outer text reaches the status.
    fakes.trim_result = std::unexpected(make_error("open reader", plain("file not found")));
    recdone_save_trim(m, fakes.services());
    EXPECT_EQ(fakes.calls, std::vector<std::string>{"trim"});
    EXPECT_EQ(m.status, u"trim failed: open reader");

    // After a failed probe the range asked for is [0, 0).
    fakes.probe_result = std::unexpected(plain("open reader"));
    RecdoneModel failed = open_model(fakes);
    recdone_save_trim(failed, fakes.services());
    EXPECT_EQ(fakes.trim_start, 0);
    EXPECT_EQ(fakes.trim_end, 0);
}

// A zero side returns false and keeps the old size and layout. At 1000 × 600 the strip's right
// edge moves to 1000 − 24, its bottom moves down by the extra 130 height, and the buttons sit 52
// above the new bottom, at 548.
TEST(RecdoneModel, ResizeRelaysOutUnlessASideIsZero) {
    Fakes fakes;
    RecdoneModel m = open_model(fakes);
    EXPECT_FALSE(recdone_resized(m, 0, 600));
    EXPECT_FALSE(recdone_resized(m, 900, 0));
    EXPECT_EQ(m.client_width, 880);
    EXPECT_EQ(m.strip, (Rect{24, 112, 856, 366}));
    EXPECT_TRUE(recdone_resized(m, 1000, 600));
    EXPECT_EQ(m.client_width, 1000);
    EXPECT_EQ(m.strip, (Rect{24, 112, 976, 496}));
    EXPECT_EQ(m.buttons[0].rect, (Rect{24, 548, 98, 582}));
}

TEST(RecdonePaint, StripThumbnailsShadesHandlesAndButtons) {
    Fakes fakes;
    // 254 high strip: a 16:9 thumbnail of 451 x 254 is drawn 451 wide; the second is cut
    // at the strip's right end (381 of 451 columns), not squeezed.
    fakes.probe_result = RecordingProbe{{thumb(451, 254), thumb(451, 254), thumb(451, 254)}, 100'000'000};
    RecdoneModel m = open_model(fakes);
    // 2.5 s to 7.5 s of a 10 s recording gives x = 24 + 832 × 0.25 = 232 and 24 + 832 × 0.75 =
    // 648, the inner edges of the two shades.
    m.trim_start = 25'000'000;
    m.trim_end = 75'000'000;
    // Show in folder, the third button, is hovered.
    m.hover = 2;
    m.status = u"saved x \u00b7 copied";
    const Palette& p = dark_palette;
    RecdonePaint paint = recdone_paint(m, p);

    ASSERT_EQ(paint.texts.size(), 3u);
    EXPECT_EQ(paint.texts[0].text, u"Recording saved");
    EXPECT_EQ(paint.texts[0].font, RecdoneFont::Heading);
    // The heading reaches 2 past the 24 margins on each side.
    EXPECT_EQ(paint.texts[0].rect, (Rect{22, 14, 858, 42}));
    EXPECT_EQ(paint.texts[1].colour, p.text_dim);
    EXPECT_EQ(paint.texts[2].text, mp4);
    EXPECT_TRUE(paint.texts[2].end_ellipsis);
    EXPECT_EQ(paint.texts[2].colour, p.text_hint);

    // The second thumbnail starts at 24 + 451 = 475 and keeps 856 − 475 = 381 columns. The third
    // would start past the strip's end and is not placed.
    EXPECT_EQ(paint.thumbnails, (std::vector<RecdoneThumbPlace>{{0, 24, 451, 451}, {1, 475, 381, 381}}));
    EXPECT_EQ(paint.shades, (std::vector<Rect>{{24, 112, 232, 366}, {648, 112, 856, 366}}));
    // Each handle is 4 wide around its x (232 gives 230 to 234) and reaches 3 above and below the
    // strip.
    EXPECT_EQ(paint.handles, (std::vector<Rect>{{230, 109, 234, 369}, {646, 109, 650, 369}}));
    ASSERT_TRUE(paint.trim_label);
    EXPECT_EQ(paint.trim_label->text, u"trim  00:02 \u2013 00:07   (5s)");
    EXPECT_EQ(paint.trim_label->rect, (Rect{24, 372, 856, 394}));
    ASSERT_TRUE(paint.status);
    EXPECT_EQ(paint.status->colour, p.accent);
    EXPECT_EQ(paint.status->rect, (Rect{24, 384, 856, 408}));

    // Play always in accent; the hovered button changes only its label colour.
    ASSERT_EQ(paint.buttons.size(), 5u);
    EXPECT_EQ(paint.buttons[0].fill, p.accent);
    EXPECT_EQ(paint.buttons[0].pen, p.accent);
    EXPECT_EQ(paint.buttons[0].label.colour, p.accent_text);
    EXPECT_EQ(paint.buttons[2].fill, p.control);
    EXPECT_EQ(paint.buttons[2].pen, p.border);
    // The hovered button's label uses text, and the others use text_dim.
    EXPECT_EQ(paint.buttons[2].label.colour, p.text);
    EXPECT_EQ(paint.buttons[1].label.colour, p.text_dim);
    EXPECT_EQ(paint.buttons[1].label.text, u"Save trim");
    EXPECT_TRUE(paint.buttons[1].label.centred);
    EXPECT_EQ(paint.corner, 10);
    m.hover = 0;
    // Hovering Play leaves its label in accent_text.
    EXPECT_EQ(recdone_paint(m, p).buttons[0].label.colour, p.accent_text);

    // A full range has no shades; no thumbnails (or no duration) draws no strip.
    m.trim_start = 0;
    m.trim_end = m.duration;
    EXPECT_TRUE(recdone_paint(m, p).shades.empty());
    // Without thumbnails the handles and the trim label go as well, even though the duration is
    // still set.
    m.thumbnails.clear();
    RecdonePaint bare = recdone_paint(m, p);
    EXPECT_TRUE(bare.thumbnails.empty());
    EXPECT_TRUE(bare.handles.empty());
    EXPECT_FALSE(bare.trim_label);
}
