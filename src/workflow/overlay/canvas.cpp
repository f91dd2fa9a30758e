/*
 * Builds the overlay's frozen desktop and the geometry its input needs. layout_canvas bounds every
 * monitor and shifts each into canvas coordinates. freeze_desktop then captures the monitors one
 * by one into a blank canvas at those offsets through place_shot, keeping layout.monitors
 * index-aligned with the input list. The remaining helpers work in canvas pixels: monitor lookup,
 * the dragged rectangle with its edge rule, intersection, the monitor holding most of a rectangle,
 * and the clamped crop rectangles that crop_canvas copies out.
 */
#include "workflow/overlay/canvas.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "core/base/duration.h"

Result<CanvasLayout> layout_canvas(std::span<const MonitorEntry> monitors) {
    if (monitors.empty()) return fail("no monitors found");
    // Seeded from the first monitor, so a desktop lying wholly at negative coordinates is not
    // stretched to (0, 0). Example: (0,0,1920,1080) and (-1280,0,0,1024) give origin (-1280, 0)
    // and a 3200 x 1080 canvas, with the monitors at (1280,0,3200,1080) and (0,0,1280,1024).
    Rect box = monitors.front().rect;
    for (const MonitorEntry& m : monitors) {
        box.left = std::min(box.left, m.rect.left);
        box.top = std::min(box.top, m.rect.top);
        box.right = std::max(box.right, m.rect.right);
        box.bottom = std::max(box.bottom, m.rect.bottom);
    }
    CanvasLayout layout;
    layout.origin = OverlayPoint{box.left, box.top};
    layout.width = box.right - box.left;
    layout.height = box.bottom - box.top;
    for (const MonitorEntry& m : monitors) layout.monitors.push_back(offset_rect(m.rect, -box.left, -box.top));
    return layout;
}

bool place_shot(RasterImage& canvas, const RasterImage& shot, OverlayPoint at) {
    // 64-bit sums: a shot far outside the canvas must not wrap into it.
    if (at.x < 0 || at.y < 0) return false;
    if (std::int64_t(at.x) + shot.width > canvas.width) return false;
    if (std::int64_t(at.y) + shot.height > canvas.height) return false;
    // Pixels are 4 bytes, so each shot row lands at byte offset at.x * 4 within its canvas row.
    for (std::uint32_t y = 0; y < shot.height; ++y)
        std::memcpy(canvas.row(std::uint32_t(at.y) + y) + std::size_t(at.x) * 4, shot.row(y), shot.stride());
    return true;
}

Result<FrozenDesktop> freeze_desktop(std::span<const MonitorEntry> monitors, const FreezeServices& services) {
    auto layout = layout_canvas(monitors);
    if (!layout) return fail(std::move(layout).error());
    FrozenDesktop frozen;
    frozen.started = services.now();
    frozen.layout = std::move(*layout);
    frozen.canvas = blank_raster(std::uint32_t(frozen.layout.width), std::uint32_t(frozen.layout.height));
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        auto shot = services.capture_monitor(monitors[i].handle);
        if (!shot) return fail(std::move(shot).error().context("freeze monitor"));
        // Index i matches because layout_canvas pushes the monitors in input order.
        const Rect& at = frozen.layout.monitors[i];
        place_shot(frozen.canvas, *shot, OverlayPoint{at.left, at.top});
    }
    frozen.freeze = services.now() - frozen.started;
    return frozen;
}

std::string overlay_ready_line(std::chrono::nanoseconds freeze, std::chrono::nanoseconds total) {
    return fmt::format("timing: overlay ready \u2014 freeze {}, total {}", format_duration(freeze),
                       format_duration(total));
}

std::optional<Rect> monitor_under(std::span<const Rect> monitors, OverlayPoint p) {
    // The first monitor in order that contains p wins.
    for (const Rect& m : monitors)
        if (rect_contains(m, p)) return m;
    return std::nullopt;
}

namespace {

// The right edge a pointer at p stands for: its own column, or the monitor's right
// edge when p is on the monitor's last column (likewise downward).
std::int32_t edge_x(std::span<const Rect> monitors, OverlayPoint p) {
    auto m = monitor_under(monitors, p);
    // Example: on a monitor (0,0,1920,1080), x = 1919 gives 1920, while x = 1000 stays 1000.
    return m && p.x == m->right - 1 ? m->right : p.x;
}

std::int32_t edge_y(std::span<const Rect> monitors, OverlayPoint p) {
    auto m = monitor_under(monitors, p);
    return m && p.y == m->bottom - 1 ? m->bottom : p.y;
}

}  // namespace

Rect drag_rect(OverlayPoint a, OverlayPoint b, std::span<const Rect> monitors) {
    // The edge rule moves a side by one pixel at most, so the larger of the two
    // stays the side of the point further right (or down).
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(edge_x(monitors, a), edge_x(monitors, b)),
                std::max(edge_y(monitors, a), edge_y(monitors, b))};
}

Rect intersect_rect(const Rect& r, const Rect& within) {
    Rect cut{std::max(r.left, within.left), std::max(r.top, within.top), std::min(r.right, within.right),
             std::min(r.bottom, within.bottom)};
    // Example: r (0,0,10,10) and within (20,0,30,10) cut to (20,0,10,10), so the result is the
    // empty (20,0,20,0).
    if (cut.right <= cut.left || cut.bottom <= cut.top) return Rect{cut.left, cut.top, cut.left, cut.top};
    return cut;
}

std::optional<Rect> monitor_holding_most(std::span<const Rect> monitors, const Rect& r) {
    std::optional<Rect> best;
    std::int64_t best_area = 0;
    for (const Rect& m : monitors) {
        const Rect part = intersect_rect(r, m);
        // The 64-bit product keeps a large area from overflowing; a part that does not meet has
        // zero area.
        const std::int64_t area = std::int64_t(part.width()) * part.height();
        // The strict comparison keeps the first of equal monitors and never picks one with zero
        // area, so an empty list, or a rectangle on no monitor, gives none.
        if (area > best_area) {
            best_area = area;
            best = m;
        }
    }
    return best;
}

Rect crop_rect_for_target(const Rect& rect, std::int32_t canvas_width, std::int32_t canvas_height) {
    std::int32_t x = std::min(canvas_width, std::max(rect.left, 0));
    std::int32_t y = std::min(canvas_height, std::max(rect.top, 0));
    // Example on a 3200 x 1080 canvas: (3150,10,3300,60) becomes (3150,10,3200,60), and an empty
    // (5,5,5,5) grows to (5,5,6,6).
    std::int32_t w = std::min(canvas_width - x, std::max(rect.right - rect.left, 1));
    std::int32_t h = std::min(canvas_height - y, std::max(rect.bottom - rect.top, 1));
    return Rect{x, y, x + w, y + h};
}

Rect crop_rect_for_drag(const Rect& drag, std::int32_t canvas_width, std::int32_t canvas_height) {
    std::int32_t x = std::min(canvas_width, std::max(drag.left, 0));
    std::int32_t y = std::min(canvas_height, std::max(drag.top, 0));
    // With no floor, a zero-width drag gives a zero-width crop.
    std::int32_t w = std::min(canvas_width - x, drag.right - drag.left);
    std::int32_t h = std::min(canvas_height - y, drag.bottom - drag.top);
    return Rect{x, y, x + w, y + h};
}

RasterImage crop_canvas(const RasterImage& canvas, const Rect& rect) {
    // Negative sizes clamp to zero, so such a rectangle gives an empty image and the loop copies
    // nothing.
    RasterImage crop =
        blank_raster(std::uint32_t(std::max(rect.width(), 0)), std::uint32_t(std::max(rect.height(), 0)));
    for (std::uint32_t y = 0; y < crop.height; ++y)
        std::memcpy(crop.row(y), canvas.row(std::uint32_t(rect.top) + y) + std::size_t(rect.left) * 4, crop.stride());
    return crop;
}
