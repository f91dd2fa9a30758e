#pragma once
// The overlay's hover targets: top-level windows in Z order (topmost first) that
// pass the filter, then every monitor. Hit tests take the first match, so the
// topmost window under the pointer wins and a monitor is found only where no
// window is.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/base/handles.h"
#include "workflow/overlay/canvas.h"

struct OverlayTarget {
    // Present: an ordinary top-level window, captured live by the caller. Absent:
    // the target stands only for its rectangle on the frozen canvas.
    std::optional<WindowHandle> window;
    // Canvas pixels, clipped to the canvas.
    Rect rect;
    friend bool operator==(const OverlayTarget&, const OverlayTarget&) = default;
};

// What the platform says about one top-level window.
struct WindowFacts {
    WindowHandle window = WindowHandle::none;
    bool visible = false;
    bool iconic = false;
    // The window belongs to this process.
    bool own_process = false;
    std::u16string class_name;
    std::int32_t title_length = 0;
    // DWMWA_CLOAKED; empty when the query failed.
    std::optional<std::uint32_t> cloaked;
    // DWMWA_EXTENDED_FRAME_BOUNDS in virtual-screen pixels; empty when it failed.
    std::optional<Rect> frame_bounds;
    // The frame-bounds query answered "not implemented" (no desktop compositor):
    // the window rectangle stands in for it.
    bool frame_bounds_not_implemented = false;
    std::optional<Rect> window_rect;
};

// The target a window makes, or none when the filter rejects it. `canvas` gives
// the area to overlap and the origin to convert to canvas pixels.
std::optional<OverlayTarget> window_target(const WindowFacts& facts, const CanvasLayout& canvas);

// Accepted windows in the given (Z) order, then each monitor.
std::vector<OverlayTarget> collect_targets(std::span<const WindowFacts> windows, const CanvasLayout& canvas);

// Index of the first target whose rectangle contains the point.
std::optional<std::size_t> hit_target(std::span<const OverlayTarget> targets, OverlayPoint p);
