#include "core/base/window_win.h"

#include "core/base/winapi.h"
#include "core/base/winapi_handles.h"

Result<Rect> monitor_work_area(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info)) return fail(last_win32_error());
    return from_win_rect(info.rcWork);
}

void register_window_class(HINSTANCE instance, const WindowClassSpec& spec) {
    const WNDCLASSW window_class{
        .style = spec.style,
        .lpfnWndProc = spec.procedure,
        .cbClsExtra = 0,
        .cbWndExtra = 0,
        .hInstance = instance,
        .hIcon = spec.icon,
        .hCursor = spec.cursor,
        .hbrBackground = nullptr,  // WM_ERASEBKGND erases nothing; the paint covers the client
        .lpszMenuName = nullptr,
        .lpszClassName = spec.name,
    };
    RegisterClassW(&window_class);  // a class left from an earlier window serves
}

HWND create_window(HINSTANCE instance, const WindowSpec& spec, WindowStateHandOff& hand_off) {
    return CreateWindowExW(spec.ex_style, spec.class_name, spec.title, spec.style, spec.x, spec.y, spec.width,
                           spec.height, nullptr, nullptr, instance, &hand_off);
}

HWND create_floating_window(HINSTANCE instance, const FloatingWindowSpec& spec, void* state) {
    HWND window = create_window(instance,
                                {.ex_style = WS_EX_TOPMOST | WS_EX_TOOLWINDOW,
                                 .class_name = spec.class_name,
                                 .title = spec.title,
                                 .style = WS_POPUP | WS_VISIBLE,
                                 .x = spec.x,
                                 .y = spec.y,
                                 .width = spec.width,
                                 .height = spec.height},
                                state);
    // WDA_EXCLUDEFROMCAPTURE; a system that does not know it refuses it (Wine answers
    // 8), and the window is then captured like any other.
    constexpr DWORD exclude_from_capture = 0x11;
    if (window != nullptr) SetWindowDisplayAffinity(window, exclude_from_capture);
    return window;
}

LRESULT attach_window_state(HWND window, WPARAM wparam, LPARAM lparam) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    // A window of the class made elsewhere, without a hand-off, has no state.
    if (auto* hand_off = static_cast<WindowStateHandOff*>(create->lpCreateParams)) {
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(hand_off->state));
        hand_off->taken = true;
    }
    return DefWindowProcW(window, WM_NCCREATE, wparam, lparam);
}

bool carry_out_common(HWND window, const WindowEffects& effects) {
    if (effects.close) {
        DestroyWindow(window);
        return false;
    }
    if (effects.capture_mouse) SetCapture(window);
    if (effects.release_mouse) ReleaseCapture();
    if (effects.repaint) InvalidateRect(window, nullptr, FALSE);
    if (effects.foreground) SetForegroundWindow(window);
    return true;
}

bool run_window_loop(HWND window, const WindowLoopRules& rules) {
    MSG msg{};
    bool quit = false;
    for (;;) {
        // GetMessageW, except that the loop never waits once its window is gone. A
        // loop nested in this one (a menu, a message box, a dialog) may take the quit
        // that the window's WM_DESTROY posted, and nothing else may ever come: the
        // tray's hotkeys and commands would wait behind this loop for good. What was
        // queued before the window went is still handled here, as it always was.
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsWindow(window)) break;
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            quit = true;
            break;
        }
        if (msg.hwnd == nullptr) {
            if (rules.hotkey_message != 0 && msg.message == WM_HOTKEY) {
                if (IsWindow(window)) PostMessageW(window, rules.hotkey_message, 0, 0);  // a failed post is ignored
                continue;
            }
            if (rules.drop_thread_messages) continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (!IsWindow(window)) return false;
    // The quit was meant for a loop outside this one. The caller releases the state
    // next: no message may reach it after this.
    detach_window_state(window);
    DestroyWindow(window);
    if (quit) PostQuitMessage(int(msg.wParam));
    return true;
}
