#include "workflow/overlay/model.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A move of this many pixels on either axis after the press starts a drag.
constexpr std::int32_t drag_threshold = 7;
// A dragged rectangle needs at least this width and height.
constexpr std::int32_t min_selection = 8;

OverlayPoint to_canvas(const OverlayModel& model, OverlayPoint virtual_point) {
    return OverlayPoint{virtual_point.x - model.origin.x, virtual_point.y - model.origin.y};
}

OverlayEffects finish_overlay(OverlayModel& model, std::optional<OverlaySelection> selection) {
    model.result = std::move(selection);
    return {.close = true};
}

OverlaySelection image_of(const OverlayModel& model, const Rect& crop) {
    return OverlaySelection{OverlaySelection::Image{crop_canvas(model.canvas, crop)}};
}

// A region for a recording or a scrolling capture, by the toggle that is on. Both
// capture one monitor only, so the region is cut to the monitor that holds most of
// it first: what is recorded, and where the pointer is parked for the wheel, is then
// the part the user sees. A region on no monitor at all stays as it is.
OverlaySelection region_selection(const OverlayModel& model, const Rect& rect, const OverlayServices& services) {
    const std::optional<Rect> home = monitor_holding_most(model.monitors, rect);
    const Rect virtual_rect = offset_rect(home ? intersect_rect(rect, *home) : rect, model.origin.x, model.origin.y);
    // The cut region's top-left corner lies on that monitor.
    MonitorHandle monitor = services.monitor_from_point(OverlayPoint{virtual_rect.left, virtual_rect.top});
    if (model.record) return OverlaySelection{OverlaySelection::RecordRegion{virtual_rect, monitor}};
    return OverlaySelection{OverlaySelection::ScrollRegion{virtual_rect, monitor}};
}

OverlaySelection target_selection(const OverlayModel& model, const OverlayTarget& target,
                                  const OverlayServices& services) {
    if (model.record || model.scroll) {
        if (target.window) {
            if (model.record) return OverlaySelection{OverlaySelection::RecordWindow{*target.window}};
            return OverlaySelection{OverlaySelection::ScrollWindow{*target.window}};
        }
        return region_selection(model, target.rect, services);
    }
    if (target.window) return OverlaySelection{OverlaySelection::Window{*target.window}};
    return image_of(model, crop_rect_for_target(target.rect, model.width, model.height));
}

OverlaySelection drag_selection(const OverlayModel& model, const Rect& drag, const OverlayServices& services) {
    if (model.record || model.scroll) return region_selection(model, drag, services);
    return image_of(model, crop_rect_for_drag(drag, model.width, model.height));
}

}  // namespace

OverlayModel make_overlay_model(FrozenDesktop frozen, std::vector<OverlayTarget> targets, ToolbarLayout toolbar) {
    OverlayModel model;
    model.origin = frozen.layout.origin;
    model.width = frozen.layout.width;
    model.height = frozen.layout.height;
    model.monitors = std::move(frozen.layout.monitors);
    model.canvas = std::move(frozen.canvas);
    model.targets = std::move(targets);
    model.buttons = std::move(toolbar.buttons);
    model.toolbar_rect = toolbar.toolbar_rect;
    return model;
}

OverlayEffects overlay_pressed(OverlayModel& model, OverlayPoint p) {
    if (rect_contains(model.toolbar_rect, p)) return {};
    model.press_point = p;
    return {};
}

OverlayEffects overlay_moved(OverlayModel& model, OverlayPoint p) {
    if (model.press_point) {
        const OverlayPoint press = *model.press_point;
        if (!model.drag_point && std::abs(p.x - press.x) < drag_threshold && std::abs(p.y - press.y) < drag_threshold)
            return {};
        model.drag_point = p;
        return {.repaint = true};
    }
    if (rect_contains(model.toolbar_rect, p)) {
        auto hit = hit_button(model.buttons, p);
        const std::int32_t button = hit ? std::int32_t(*hit) : -1;
        if (button == model.hovered_button && !model.hovered_target) return {};
        model.hovered_button = button;
        model.hovered_target.reset();
        return {.repaint = true};
    }
    std::optional<std::size_t> target;
    if (!model.region_mode) target = hit_target(model.targets, p);
    if (target == model.hovered_target && model.hovered_button == -1) return {};
    model.hovered_target = target;
    model.hovered_button = -1;
    return {.repaint = true};
}

OverlayEffects overlay_released(OverlayModel& model, OverlayPoint p, const OverlayServices& services) {
    if (!model.press_point) {
        // The press began on the toolbar (or never reached this window).
        if (auto button = hit_button(model.buttons, p))
            return run_overlay_action(model, model.buttons[*button].action, services);
        return {};
    }
    const OverlayPoint press = *model.press_point;
    if (!model.drag_point) {
        // A click: it takes the target hovered when the button went down.
        if (!model.hovered_target) {
            model.press_point.reset();
            return {};
        }
        return finish_overlay(model, target_selection(model, model.targets[*model.hovered_target], services));
    }
    // The rectangle reaches the last move, not the release point.
    const Rect rect = drag_rect(press, *model.drag_point, model.monitors);
    if (rect.width() < min_selection || rect.height() < min_selection) {
        model.press_point.reset();
        model.drag_point.reset();
        return {.repaint = true};
    }
    return finish_overlay(model, drag_selection(model, rect, services));
}

OverlayEffects overlay_key(OverlayModel& model, std::uint32_t virtual_key, const OverlayServices& services) {
    switch (virtual_key) {
    case overlay_key_window: return run_overlay_action(model, OverlayAction::WindowMode, services);
    case overlay_key_region: return run_overlay_action(model, OverlayAction::RegionMode, services);
    case overlay_key_screen: return run_overlay_action(model, OverlayAction::CaptureScreen, services);
    case overlay_key_record: return run_overlay_action(model, OverlayAction::ToggleRecord, services);
    case overlay_key_scroll: return run_overlay_action(model, OverlayAction::ToggleScroll, services);
    case overlay_key_escape: return run_overlay_action(model, OverlayAction::CancelOverlay, services);
    default: return {};
    }
}

OverlayEffects run_overlay_action(OverlayModel& model, OverlayAction action, const OverlayServices& services) {
    switch (action) {
    case OverlayAction::WindowMode: model.region_mode = false; return {.repaint = true};
    case OverlayAction::RegionMode:
        model.region_mode = true;
        model.hovered_target.reset();
        return {.repaint = true};
    case OverlayAction::ToggleRecord:
        model.record = !model.record;
        model.scroll = false;
        return {.repaint = true};
    case OverlayAction::ToggleScroll:
        model.scroll = !model.scroll;
        model.record = false;
        return {.repaint = true};
    case OverlayAction::CaptureScreen: {
        // Always a still image of the monitor under the cursor, whatever the toggles say.
        const OverlayPoint cursor = to_canvas(model, services.cursor_pos());
        Rect screen{0, 0, model.width, model.height};
        for (const Rect& m : model.monitors) {
            if (rect_contains(m, cursor)) {
                screen = m;
                break;
            }
        }
        return finish_overlay(model, image_of(model, crop_rect_for_target(screen, model.width, model.height)));
    }
    case OverlayAction::CancelOverlay: return finish_overlay(model, std::nullopt);
    }
    return {};
}

bool cursor_over_toolbar(const OverlayModel& model, OverlayPoint cursor) {
    return rect_contains(model.toolbar_rect, to_canvas(model, cursor));
}
