// The tray's reporting of a capture the user called off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/tray/loop.h"

namespace {

// Every capture entry answers with the one stored status, so each path below meets the same result
// whichever capture it reaches; printed lines and error boxes go to separate lists so that both
// can be checked.
struct Reports {
    std::vector<std::string> lines;
    std::vector<std::string> boxes;
    Status answer;

    TrayServices services() {
        TrayServices s;
        s.capture_overlay = [this] { return answer; };
        s.capture_overlay_for_command = [this] { return answer; };
        s.capture_active_window = [this] { return answer; };
        s.capture_last_active_window = [this] { return answer; };
        s.print_line = [this](std::string_view line) { lines.emplace_back(line); };
        s.show_error_box = [this](std::string_view text) { boxes.emplace_back(text); };
        return s;
    }
};

}  // namespace

TEST(TrayCancel, CancelledCapturePrintsCancelledWithoutABox) {
    // The cancellation carries added context, yet only the bare word is expected, so the report
    // must recognise a cancellation beneath that context.
    const Error cancelled = make_cancelled_error().context("reshoot");
    // Paths 0 to 3 are both hotkeys, then both capture commands of the tray.
    for (int path = 0; path < 4; ++path) {
        Reports r;
        r.answer = fail(cancelled);
        if (path == 0) run_hotkey(r.services(), hotkey_printscreen);
        if (path == 1) run_hotkey(r.services(), hotkey_active_window);
        if (path == 2) run_tray_command(r.services(), std::uint8_t(TrayCommand::Capture));
        if (path == 3) run_tray_command(r.services(), std::uint8_t(TrayCommand::CaptureActiveWindow));
        EXPECT_EQ(r.lines, std::vector<std::string>{"cancelled"}) << path;
        EXPECT_TRUE(r.boxes.empty()) << path;
    }
    // An ordinary failure, by contrast, prints an error line and opens a box with the hotkey's
    // prefix.
    Reports failed;
    failed.answer = fail("first frame");
    run_hotkey(failed.services(), hotkey_printscreen);
    EXPECT_EQ(failed.lines, std::vector<std::string>{"error: first frame"});
    EXPECT_EQ(failed.boxes, std::vector<std::string>{"Capture failed: first frame"});
}
