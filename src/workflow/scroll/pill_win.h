#pragma once
// The scrolling capture's progress pill (_win.cpp only): a small topmost popup of
// class zandroval_scrollpill, left out of every capture where the system allows it.
// While it is shown it holds Esc as a hotkey, so that a tap at any moment of the
// capture is seen: a read of the key's state between steps misses a short press,
// and its "pressed since the last read" bit is shared with every other program that
// reads it. The capture is modal, so Esc is not wanted by the target meanwhile (it
// would close the target's menus or stop a page loading).
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/base/error.h"
#include "core/base/gdi_win.h"
#include "core/theme/theme.h"

inline constexpr wchar_t scroll_pill_class[] = L"zandroval_scrollpill";
// Esc's hotkey identifier on the pill's window.
inline constexpr int scroll_escape_hotkey_id = 1;

// Reached by the pill's window procedure through its user data while the window exists.
struct ScrollPillState {
    std::u16string pill_text;
    OwnedGdi<HFONT> font;
    Palette palette{};
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Set by the Esc hotkey; stays set.
    bool escape_pressed = false;
};

LRESULT CALLBACK scroll_pill_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Owns the pill's window and its state; the window goes first, then the font.
class ScrollPill {
public:
    // Shows the pill on the monitor's work area with the text and takes Esc as its
    // hotkey where no other program holds it.
    static Result<std::unique_ptr<ScrollPill>> show(HMONITOR monitor, std::u16string_view text);
    ~ScrollPill();
    ScrollPill(const ScrollPill&) = delete;
    ScrollPill& operator=(const ScrollPill&) = delete;

    HWND hwnd() const { return window_; }
    // New text, painted at the next WM_PAINT.
    void set_text(std::u16string_view text);
    // Gives Esc back and destroys the window.
    void destroy_window();

    // Whether Esc is the pill's hotkey (false when another program holds it).
    bool holds_escape() const { return holds_escape_; }
    // Whether Esc was pressed while the pill held it, its waiting hotkey messages
    // dispatched first.
    bool escape_pressed();

private:
    ScrollPill() = default;
    std::unique_ptr<ScrollPillState> state_ = std::make_unique<ScrollPillState>();
    HWND window_ = nullptr;
    bool holds_escape_ = false;
};
