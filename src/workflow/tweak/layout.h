#pragma once
// Where the tweak editor's controls go: the side panel on the right (style swatches,
// padding slider, aspect, tool, colour and size buttons, Undo, Clear and the four
// finishing buttons at the bottom), the preview area to its left, and the window's
// first size on its monitor. Pure arithmetic in 96-dpi units scaled by ui_scale.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/base/handles.h"
#include "workflow/tweak/state.h"

// The panel's left edge a: client width - scaled(250). Every control starts there.
std::int32_t tweak_panel_left(float ui_scale, std::int32_t client_width);

// The n + 27 controls in list order (n style swatches, the slider, five aspect
// buttons, eight tool buttons, four colour swatches, Undo, Clear, three size buttons,
// "Copy text (OCR)", Copy, Save, Editor), the preview area and the slider.
TweakLayout layout_tweak_controls(float ui_scale, std::int32_t client_width, std::int32_t client_height,
                                  std::size_t style_count);

// The order in which painting draws the controls: list order, except the slider,
// which is drawn after all the others. Positions in the list.
std::vector<std::size_t> tweak_paint_order(const std::vector<Control>& controls);

// The position of the control drawn topmost at a point, or none. Below about 648
// units of client height the bottom block overlaps the middle one: the hit test runs
// in reverse paint order, so a click always acts for the control the user sees there.
std::optional<std::size_t> hit_control(const std::vector<Control>& controls, std::int32_t x, std::int32_t y);

// The first client size on a work area of ww x wh: 85 % of it, at least 760 x 560
// units, never closer than 40 units to the work area (that bound wins).
struct TweakClientSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const TweakClientSize&, const TweakClientSize&) = default;
};
TweakClientSize tweak_client_size(float ui_scale, std::int32_t work_width, std::int32_t work_height);

// The smallest size the window may be dragged to: 760 x 560 units.
TweakClientSize tweak_min_track_size(float ui_scale);

// The outer window's top-left corner: centred on the work area by the client size,
// never above or left of it.
struct TweakPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const TweakPoint&, const TweakPoint&) = default;
};
TweakPoint tweak_window_origin(const Rect& work, TweakClientSize client);
