#pragma once
// The overlay's decisions: pointer and key input, toolbar actions, and the choice
// they make. The window procedure decodes a message, calls one handler here and
// carries out the effects it returns (repaint, or close the window once a choice
// is stored or the overlay is cancelled).
//
// Pointer: idle (no press_point) -> pressed on a button press outside the toolbar
// -> dragging after a move of 7 px or more on either axis. A release while pressed
// is a click on the target hovered at the press; a release while dragging takes
// the rectangle when both sides are at least 8 px. All points are canvas pixels.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/base/handles.h"
#include "core/base/raster.h"
#include "workflow/overlay/canvas.h"
#include "workflow/overlay/overlay.h"
#include "workflow/overlay/targets.h"
#include "workflow/overlay/toolbar.h"

struct OverlayServices {
    // The cursor in virtual-screen pixels; (0, 0) when it cannot be read.
    std::function<OverlayPoint()> cursor_pos;
    // The monitor nearest to a virtual-screen point.
    std::function<MonitorHandle(OverlayPoint)> monitor_from_point;
};

struct OverlayModel {
    RasterImage canvas;
    std::vector<OverlayTarget> targets;
    std::vector<OverlayButton> buttons;
    // Each monitor's full rectangle in canvas coordinates, in enumeration order.
    std::vector<Rect> monitors;
    Rect toolbar_rect;
    OverlayPoint origin;
    std::int32_t width = 0;
    std::int32_t height = 0;

    std::optional<std::size_t> hovered_target;
    // Index into buttons, or -1.
    std::int32_t hovered_button = -1;
    std::optional<OverlayPoint> press_point;
    std::optional<OverlayPoint> drag_point;
    bool region_mode = false;
    bool record = false;
    bool scroll = false;
    // The choice; stays empty on a cancel.
    std::optional<OverlaySelection> result;
};

OverlayModel make_overlay_model(FrozenDesktop frozen, std::vector<OverlayTarget> targets, ToolbarLayout toolbar);

// What the window does after a handler.
struct OverlayEffects {
    bool repaint = false;  // InvalidateRect of the whole client, no erasing
    bool close = false;    // DestroyWindow: result holds the choice, or nothing for a cancel
    friend bool operator==(const OverlayEffects&, const OverlayEffects&) = default;
};

// Virtual-key codes the overlay answers.
inline constexpr std::uint32_t overlay_key_window = 0x57;  // W
inline constexpr std::uint32_t overlay_key_region = 0x52;  // R
inline constexpr std::uint32_t overlay_key_screen = 0x46;  // F
inline constexpr std::uint32_t overlay_key_record = 0x56;  // V
inline constexpr std::uint32_t overlay_key_scroll = 0x53;  // S
inline constexpr std::uint32_t overlay_key_escape = 0x1B;  // Esc

// WM_LBUTTONDOWN: a press outside the toolbar.
OverlayEffects overlay_pressed(OverlayModel& model, OverlayPoint p);
// WM_MOUSEMOVE: a drag step, or the hover over the toolbar or the targets.
OverlayEffects overlay_moved(OverlayModel& model, OverlayPoint p);
// WM_LBUTTONUP: a click, the end of a drag, or a toolbar button.
OverlayEffects overlay_released(OverlayModel& model, OverlayPoint p, const OverlayServices& services);
// WM_KEYDOWN. Modifiers are not looked at; auto-repeat repeats the action.
OverlayEffects overlay_key(OverlayModel& model, std::uint32_t virtual_key, const OverlayServices& services);
OverlayEffects run_overlay_action(OverlayModel& model, OverlayAction action, const OverlayServices& services);

// Whether the cursor (virtual-screen pixels) lies on the toolbar: the arrow
// cursor there, the cross elsewhere.
bool cursor_over_toolbar(const OverlayModel& model, OverlayPoint cursor);
