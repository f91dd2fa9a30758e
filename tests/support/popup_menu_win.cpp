/*
 * Finds the open popup menu as a visible top-level window of the menu class. It then asks that
 * window for its menu handle through MN_GETHMENU and uses the handle to locate an item's screen
 * rectangle.
 */
#include "support/popup_menu_win.h"

#include <string_view>

#ifndef MN_GETHMENU
#define MN_GETHMENU 0x01E1
#endif

HWND open_popup_menu() {
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM out) -> BOOL {
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (std::wstring_view(name) != L"#32768" || !IsWindowVisible(window)) return TRUE;
            *reinterpret_cast<HWND*>(out) = window;
            // Returning FALSE stops the enumeration at the first match.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

std::optional<POINT> popup_menu_item_centre(UINT position) {
    HWND window = open_popup_menu();
    if (window == nullptr) return std::nullopt;
    DWORD_PTR answer = 0;
    // Waits at most five seconds for the menu window's answer, and a zero handle counts as
    // failure.
    if (!SendMessageTimeoutW(window, MN_GETHMENU, 0, 0, SMTO_NORMAL, 5000, &answer) || answer == 0) return std::nullopt;
    RECT item{};
    // A null window: the system finds the popup menu's own window.
    if (!GetMenuItemRect(nullptr, reinterpret_cast<HMENU>(answer), position, &item)) return std::nullopt;
    return POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
}
