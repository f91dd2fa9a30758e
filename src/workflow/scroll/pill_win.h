#pragma once
// The scrolling capture's progress pill (_win.cpp only): a small topmost popup of
// class zandroval_scrollpill, left out of every capture where the system allows it.
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/base/error.h"
#include "core/base/gdi_win.h"
#include "core/theme/theme.h"

inline constexpr wchar_t scroll_pill_class[] = L"zandroval_scrollpill";

// Reached by the pill's window procedure through its user data while the window exists.
struct ScrollPillState {
    std::u16string pill_text;
    OwnedGdi<HFONT> font;
    Palette palette{};
    std::int32_t width = 0;
    std::int32_t height = 0;
};

LRESULT CALLBACK scroll_pill_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Owns the pill's window and its state; the window goes first, then the font.
class ScrollPill {
public:
    // Shows the pill on the monitor's work area with the text.
    static Result<std::unique_ptr<ScrollPill>> show(HMONITOR monitor, std::u16string_view text);
    ~ScrollPill();
    ScrollPill(const ScrollPill&) = delete;
    ScrollPill& operator=(const ScrollPill&) = delete;

    HWND hwnd() const { return window_; }
    // New text, painted at the next WM_PAINT.
    void set_text(std::u16string_view text);
    void destroy_window();

private:
    ScrollPill() = default;
    std::unique_ptr<ScrollPillState> state_ = std::make_unique<ScrollPillState>();
    HWND window_ = nullptr;
};
