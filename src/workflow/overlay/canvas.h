#pragma once
// The overlay's frozen canvas: the bounding box of every monitor's full rectangle
// in virtual-screen pixels. Canvas pixel (x, y) shows virtual-screen pixel
// (x + origin.x, y + origin.y); the overlay window sits at the origin with the
// canvas size, so its client coordinates are canvas coordinates.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/base/error.h"
#include "core/base/handles.h"
#include "core/base/raster.h"

struct OverlayPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const OverlayPoint&, const OverlayPoint&) = default;
};

// Half-open containment: left <= x < right and top <= y < bottom.
inline bool rect_contains(const Rect& r, OverlayPoint p) {
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}
inline Rect offset_rect(const Rect& r, std::int32_t dx, std::int32_t dy) {
    return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// One monitor as enumerated: its handle and its full rectangle (not the work area).
struct MonitorEntry {
    MonitorHandle handle = MonitorHandle::none;
    Rect rect;
};

struct CanvasLayout {
    OverlayPoint origin;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Each monitor's rectangle in canvas coordinates, in enumeration order.
    std::vector<Rect> monitors;

    // The canvas in virtual-screen pixels.
    Rect area() const { return Rect{origin.x, origin.y, origin.x + width, origin.y + height}; }
};

// Fails with "no monitors found" when the list is empty.
Result<CanvasLayout> layout_canvas(std::span<const MonitorEntry> monitors);

// Copies shot into canvas with its top-left corner at `at`, only when it fits
// entirely; returns whether it was copied.
bool place_shot(RasterImage& canvas, const RasterImage& shot, OverlayPoint at);

struct FreezeServices {
    std::function<Result<RasterImage>(MonitorHandle)> capture_monitor;
    // A monotonic clock.
    std::function<std::chrono::nanoseconds()> now;
};

struct FrozenDesktop {
    CanvasLayout layout;
    RasterImage canvas;
    // When the timer started (after the layout was known), and how long the
    // monitor captures took from there.
    std::chrono::nanoseconds started{0};
    std::chrono::nanoseconds freeze{0};
};

// Lays out the canvas and captures every monitor into it, in order. A failed
// capture ends it under "freeze monitor"; a shot that does not fit is left out.
Result<FrozenDesktop> freeze_desktop(std::span<const MonitorEntry> monitors, const FreezeServices& services);

// "timing: overlay ready — freeze {}, total {}".
std::string overlay_ready_line(std::chrono::nanoseconds freeze, std::chrono::nanoseconds total);

// The monitor (of monitors, canvas pixels) that contains p, if any.
std::optional<Rect> monitor_under(std::span<const Rect> monitors, OverlayPoint p);

// The rectangle dragged from press to pointer (canvas pixels), L <= R and T <= B.
// It runs from the press up to the pointer, the pointer's own column and row left
// out, except at a screen's edge: the pointer goes no further than the last column
// and row of a monitor, so a point there counts as that monitor's right or bottom
// edge and the rectangle takes it in.
Rect drag_rect(OverlayPoint press, OverlayPoint pointer, std::span<const Rect> monitors);

// The monitor that holds the largest part of r (the first of equals), or none when
// r lies on no monitor at all.
std::optional<Rect> monitor_holding_most(std::span<const Rect> monitors, const Rect& r);

// The part of r that lies inside within; empty (zero-sized at r's corner) when
// they do not meet.
Rect intersect_rect(const Rect& r, const Rect& within);

// The crop of a target or screen rectangle (canvas pixels), as (x, y, x + w, y + h):
// clamped into the canvas, at least 1 pixel wide and high where the canvas allows.
Rect crop_rect_for_target(const Rect& rect, std::int32_t canvas_width, std::int32_t canvas_height);
// The crop of a dragged rectangle (L, T, R, B with L <= R, T <= B), as above but
// without the 1-pixel floor.
Rect crop_rect_for_drag(const Rect& drag, std::int32_t canvas_width, std::int32_t canvas_height);
// A copy of that part of the canvas, alpha included. The rectangle must lie
// inside the canvas (the crop rules above guarantee it).
RasterImage crop_canvas(const RasterImage& canvas, const Rect& rect);
