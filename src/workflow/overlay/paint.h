#pragma once
// What one overlay paint shows, decided from the model; the window side draws it
// into its back buffer over the dimmed copy and blits the result once.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workflow/overlay/model.h"

enum class ButtonLook : std::uint8_t {
    // Background in `control`, label in `accent`.
    Active,
    // No background, label in `text`.
    Hovered,
    // No background, label in `text_dim`.
    Idle,
};

enum class FrameColour : std::uint8_t { White, Accent };

// A frame just inside a rectangle: four filled rectangles of the given thickness.
struct OverlayFrame {
    Rect rect;
    std::int32_t thickness = 1;
    FrameColour colour = FrameColour::Accent;
};

struct SizeLabel {
    std::u16string text;
    OverlayPoint at;
};

// The size of a text as the window draws it, in pixels.
struct TextExtent {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
// Measures the size label in the font it is drawn in.
using MeasureText = std::function<TextExtent(std::u16string_view)>;

struct OverlayPaintPlan {
    // Where the bright copy shows through (clipped to the client area, not empty).
    std::optional<Rect> bright;
    // Around the drag (white, 1 px) or the hovered target (accent, 2 px).
    std::optional<OverlayFrame> frame;
    // The drag's size label, in the toolbar font on `panel`, text in `text`.
    std::optional<SizeLabel> label;
    bool toolbar = false;
    // One per button, when the toolbar is drawn.
    std::array<ButtonLook, overlay_button_count> looks{};
};

// Four filled rectangles just inside r: top, bottom, left, right.
std::array<Rect, 4> frame_rects(const Rect& r, std::int32_t thickness);

// " {w} × {h} ".
std::u16string size_label_text(std::int32_t width, std::int32_t height);

// Whether a toolbar button shows as active: Window while region mode is off,
// Region while it is on, Record and Scroll while their toggle is on.
bool button_active(const OverlayModel& model, OverlayAction action);

// The size label is measured with measure_label, so that it is kept whole inside the
// monitor under the drag point whatever its width.
OverlayPaintPlan plan_overlay_paint(const OverlayModel& model, const MeasureText& measure_label);
