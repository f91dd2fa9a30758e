#include "core/window/window.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "core/base/utf.h"
#include "core/base/winapi_handles.h"
#include "core/window/match.h"

namespace {

BOOL CALLBACK match_window_title(HWND window, LPARAM state) {
    WindowSearch& search = *reinterpret_cast<WindowSearch*>(state);
    if (!IsWindowVisible(window)) return TRUE;
    return offer_window(search, from_hwnd(window), window_title(from_hwnd(window))) ? TRUE : FALSE;
}

}  // namespace

std::string window_title(WindowHandle window) {
    HWND hwnd = to_hwnd(window);
    int length = GetWindowTextLengthW(hwnd);
    if (length <= 0) return {};
    std::wstring buffer(std::size_t(length) + 1, L'\0');
    // The copy may be shorter than the length reported (the title changed meanwhile).
    int copied = GetWindowTextW(hwnd, buffer.data(), length + 1);
    if (copied <= 0) return {};
    buffer.resize(std::size_t(std::min(copied, length)));
    return utf16_to_utf8_lossy(std::u16string(buffer.begin(), buffer.end()));
}

std::optional<WindowHandle> find_window_by_title(std::string_view text) {
    WindowSearch search = start_window_search(text);
    // Its result is ignored: it reports failure also when the callback stopped early.
    EnumWindows(match_window_title, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
