#include "workflow/overlay/canvas.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "core/base/duration.h"

Result<CanvasLayout> layout_canvas(std::span<const MonitorEntry> monitors) {
    if (monitors.empty()) return fail("no monitors found");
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

Rect crop_rect_for_target(const Rect& rect, std::int32_t canvas_width, std::int32_t canvas_height) {
    std::int32_t x = std::min(canvas_width, std::max(rect.left, 0));
    std::int32_t y = std::min(canvas_height, std::max(rect.top, 0));
    std::int32_t w = std::min(canvas_width - x, std::max(rect.right - rect.left, 1));
    std::int32_t h = std::min(canvas_height - y, std::max(rect.bottom - rect.top, 1));
    return Rect{x, y, x + w, y + h};
}

Rect crop_rect_for_drag(const Rect& drag, std::int32_t canvas_width, std::int32_t canvas_height) {
    std::int32_t x = std::min(canvas_width, std::max(drag.left, 0));
    std::int32_t y = std::min(canvas_height, std::max(drag.top, 0));
    std::int32_t w = std::min(canvas_width - x, drag.right - drag.left);
    std::int32_t h = std::min(canvas_height - y, drag.bottom - drag.top);
    return Rect{x, y, x + w, y + h};
}

RasterImage crop_canvas(const RasterImage& canvas, const Rect& rect) {
    RasterImage crop =
        blank_raster(std::uint32_t(std::max(rect.width(), 0)), std::uint32_t(std::max(rect.height(), 0)));
    for (std::uint32_t y = 0; y < crop.height; ++y)
        std::memcpy(crop.row(y), canvas.row(std::uint32_t(rect.top) + y) + std::size_t(rect.left) * 4, crop.stride());
    return crop;
}
