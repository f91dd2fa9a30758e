#include "shell/tray/window_win.h"

#include <shellapi.h>

#include <algorithm>
#include <optional>

#include "core/base/session_end.h"
#include "core/base/winapi.h"
#include "core/base/window_win.h"
#include "shell/autostart/autostart.h"
#include "shell/printscreen/held.h"
#include "shell/printscreen/printscreen.h"
#include "shell/tray/menu.h"

namespace {

// The size every Shell_NotifyIconW call of this program passes.
static_assert(sizeof(NOTIFYICONDATAW) == 976);

constexpr UINT tray_icon_id = 1;

// The icon handle, kept on the window so that the icon can be added again.
constexpr wchar_t icon_property[] = L"zandroval_tray_icon";

// Broadcast by the shell when the taskbar is made anew (Explorer restarted): every
// notification icon is gone then and must be added again.
UINT taskbar_created_message() {
    static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
    return message;
}

NOTIFYICONDATAW icon_record(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = window;
    data.uID = tray_icon_id;
    return data;
}

// Fixed text fields keep one unit for the terminator.
template <std::size_t N>
void set_field(WCHAR (&field)[N], std::u16string_view text) {
    char16_t units[N];
    copy_to_fixed(text, units, N);
    std::copy_n(units, N, field);
}

// Shows the tray menu at the cursor and returns the command chosen (None when it
// was dismissed); nullopt when no menu could be made.
std::optional<TrayCommand> run_tray_menu(HWND window) {
    OwnedMenu menu(CreatePopupMenu());
    if (!menu) return std::nullopt;
    // The registry is read at every click; what this process holds comes first.
    for (const TrayMenuItem& item : tray_menu_items(autostart_enabled(), held_hotkeys(), snipping_owns_printscreen())) {
        if (item.separator) {
            AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::wstring label = wide_from_utf8(item.label);
        AppendMenuW(menu.get(), item.checked ? MF_CHECKED : MF_STRING, item.id, label.c_str());
    }
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    // The menu only closes on an outside click while its owner is in front.
    SetForegroundWindow(window);
    UINT chosen = UINT(TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_BOTTOMALIGN, cursor.x, cursor.y, 0,
                                      window, nullptr));
    menu.reset();
    PostMessageW(window, WM_NULL, 0, 0);
    return command_for_menu_id(chosen);
}

// The callback is a sent message, whose GetMessageTime is 0: the click's time
// and place are read as it arrives.
OpeningClick opening_click_now() {
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    return OpeningClick{
        .time = GetTickCount(),
        .cursor = {cursor.x, cursor.y},
        .double_click_time = GetDoubleClickTime(),
        .double_click_width = GetSystemMetrics(SM_CXDOUBLECLK),
        .double_click_height = GetSystemMetrics(SM_CYDOUBLECLK),
    };
}

}  // namespace

LRESULT CALLBACK tray_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) return attach_window_state(window, wparam, lparam);
    if (message != 0 && message == taskbar_created_message()) {
        if (auto icon = static_cast<HICON>(GetPropW(window, icon_property))) add_tray_icon(window, icon);
        return 0;
    }
    if (message == WM_ENDSESSION) {
        // The user's session ends: what still writes its files (a recording, an
        // auto-copy) is stopped and waited for, within the deadline every window
        // shares. FALSE: it goes on after all.
        if (wparam != FALSE) process_session_end().end(steady_session_end_timing());
        else process_session_end().call_off();
        return 0;
    }
    if (message != wm_tray_callback) return DefWindowProcW(window, message, wparam, lparam);
    auto* state = window_state<TrayWindowState>(window);
    if (state == nullptr) return 0;
    // Legacy callback: lParam is the mouse message itself.
    switch (icon_click_action(state->clicks, std::uint32_t(lparam))) {
    case IconClickAction::capture:
        state->cell = std::uint8_t(TrayCommand::Capture);
        state->capture_click = opening_click_now();
        // The shell delivers this callback as a sent message, which GetMessageW
        // handles without returning; a posted message wakes the loop to act now.
        PostMessageW(window, WM_NULL, 0, 0);
        break;
    case IconClickAction::menu:
        if (std::optional<TrayCommand> chosen = run_tray_menu(window)) {
            state->cell = std::uint8_t(*chosen);
            state->capture_click.reset();
        }
        break;
    case IconClickAction::nothing: break;
    }
    return 0;
}

Result<HWND> create_tray_window(TrayWindowState* state) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (instance == nullptr) return fail(last_error_as_hresult());
    // Class style 0 and no cursor: the window is never shown.
    register_window_class(instance, {.name = L"zandroval_tray", .procedure = tray_window_proc});
    HWND window = create_window(instance,
                                {.ex_style = WS_EX_TOOLWINDOW,  // never on the taskbar
                                 .class_name = L"zandroval_tray",
                                 .title = L"Zandroval",
                                 .style = WS_POPUP},
                                state);
    if (window == nullptr) return fail(last_error_as_hresult());
    // A program running elevated would otherwise never hear the shell's broadcast.
    ChangeWindowMessageFilterEx(window, taskbar_created_message(), MSGFLT_ALLOW, nullptr);
    return window;
}

void add_tray_icon(HWND window, HICON icon) {
    NOTIFYICONDATAW data = icon_record(window);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = wm_tray_callback;
    data.hIcon = icon;
    set_field(data.szTip, tray_tip(held_hotkeys().printscreen));
    SetPropW(window, icon_property, icon);
    Shell_NotifyIconW(NIM_ADD, &data);
}

void update_tray_tip(HWND window) {
    NOTIFYICONDATAW data = icon_record(window);
    data.uFlags = NIF_TIP;
    set_field(data.szTip, tray_tip(held_hotkeys().printscreen));
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

namespace {

void show_balloon(HWND window, std::u16string_view title, std::u16string_view text, DWORD info_flags) {
    NOTIFYICONDATAW data = icon_record(window);
    data.uFlags = NIF_INFO;
    data.dwInfoFlags = info_flags;
    set_field(data.szInfoTitle, title);
    set_field(data.szInfo, text);
    Shell_NotifyIconW(NIM_MODIFY, &data);
}

}  // namespace

void show_first_run_balloon(HWND window) {
    show_balloon(window, balloon_title, balloon_text(held_hotkeys().printscreen), NIIF_NONE);
}

void show_notice_balloon(HWND window, std::u16string_view text) {
    show_balloon(window, u"Zandroval", text, NIIF_WARNING);
}

void remove_tray_icon(HWND window) {
    RemovePropW(window, icon_property);
    NOTIFYICONDATAW data = icon_record(window);
    Shell_NotifyIconW(NIM_DELETE, &data);
}

void show_error_box(std::string_view text) {
    std::wstring wide = wide_from_utf8(text);
    MessageBoxW(nullptr, wide.c_str(), L"Zandroval", MB_ICONERROR);
}
