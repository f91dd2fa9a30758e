/*
 * Filters the gathered window facts into selectable targets on the canvas and finds the target
 * under a point. Targets keep enumeration order, windows first and then one per monitor.
 * hit_target returns the first match, so a window under the point wins over the monitor behind it.
 */
#include "workflow/overlay/targets.h"

#include <algorithm>

namespace {

// The program's own windows that stand for their rectangle on the canvas.
bool is_own_target_class(const std::u16string& name) {
    return name == u"zandroval_tweak" || name == u"zandroval_settings" || name == u"zandroval_picker";
}

bool is_taskbar_class(const std::u16string& name) {
    return name == u"Shell_TrayWnd" || name == u"Shell_SecondaryTrayWnd";
}

}  // namespace

std::optional<OverlayTarget> window_target(const WindowFacts& facts, const CanvasLayout& canvas) {
    if (!facts.visible || facts.iconic) return std::nullopt;

    bool live = false;
    // The program's own windows count only for the listed classes and are never live. Desktop
    // classes are dropped. Taskbars are kept but not live. Any other window needs a title and is
    // live.
    if (facts.own_process) {
        if (!is_own_target_class(facts.class_name)) return std::nullopt;
    } else if (facts.class_name == u"Progman" || facts.class_name == u"WorkerW") {
        return std::nullopt;
    } else if (!is_taskbar_class(facts.class_name)) {
        if (facts.title_length <= 0) return std::nullopt;
        live = true;
    }

    if (facts.cloaked.value_or(0) != 0) return std::nullopt;

    std::optional<Rect> bounds = facts.frame_bounds;
    // The window rectangle is only used where no compositor exists; any other bounds failure drops
    // the window.
    if (!bounds && facts.frame_bounds_not_implemented) bounds = facts.window_rect;
    if (!bounds) return std::nullopt;

    const Rect area = canvas.area();
    const Rect& r = *bounds;
    // A rectangle that only touches the canvas edge does not count: with right equal to area.left,
    // the window is dropped.
    if (!(r.right > area.left && r.left < area.right && r.bottom > area.top && r.top < area.bottom))
        return std::nullopt;

    OverlayTarget target;
    if (live) target.window = facts.window;
    // Clamped to the canvas. A window whose left edge is 50 pixels left of the origin starts at 0.
    target.rect = Rect{
        std::max(0, r.left - canvas.origin.x),
        std::max(0, r.top - canvas.origin.y),
        std::min(canvas.width, r.right - canvas.origin.x),
        std::min(canvas.height, r.bottom - canvas.origin.y),
    };
    return target;
}

std::vector<OverlayTarget> collect_targets(std::span<const WindowFacts> windows, const CanvasLayout& canvas) {
    std::vector<OverlayTarget> targets;
    for (const WindowFacts& facts : windows)
        if (auto target = window_target(facts, canvas)) targets.push_back(*target);
    // Each monitor is added last as an image-only target with no window.
    for (const Rect& monitor : canvas.monitors) targets.push_back(OverlayTarget{std::nullopt, monitor});
    return targets;
}

std::optional<std::size_t> hit_target(std::span<const OverlayTarget> targets, OverlayPoint p) {
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (rect_contains(targets[i].rect, p)) return i;
    return std::nullopt;
}
