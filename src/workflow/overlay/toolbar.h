#pragma once
// The overlay's toolbar: six buttons in one rounded panel, centred near the top of
// the home monitor (the one under the cursor). Fixed pixel sizes.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/base/handles.h"
#include "workflow/overlay/canvas.h"

// Toolbar order, left to right; the values are the action's number.
enum class OverlayAction : std::uint8_t {
    WindowMode = 0,
    RegionMode = 1,
    CaptureScreen = 2,
    ToggleRecord = 3,
    ToggleScroll = 4,
    CancelOverlay = 5,
};

struct OverlayButton {
    std::u16string_view label;
    Rect rect;
    OverlayAction action = OverlayAction::WindowMode;
    friend bool operator==(const OverlayButton&, const OverlayButton&) = default;
};

inline constexpr std::size_t overlay_button_count = 6;
// The labels in toolbar order: "Window", "Region", "Screen", "● Record", "↓ Scroll", "✕".
extern const std::array<std::u16string_view, overlay_button_count> overlay_button_labels;

struct ToolbarLayout {
    Rect toolbar_rect;
    std::vector<OverlayButton> buttons;
};

// The first monitor containing the cursor (canvas pixels), else the first one.
// monitors must not be empty.
Rect home_monitor(std::span<const Rect> monitors, OverlayPoint cursor);

// label_widths are the measured text widths in toolbar order, text_height the
// largest measured text height.
ToolbarLayout layout_toolbar(std::span<const std::int32_t, overlay_button_count> label_widths, std::int32_t text_height,
                             const Rect& home);

// Index of the first button containing the point.
std::optional<std::size_t> hit_button(std::span<const OverlayButton> buttons, OverlayPoint p);
