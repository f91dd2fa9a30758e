// Title lookup over windows the test creates (the desktop's other windows take
// part too, so titles carry a marker no other window has).
#include "core/window/window.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/base/winapi_handles.h"
#include "support/painted_window_win.h"

namespace {

// Creates a small window that is not topmost, visible unless asked otherwise. The unique_ptr keeps
// the window alive for as long as the test holds it.
std::unique_ptr<PaintedWindow> show(const std::wstring& title, bool visible = true) {
    return std::make_unique<PaintedWindow>(
        PaintedWindowOptions{.title = title, .rect = {10, 10, 60, 40}, .visible = visible, .topmost = false});
}

}  // namespace

TEST(WindowTitle, ReadsTheTitleAsUtf8) {
    auto plain = show(L"Zq7 \u00e9t\u00e9 \U0001F600");
    auto untitled = show(L"");
    // A lone high surrogate makes the title ill-formed UTF-16, and window_title must turn it into
    // U+FFFD rather than fail.
    auto broken = show(std::wstring(L"Zq7 a") + wchar_t(0xD800) + L"b");
    EXPECT_EQ(window_title(from_hwnd(plain->hwnd())), "Zq7 \u00e9t\u00e9 \U0001F600");
    EXPECT_EQ(window_title(from_hwnd(untitled->hwnd())), "");
    EXPECT_EQ(window_title(from_hwnd(broken->hwnd())), "Zq7 a\ufffdb");
    // The none handle has no window, and its title reads as empty.
    EXPECT_EQ(window_title(WindowHandle::none), "");
}

TEST(FindWindowByTitle, VisibleWindowsOnlyIgnoringCaseAndFirstInOrderWins) {
    // Hidden, and its title also matches the notepad query below. Only the visible window may be
    // returned.
    auto hidden = show(L"Zq7 Untitled - Notepad hidden", false);
    auto notepad = show(L"Zq7 Untitled - Notepad");
    auto greek = show(L"Zq7 Les \u00e9t\u00e9s \u039f\u0394\u039f\u03a3");
    auto empty = show(L"");

    EXPECT_EQ(find_window_by_title("ZQ7 untitled - NOTE"), from_hwnd(notepad->hwnd()));
    EXPECT_EQ(find_window_by_title("zq7 LES \u00c9T\u00c9S"), from_hwnd(greek->hwnd()));
    // The query ends in the final form of sigma, yet it matches the capital sigma in the title.
    EXPECT_EQ(find_window_by_title("\u03bf\u03b4\u03bf\u03c2"), from_hwnd(greek->hwnd()));
    EXPECT_EQ(find_window_by_title("Zq7 Untitled - Notepad hidden"), std::nullopt);
    EXPECT_EQ(find_window_by_title("Zq7 no such window"), std::nullopt);

    // Two matches: the one enumerated first, which is the one on top.
    auto first_shown = show(L"Zq7 twin A");
    auto second_shown = show(L"Zq7 twin B");
    // The window shown later sits on top and is enumerated first, so it wins. Raising the other
    // one with SetWindowPos, without activating it, flips the result.
    EXPECT_EQ(find_window_by_title("zq7 twin"), from_hwnd(second_shown->hwnd()));
    SetWindowPos(first_shown->hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(find_window_by_title("zq7 twin"), from_hwnd(first_shown->hwnd()));
}
