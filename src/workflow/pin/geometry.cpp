/*
 * Computes a pin's geometry in physical pixels: its starting zoom and placement, hit testing,
 * wheel zoom, aspect-keeping drags, the zoom after a resize and the rectangles one paint fills.
 * Integer sums are taken in 64 bits and saturated back to 32. Float-to-integer sizes go through
 * truncate_coordinate. place_pin chains pin_start_zoom and pin_window_side, and a window side is
 * always the image side plus one border on each side.
 */
#include "workflow/pin/geometry.h"

#include <algorithm>
#include <limits>

#include "core/annotate/raster.h"

namespace {

// Sums and differences of window coordinates are taken in 64 bits and brought back
// saturated, so a rectangle near the edges of the 32-bit range cannot wrap.
std::int32_t saturate(std::int64_t value) {
    return std::int32_t(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// The fraction of the work area (or of the 400 x 300 minimum) the image may take.
constexpr float share = 0.55f;

}  // namespace

float pin_start_zoom(const Rect& work, std::uint32_t width, std::uint32_t height) {
    const std::int64_t work_w = std::int64_t(work.right) - work.left;
    const std::int64_t work_h = std::int64_t(work.bottom) - work.top;
    // Example: a 1920 x 1080 work area and a 2000 x 500 capture give sx = 1056 / 2000 = 0.528 and
    // sy = 594 / 500 = 1.188. The zoom is therefore 0.528.
    const float sx = float(std::max<std::int64_t>(work_w, 400)) * share / float(width);
    const float sy = float(std::max<std::int64_t>(work_h, 300)) * share / float(height);
    const float zoom = sy < sx ? sy : sx;
    return zoom > 1.0f ? 1.0f : zoom;
}

std::int32_t pin_image_side(std::uint32_t side, float zoom) { return truncate_coordinate(float(side) * zoom); }

std::int32_t pin_window_side(std::uint32_t side, float zoom) {
    // Continuing the example, a side of 2000 at zoom 0.528 gives an image side of 1056 and a
    // window side of 1058.
    return saturate(std::int64_t(pin_image_side(side, zoom)) + 2 * pin_border);
}

PinPlacement place_pin(const Rect& work, PinPoint cursor, std::uint32_t width, std::uint32_t height) {
    const float zoom = pin_start_zoom(work, width, height);
    const std::int64_t w = pin_window_side(width, zoom);
    const std::int64_t h = pin_window_side(height, zoom);
    // The upper bound never falls below the lower one: a pin larger than the work area
    // keeps its top-left corner inside it.
    const std::int64_t x = std::clamp<std::int64_t>(std::int64_t(cursor.x) - w / 2, work.left,
                                                    std::max<std::int64_t>(work.right - w, work.left));
    // Example: a cursor at (500, 500) with w = 1058 gives x = 500 - 529 = -29. On a work area
    // starting at 0 it is clamped to 0, and y becomes 460.
    const std::int64_t y = std::clamp<std::int64_t>(std::int64_t(cursor.y) - 40, work.top,
                                                    std::max<std::int64_t>(work.bottom - h, work.top));
    return {zoom, Rect{saturate(x), saturate(y), saturate(x + w), saturate(y + h)}};
}

PinHit pin_hit_test(const Rect& window, PinPoint point) {
    const std::int64_t dl = std::int64_t(point.x) - window.left;
    const std::int64_t dr = std::int64_t(window.right) - point.x;
    const std::int64_t dt = std::int64_t(point.y) - window.top;
    const std::int64_t db = std::int64_t(window.bottom) - point.y;
    // Distances are measured inward from each edge. A point outside the window has a negative
    // distance and so also falls in that edge's band.
    const bool top = dt < pin_edge_band, bottom = db < pin_edge_band;
    if (dl < pin_edge_band) return top ? PinHit::TopLeft : bottom ? PinHit::BottomLeft : PinHit::Left;
    if (dr < pin_edge_band) return top ? PinHit::TopRight : bottom ? PinHit::BottomRight : PinHit::Right;
    return top ? PinHit::Top : bottom ? PinHit::Bottom : PinHit::Caption;
}

float pin_wheel_zoom(float zoom, std::int32_t wheel_delta) {
    // A zero delta is not positive, so it zooms out like a negative one.
    const float factor = wheel_delta > 0 ? 1.1f : 1.0f / 1.1f;
    // A zoom that is not a number falls to the lower limit.
    return std::min(pin_max_zoom, std::max(pin_min_zoom, zoom * factor));
}

Rect pin_keep_aspect(const Rect& proposed, std::uint32_t edge, std::uint32_t width, std::uint32_t height) {
    // The ratio includes the border on both sides. A 400 x 300 capture gives 402 / 302, about
    // 1.331, so dragging the bottom edge to a height of 100 sets the width to trunc(133.1) = 133.
    const float ratio = float(width + std::int64_t(2 * pin_border)) / float(height + std::int64_t(2 * pin_border));
    Rect r = proposed;
    if (edge == pin_sizing_top || edge == pin_sizing_bottom) {
        const float h = float(std::int64_t(r.bottom) - r.top);
        r.right = saturate(std::int64_t(r.left) + truncate_coordinate(ratio * h));
    } else {
        const float w = float(std::int64_t(r.right) - r.left);
        r.bottom = saturate(std::int64_t(r.top) + truncate_coordinate(w / ratio));
    }
    return r;
}

std::optional<float> pin_resized_zoom(std::uint32_t client_width, std::uint32_t width) {
    // Widths below 3 give no zoom, so client_width - 2 never wraps. Example: a client width of 402
    // for a 400-px capture gives zoom 1.0.
    if (client_width < 3) return std::nullopt;
    return float(client_width - 2 * pin_border) / float(width);
}

PinPaint pin_paint(std::uint32_t width, std::uint32_t height, float zoom) {
    const std::int32_t dw = pin_image_side(width, zoom), dh = pin_image_side(height, zoom);
    // Example: a 100 x 50 image gives an outer size of 102 x 52. The border rectangles are then
    // top (0, 0, 102, 1), bottom (0, 51, 102, 52), left (0, 0, 1, 52) and right (101, 0, 102, 52).
    const std::int32_t outer_w = saturate(std::int64_t(dw) + 2), outer_h = saturate(std::int64_t(dh) + 2);
    const std::int32_t right = saturate(std::int64_t(dw) + 1), bottom = saturate(std::int64_t(dh) + 1);
    return {dw,
            dh,
            {Rect{0, 0, outer_w, 1}, Rect{0, bottom, outer_w, outer_h}, Rect{0, 0, 1, outer_h},
             Rect{right, 0, outer_w, outer_h}}};
}
