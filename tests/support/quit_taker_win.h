#pragma once
// For tests of a window's own loop: a hidden window of the test that waits for a
// window of a class to appear, posts it WM_CLOSE and, at once after that close, runs
// a modal loop nested in the window's loop that takes the thread's quit, as a menu or
// a message box opened at that moment may. A watchdog ends a loop that would wait on
// for good, so that such a loop fails the test instead of hanging it.
#include <windows.h>

#include <cstdint>

enum class NestedLoop : std::uint8_t {
    PopupMenu,  // TrackPopupMenu's own loop, ended from inside by EndMenu
    Peek,       // PeekMessageW removing the quit
};

class QuitTaker {
public:
    QuitTaker(const wchar_t* target_class, NestedLoop kind);
    ~QuitTaker();
    QuitTaker(const QuitTaker&) = delete;
    QuitTaker& operator=(const QuitTaker&) = delete;

    bool closed() const { return closed_; }                  // the close was posted
    bool nested_ran() const { return nested_ran_; }          // the nested loop ran after it
    bool took_quit() const { return took_quit_; }            // it left no quit behind
    bool watchdog_fired() const { return watchdog_fired_; }  // the loop had to be ended

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void run_nested();

    const wchar_t* target_class_;
    NestedLoop kind_;
    HWND window_ = nullptr;
    bool closed_ = false;
    bool nested_ran_ = false;
    bool took_quit_ = false;
    bool watchdog_fired_ = false;
};

// After the window's loop returned: the close and the nested loop ran, the watchdog
// did not have to end the loop, no window of the class is left, a bare peek took the
// quit, none is left pending, and the tray's loop answers its next hotkey. Prints
// whether the nested loop took the quit (a popup menu's may not, where its loop
// posts it again).
void expect_loop_ended_with_its_window(const QuitTaker& taker, const wchar_t* target_class, NestedLoop kind);

// Whether a quit is waiting in the thread's queue (it stays there).
bool quit_pending();

// Runs the tray loop over this thread's queue with a PrtScn hotkey posted: true when
// the hotkey's work ran (it then ends the loop). A loop that sees nothing for 5 s is
// ended, and answers false.
bool next_tray_hotkey_runs();
