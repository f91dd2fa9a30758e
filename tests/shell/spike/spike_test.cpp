/*
 * These tests drive run_spike_dpi through FakeSpike, which supplies every SpikeServices callback,
 * and also test spike_verdict and spike_file_stem on their own. FakeSpike records DPI sends,
 * sleeps, folder creation and PNG writes in events, and printed text in lines, so a test can
 * compare the exact sequence. Its rectangle changes only when honours is set. Captures take the
 * size of the current rectangle unless queued results in forced_captures come first, which lets a
 * failure land on either capture. rect_error and folder_error make those two services fail.
 */
#include "shell/spike/spike.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "core/base/utf.h"
#include "support/test_images.h"

namespace {

// A window that may or may not follow the suggested rectangle; its captures are as
// wide as its rectangle at that moment.
struct FakeSpike {
    // When false, send_dpi_changed still records the event but leaves rect alone, like a window
    // that ignores the message.
    bool honours = true;
    // 800x600 at (10,20); doubling keeps the top-left corner, which gives (10,20,1610,1220).
    SpikeRect rect{10, 20, 810, 620};
    std::vector<std::string> lines;
    std::vector<std::string> events;
    // Taken front first, one per capture call; once the queue is empty, captures fall back to the
    // size of rect.
    std::deque<Result<RasterImage>> forced_captures;
    std::optional<Error> rect_error;
    std::optional<Error> folder_error;

    SpikeServices services() {
        SpikeServices s;
        // A fixed 96, so the synthetic message carries 192.
        s.window_dpi = [] { return 96u; };
        s.window_rect = [this]() -> Result<SpikeRect> {
            if (rect_error) return fail(*rect_error);
            return rect;
        };
        s.capture = [this]() -> Result<RasterImage> {
            if (!forced_captures.empty()) {
                Result<RasterImage> next = forced_captures.front();
                forced_captures.pop_front();
                return next;
            }
            return blank_raster(std::uint32_t(rect.right - rect.left), std::uint32_t(rect.bottom - rect.top));
        };
        s.send_dpi_changed = [this](std::uint32_t dpi, const SpikeRect& r) {
            events.push_back(fmt::format("dpi {} ({},{},{},{})", dpi, r.left, r.top, r.right, r.bottom));
            if (honours) rect = r;
        };
        s.sleep = [this](std::chrono::milliseconds ms) { events.push_back(fmt::format("sleep {}", ms.count())); };
        // The folder ends in a backslash, and the expected paths still show one separator before
        // "zandroval-spike".
        s.temp_folder = [] { return std::u16string(u"C:\\Temp\\"); };
        s.create_folder = [this](const std::u16string& folder) -> Status {
            events.push_back("folder " + utf16_to_utf8_lossy(folder));
            if (folder_error) return fail(*folder_error);
            return {};
        };
        s.write_png = [this](const std::u16string& path, const RasterImage& image) -> Status {
            events.push_back(fmt::format("write {} {}x{}", utf16_to_utf8_lossy(path), image.width, image.height));
            return {};
        };
        s.print_line = [this](std::string_view line) { lines.emplace_back(line); };
        return s;
    }
};

TEST(SpikeDpi, AWindowThatFollowsTheSuggestedRectangleDoubles) {
    FakeSpike fake;
    // The title "Note pad!" gives the stem "Notepad" in the file names, since the space and "!"
    // are dropped.
    ASSERT_TRUE(run_spike_dpi("Note pad!", fake.services()));
    const std::vector<std::string> lines = {
        "spike[Note pad!]: dpi=96, window 800x600 at (10,20)",
        "spike[Note pad!]: before capture 800x600",
        "spike[Note pad!]: after DPICHANGED(192) window 1600x1200, capture 1600x1200",
        "spike[Note pad!]: restored to 800x600",
        "spike[Note pad!]: saved C:\\Temp\\zandroval-spike\\Notepad-before.png and "
        "C:\\Temp\\zandroval-spike\\Notepad-after.png",
        "spike[Note pad!]: verdict: window doubled \u2014 check whether content is genuinely 2x-rendered or just "
        "relaid-out",
    };
    EXPECT_EQ(fake.lines, lines);
    // First 192 with the doubled rectangle and a 600 ms wait, then 96 with the first rectangle and
    // a 400 ms wait. The folder and both PNG files come only after the window has been put back.
    const std::vector<std::string> events = {
        "dpi 192 (10,20,1610,1220)",
        "sleep 600",
        "dpi 96 (10,20,810,620)",
        "sleep 400",
        "folder C:\\Temp\\zandroval-spike",
        "write C:\\Temp\\zandroval-spike\\Notepad-before.png 800x600",
        "write C:\\Temp\\zandroval-spike\\Notepad-after.png 1600x1200",
    };
    EXPECT_EQ(fake.events, events);
}

TEST(SpikeDpi, AWindowThatIgnoresItKeepsItsSize) {
    FakeSpike fake;
    fake.honours = false;
    ASSERT_TRUE(run_spike_dpi("x", fake.services()));
    EXPECT_EQ(fake.lines[2], "spike[x]: after DPICHANGED(192) window 800x600, capture 800x600");
    EXPECT_EQ(fake.lines.back(), "spike[x]: verdict: no size change \u2014 app ignored the synthetic DPICHANGED");
}

// With 800 before, 1592 is the least width that counts as doubled and 809 the least that counts as
// growth. The other rows pin very small widths and the largest 32-bit width.
TEST(SpikeDpi, VerdictsAtTheirBoundaries) {
    struct Case {
        std::uint32_t before, after;
        std::string_view starts;
    };
    const Case cases[] = {
        {800, 1592, "window doubled"},
        {800, 1591, "window grew but not 2x"},
        {800, 809, "window grew but not 2x"},
        {800, 808, "no size change"},
        {800, 100, "no size change"},
        {4, 0, "window doubled"},
        {5, 1, "no size change"},
        {0xFFFFFFFFu, 0xFFFFFFFFu, "no size change"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(spike_verdict(c.before, c.after).starts_with(c.starts)) << c.before << " -> " << c.after;
}

// Only ASCII letters and digits survive, and multi-byte UTF-8 goes entirely; the 23-character
// input shows the stem is cut at 20.
TEST(SpikeDpi, FileStemKeepsAsciiLettersAndDigits) {
    EXPECT_EQ(spike_file_stem("Untitled - Notepad (2)"), "UntitledNotepad2");
    EXPECT_EQ(spike_file_stem("\xC3\xA9\xC3\xA9 \xE2\x80\x94 !"), "");
    EXPECT_EQ(spike_file_stem("abcdefghij0123456789XYZ"), "abcdefghij0123456789");
}

// The errors of the rectangle and of the folder pass through without a prefix. A capture failure
// is prefixed with the capture it hit. A failed first capture happens before any DPI message is
// sent. A folder failure is the last event, so no PNG is written.
TEST(SpikeDpi, FailuresCarryTheirContext) {
    {
        FakeSpike fake;
        fake.rect_error = make_error("Invalid window handle. (os error 1400)");
        auto result = run_spike_dpi("x", fake.services());
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()), "Invalid window handle. (os error 1400)");
        EXPECT_TRUE(fake.lines.empty());
    }
    {
        FakeSpike fake;
        fake.forced_captures = {fail(make_error("capture timeout"))};
        auto result = run_spike_dpi("x", fake.services());
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()), "before capture: capture timeout");
        EXPECT_TRUE(fake.events.empty());
    }
    {
        FakeSpike fake;
        // The first queued capture succeeds at 800x600, so the failure falls on the capture after
        // the DPI change.
        fake.forced_captures = {blank_raster(800, 600), fail(make_error("capture timeout"))};
        auto result = run_spike_dpi("x", fake.services());
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()), "after capture: capture timeout");
    }
    {
        FakeSpike fake;
        fake.folder_error = make_error("Access is denied. (os error 5)");
        auto result = run_spike_dpi("x", fake.services());
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()), "Access is denied. (os error 5)");
        EXPECT_EQ(fake.events.back(), "folder C:\\Temp\\zandroval-spike");
    }
}

}  // namespace
