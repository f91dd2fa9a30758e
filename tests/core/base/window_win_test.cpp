// The nested window loop: how it ends, also when a loop nested in it took the quit
// its window posted, what it does with a window left standing and a quit meant for
// an outer loop, and the hotkey rule. The window is the test's own; like the
// overlay's, its WM_DESTROY posts the quit only while its state is attached. Also the
// effects every window carries out alike.
#include "core/base/window_win.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

constexpr wchar_t probe_class[] = L"zandroval_test_loop";
constexpr UINT probe_hotkey = WM_APP + 1;
// Posted to the probe after its close: a nested loop that takes the thread's quit,
// as a menu's or a message box's may.
constexpr UINT probe_take_quit = WM_APP + 2;
constexpr UINT_PTR watchdog_timer = 7;
bool watchdog_fired = false;

struct Probe {
    std::vector<UINT> seen;
};

bool destroyed_without_state = false;

LRESULT CALLBACK probe_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) return attach_window_state(window, wparam, lparam);
    Probe* probe = window_state<Probe>(window);
    if (message == WM_DESTROY) {
        if (probe != nullptr) PostQuitMessage(0);
        else destroyed_without_state = true;
        return 0;
    }
    if (message == WM_TIMER && wparam == watchdog_timer) {
        // A loop that waits for a quit nobody will post again: end it, and fail.
        KillTimer(window, watchdog_timer);
        watchdog_fired = true;
        PostQuitMessage(99);
        return 0;
    }
    if (message == probe_take_quit) {
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        return 0;
    }
    if (message == probe_hotkey && probe != nullptr) {
        probe->seen.push_back(message);
        DestroyWindow(window);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// The exit code of a quit left in the thread's queue, which is taken.
std::optional<WPARAM> pending_quit() {
    MSG msg;
    if (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return msg.wParam;
    return std::nullopt;
}

enum class Before { Close, CloseQuitTaken, ForeignQuit, Hotkey };

struct LoopCase {
    const char* name;
    Before before;
    WindowLoopRules rules;
    bool still_standing;  // what run_window_loop answers
    std::optional<WPARAM> quit_left;
    std::vector<UINT> seen;
};

TEST(WindowLoop, EndsAndLeavesNoWindowBehind) {
    const LoopCase cases[] = {
        {"own close", Before::Close, {}, false, std::nullopt, {}},
        {"own close, its quit taken by a nested loop", Before::CloseQuitTaken, {}, false, std::nullopt, {}},
        {"own close, its quit taken, hotkeys for the window",
         Before::CloseQuitTaken,
         {.hotkey_message = probe_hotkey},
         false,
         std::nullopt,
         {}},
        {"foreign quit, posted again", Before::ForeignQuit, {}, true, WPARAM(7), {}},
        {"foreign quit, thread messages dropped",
         Before::ForeignQuit,
         {.drop_thread_messages = true},
         true,
         WPARAM(7),
         {}},
        {"hotkey", Before::Hotkey, {.hotkey_message = probe_hotkey}, false, std::nullopt, {probe_hotkey}},
    };
    HINSTANCE instance = GetModuleHandleW(nullptr);
    register_window_class(instance, {.name = probe_class, .procedure = probe_proc});
    // Another window of the thread, without state: it outlives each case's window and
    // runs the nested loop and the watchdog.
    HWND other =
        create_window(instance, {.class_name = probe_class, .style = WS_POPUP, .width = 20, .height = 20}, nullptr);
    ASSERT_NE(other, nullptr) << GetLastError();
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        (void)pending_quit();
        destroyed_without_state = false;
        watchdog_fired = false;
        Probe probe;
        HWND window =
            create_window(instance, {.class_name = probe_class, .style = WS_POPUP, .width = 20, .height = 20}, &probe);
        ASSERT_NE(window, nullptr) << GetLastError();
        // On a timer, so that it is generated only once the queue is empty.
        SetTimer(other, watchdog_timer, 3000, nullptr);
        switch (c.before) {
        case Before::Close: PostMessageW(window, WM_CLOSE, 0, 0); break;
        case Before::CloseQuitTaken:
            // The window goes with the close, then the message after it takes its quit.
            PostMessageW(window, WM_CLOSE, 0, 0);
            PostMessageW(other, probe_take_quit, 0, 0);
            break;
        case Before::ForeignQuit: PostQuitMessage(7); break;
        case Before::Hotkey: PostThreadMessageW(GetCurrentThreadId(), WM_HOTKEY, 2, 0); break;
        }
        EXPECT_EQ(run_window_loop(window, c.rules), c.still_standing);
        EXPECT_FALSE(watchdog_fired) << "the loop waited on after its window was gone";
        EXPECT_FALSE(IsWindow(window));
        // A window left standing went without its state: its state may go next.
        EXPECT_EQ(destroyed_without_state, c.still_standing);
        EXPECT_EQ(pending_quit(), c.quit_left);
        EXPECT_EQ(probe.seen, c.seen);
        KillTimer(other, watchdog_timer);
    }
    DestroyWindow(other);
    UnregisterClassW(probe_class, instance);
}

// A close ends the carrying out: nothing touches the window after DestroyWindow, and
// the caller hears that it is gone. Otherwise a capture taken and let go in one go
// ends released, and a repaint leaves the client to paint.
TEST(WindowEffects, ACloseComesFirstAndEndsTheRest) {
    struct Case {
        const char* name;
        WindowEffects effects;
        bool standing;
        bool captured;
        bool invalid;
    };
    const Case cases[] = {
        {"close with the rest", {.repaint = true, .close = true, .capture_mouse = true}, false, false, false},
        {"capture and repaint", {.repaint = true, .capture_mouse = true}, true, true, true},
        {"capture, then release", {.capture_mouse = true, .release_mouse = true}, true, false, false},
    };
    HINSTANCE instance = GetModuleHandleW(nullptr);
    register_window_class(instance, {.name = probe_class, .procedure = probe_proc});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = create_window(
            instance, {.class_name = probe_class, .style = WS_POPUP | WS_VISIBLE, .width = 20, .height = 20}, nullptr);
        ASSERT_NE(window, nullptr) << GetLastError();
        ValidateRect(window, nullptr);
        EXPECT_EQ(carry_out_common(window, c.effects), c.standing);
        EXPECT_EQ(IsWindow(window) != FALSE, c.standing);
        EXPECT_EQ(GetCapture() == window, c.captured);
        if (c.standing) {
            EXPECT_EQ(GetUpdateRect(window, nullptr, FALSE) != FALSE, c.invalid);
        }
        ReleaseCapture();
        if (IsWindow(window)) DestroyWindow(window);
    }
    UnregisterClassW(probe_class, instance);
}

}  // namespace
