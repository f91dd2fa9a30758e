/*
 * Turns a TweakState into a TweakPaint plan without touching the platform. It maps the rendered
 * picture into the preview area and adds outlines and reshaping handles when no tool is active. It
 * then adds the hint line, clipped at the panel, and the section titles, each placed above the
 * first control of its kind. Finally it walks the controls in tweak_paint_order, so the slider
 * look is built apart from the other controls, in the same order hit_control searches in reverse.
 * The controls must already be laid out in state.controls, since the titles and looks read their
 * rectangles.
 */
#include "workflow/tweak/paint.h"

#include "core/annotate/raster.h"
#include "core/annotate/two_points.h"
#include "core/base/utf.h"
#include "workflow/tweak/geometry.h"
#include "workflow/tweak/layout.h"
#include "workflow/tweak/preview.h"
#include "workflow/tweak/tables.h"

namespace {

constexpr char16_t hint_typing[] = u"type your caption   \u00b7   Enter done   \u00b7   Esc cancel";
constexpr char16_t hint_tool[] = u"drag on the preview to draw   \u00b7   tool clears after each add";
constexpr char16_t hint_idle[] =
    u"drag annotations to move   \u00b7   grab arrow tips / box corners to reshape   \u00b7   double-click text to "
    u"edit   \u00b7   Del removes   \u00b7   A/R/T/B tools";

// Packs the bytes with red lowest, as COLORREF does: r 0x12, g 0x34, b 0x56 gives 0x00563412.
std::uint32_t colorref(RgbBytes c) { return std::uint32_t(c.r) | std::uint32_t(c.g) << 8 | std::uint32_t(c.b) << 16; }

// draw_label's box: 1400 pixels wide and 22 units high from the point, so that the
// small font's line fits at every scale.
TweakText label_at(const TweakState& state, std::int32_t x, std::int32_t y, std::u16string text) {
    return {.font = TweakFont::Small,
            .colour = state.palette.text_dim,
            .rect = {x, y, x + 1400, y + tweak_scaled(state.panel_scale, 22)},
            .text = std::move(text)};
}

std::u16string utf16(std::string_view text) { return utf8_to_utf16_lossy(text); }

void add_marks(const TweakState& state, TweakPaint& plan) {
    const PreviewMapping mapping = tweak_preview_mapping(state);
    // An empty or out-of-range index draws nothing, so a stale selection or hover index is
    // harmless. The box is the annotation's bounds mapped to client space and padded by 6 pixels
    // on each side.
    auto outline = [&](std::optional<std::size_t> index, std::uint32_t colour, bool dotted) {
        if (!index || *index >= state.annotations.size()) return;
        const CaptureBounds b = annotation_bounds(state.annotations[*index]);
        const ClientPoint tl = capture_to_client(mapping, state.preview_scale, {b.left, b.top});
        const ClientPoint br = capture_to_client(mapping, state.preview_scale, {b.right, b.bottom});
        plan.outlines.push_back({{tl.x - 6, tl.y - 6, br.x + 6, br.y + 6}, colour, dotted});
    };
    outline(state.selected, state.palette.accent, false);
    // The hover outline is skipped when it is the selected annotation, so the solid accent outline
    // is never overdrawn by a dotted one.
    if (state.hovered != state.selected) outline(state.hovered, state.palette.text_dim, true);

    if (!state.selected || *state.selected >= state.annotations.size()) return;
    const Annotation& a = state.annotations[*state.selected];
    std::vector<CapturePoint> points;
    // Rectangle kinds get four corner handles and line kinds get their two ends. Any other kind
    // leaves points empty and gets no handles.
    if (is_rectangle_kind(a.kind)) {
        const CaptureBounds b = annotation_bounds(a);
        points = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
    } else if (const auto p = two_points(a.kind)) {  // a line kind: its two ends
        points = {{p->x1, p->y1}, {p->x2, p->y2}};
    }
    for (const CapturePoint& p : points) {
        const ClientPoint c = capture_to_client(mapping, state.preview_scale, p);
        // Spans c-4 to c+5, a 9-pixel square centred on the point when the right and bottom edges
        // are exclusive.
        plan.handles.push_back({c.x - 4, c.y - 4, c.x + 5, c.y + 5});
    }
}

std::u16string control_label(const TweakState& state, const Control& c) {
    switch (c.kind) {
    case TweakCommand::SetStyle:
        // The bounds checks in these cases give an empty label instead of indexing past the style
        // list or a label table.
        return c.index < state.matte_styles.size() ? utf16(state.matte_styles[c.index].name) : u"";
    case TweakCommand::SetAspect: return c.index < aspect_choices.size() ? utf16(aspect_choices[c.index].label) : u"";
    case TweakCommand::ToggleTool: return c.index < tool_labels.size() ? utf16(tool_labels[c.index]) : u"";
    case TweakCommand::SetSize: return c.index < size_labels.size() ? utf16(size_labels[c.index]) : u"";
    case TweakCommand::Undo: return u"Undo";
    case TweakCommand::Clear: return u"Clear";
    case TweakCommand::RecognizeText: return u"Copy text (OCR)";
    case TweakCommand::CopyAndClose: return u"Copy";
    case TweakCommand::SaveAndClose: return u"Save";
    case TweakCommand::OpenInEditor: return u"Editor";
    // The slider is drawn by slider_look, and a colour swatch shows its colour, so neither has
    // text.
    case TweakCommand::PaddingSlider:
    case TweakCommand::SetColour: break;
    }
    return u"";
}

bool control_selected(const TweakState& state, const Control& c) {
    switch (c.kind) {
    case TweakCommand::SetStyle: return c.index == state.style_index;
    case TweakCommand::SetAspect: return c.index == state.aspect_index;
    case TweakCommand::ToggleTool: return state.tool && *state.tool == c.index;
    case TweakCommand::SetSize: return c.index == state.size_index;
    // Copy is always drawn in the accent colours, whatever else is chosen.
    case TweakCommand::CopyAndClose: return true;  // the primary button
    default: return false;
    }
}

TweakControlLook control_look(const TweakState& state, std::size_t position) {
    const Control& c = state.controls[position];
    const Palette& p = state.palette;
    const Rect rect{c.left, c.top, c.right, c.bottom};
    // A colour swatch is filled with its annotation colour and has no label. Its 2-pixel pen turns
    // accent only for the current colour_index.
    if (c.kind == TweakCommand::SetColour) {
        return {.position = position,
                .rect = rect,
                .fill = colorref(annotation_colour(std::uint32_t(c.index))),
                .pen = c.index == state.colour_index ? p.accent : p.border,
                .pen_width = 2,
                .corner = 8,
                .label = std::nullopt};
    }
    const bool selected = control_selected(state, c);
    // The position is widened to signed 64 bits to compare with hovered_control.
    const bool hovered = std::int64_t(position) == state.hovered_control;
    TweakText label{.font = TweakFont::Label,
                    .colour = selected  ? p.accent_text
                              : hovered ? p.text
                                        : p.text_dim,
                    .rect = rect,
                    .text = control_label(state, c),
                    .centred = true};
    return {.position = position,
            .rect = rect,
            .fill = selected ? p.accent : p.control,
            .pen = selected ? p.accent : p.border,
            .pen_width = 1,
            .corner = 10,
            .label = std::move(label)};
}

TweakSliderLook slider_look(const TweakState& state, const Control& c) {
    const std::int32_t cy = (c.top + c.bottom) / 2;
    // The knob sits at the padding's fraction of the track's width. With a track 216 pixels wide
    // and padding halfway through its span, kx = left + 108. The track is 4 pixels high around the
    // centre line and the knob is 14 pixels square.
    const std::int32_t kx =
        c.left + truncate_coordinate(float(c.right - c.left) * ((state.padding - padding_min) / padding_span));
    return {.track = {c.left, cy - 2, c.right, cy + 2},
            .filled = {c.left, cy - 2, kx, cy + 2},
            .knob = {kx - 7, cy - 7, kx + 7, cy + 7},
            .track_colour = state.palette.track,
            .accent = state.palette.accent};
}

}  // namespace

std::u16string_view tweak_hint(const TweakState& state) {
    // Typing takes precedence over an armed tool.
    if (state.editing) return hint_typing;
    return state.tool ? hint_tool : hint_idle;
}

TweakPaint tweak_paint(const TweakState& state) {
    TweakPaint plan;
    plan.background = state.palette.background;
    plan.handle_fill = state.palette.accent;
    plan.handle_pen = state.palette.background;
    const PreviewMapping mapping = tweak_preview_mapping(state);
    plan.picture = {mapping.x0, mapping.y0,
                    mapping.x0 + truncate_coordinate(float(state.rendered_width) * mapping.factor),
                    mapping.y0 + truncate_coordinate(float(state.rendered_height) * mapping.factor)};
    // While a tool is armed, no outlines or handles are drawn.
    if (!state.tool) add_marks(state, plan);
    // The hint line ends short of the panel, cut with an ellipsis where it is longer.
    const float scale = state.panel_scale;
    // The hint sits 34 units above the client's bottom. Its right edge, 16 units left of the
    // panel, replaces label_at's 1400-pixel width.
    plan.hint = label_at(state, state.preview_area.left, state.client_height - tweak_scaled(scale, 34),
                         std::u16string(tweak_hint(state)));
    plan.hint.rect.right = tweak_panel_left(scale, state.client_width) - tweak_scaled(scale, 16);
    plan.hint.end_ellipsis = true;

    // Section titles above the first control of their group.
    auto title = [&](TweakCommand kind, std::u16string text) {
        for (const Control& c : state.controls)
            if (c.kind == kind) {
                // Only the first control of each kind gets a title, 20 units above its top. A kind
                // with no control gets none.
                plan.titles.push_back(label_at(state, c.left, c.top - tweak_scaled(scale, 20), text));
                return;
            }
    };
    title(TweakCommand::SetStyle, u"MATTE");
    title(TweakCommand::PaddingSlider, u"PADDING");
    title(TweakCommand::SetAspect, u"ASPECT");
    title(TweakCommand::ToggleTool, u"ANNOTATE  (drag on the preview)");

    // The slider comes last in this order. Each other control keeps its list position in its look,
    // so the controls' order here matches hit_control's.
    for (std::size_t position : tweak_paint_order(state.controls)) {
        const Control& c = state.controls[position];
        if (c.kind == TweakCommand::PaddingSlider) {
            plan.slider = slider_look(state, c);
        } else {
            plan.controls.push_back(control_look(state, position));
        }
    }
    return plan;
}
