/*
 * Tests run_scroll_test against fake services that record each call and return preset answers. The
 * command looks up a window by its title operand and captures it as a window target. It writes the
 * stitched picture as zandroval-scroll.png in the temp folder and prints one "saved WxH -> path"
 * line. The error cases show three things: a failed lookup stops before any capture, a cancelled
 * capture is returned unchanged with nothing written, and a failed write returns the write's error
 * with nothing printed.
 */
#include "shell/main/scroll_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// By default the lookup finds handle 42, the capture gives a 300x1200 blank picture and the write
// succeeds. The vectors keep each looked-up title, capture target, written path and printed line
// in call order.
struct FakeScrollTest {
    std::optional<WindowHandle> window = WindowHandle{42};
    Result<RasterImage> stitched = blank_raster(300, 1200);
    // A default Status is a success; the error test sets a failure here to reach the write-error
    // path.
    Status write_answer;
    std::vector<std::string> lookups;
    std::vector<CaptureTarget> targets;
    std::vector<std::u16string> written;
    std::vector<std::string> lines;

    // Each lambda captures this, so the fake must outlive the returned services; each test keeps f
    // in scope for the whole call.
    ScrollTestServices services() {
        return {
            .find_window =
                [this](std::string_view title) {
                    lookups.emplace_back(title);
                    return window;
                },
            .run_scroll_capture =
                [this](const CaptureTarget& target) {
                    targets.push_back(target);
                    return stitched;
                },
            .temp_folder = [] { return std::u16string(u"C:\\tmp\\"); },
            .write_png =
                [this](const std::u16string& path, const RasterImage&) {
                    written.push_back(path);
                    return write_answer;
                },
            .print_line = [this](std::string_view line) { lines.emplace_back(line); },
        };
    }
};

}  // namespace

TEST(ScrollTestCommand, CapturesTheWindowAndSavesThePicture) {
    FakeScrollTest f;
    const std::vector<std::string> args{"Scroll Page"};
    ASSERT_TRUE(run_scroll_test(args, f.services()));
    EXPECT_EQ(f.lookups, std::vector<std::string>{"Scroll Page"});
    ASSERT_EQ(f.targets.size(), 1u);
    EXPECT_EQ(f.targets[0].kind, CaptureTarget::window_kind);
    EXPECT_EQ(f.targets[0].handle, 42u);
    // The temp folder already ends in a backslash, so the file name is appended directly.
    EXPECT_EQ(f.written, std::vector<std::u16string>{u"C:\\tmp\\zandroval-scroll.png"});
    // The 300x1200 size comes from the fake's blank picture, not from the window.
    EXPECT_EQ(f.lines, std::vector<std::string>{"saved 300x1200 -> C:\\tmp\\zandroval-scroll.png"});
}

TEST(ScrollTestCommand, Errors) {
    {
        FakeScrollTest f;
        f.window = std::nullopt;
        const std::vector<std::string> args{"No \"Such\""};
        Status result = run_scroll_test(args, f.services());
        ASSERT_FALSE(result);
        // The title's own quotes come back escaped inside the quoted title.
        EXPECT_EQ(one_line(result.error()), "no visible window matching \"No \\\"Such\\\"\"");
        EXPECT_TRUE(f.targets.empty());
    }
    {
        // The user's cancel is the command's error, unchanged; nothing is written.
        FakeScrollTest f;
        f.stitched = fail(make_cancelled_error());
        const std::vector<std::string> args{"page"};
        Status result = run_scroll_test(args, f.services());
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().is_cancelled());
        EXPECT_EQ(report_form(result.error()), "Error: cancelled\n");
        EXPECT_TRUE(f.written.empty());
    }
    {
        FakeScrollTest f;
        f.write_answer = fail("Access is denied. (os error 5)");
        const std::vector<std::string> args{"page"};
        Status result = run_scroll_test(args, f.services());
        ASSERT_FALSE(result);
        EXPECT_EQ(one_line(result.error()), "Access is denied. (os error 5)");
        // No line is printed, so the saved line only follows a successful write.
        EXPECT_TRUE(f.lines.empty());
    }
}
