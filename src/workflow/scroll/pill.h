#pragma once
// The small progress pill shown while a scrolling capture runs: its size, place
// and text. The window itself is pill_win.cpp.
#include <cstdint>
#include <optional>
#include <string>

#include "core/base/handles.h"

inline constexpr std::int32_t scroll_pill_width = 240;
inline constexpr std::int32_t scroll_pill_height = 40;

// The pill's top-left corner: centred across the monitor's work area, 40 pixels
// below its top.
struct PillOrigin {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PillOrigin&, const PillOrigin&) = default;
};
PillOrigin scroll_pill_origin(const Rect& work);

// "Scrolling capture…" and, with the stitched height, "Scrolling capture…  {} px".
std::u16string scroll_pill_text(std::optional<std::uint32_t> stitched_height);
