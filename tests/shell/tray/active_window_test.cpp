#include "shell/tray/active_window.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr WindowHandle hwnd(std::uintptr_t n) { return static_cast<WindowHandle>(n); }
constexpr MonitorHandle primary = static_cast<MonitorHandle>(0x10);

const CanvasLayout desk{.origin = {0, 0}, .width = 1920, .height = 1080, .monitors = {Rect{0, 0, 1920, 1080}}};

// An ordinary titled window of another process on the desk.
WindowFacts ordinary(std::uintptr_t n) {
    WindowFacts f;
    f.window = hwnd(n);
    f.visible = true;
    f.class_name = u"Notepad";
    f.title_length = 8;
    f.cloaked = 0;
    f.frame_bounds = Rect{100, 100, 600, 500};
    return f;
}

}  // namespace

TEST(ActiveWindow, WhichWindowsQualify) {
    struct Case {
        const char* what;
        std::function<void(WindowFacts&)> change;
        bool qualifies;
    };
    auto of_class = [](std::u16string name) { return [name](WindowFacts& f) { f.class_name = name; }; };
    const Case cases[] = {
        {"an ordinary window", [](WindowFacts&) {}, true},
        // No compositor (Wine): the window rectangle stands in for the frame.
        {"frame bounds not implemented",
         [](WindowFacts& f) {
             f.frame_bounds.reset();
             f.frame_bounds_not_implemented = true;
             f.window_rect = Rect{90, 90, 610, 510};
         },
         true},
        {"our own message box",
         [](WindowFacts& f) {
             f.own_process = true;
             f.class_name = u"#32770";
         },
         false},
        {"our own picker, a target of its rectangle only",
         [](WindowFacts& f) {
             f.own_process = true;
             f.class_name = u"zandroval_picker";
         },
         false},
        {"the taskbar", of_class(u"Shell_TrayWnd"), false},
        {"a secondary taskbar", of_class(u"Shell_SecondaryTrayWnd"), false},
        {"the overflow flyout", of_class(u"NotifyIconOverflowWindow"), false},
        {"the Windows 11 overflow flyout", of_class(u"TopLevelWindowForOverflowXamlIsland"), false},
        {"Wine's notification area", of_class(u"__winex11_standalone_tray"), false},
        {"the desktop", of_class(u"Progman"), false},
        {"untitled", [](WindowFacts& f) { f.title_length = 0; }, false},
        {"minimised", [](WindowFacts& f) { f.iconic = true; }, false},
        {"hidden or gone", [](WindowFacts& f) { f.visible = false; }, false},
        {"cloaked", [](WindowFacts& f) { f.cloaked = 1; }, false},
        {"off every monitor", [](WindowFacts& f) { f.frame_bounds = Rect{2000, 0, 2400, 300}; }, false},
    };
    for (const Case& c : cases) {
        WindowFacts facts = ordinary(0x100);
        c.change(facts);
        EXPECT_EQ(qualifies_as_active_window(facts, desk), c.qualifies) << c.what;
    }
}

namespace {

// Windows by handle, changed between steps; capture steps are logged.
struct FakeDesktop {
    std::map<WindowHandle, WindowFacts> windows;
    bool has_monitors = true;
    bool reads_screen = false;
    std::vector<std::string> log;

    ActiveWindowPort port() {
        return {
            .facts =
                [this](WindowHandle w) {
                    // A window that is gone is not visible.
                    auto it = windows.find(w);
                    return it != windows.end() ? it->second : WindowFacts{};
                },
            .desktop = [this]() -> Result<CanvasLayout> {
                if (!has_monitors) return fail("no monitors found");
                return desk;
            },
        };
    }
    ActiveWindowCapture capture() {
        return {
            .monitor_of = [](WindowHandle) { return primary; },
            .capture_reads_screen = [this] { return reads_screen; },
            .bring_to_front = [this](WindowHandle w) { log.push_back(fmt::format("front {}", std::uintptr_t(w))); },
            .run_capture_flow = [this](WindowHandle w, MonitorHandle m) -> Status {
                log.push_back(fmt::format("capture {} on {}", std::uintptr_t(w), std::uintptr_t(m)));
                return {};
            },
        };
    }
};

}  // namespace

// The foreground as the menu moves it: the window the user was in, then the
// notification area at the click, then the tray's own window for the menu.
TEST(ActiveWindow, KeepsTheLastQualifyingWindowInFront) {
    FakeDesktop desktop;
    desktop.windows[hwnd(1)] = ordinary(1);
    desktop.windows[hwnd(2)] = ordinary(2);
    WindowFacts tray_area = ordinary(3);
    tray_area.class_name = u"__winex11_standalone_tray";
    desktop.windows[hwnd(3)] = tray_area;
    WindowFacts own = ordinary(4);
    own.own_process = true;
    own.class_name = u"zandroval_tray";
    desktop.windows[hwnd(4)] = own;
    const ActiveWindowPort port = desktop.port();

    ActiveWindowTracker tracker;
    EXPECT_EQ(window_to_capture(tracker, port), std::nullopt);
    // The seed at start: no window in front at all.
    note_foreground_window(tracker, WindowHandle::none, port);
    EXPECT_EQ(window_to_capture(tracker, port), std::nullopt);
    ASSERT_FALSE(capture_last_active_window(tracker, port, desktop.capture()));
    EXPECT_EQ(one_line(capture_last_active_window(tracker, port, desktop.capture()).error()),
              "no window to capture: click into the window first, then use the menu");
    EXPECT_TRUE(desktop.log.empty());

    note_foreground_window(tracker, hwnd(1), port);
    note_foreground_window(tracker, hwnd(2), port);
    note_foreground_window(tracker, hwnd(3), port);
    note_foreground_window(tracker, hwnd(4), port);
    EXPECT_EQ(window_to_capture(tracker, port), hwnd(2));
    ASSERT_TRUE(capture_last_active_window(tracker, port, desktop.capture()));
    // The capture service takes the window itself: no need to raise it.
    EXPECT_EQ(desktop.log, (std::vector<std::string>{"capture 2 on 16"}));

    // The GDI stand-in reads the screen: the window comes to the front first.
    desktop.log.clear();
    desktop.reads_screen = true;
    ASSERT_TRUE(capture_last_active_window(tracker, port, desktop.capture()));
    EXPECT_EQ(desktop.log, (std::vector<std::string>{"front 2", "capture 2 on 16"}));

    // The rule is asked again when the command runs: minimised since, nothing,
    // and not the window in front before it either.
    desktop.log.clear();
    desktop.windows[hwnd(2)].iconic = true;
    EXPECT_EQ(window_to_capture(tracker, port), std::nullopt);
    EXPECT_FALSE(capture_last_active_window(tracker, port, desktop.capture()));
    EXPECT_TRUE(desktop.log.empty());
    // Without a monitor the desktop has no area to lie on.
    desktop.windows[hwnd(2)].iconic = false;
    desktop.has_monitors = false;
    EXPECT_EQ(window_to_capture(tracker, port), std::nullopt);
    desktop.has_monitors = true;
    EXPECT_EQ(window_to_capture(tracker, port), hwnd(2));
}
