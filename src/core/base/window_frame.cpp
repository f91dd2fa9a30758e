/*
 * Computes frames, outer sizes and centred rectangles in 64 bits, then saturates each result back
 * to 32 bits, so int32 inputs cannot overflow along the way.
 */
#include "core/base/window_frame.h"

#include <algorithm>
#include <limits>

namespace {

// 3000000000 becomes 2147483647.
std::int32_t saturate(std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

FrameSize measured_frame(const Rect& window, WindowSize client) {
    const std::int64_t w = std::int64_t(window.right) - window.left - client.width;
    const std::int64_t h = std::int64_t(window.bottom) - window.top - client.height;
    // A client larger than the window gives a frame of 0 rather than a negative one.
    return {saturate(std::max<std::int64_t>(w, 0)), saturate(std::max<std::int64_t>(h, 0))};
}

WindowSize outer_size(FrameSize frame, WindowSize client) {
    return {saturate(std::int64_t(client.width) + frame.width), saturate(std::int64_t(client.height) + frame.height)};
}

Rect centred_in(const Rect& work, WindowSize outer) {
    // In a work area from 0 to 1920, an outer width of 800 gives x = 560; a width of 2000 gives
    // -40, which is then raised to 0.
    const std::int64_t x = work.left + (std::int64_t(work.right) - work.left - outer.width) / 2;
    const std::int64_t y = work.top + (std::int64_t(work.bottom) - work.top - outer.height) / 2;
    const std::int32_t left = saturate(std::max<std::int64_t>(x, work.left));
    const std::int32_t top = saturate(std::max<std::int64_t>(y, work.top));
    // Right and bottom are built from left and top, so the rectangle keeps the whole outer size
    // even when it runs past the work area.
    return {left, top, saturate(std::int64_t(left) + outer.width), saturate(std::int64_t(top) + outer.height)};
}

WindowSize outer_size_at_dpi(FrameSize frame, WindowSize client, std::uint32_t from_dpi, std::uint32_t to_dpi) {
    // A DPI of 0 leaves the frame unscaled instead of dividing by zero.
    if (from_dpi == 0 || to_dpi == 0) return outer_size(frame, client);
    // A 15 px frame going from 96 to 144 DPI gives 15 × 144 / 96 = 22.5, truncated to 22.
    auto scale = [&](std::int32_t v) { return saturate(std::int64_t(v) * to_dpi / from_dpi); };
    return outer_size({scale(frame.width), scale(frame.height)}, client);
}
