#pragma once
// What the notification icon's mouse events ask for. A double click on the icon
// arrives as down, up, double click, up: the first up already opened the overlay,
// so the double click and the up after it ask for nothing. Portable.
#include <cstdint>

// The mouse messages the icon's callback carries (legacy callback: lParam is the
// message itself).
inline constexpr std::uint32_t icon_left_down = 0x201;          // WM_LBUTTONDOWN
inline constexpr std::uint32_t icon_left_up = 0x202;            // WM_LBUTTONUP
inline constexpr std::uint32_t icon_left_double_click = 0x203;  // WM_LBUTTONDBLCLK
inline constexpr std::uint32_t icon_right_up = 0x205;           // WM_RBUTTONUP

enum class IconClickAction { nothing, capture, menu };

struct IconClickFilter {
    // A double click came: the next left-button up belongs to it.
    bool after_double_click = false;
};

IconClickAction icon_click_action(IconClickFilter& filter, std::uint32_t mouse_message);
