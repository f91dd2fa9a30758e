// The pill holds Esc as a hotkey for the capture's length: a tap between two steps
// reaches it, Esc is given back on every way out, and a capture runs on when
// another program holds the key. Hotkeys are global: a desktop test.
#include <windows.h>

#include <gtest/gtest.h>

#include "core/base/error.h"
#include "core/base/handles.h"
#include "workflow/scroll/pill_win.h"
#include "workflow/scroll/scroll.h"

namespace {

constexpr int probe_id = 0x5E5C;

// Whether Esc is free: this thread can take it (and gives it back at once).
bool escape_is_free() {
    if (!RegisterHotKey(nullptr, probe_id, 0, VK_ESCAPE)) return false;
    UnregisterHotKey(nullptr, probe_id);
    return true;
}

HMONITOR primary_monitor() { return MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY); }

// A plain window of the given client height, shown where the capture can see it.
class PlainWindow {
public:
    explicit PlainWindow(int height) {
        hwnd_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"STATIC", L"pill test", WS_POPUP | WS_VISIBLE, 600,
                                300, 200, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~PlainWindow() { DestroyWindow(hwnd_); }
    HWND hwnd() const { return hwnd_; }

private:
    HWND hwnd_ = nullptr;
};

}  // namespace

TEST(ScrollPillEscape, HeldWhileShownAndDeliveredAsAPress) {
    ASSERT_TRUE(escape_is_free());
    Result<std::unique_ptr<ScrollPill>> pill = ScrollPill::show(primary_monitor(), u"Scrolling capture\u2026");
    ASSERT_TRUE(pill) << one_line(pill.error());
    EXPECT_TRUE((*pill)->holds_escape());
    EXPECT_FALSE(RegisterHotKey(nullptr, probe_id, 0, VK_ESCAPE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_HOTKEY_ALREADY_REGISTERED));

    EXPECT_FALSE((*pill)->escape_pressed());
    // Another hotkey identifier on the pill is not Esc.
    PostMessageW((*pill)->hwnd(), WM_HOTKEY, scroll_escape_hotkey_id + 1, MAKELPARAM(0, VK_ESCAPE));
    EXPECT_FALSE((*pill)->escape_pressed());
    // Still waiting in the queue when asked: the answer takes it out first.
    PostMessageW((*pill)->hwnd(), WM_HOTKEY, scroll_escape_hotkey_id, MAKELPARAM(0, VK_ESCAPE));
    EXPECT_TRUE((*pill)->escape_pressed());
    EXPECT_TRUE((*pill)->escape_pressed()) << "a press stays seen";

    (*pill)->destroy_window();
    EXPECT_TRUE(escape_is_free());
    pill->reset();
    EXPECT_TRUE(escape_is_free());
}

TEST(ScrollPillEscape, ShownWithoutEscWhenAnotherProgramHoldsIt) {
    ASSERT_TRUE(RegisterHotKey(nullptr, probe_id, 0, VK_ESCAPE));
    {
        Result<std::unique_ptr<ScrollPill>> pill = ScrollPill::show(primary_monitor(), u"Scrolling capture\u2026");
        ASSERT_TRUE(pill) << one_line(pill.error());
        EXPECT_FALSE((*pill)->holds_escape());
        EXPECT_FALSE((*pill)->escape_pressed());
    }
    // The pill gave back nothing it did not hold: the other holder still has Esc.
    EXPECT_FALSE(escape_is_free());
    UnregisterHotKey(nullptr, probe_id);
    EXPECT_TRUE(escape_is_free());
}

TEST(ScrollPillEscape, GivenBackOnEveryWayOutOfACapture) {
    struct Case {
        const char* what;
        int window_height;  // 0: a window that is gone
        const char* error;  // the start of the capture's error; null for a picture
    };
    const Case cases[] = {
        {"a window that is gone: the first frame fails", 0, "first frame: "},
        {"too short a window", 60, "target too short to scroll-capture"},
        {"a still window: the first frame comes back", 200, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(escape_is_free());
        std::optional<PlainWindow> window;
        HWND target = nullptr;
        if (c.window_height > 0) {
            window.emplace(c.window_height);
            target = window->hwnd();
        } else {
            PlainWindow gone(100);
            target = gone.hwnd();
        }
        ASSERT_NE(target, nullptr);
        const CaptureTarget capture{.kind = CaptureTarget::window_kind, .handle = std::uintptr_t(target), .rect = {}};
        Result<RasterImage> result = run_scroll_capture(capture);
        if (c.error == nullptr) {
            EXPECT_TRUE(result) << one_line(result.error());
        } else {
            ASSERT_FALSE(result);
            EXPECT_TRUE(one_line(result.error()).starts_with(c.error)) << one_line(result.error());
        }
        EXPECT_EQ(FindWindowW(scroll_pill_class, nullptr), nullptr);
        EXPECT_TRUE(escape_is_free());
    }
}
