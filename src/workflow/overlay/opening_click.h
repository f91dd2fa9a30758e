#pragma once
// The tray-icon click that opened an overlay. The overlay opens at that click's
// release, so the second click of a double click on the icon lands in it: that
// press, and its release, are no choice. Portable.
#include <cstdint>
#include <optional>

#include "workflow/overlay/canvas.h"

struct OpeningClick {
    // GetTickCount when the click's callback arrived (a sent message has no
    // message time), in milliseconds.
    std::uint32_t time = 0;
    // GetCursorPos then, virtual-screen pixels.
    OverlayPoint cursor;
    // GetDoubleClickTime, SM_CXDOUBLECLK and SM_CYDOUBLECLK.
    std::uint32_t double_click_time = 0;
    std::int32_t double_click_width = 0;
    std::int32_t double_click_height = 0;
};

// Whether a press (its message time; virtual-screen pixels) ends a double click
// begun by the opening click: within the double-click time of it, and within half
// the double-click rectangle of its place on each axis. A press timed before the
// click belongs to it too.
bool completes_double_click(const OpeningClick& click, std::uint32_t press_time, OverlayPoint press);

// The overlay's first press decides: ignored when it completes the double click,
// and its release with it. Later presses are never ignored.
struct PressGuard {
    std::optional<OpeningClick> click;
    bool swallowing = false;
};

// WM_LBUTTONDOWN: true when the press is to be ignored.
bool ignore_press(PressGuard& guard, std::uint32_t press_time, OverlayPoint press);
// WM_LBUTTONUP: true when it releases an ignored press.
bool ignore_release(PressGuard& guard);
