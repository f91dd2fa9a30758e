// End to end: zandroval.exe started the way Explorer, a shortcut or the Run key
// start it, with no standard error, under Wine on Xvfb. An error that ends
// start-up must then show in a box; the process still ends with code 1.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "support/desktop_win.h"
#include "support/process_win.h"
#include "support/running_process_win.h"

namespace {

using namespace std::chrono_literals;

// The visible message box of a process, by its caption; null when none.
HWND box_of(DWORD pid, const wchar_t* caption) {
    for (HWND box = FindWindowExW(nullptr, nullptr, L"#32770", caption); box != nullptr;
         box = FindWindowExW(nullptr, box, L"#32770", caption)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(box, &owner);
        if (owner == pid && IsWindowVisible(box)) return box;
    }
    return nullptr;
}

// A message box's text sits in its static control 0xFFFF.
std::wstring box_text(HWND box) {
    wchar_t text[512]{};
    GetDlgItemTextW(box, 0xFFFF, text, 512);
    return text;
}

std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? char(c) : '?';
    return out;
}

HWND tray_window() { return FindWindowW(L"zandroval_tray", L"Zandroval"); }

struct Shown {
    std::wstring text;
    std::optional<DWORD> exit_code;
    std::string output;
};

// Starts the tray with no standard error, waits for its box, keeps a picture of
// it, reads its text, closes it and waits for the end.
Shown start_without_standard_error(const std::string& screenshot) {
    Shown shown;
    std::unique_ptr<RunningProcess> program = RunningProcess::start(zandroval_exe(), {}, Output::without_error);
    if (program == nullptr) return shown;
    HWND box = nullptr;
    if (wait_until([&] { return (box = box_of(program->pid(), L"Zandroval")) != nullptr; }, 30s)) {
        EXPECT_TRUE(save_screenshot_of(screenshot, box));
        shown.text = box_text(box);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    shown.exit_code = program->wait_for_exit(15s);
    shown.output = program->standard_output();
    return shown;
}

class StartupBox : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(tray_window(), nullptr) << "a tray of an earlier test still runs"; }
    void TearDown() override {
        if (first) first->kill();
        if (HWND box = FindWindowW(L"#32770", L"Zandroval")) PostMessageW(box, WM_CLOSE, 0, 0);
    }
    std::unique_ptr<RunningProcess> first;
};

}  // namespace

// Another program holds Ctrl+Alt+S: the start that would end unseen shows why.
TEST_F(StartupBox, TakenCtrlAltSShowsTheErrorInABox) {
    ASSERT_TRUE(RegisterHotKey(nullptr, 1, MOD_CONTROL | MOD_ALT, 'S'));
    const Shown shown = start_without_standard_error("startup-box-hotkey-taken.png");
    UnregisterHotKey(nullptr, 1);
    const std::string text = narrow(shown.text);
    EXPECT_TRUE(text.starts_with("Ctrl+Alt+S is already taken by another app: ")) << text;
    EXPECT_TRUE(text.ends_with("(0x80070581)")) << text;
    EXPECT_EQ(shown.exit_code, std::optional<DWORD>(1));
    EXPECT_EQ(tray_window(), nullptr);
}

// The icon hidden in the overflow, the user starts the program again: it says
// that it runs, and the first tray goes on.
TEST_F(StartupBox, SecondStartSaysItIsAlreadyRunning) {
    first = RunningProcess::start(zandroval_exe(), {});
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->wait_for_output("zandroval: ready", 30s)) << first->output();
    const Shown shown = start_without_standard_error("startup-box-already-running.png");
    EXPECT_EQ(shown.text, L"Zandroval is already running in the tray");
    EXPECT_EQ(shown.exit_code, std::optional<DWORD>(1));
    EXPECT_EQ(first->wait_for_exit(0ms), std::nullopt) << "the first tray ended";
}
