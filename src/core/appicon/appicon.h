#pragma once
// The application icon: the executable's icon resource, else a 32 x 32 icon drawn
// in code (rounded square, indigo-to-teal diagonal gradient, soft white ring).
#include <array>
#include <cstdint>

inline constexpr std::uint32_t app_icon_size = 32;

// The drawn icon's pixels: 32 x 32, rows top-down, bytes blue, green, red, alpha,
// premultiplied alpha.
std::array<std::uint8_t, app_icon_size * app_icon_size * 4> draw_app_icon_pixels();

// app_icon and draw_app_icon (icon handles) are in appicon_win.h.
