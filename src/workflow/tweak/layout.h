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

// The panel's full height at a scale, every gap between rows whole: from the top to
// the bottom block's bottom margin. At 96 dpi with seven styles, 656.
std::int32_t tweak_panel_need(float scale, std::size_t style_count);

// The panel's height with every gap between rows shrunk to nothing: the least a
// client can have before the panel is laid out at a smaller scale.
std::int32_t tweak_panel_tightest(float scale, std::size_t style_count);

// The scale the panel is laid out at on a client this high: ui_scale while the
// tightest layout fits, else ui_scale x height / tightest, lowered until the
// tightest layout at it fits.
float tweak_panel_scale(float ui_scale, std::int32_t client_height, std::size_t style_count);

// The n + 27 controls in list order (n style swatches, the slider, five aspect
// buttons, eight tool buttons, four colour swatches, Undo, Clear, three size buttons,
// "Copy text (OCR)", Copy, Save, Editor), the preview area, the slider and the panel
// scale. The bottom block ("Copy text (OCR)" and the finishing row) stands at
// client height - 88 units, never closer than one gap below the size row. On a
// client shorter than the panel's need, the gaps between rows (swatches, aspect,
// tools, colours to sizes) shrink alike by whole pixels, down to nothing; the title
// bands never do. Shorter still, everything is laid out at the panel scale.
TweakLayout layout_tweak_controls(float ui_scale, std::int32_t client_width, std::int32_t client_height,
                                  std::size_t style_count);

// The order in which painting draws the controls: list order, except the slider,
// which is drawn after all the others. Positions in the list.
std::vector<std::size_t> tweak_paint_order(const std::vector<Control>& controls);

// The position of the control drawn topmost at a point, or none. The hit test runs
// in reverse paint order, so a click always acts for the control the user sees there.
std::optional<std::size_t> hit_control(const std::vector<Control>& controls, std::int32_t x, std::int32_t y);

// The first client size on a work area of ww x wh, for a window whose frame (outer
// less client height) is frame_height: the width 85 % of the work area, at least
// 760 units, never closer than 40 units to it (that bound wins); the height 85 % of
// the work area, at least the panel's need, at most the work area less the frame.
struct TweakClientSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const TweakClientSize&, const TweakClientSize&) = default;
};
TweakClientSize tweak_client_size(float ui_scale, std::int32_t work_width, std::int32_t work_height,
                                  std::int32_t frame_height, std::size_t style_count);

// The smallest outer size the window may be dragged to: 760 units wide, and as high
// as the panel's need plus the frame, but never higher than the work area (when
// one is known: above 0).
TweakClientSize tweak_min_track_size(float ui_scale, std::size_t style_count, std::int32_t frame_height,
                                     std::int32_t work_height);
