/*
 * Turns the overlay model into a paint plan without touching any device. During a drag the plan
 * holds only the bright region, a white frame and a size label. Otherwise it holds the hovered
 * target's highlight and, until a press, the toolbar with each button's look. Text measurement
 * comes in as a function, so the planning itself needs no GDI.
 */
#include "workflow/overlay/paint.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/base/utf.h"

namespace {

std::optional<Rect> clip_to_client(const OverlayModel& model, const Rect& r) {
    Rect clipped{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, model.width),
                 std::min(r.bottom, model.height)};
    // A rectangle that is empty, or lies wholly outside the client area, gives no bright region at
    // all.
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) return std::nullopt;
    return clipped;
}

}  // namespace

std::array<Rect, 4> frame_rects(const Rect& r, std::int32_t t) {
    return {
        Rect{r.left, r.top, r.right, r.top + t},
        Rect{r.left, r.bottom - t, r.right, r.bottom},
        Rect{r.left, r.top, r.left + t, r.bottom},
        Rect{r.right - t, r.top, r.right, r.bottom},
    };
}

std::u16string size_label_text(std::int32_t width, std::int32_t height) {
    return utf8_to_utf16_lossy(fmt::format(" {} \u00D7 {} ", width, height));
}

bool button_active(const OverlayModel& model, OverlayAction action) {
    switch (action) {
    case OverlayAction::WindowMode: return !model.region_mode;
    case OverlayAction::RegionMode: return model.region_mode;
    case OverlayAction::ToggleRecord: return model.record;
    case OverlayAction::ToggleScroll: return model.scroll;
    case OverlayAction::CaptureScreen:
    case OverlayAction::CancelOverlay: return false;
    }
    // Only reached for a value outside the listed enumerators.
    return false;
}

OverlayPaintPlan plan_overlay_paint(const OverlayModel& model, const MeasureText& measure_label) {
    OverlayPaintPlan plan;
    if (model.press_point && model.drag_point) {
        // While dragging: the bright rectangle, its white frame and the size label only.
        const OverlayPoint b = *model.drag_point;
        const Rect drag = drag_rect(*model.press_point, b, model.monitors);
        // The bright region is clipped, but the frame keeps the full drag rectangle.
        plan.bright = clip_to_client(model, drag);
        plan.frame = OverlayFrame{drag, 1, FrameColour::White};
        // Kept on the monitor under the drag point: where monitors differ in size,
        // the canvas has parts that no monitor shows.
        const Rect screen = monitor_under(model.monitors, b).value_or(Rect{0, 0, model.width, model.height});
        std::u16string text = size_label_text(drag.width(), drag.height());
        // Clamped by the label's own size: "1615 × 775" is wider than a fixed
        // allowance would keep whole at the right edge.
        const TextExtent extent = measure_label(text);
        plan.label = SizeLabel{
            std::move(text),
            OverlayPoint{std::min(screen.right - extent.width, b.x + 14),
                         std::min(screen.bottom - extent.height, b.y + 14)},
        };
        return plan;
    }
    if (model.hovered_target) {
        const Rect& r = model.targets[*model.hovered_target].rect;
        plan.bright = clip_to_client(model, r);
        plan.frame = OverlayFrame{r, 2, FrameColour::Accent};
    }
    // Once a press starts, the toolbar is left out even before any drag point exists. In that
    // state the hovered target's highlight is still planned.
    if (!model.press_point) {
        plan.toolbar = true;
        // Bounded by both counts, so looks, which has overlay_button_count entries, is never
        // indexed past its end.
        for (std::size_t i = 0; i < model.buttons.size() && i < overlay_button_count; ++i) {
            if (button_active(model, model.buttons[i].action)) plan.looks[i] = ButtonLook::Active;
            else if (model.hovered_button == std::int32_t(i)) plan.looks[i] = ButtonLook::Hovered;
            else plan.looks[i] = ButtonLook::Idle;
        }
    }
    return plan;
}
