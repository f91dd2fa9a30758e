// End to end: zandroval.exe --spike-dpi against a window that follows the doubled
// DPI's suggested rectangle and one that ignores it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "core/base/winapi.h"
#include "support/painted_window_win.h"
#include "support/process_win.h"
#include "support/running_process_win.h"

namespace {

using namespace std::chrono_literals;

// Keeps only the lines that start with "spike[", so any other output of the program cannot change
// the count of six checked below.
std::vector<std::string> spike_lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        // A carriage return left by CRLF line endings is dropped here; without this the exact
        // comparisons of whole lines would fail.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("spike[")) out.push_back(line);
    }
    return out;
}

// The temporary folder from GetTempPathW plus "zandroval-spike", where the checks below look for
// the PNG files the command writes. The returned length leaves out the terminator, so the path
// holds no trailing NUL.
std::filesystem::path spike_folder() {
    wchar_t buffer[MAX_PATH + 1] = {};
    DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    return std::filesystem::path(std::wstring(buffer, length)) / L"zandroval-spike";
}

// One run: the title of the window to show, the substring handed to the command, the stem of the
// expected file names (here the typed text without its space), whether the window takes the
// suggested rectangle, and the expected verdict.
struct Case {
    const wchar_t* title;
    const char* typed;
    const char* stem;
    bool follows;
    const char* verdict;
};

TEST(SpikeDpiCommand, VerdictFollowsWhatTheWindowDid) {
    const Case cases[] = {
        {L"Zandroval Spike Follows", "spike follows", "spikefollows", true,
         "window doubled \u2014 check whether content is genuinely 2x-rendered or just relaid-out"},
        {L"Zandroval Spike Ignores", "spike ignores", "spikeignores", false,
         "no size change \u2014 app ignored the synthetic DPICHANGED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A 200x150 window at (120,140), the size and place the first line must report; at the
        // doubled DPI a following window becomes 400x300.
        PaintedWindow window({.title = c.title, .rect = {120, 140, 320, 290}, .follows_dpi_change = c.follows});
        ASSERT_NE(window.hwnd(), nullptr);
        ASSERT_TRUE(window.wait_until_on_screen());
        const std::filesystem::path before = spike_folder() / (std::string(c.stem) + "-before.png");
        const std::filesystem::path after = spike_folder() / (std::string(c.stem) + "-after.png");
        // Removing older PNGs first means the existence checks at the end show that this run wrote
        // them; the error_code overload does not throw when a file is absent.
        std::error_code ignored;
        std::filesystem::remove(before, ignored);
        std::filesystem::remove(after, ignored);

        auto program = RunningProcess::start(zandroval_exe(), {L"--spike-dpi", wide_from_utf8(c.typed)});
        ASSERT_NE(program, nullptr);
        // The pid is only known once the process has started, so this comes after start and before
        // the wait.
        window.set_dpi_sender(program->pid());
        ASSERT_EQ(program->wait_for_exit(60s), std::optional<DWORD>(0)) << program->output();
        const std::string output = program->output();
        const std::vector<std::string> lines = spike_lines(output);
        ASSERT_EQ(lines.size(), 6u) << output;
        const std::string prefix = std::string("spike[") + c.typed + "]: ";
        EXPECT_TRUE(lines[0].starts_with(prefix + "dpi=96, window 200x150 at (120,140)")) << lines[0];
        EXPECT_EQ(lines[1], prefix + "before capture 200x150");
        EXPECT_EQ(lines[2], prefix + (c.follows ? "after DPICHANGED(192) window 400x300, capture 400x300"
                                                : "after DPICHANGED(192) window 200x150, capture 200x150"));
        EXPECT_EQ(lines[3], prefix + "restored to 200x150");
        EXPECT_TRUE(lines[4].starts_with(prefix + "saved ")) << lines[4];
        EXPECT_EQ(lines[5], prefix + "verdict: " + c.verdict);
        EXPECT_TRUE(std::filesystem::exists(before));
        EXPECT_TRUE(std::filesystem::exists(after));
    }
}

// A missing argument and a title that matches nothing both end with exit code 1. The accented
// character checks that the typed text comes back intact in the message.
TEST(SpikeDpiCommand, ErrorsOfTheCommandLine) {
    ProcessResult missing = run_process(zandroval_exe(), {L"--spike-dpi"});
    EXPECT_EQ(missing.exit_code, 1u);
    EXPECT_EQ(first_line(missing.stderr_text), "Error: --spike-dpi needs a window title substring");
    ProcessResult none = run_process(zandroval_exe(), {L"--spike-dpi", L"no such window \u00e9 Q7"});
    EXPECT_EQ(none.exit_code, 1u);
    EXPECT_EQ(first_line(none.stderr_text), "Error: no visible window matching \"no such window \u00e9 Q7\"");
}

}  // namespace
