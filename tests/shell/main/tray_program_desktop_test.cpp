// The tray's start-up wired to the platform, run in this process over a keyboard
// whose AltGr+S types "ś" (Wine offers the US layout only): Ctrl+Alt+S stays free,
// and a tray already running still ends the second one.
#include "shell/main/tray_program_win.h"

#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/desktop_win.h"
#include "support/popup_menu_win.h"
#include "support/process_win.h"
#include "support/running_process_win.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uintptr_t us_layout = 0x04090409, polish_layout = 0x04150415;
const wchar_t keyboard_key[] = L"Control Panel\\Keyboard";
const wchar_t question_caption[] = L"Zandroval \u2014 take over PrintScreen?";

KeyboardQuery polish_beside_us() {
    return {
        .layouts =
            [] {
                return std::vector<std::uintptr_t>{us_layout, polish_layout};
            },
        .ctrl_alt_s =
            [](std::uintptr_t layout) {
                return layout == polish_layout ? CtrlAltSAnswer{1, u"\u015b"} : CtrlAltSAnswer{0, u""};
            },
    };
}

HWND tray_window_of(DWORD thread) {
    for (HWND window = FindWindowExW(nullptr, nullptr, L"zandroval_tray", nullptr); window != nullptr;
         window = FindWindowExW(nullptr, window, L"zandroval_tray", nullptr))
        if (GetWindowThreadProcessId(window, nullptr) == thread) return window;
    return nullptr;
}

// The tray of this process on a thread of its own, which owns its window and
// thread hotkeys. Ending the object ends the loop with a quit message, then
// removes the icon and the window the loop leaves to process exit.
class InProcessTray {
public:
    InProcessTray()
        : thread_([this] {
              thread_id_ = GetCurrentThreadId();
              result_ = run_tray(polish_beside_us());
              UnregisterHotKey(nullptr, 2);
              if (HWND window = tray_window_of(thread_id_)) {
                  NOTIFYICONDATAW icon{};
                  icon.cbSize = sizeof(icon);
                  icon.hWnd = window;
                  icon.uID = 1;
                  Shell_NotifyIconW(NIM_DELETE, &icon);
                  DestroyWindow(window);
              }
              done_ = true;
          }) {}
    ~InProcessTray() {
        wait_until(
            [this] {
                if (!done_ && thread_id_ != 0) PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
                return done_.load();
            },
            20s);
        if (thread_.joinable()) thread_.join();
    }

    bool wait_for_end(std::chrono::milliseconds timeout) const {
        return wait_until([this] { return done_.load(); }, timeout);
    }
    // The tray window once the loop answers it; null at the deadline.
    HWND wait_for_loop() const {
        HWND window = nullptr;
        if (!wait_until([&] { return done_ || (window = tray_window_of(thread_id_)) != nullptr; }, 30s)) return nullptr;
        DWORD_PTR answer = 0;
        if (done_ || !SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &answer)) return nullptr;
        return window;
    }
    // Read after wait_for_end.
    const Status& result() const { return result_; }

private:
    std::atomic<DWORD> thread_id_{0};
    std::atomic<bool> done_{false};
    Status result_;
    std::thread thread_;
};

class LeftFreeHotkey : public ::testing::Test {
protected:
    void TearDown() override {
        if (HWND box = FindWindowW(L"#32770", question_caption)) PostMessageW(box, WM_COMMAND, IDNO, 0);
        RegDeleteKeyValueW(HKEY_CURRENT_USER, keyboard_key, L"PrintScreenKeyForSnippingEnabled");
    }
};

}  // namespace

TEST_F(LeftFreeHotkey, CtrlAltSStaysUnregisteredAndTheMenuItemNamesNoKey) {
    ASSERT_EQ(FindWindowW(L"zandroval_tray", nullptr), nullptr) << "a tray of an earlier test still runs";
    InProcessTray tray;
    HWND window = tray.wait_for_loop();
    ASSERT_NE(window, nullptr);
    // Another program can take the combination: the tray did not.
    EXPECT_TRUE(RegisterHotKey(nullptr, 1, MOD_CONTROL | MOD_ALT, 'S')) << GetLastError();
    UnregisterHotKey(nullptr, 1);

    // Wine's notification area is a window of its own; the icon sits at its left.
    HWND icons = nullptr;
    ASSERT_TRUE(wait_until(
        [&] { return (icons = FindWindowW(nullptr, L"Wine System Tray")) != nullptr && IsWindowVisible(icons); }, 10s));
    POINT icon{10, 10};
    ASSERT_TRUE(ClientToScreen(icons, &icon));
    xdotool({L"mousemove", std::to_wstring(icon.x), std::to_wstring(icon.y), L"click", L"3"});
    HWND menu = nullptr;
    ASSERT_TRUE(wait_until([&] { return (menu = open_popup_menu()) != nullptr; }, 10s));
    // No picture here: Wine leaves a menu of a test process's own thread
    // unmapped on the X screen (the real tray's menu is pictured in its tests).
    DWORD_PTR items = 0;
    ASSERT_NE(SendMessageTimeoutW(menu, 0x01E1 /* MN_GETHMENU */, 0, 0, SMTO_NORMAL, 5000, &items), 0);
    wchar_t label[64]{};
    GetMenuStringW(reinterpret_cast<HMENU>(items), 102, label, 64, MF_BYCOMMAND);
    // The item still captures, but the combination is not the tray's.
    EXPECT_STREQ(label, L"Capture active window");
    // The menu's owner ends it.
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, WM_CANCELMODE, 0, 0, SMTO_NORMAL, 5000, &answer);
    EXPECT_TRUE(wait_until([] { return open_popup_menu() == nullptr; }, 10s));
}

TEST_F(LeftFreeHotkey, ARunningTrayEndsStartUpBeforeThePrintScreenQuestion) {
    // Snipping Tool owns PrtScn, and the first tray holds the key: reaching the
    // PrtScn step would ask the question and block.
    const DWORD one = 1;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, keyboard_key, L"PrintScreenKeyForSnippingEnabled", REG_DWORD, &one,
                              sizeof(one)),
              ERROR_SUCCESS);
    std::unique_ptr<RunningProcess> first = RunningProcess::start(zandroval_exe(), {});
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->wait_for_output("zandroval: ready", 30s)) << first->output();
    ASSERT_TRUE(wait_until([] { return FindWindowW(L"zandroval_tray", nullptr) != nullptr; }, 10s));

    InProcessTray second;
    ASSERT_TRUE(second.wait_for_end(20s)) << "the second tray did not end";
    ASSERT_FALSE(second.result());
    EXPECT_EQ(report_form(second.result().error()), "Error: Zandroval is already running in the tray\n");
    EXPECT_EQ(FindWindowW(L"#32770", question_caption), nullptr);
    EXPECT_EQ(first->wait_for_exit(0ms), std::nullopt) << "the first tray ended";
    first->kill();
}

namespace {

int question_boxes() {
    int count = 0;
    for (HWND box = FindWindowExW(nullptr, nullptr, L"#32770", question_caption); box != nullptr;
         box = FindWindowExW(nullptr, box, L"#32770", question_caption))
        if (IsWindowVisible(box)) ++count;
    return count;
}

}  // namespace

// The first tray waits at the takeover question, with no window yet; a second
// one started meanwhile finds its claim and ends without a question of its own.
TEST_F(LeftFreeHotkey, SecondTrayEndsWhileTheFirstAsksItsQuestion) {
    ASSERT_EQ(FindWindowW(L"zandroval_tray", nullptr), nullptr) << "a tray of an earlier test still runs";
    const DWORD one = 1;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, keyboard_key, L"PrintScreenKeyForSnippingEnabled", REG_DWORD, &one,
                              sizeof(one)),
              ERROR_SUCCESS);
    // This thread holds PrtScn, so each tray's registration fails and asks.
    ASSERT_TRUE(RegisterHotKey(nullptr, 2, MOD_NOREPEAT, VK_SNAPSHOT));
    {
        InProcessTray first;
        ASSERT_TRUE(wait_until([] { return question_boxes() == 1; }, 30s));
        {
            InProcessTray second;
            const bool ended = second.wait_for_end(20s);
            EXPECT_EQ(question_boxes(), 1);
            ASSERT_TRUE(ended) << "the second tray did not end";
            ASSERT_FALSE(second.result());
            EXPECT_EQ(report_form(second.result().error()), "Error: Zandroval is already running in the tray\n");
        }
        // Answered No, the first tray goes on into its loop.
        PostMessageW(FindWindowW(L"#32770", question_caption), WM_COMMAND, IDNO, 0);
        EXPECT_NE(first.wait_for_loop(), nullptr);
    }
    UnregisterHotKey(nullptr, 2);
}
