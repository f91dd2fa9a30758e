#pragma once
// A pin's arithmetic, free of the platform: where a new pin goes and how large it
// starts, which part of it a point is over, the wheel zoom, the aspect-keeping
// resize and the rectangles one paint fills. All in physical pixels, 32-bit floats
// where the zoom is involved; float-to-integer conversions truncate toward zero and
// saturate (not-a-number gives 0).
#include <array>
#include <cstdint>
#include <optional>

#include "core/base/handles.h"

// The 1-px border on each side of the image.
inline constexpr std::int32_t pin_border = 1;
// Width of the resize band along each edge.
inline constexpr std::int32_t pin_edge_band = 10;
// The window never becomes smaller than this by dragging.
inline constexpr std::int32_t pin_min_width = 60;
inline constexpr std::int32_t pin_min_height = 40;
// Wheel zoom limits.
inline constexpr float pin_min_zoom = 0.15f;
inline constexpr float pin_max_zoom = 4.0f;

struct PinPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// A new pin: its zoom and window rectangle.
struct PinPlacement {
    float zoom = 1.0f;
    Rect window;
    friend bool operator==(const PinPlacement&, const PinPlacement&) = default;
};

// The starting zoom for a capture of width x height on a work area: the image takes
// at most 55 % of the work area's width and height (of 400 x 300 when the work area
// is smaller) and is never enlarged. The smaller of the two ratios wins, the width's
// when they cannot be compared.
float pin_start_zoom(const Rect& work, std::uint32_t width, std::uint32_t height);

// One side of the image at a zoom: trunc(side x zoom), saturating.
std::int32_t pin_image_side(std::uint32_t side, float zoom);
// One side of the window: the image side plus the border on both sides, saturating.
std::int32_t pin_window_side(std::uint32_t side, float zoom);

// Centred horizontally on the cursor with its top edge 40 px above it, pushed back
// inside the work area (its top-left corner wins when the pin is larger).
PinPlacement place_pin(const Rect& work, PinPoint cursor, std::uint32_t width, std::uint32_t height);

// What a point of the window is over. The numbers are the platform's hit-test codes
// (HTCAPTION, HTLEFT ... HTBOTTOMRIGHT) and are handed back to it as they are.
enum class PinHit : std::uint32_t {
    Caption = 2,
    Left = 10,
    Right = 11,
    Top = 12,
    TopLeft = 13,
    TopRight = 14,
    Bottom = 15,
    BottomLeft = 16,
    BottomRight = 17,
};

// The edge bands are 10 px wide inside the window rectangle; everything else is the
// caption, so dragging anywhere moves the pin. On a narrow pin the left band wins
// over the right and the top over the bottom.
PinHit pin_hit_test(const Rect& window, PinPoint point);

// The zoom after one wheel notch: x 1.1 for a positive delta, else / 1.1, kept
// within 0.15 .. 4.0.
float pin_wheel_zoom(float zoom, std::int32_t wheel_delta);

// The edge being dragged, as the platform numbers it (WMSZ_LEFT 1 .. WMSZ_BOTTOMRIGHT 8).
inline constexpr std::uint32_t pin_sizing_top = 3;
inline constexpr std::uint32_t pin_sizing_bottom = 6;

// The proposed window rectangle of a drag made to keep the window's ratio
// (width + 2) : (height + 2): dragging the top or bottom edge sets the width from the
// height, anything else sets the height from the width.
Rect pin_keep_aspect(const Rect& proposed, std::uint32_t edge, std::uint32_t width, std::uint32_t height);

// The zoom after the window's client became client_width wide: (client_width - 2) /
// width; nullopt (zoom unchanged) below 3 px.
std::optional<float> pin_resized_zoom(std::uint32_t client_width, std::uint32_t width);

// What one paint draws: the image stretched to (1, 1, image_width x image_height)
// and the border as four rectangles around it (right and bottom exclusive).
struct PinPaint {
    std::int32_t image_width = 0;
    std::int32_t image_height = 0;
    std::array<Rect, 4> border;
    friend bool operator==(const PinPaint&, const PinPaint&) = default;
};
PinPaint pin_paint(std::uint32_t width, std::uint32_t height, float zoom);
