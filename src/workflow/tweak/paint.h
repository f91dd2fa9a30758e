#pragma once
// What one paint of the tweak editor draws, free of the platform: the preview's
// place, the outlines and handles over it, the hint line, the section titles, the
// controls in paint order and the padding slider, with their colours resolved from
// the palette. paint_win.cpp draws this plan with GDI.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/handles.h"
#include "workflow/tweak/state.h"

enum class TweakFont : std::uint8_t { Label, Small };

// A text drawn with DrawTextW, single line and vertically centred in its rectangle.
struct TweakText {
    TweakFont font = TweakFont::Small;
    std::uint32_t colour = 0;  // COLORREF
    Rect rect;
    std::u16string text;
    bool centred = false;       // DT_CENTER
    bool end_ellipsis = false;  // DT_END_ELLIPSIS: a text too long for the box ends in "..."
    friend bool operator==(const TweakText&, const TweakText&) = default;
};

// An unfilled rectangle with a 1-pixel pen around an annotation.
struct TweakOutline {
    Rect rect;
    std::uint32_t colour = 0;
    bool dotted = false;  // PS_DOT, else solid
    friend bool operator==(const TweakOutline&, const TweakOutline&) = default;
};

// A rounded rectangle (RoundRect with a corner ellipse) and an optional label.
struct TweakControlLook {
    std::size_t position = 0;  // in the state's controls
    Rect rect;
    std::uint32_t fill = 0;
    std::uint32_t pen = 0;
    std::int32_t pen_width = 1;
    std::int32_t corner = 10;
    std::optional<TweakText> label;
    friend bool operator==(const TweakControlLook&, const TweakControlLook&) = default;
};

// The padding slider: the track, its filled part up to the knob, and the knob (a
// rounded square filled and outlined in the accent colour).
struct TweakSliderLook {
    Rect track;
    Rect filled;
    Rect knob;
    std::uint32_t track_colour = 0;
    std::uint32_t accent = 0;
    friend bool operator==(const TweakSliderLook&, const TweakSliderLook&) = default;
};

struct TweakPaint {
    std::uint32_t background = 0;
    // Where preview_pixels are stretched to (the whole rendered picture).
    Rect picture;
    std::vector<TweakOutline> outlines;
    std::vector<Rect> handles;  // filled with handle_fill, 1-pixel pen in handle_pen
    std::uint32_t handle_fill = 0;
    std::uint32_t handle_pen = 0;
    TweakText hint;
    std::vector<TweakText> titles;
    std::vector<TweakControlLook> controls;  // paint order, the slider apart
    std::optional<TweakSliderLook> slider;
};

// The hint line for the state's mode.
std::u16string_view tweak_hint(const TweakState& state);

TweakPaint tweak_paint(const TweakState& state);
