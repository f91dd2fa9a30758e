#pragma once
// Monitor layouts that real desks have, and a frozen desktop made from them whose
// every pixel tells where it came from: R = monitor number + 1, G and B = the low
// bytes of its virtual-screen x and y, A = 255. Pixels no monitor covers stay 0.
#include <array>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "workflow/overlay/canvas.h"

struct Desk {
    std::string name;
    std::vector<MonitorEntry> monitors;  // enumeration order, primary first
};

inline MonitorEntry monitor_at(std::uintptr_t id, Rect rect) {
    return MonitorEntry{static_cast<MonitorHandle>(id), rect};
}

inline std::vector<Desk> real_desks() {
    return {
        {"single", {monitor_at(1, {0, 0, 1920, 1080})}},
        {"left_of_primary", {monitor_at(1, {0, 0, 1920, 1080}), monitor_at(2, {-1920, 0, 0, 1080})}},
        {"above_primary", {monitor_at(1, {0, 0, 2560, 1440}), monitor_at(2, {320, -1080, 2240, 0})}},
        {"mixed_unaligned",
         {monitor_at(1, {0, 0, 2560, 1440}), monitor_at(2, {2560, 200, 4480, 1280}),
          monitor_at(3, {-1280, 500, 0, 1524})}},
        {"three_4k",
         {monitor_at(1, {0, 0, 3840, 2160}), monitor_at(2, {3840, 0, 7680, 2160}), monitor_at(3, {-3840, 0, 0, 2160})}},
    };
}

inline std::uint8_t monitor_mark(std::size_t index) { return std::uint8_t(index + 1); }

// The shot of monitor `index` of the desk, in the pattern above.
inline RasterImage pattern_shot(const Desk& desk, std::size_t index) {
    const Rect& r = desk.monitors[index].rect;
    RasterImage shot = blank_raster(std::uint32_t(r.width()), std::uint32_t(r.height()));
    for (std::uint32_t y = 0; y < shot.height; ++y) {
        std::uint8_t* row = shot.row(y);
        for (std::uint32_t x = 0; x < shot.width; ++x) {
            row[x * 4 + 0] = monitor_mark(index);
            row[x * 4 + 1] = std::uint8_t(r.left + std::int32_t(x));
            row[x * 4 + 2] = std::uint8_t(r.top + std::int32_t(y));
            row[x * 4 + 3] = 255;
        }
    }
    return shot;
}

// The pixel the pattern puts at a virtual-screen point, or transparent black.
inline std::array<std::uint8_t, 4> expected_pixel(const Desk& desk, OverlayPoint v) {
    for (std::size_t i = 0; i < desk.monitors.size(); ++i)
        if (rect_contains(desk.monitors[i].rect, v))
            return {monitor_mark(i), std::uint8_t(v.x), std::uint8_t(v.y), 255};
    return {0, 0, 0, 0};
}

// The monitor nearest to a virtual-screen point, as the platform answers it
// (containing monitor first, else the smallest distance to a rectangle).
inline MonitorHandle nearest_monitor(const Desk& desk, OverlayPoint p) {
    MonitorHandle best = MonitorHandle::none;
    std::int64_t best_distance = std::numeric_limits<std::int64_t>::max();
    for (const MonitorEntry& m : desk.monitors) {
        std::int64_t dx = p.x < m.rect.left ? m.rect.left - p.x : p.x >= m.rect.right ? p.x - m.rect.right + 1 : 0;
        std::int64_t dy = p.y < m.rect.top ? m.rect.top - p.y : p.y >= m.rect.bottom ? p.y - m.rect.bottom + 1 : 0;
        std::int64_t d = dx * dx + dy * dy;
        if (d < best_distance) {
            best_distance = d;
            best = m.handle;
        }
    }
    return best;
}

inline FrozenDesktop freeze_pattern(const Desk& desk) {
    FreezeServices services{
        [&desk](MonitorHandle handle) -> Result<RasterImage> {
            for (std::size_t i = 0; i < desk.monitors.size(); ++i)
                if (desk.monitors[i].handle == handle) return pattern_shot(desk, i);
            return fail("unknown monitor");
        },
        [] { return std::chrono::nanoseconds(0); },
    };
    return freeze_desktop(desk.monitors, services).value();
}
