#pragma once
// How the program's windows are made (_win.cpp only): the class, the creation with a
// state record, the state's attach at WM_NCCREATE and its lookup, the effects every
// window carries out alike, a popup menu's owner, and the nested loop of a window
// that must return an answer, and the work area a window is placed in.
//
// A window's state has one of two owners:
// - the function that runs the window's loop (create_window, run_window_loop): it
//   keeps the state and releases it after the loop, when the window is gone;
// - the window itself (create_window_owning, take_window_state): it takes the state
//   at WM_NCCREATE and releases it at WM_NCDESTROY.
#include <windows.h>

#include <memory>
#include <type_traits>

#include "core/base/error.h"
#include "core/base/handles.h"

// The monitor's work area (the screen less the taskbar and docked bars); the
// system's error when the monitor cannot be asked.
Result<Rect> monitor_work_area(HMONITOR monitor);

// What RegisterClassW is given. No class of the program has a background brush:
// each window's paint covers its client.
struct WindowClassSpec {
    const wchar_t* name = nullptr;
    WNDPROC procedure = nullptr;
    UINT style = 0;
    HCURSOR cursor = nullptr;  // null: no class cursor
    HICON icon = nullptr;
};

// Registers the class. Called every time a window of the class is made; a failure
// because the class exists already is what a second window meets, and is ignored.
void register_window_class(HINSTANCE instance, const WindowClassSpec& spec);

// What CreateWindowExW is given besides the instance and the state.
struct WindowSpec {
    DWORD ex_style = 0;
    const wchar_t* class_name = nullptr;
    const wchar_t* title = nullptr;
    DWORD style = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The creation parameter of every window made here: the state, and whether the
// window's WM_NCCREATE took it.
struct WindowStateHandOff {
    void* state = nullptr;
    bool taken = false;
};

// Creates the window with the state as its creation parameter (the caller keeps it).
// Null on failure, with the thread's last error as CreateWindowExW left it.
HWND create_window(HINSTANCE instance, const WindowSpec& spec, WindowStateHandOff& hand_off);
inline HWND create_window(HINSTANCE instance, const WindowSpec& spec, void* state) {
    WindowStateHandOff hand_off{.state = state};
    return create_window(instance, spec, hand_off);
}

// Where a floating window stands and its size.
struct FloatingWindowSpec {
    const wchar_t* class_name = nullptr;
    const wchar_t* title = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Creates a floating window (the recording toolbar, the scrolling-capture pill): a
// popup above every other window and off the taskbar, shown at once, that screen
// captures leave out where the system can (Windows 10 2004 and later; elsewhere, Wine
// too, it shows in them). The caller keeps the state. Null on failure, with the last
// error as CreateWindowExW left it.
HWND create_floating_window(HINSTANCE instance, const FloatingWindowSpec& spec, void* state);

// Creates a window that owns its state from WM_NCCREATE on and releases it at
// WM_NCDESTROY through take_window_state, also when the creation fails after
// WM_NCCREATE. When it fails before, the state is released here. Null on failure,
// with the last error as CreateWindowExW left it.
template <class State, class Deleter>
HWND create_window_owning(HINSTANCE instance, const WindowSpec& spec, std::unique_ptr<State, Deleter> state) {
    WindowStateHandOff hand_off{.state = state.get()};
    HWND window = create_window(instance, spec, hand_off);
    if (hand_off.taken) {
        (void)state.release();  // the window's now
    } else {
        const DWORD error = GetLastError();
        state.reset();
        SetLastError(error);
    }
    return window;
}

// WM_NCCREATE: stores the creation parameter's state as the window's user data.
// Answers what the message answers (DefWindowProcW).
LRESULT attach_window_state(HWND window, WPARAM wparam, LPARAM lparam);

// The state stored at WM_NCCREATE; null before that, after detach_window_state, or
// after take_window_state.
template <class State>
State* window_state(HWND window) {
    return reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Leaves the window without its state: every later message finds none.
inline void detach_window_state(HWND window) { SetWindowLongPtrW(window, GWLP_USERDATA, 0); }

// WM_NCDESTROY of a window that owns its state: detaches the state and hands it to
// the caller, which releases it (at once, or later where it is still in use).
template <class State, class Deleter = std::default_delete<State>>
std::unique_ptr<State, Deleter> take_window_state(HWND window) {
    State* state = window_state<State>(window);
    detach_window_state(window);
    return std::unique_ptr<State, Deleter>(state);
}

// What the effects records of the windows ask for under the same names; each
// window's carry_out hands its shared part on here.
struct WindowEffects {
    bool repaint = false;        // InvalidateRect of the whole client, without erasing
    bool close = false;          // DestroyWindow
    bool capture_mouse = false;  // SetCapture
    bool release_mouse = false;  // ReleaseCapture
    bool foreground = false;     // SetForegroundWindow
};

// Carries the effects out in one order: a close destroys the window and nothing
// else follows; otherwise the mouse is captured, then released, the client is
// invalidated and the window brought to the foreground. False when the window was
// destroyed: its state may be gone, and the caller returns at once.
bool carry_out_common(HWND window, const WindowEffects& effects);

// A popup menu (CreatePopupMenu), destroyed with DestroyMenu.
struct MenuDeleter {
    void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using OwnedMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

// How a window's nested loop treats what is not meant for the window. Messages for
// windows are translated and dispatched; thread messages (no window) are the global
// hotkeys and whatever another part of the program posts to the thread.
struct WindowLoopRules {
    // A hotkey becomes this message, posted to the window (0: a hotkey is a thread
    // message like any other).
    UINT hotkey_message = 0;
    // Thread messages are dropped rather than dispatched.
    bool drop_thread_messages = false;
};

// Runs the calling thread's messages until a quit (the window's WM_DESTROY posts
// one), or until the window is gone and nothing is queued (a loop nested in this
// one took its quit). When the window still stands at a quit, the quit was meant
// for an outer loop: the window is destroyed without its state, so that the caller
// may release the state at once, and the quit is posted again with its exit code.
// True when the window was still standing.
bool run_window_loop(HWND window, const WindowLoopRules& rules);
