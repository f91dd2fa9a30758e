/*
 * Drives a window's own loop through a close followed at once by a nested modal loop that may take
 * the thread's WM_QUIT, then checks that the loop still ended cleanly. The QuitTaker's hidden
 * window polls every 50 ms for a visible target, posts it WM_CLOSE and then posts itself
 * run_nested_message, so the nested loop runs inside the target's loop. run_nested records whether
 * a quit that was waiting is gone afterwards, and an 8 s watchdog posts a quit of its own.
 * expect_loop_ended_with_its_window checks these flags, then runs the tray loop on the same thread
 * to show that no stray quit is left.
 */
#include "support/quit_taker_win.h"

#include <cstdio>
#include <optional>

#include <gtest/gtest.h>

#include "shell/tray/loop.h"

namespace {

constexpr wchar_t taker_class[] = L"zandroval_test_quit_taker";
constexpr UINT run_nested_message = WM_APP + 77;
// The three timers share the taker's window; the procedure tells them apart by the id in wparam.
constexpr UINT_PTR look_timer = 1, end_menu_timer = 2, watchdog_timer = 3;

}  // namespace

void expect_loop_ended_with_its_window(const QuitTaker& taker, const wchar_t* target_class, NestedLoop kind) {
    EXPECT_TRUE(taker.closed());
    EXPECT_TRUE(taker.nested_ran());
    EXPECT_FALSE(taker.watchdog_fired()) << "the loop waited on after its window was gone";
    EXPECT_EQ(FindWindowW(target_class, nullptr), nullptr);
    // Only a bare peek must take the quit; a popup menu's loop may post it again, so for it
    // took_quit is only printed.
    if (kind == NestedLoop::Peek) {
        EXPECT_TRUE(taker.took_quit());
    }
    // Nothing is left to end the tray's loop, which answers the next hotkey.
    EXPECT_FALSE(quit_pending());
    // next_tray_hotkey_runs runs a whole tray loop on this thread, so a quit still queued would
    // end that loop before the hotkey's work and make it answer false.
    EXPECT_TRUE(next_tray_hotkey_runs());
    std::printf("nested %s took the quit: %s\n", kind == NestedLoop::PopupMenu ? "popup menu" : "peek",
                taker.took_quit() ? "yes" : "no");
}

bool quit_pending() {
    MSG msg;
    // PM_NOREMOVE leaves the quit queued, so asking changes nothing; the WM_QUIT..WM_QUIT filter
    // looks at no other message.
    return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE | PM_NOYIELD) != FALSE;
}

QuitTaker::QuitTaker(const wchar_t* target_class, NestedLoop kind) : target_class_(target_class), kind_(kind) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.lpszClassName = taker_class;
    // A later QuitTaker registers the same class again; that call fails and the class already
    // registered, with the same procedure, is used.
    RegisterClassW(&wc);
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, taker_class, L"quit taker", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              instance, nullptr);
    // Until this line the procedure finds no object and hands every message to DefWindowProcW.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetTimer(window_, look_timer, 50, nullptr);
    SetTimer(window_, watchdog_timer, 8000, nullptr);
}

QuitTaker::~QuitTaker() {
    if (window_ != nullptr) DestroyWindow(window_);
}

void QuitTaker::run_nested() {
    nested_ran_ = true;
    // Read before the nested loop, so took_quit_ is true only when a quit was waiting and the loop
    // removed it; with none waiting it stays false.
    const bool before = quit_pending();
    if (kind_ == NestedLoop::Peek) {
        MSG msg;
        PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    } else {
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, 1, L"Settings\u2026");
        AppendMenuW(menu, MF_STRING, 2, L"Quit");
        SetTimer(window_, end_menu_timer, 400, nullptr);  // its WM_TIMER comes through the menu's loop
        // TPM_RETURNCMD and TPM_NONOTIFY return the choice instead of sending WM_COMMAND, and it
        // is dropped; the call returns once EndMenu from end_menu_timer ends the menu's loop.
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 40, 40, 0, window_, nullptr);
        DestroyMenu(menu);
    }
    took_quit_ = before && !quit_pending();
}

LRESULT CALLBACK QuitTaker::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<QuitTaker*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
    if (message == WM_TIMER && wparam == look_timer) {
        HWND target = FindWindowW(self->target_class_, nullptr);
        // Until the target is shown, each tick returns here and the timer keeps polling.
        if (target == nullptr || !IsWindowVisible(target)) return 0;
        // Killed first, so the close and the nested loop are posted only once.
        KillTimer(window, look_timer);
        // The close goes first; the nested loop runs when the target's loop takes
        // the next message, with the target's quit posted.
        PostMessageW(target, WM_CLOSE, 0, 0);
        PostMessageW(window, run_nested_message, 0, 0);
        self->closed_ = true;
        return 0;
    }
    if (message == WM_TIMER && wparam == end_menu_timer) {
        KillTimer(window, end_menu_timer);
        EndMenu();
        return 0;
    }
    if (message == WM_TIMER && wparam == watchdog_timer) {
        KillTimer(window, watchdog_timer);
        self->watchdog_fired_ = true;
        // Ends the loop under test; watchdog_fired_ then fails the check in
        // expect_loop_ended_with_its_window.
        PostQuitMessage(0);
        return 0;
    }
    if (message == run_nested_message) {
        self->run_nested();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

namespace {

bool tray_watchdog_fired = false;

// A timer procedure, so the windowless timer is run by DispatchMessageW through the tray loop's
// dispatch_message.
void CALLBACK tray_watchdog(HWND, UINT, UINT_PTR, DWORD) {
    tray_watchdog_fired = true;
    PostQuitMessage(0);
}

}  // namespace

bool next_tray_hotkey_runs() {
    // The flag lives at file scope and is shared by every call, so each call clears it first.
    tray_watchdog_fired = false;
    bool ran = false;
    MSG current{};
    TrayServices services;
    services.get_message = [&]() -> std::optional<TrayMessage> {
        // GetMessageW gives 0 for WM_QUIT and -1 on error; both end the loop through nullopt.
        if (GetMessageW(&current, nullptr, 0, 0) <= 0) return std::nullopt;
        return TrayMessage{current.message, current.wParam};
    };
    services.dispatch_message = [&] { DispatchMessageW(&current); };
    services.capture_overlay = [&]() -> Status {
        ran = true;
        // Stands in for the hotkey's work: it records that it ran and posts a quit so
        // run_tray_loop returns.
        PostQuitMessage(0);
        return {};
    };
    services.print_line = [](std::string_view) {};
    services.show_error_box = [](std::string_view) {};
    std::uint8_t cell = 255;
    const UINT_PTR timer = SetTimer(nullptr, 0, 5000, tray_watchdog);
    // Posted to the thread with no window, so the loop receives it as a thread message carrying
    // hotkey_printscreen in wParam.
    PostThreadMessageW(GetCurrentThreadId(), WM_HOTKEY, hotkey_printscreen, 0);
    run_tray_loop(services, cell);
    KillTimer(nullptr, timer);
    // True only when the hotkey's work ran and the 5 s watchdog did not have to end the loop.
    return ran && !tray_watchdog_fired;
}
