/*
 * Turns the editor window's pointer, key, character, timer and resize events into changes to
 * TweakState and the TweakEffects the window acts on. A press may start a slider drag, an
 * annotation drag or a new shape. tweak_moved updates the gesture, and end_gesture finishes it on
 * release or on lost capture, both checking in the order slider, drag, shape. Panel clicks go
 * through run_command to run_tweak_command, and its errors are shown in the error box here. Typing
 * runs from a new text or a double-click until Return, Esc or end_text_edit. The preview is
 * re-rendered whenever the picture changes, at a throttled rate during drags.
 */
#include "workflow/tweak/controller.h"

#include <cmath>
#include <optional>
#include <utility>
#include <variant>

#include "core/annotate/two_points.h"
#include "workflow/tweak/layout.h"
#include "workflow/tweak/preview.h"
#include "workflow/tweak/text_input.h"

namespace {

// A new annotation of tool kind at p: both points at p, the text empty, the step
// numbered by the caller.
AnnotationKind new_payload(std::size_t kind, CapturePoint p) {
    // Every tool index not listed, tool_step included, gets a Step whose number start_annotation
    // fills in.
    switch (kind) {
    case tool_arrow: return annotation::Arrow{p.x, p.y, p.x, p.y};
    case tool_line: return annotation::Line{p.x, p.y, p.x, p.y};
    case tool_box: return annotation::Box{p.x, p.y, p.x, p.y};
    case tool_oval: return annotation::Oval{p.x, p.y, p.x, p.y};
    case tool_mark: return annotation::Mark{p.x, p.y, p.x, p.y};
    case tool_text: return annotation::Text{"", p.x, p.y};
    case tool_blur: return annotation::Blur{p.x, p.y, p.x, p.y};
    default: return annotation::Step{p.x, p.y, 0};
    }
}

annotation::Text* text_at(TweakState& state, std::optional<std::size_t> index) {
    // Returns null when there is no index, when the index is past the end, or when the annotation
    // is not a text.
    if (!index || *index >= state.annotations.size()) return nullptr;
    return std::get_if<annotation::Text>(&state.annotations[*index].kind);
}

// Renders the preview; a failed composition keeps the last picture on screen, and
// its line goes to standard error.
void render(TweakEditor& editor) {
    Status rendered = render_preview(editor.state, editor.services);
    // print_line may be unset, so it is checked before use.
    if (!rendered && editor.services.print_line)
        editor.services.print_line(fmt::format("preview failed: {:#}", rendered.error()));
}

// Effects passed in, such as capture_mouse, are kept and a repaint is added.
TweakEffects rendered_and_repainted(TweakEditor& editor, TweakEffects effects = {}) {
    render(editor);
    effects.repaint = true;
    return effects;
}

// A command's effects for the window; its error goes into the error box here, the
// editor stays open, and the window is handed none.
TweakEffects run_command(TweakEditor& editor, TweakCommand kind, std::size_t index) {
    TweakEffects effects = run_tweak_command(editor.state, editor.services, kind, index);
    // The error is moved out, so the window never receives it. It is shown only when the command
    // does not close and an error box service exists.
    if (std::optional<Error> error = std::exchange(effects.error, std::nullopt)) {
        if (!effects.close && editor.services.show_error_box) editor.services.show_error_box(editor.window, *error);
    }
    return effects;
}

bool typing(const TweakState& state) { return state.editing.has_value(); }

// The capture point under a client point. Over the side panel (x at or right of its
// left edge) the capture's 40-pixel margin does not count: no annotation is started,
// selected, hovered or edited there.
CaptureHit capture_point_off_panel(const TweakState& state, ClientPoint point) {
    CaptureHit hit = tweak_client_to_capture(state, point);
    if (point.x >= tweak_panel_left(state.panel_scale, state.client_width)) hit.inside = false;
    return hit;
}

bool in_slider_grace(const TweakState& state, ClientPoint p) {
    const Rect& s = state.slider;
    // Adds an 8-pixel grace band on every side, half-open. A slider with left 100 accepts x from
    // 92 up to right + 7.
    return s.left - 8 <= p.x && p.x < s.right + 8 && s.top - 8 <= p.y && p.y < s.bottom + 8;
}

void padding_from_x(TweakState& state, std::int32_t x) {
    const std::int32_t span = state.slider.right - state.slider.left;
    // A span under 2 pixels is treated as 1, which avoids a zero or negative divisor.
    const float w = span >= 2 ? float(span) : 1.0f;
    // The fraction of the span from the left edge can fall outside 0..1 once the pointer passes
    // either end, and it goes to padding_from_slider unchanged.
    state.padding = padding_from_slider(float(x - state.slider.left) / w);
}

bool render_due(const TweakEditor& editor) {
    // Limits drag re-renders to one per tweak_drag_render_interval after the last render.
    return editor.services.now() - editor.state.last_render >= tweak_drag_render_interval;
}

TweakEffects start_annotation(TweakEditor& editor, CapturePoint p) {
    TweakState& state = editor.state;
    const std::size_t kind = *state.tool;  // as armed before typing ends
    // Ending the edit can remove an empty text, so the new annotation's index is taken only after
    // it.
    end_text_edit(state);
    state.annotations.push_back(Annotation{.kind = new_payload(kind, p),
                                           .color = std::uint32_t(state.colour_index),
                                           .size = size_factor(state.size_index)});
    const std::size_t added = state.annotations.size() - 1;
    if (kind == tool_text) {
        // A new text starts typing at once with no earlier content to restore, so Esc removes it.
        state.editing = added;
        state.edit_began_with.reset();
        state.selected = added;
        state.caret_on = true;
        editor.pending_high_surrogate = 0;
        return rendered_and_repainted(editor);
    }
    // A step is placed in one click: it is numbered from next_step, selected, and the tool is
    // disarmed.
    if (kind == tool_step) {
        std::get<annotation::Step>(state.annotations[added].kind).number = state.next_step;
        state.next_step += 1;
        state.selected = added;
        state.tool.reset();
        return rendered_and_repainted(editor);
    }
    // Other shapes begin as a zero-length pair of points that tweak_moved stretches and
    // end_gesture keeps or discards.
    state.created = added;
    state.creating = true;
    return {.capture_mouse = true};  // nothing shows until the pointer moves
}

// Esc while typing: a new text goes whatever it holds, and the tool stays armed; a
// text typed into again gets back what it said when that began.
TweakEffects cancel_typing(TweakEditor& editor) {
    TweakState& state = editor.state;
    // Requires editing to be set; tweak_key calls this only while typing.
    const std::size_t edited = *std::exchange(state.editing, std::nullopt);
    // edit_began_with holds the earlier text only for a text reopened by a double-click; it is
    // reset for a new text.
    if (std::optional<std::string> began = std::exchange(state.edit_began_with, std::nullopt)) {
        if (annotation::Text* text = text_at(state, edited)) text->text = std::move(*began);
    } else {
        remove_annotation(state, edited);
    }
    return rendered_and_repainted(editor);
}

}  // namespace

TweakEffects tweak_pressed(TweakEditor& editor, ClientPoint point) {
    TweakState& state = editor.state;
    // The grace band is tested before anything else, so a press near the slider never starts or
    // selects an annotation.
    if (in_slider_grace(state, point)) {
        end_text_edit(state);
        state.slider_dragging = true;
        padding_from_x(state, point.x);
        return rendered_and_repainted(editor, {.capture_mouse = true});
    }
    const CaptureHit hit = capture_point_off_panel(state, point);
    // With a tool armed, a press inside the capture always starts a new annotation, even over an
    // existing one.
    if (state.tool && hit.inside) return start_annotation(editor, hit.point);

    TweakEffects effects;
    // A press elsewhere ends typing, and the render effects are kept while the code below adds to
    // them.
    if (typing(state)) {
        end_text_edit(state);
        effects = rendered_and_repainted(editor);
    }
    if (!hit.inside) return effects;
    const float t = tweak_hit_tolerance(state);
    if (const std::optional<std::size_t> i = hit_annotation(state.annotations, hit.point, t)) {
        Annotation& a = state.annotations[*i];
        normalize_box(a);
        const HandleHit handle = hit_handle(a, hit.point, t);
        state.selected = *i;
        // The drag records its last capture point, so each move applies a delta, along with the
        // handle and corner that were hit.
        state.drag = AnnotationDrag{.index = *i, .last = hit.point, .handle = handle.handle, .corner = handle.corner};
        effects.capture_mouse = true;
        effects.repaint = true;
    } else if (state.selected) {
        state.selected.reset();
        effects.repaint = true;
    }
    return effects;
}

TweakEffects tweak_moved(TweakEditor& editor, ClientPoint point) {
    TweakState& state = editor.state;
    if (state.slider_dragging) {
        padding_from_x(state, point.x);
        return rendered_and_repainted(editor);
    }
    // A handle other than handle_none means an annotation drag is under way.
    if (state.drag.handle != handle_none) {
        const CaptureHit hit = tweak_client_to_capture(state, point);
        // Moves outside the capture are ignored, so the annotation stays where the pointer was
        // last inside.
        if (!hit.inside) return {};
        AnnotationDrag& drag = state.drag;
        // The index is checked again because Ctrl+Z during a drag can remove the annotation.
        if (drag.index && *drag.index < state.annotations.size()) {
            const CapturePoint delta{hit.point.x - drag.last.x, hit.point.y - drag.last.y};
            drag_annotation(state.annotations[*drag.index], drag.handle, drag.corner, hit.point, delta);
        }
        // last advances even when the annotation is gone, so each delta covers only one move.
        drag.last = hit.point;
        return render_due(editor) ? rendered_and_repainted(editor) : TweakEffects{};
    }
    if (state.creating) {
        const CaptureHit hit = tweak_client_to_capture(state, point);
        if (!hit.inside || !state.created || *state.created >= state.annotations.size()) return {};
        const auto p = two_points(state.annotations[*state.created].kind);
        // Nothing is stretched when two_points finds no pair of points in the kind.
        if (!p) return {};
        p->x2 = hit.point.x;
        p->y2 = hit.point.y;
        return render_due(editor) ? rendered_and_repainted(editor) : TweakEffects{};
    }
    const std::optional<std::size_t> control = hit_control(state.controls, point.x, point.y);
    // -1 means no control, the same encoding hovered_control uses.
    const std::int32_t c = control ? std::int32_t(*control) : -1;
    std::optional<std::size_t> hovered;
    // Annotations are hovered only when no tool is armed.
    if (!state.tool) {
        const CaptureHit hit = capture_point_off_panel(state, point);
        if (hit.inside) hovered = hit_annotation(state.annotations, hit.point, tweak_hit_tolerance(state));
    }
    // A repaint is requested only when the hovered control or annotation has changed.
    if (c == state.hovered_control && hovered == state.hovered) return {};
    state.hovered_control = c;
    state.hovered = hovered;
    return {.repaint = true};
}

namespace {

// Ends the gesture under way (the slider, a drag, a new shape) where the pointer was
// last seen, releasing the mouse; none when there is no gesture.
std::optional<TweakEffects> end_gesture(TweakEditor& editor) {
    TweakState& state = editor.state;
    if (state.slider_dragging) {
        state.slider_dragging = false;
        // The slider re-rendered on every move, so ending it needs no render.
        return TweakEffects{.release_mouse = true};
    }
    if (state.drag.handle != handle_none) {
        state.drag = AnnotationDrag{};
        // Throttling may have skipped renders during the drag, so a final render shows the last
        // position.
        return rendered_and_repainted(editor, {.release_mouse = true});
    }
    if (state.creating) {
        state.creating = false;
        const std::optional<std::size_t> created = std::exchange(state.created, std::nullopt);
        // A shape removed while it was drawn (Ctrl+Z) leaves nothing to keep.
        if (created && *created < state.annotations.size()) {
            const auto p = two_points(std::as_const(state.annotations[*created]).kind);
            // A shape under 3 capture pixels on both axes counts as a click: a box from (10,10) to
            // (12,11) is removed.
            if (p && std::fabs(p->x1 - p->x2) < 3.0f && std::fabs(p->y1 - p->y2) < 3.0f) {
                remove_annotation(state, *created);  // a click without a drag adds nothing
            } else {
                // A kept shape disarms the tool and becomes the selection.
                state.tool.reset();
                state.selected = *created;
            }
        }
        return rendered_and_repainted(editor, {.release_mouse = true});
    }
    return std::nullopt;
}

}  // namespace

TweakEffects tweak_released(TweakEditor& editor, ClientPoint point) {
    // A release that ends a gesture never also activates a control.
    if (std::optional<TweakEffects> ended = end_gesture(editor)) return *ended;
    const TweakState& state = editor.state;
    const std::optional<std::size_t> control = hit_control(state.controls, point.x, point.y);
    if (!control) return {};
    const Control c = state.controls[*control];
    // Controls act on release, and the control used is the one under the release point.
    return run_command(editor, c.kind, std::size_t(c.index));
}

TweakEffects tweak_capture_lost(TweakEditor& editor) {
    std::optional<TweakEffects> ended = end_gesture(editor);
    if (!ended) return {};
    ended->release_mouse = false;  // the capture is gone already
    return *ended;
}

TweakEffects tweak_double_clicked(TweakEditor& editor, ClientPoint point) {
    TweakState& state = editor.state;
    // Double-click editing works only with no tool armed, and only on text annotations.
    if (state.tool) return {};
    const CaptureHit hit = capture_point_off_panel(state, point);
    if (!hit.inside) return {};
    const std::optional<std::size_t> i = hit_annotation(state.annotations, hit.point, tweak_hit_tolerance(state));
    if (!i || text_at(state, *i) == nullptr) return {};
    // Drops the drag that the first click of the double-click started, and the mouse is released
    // with it.
    state.drag = AnnotationDrag{};
    // The current text is kept so that Esc can restore it.
    state.edit_began_with = text_at(state, *i)->text;
    state.editing = *i;
    state.selected = *i;
    state.caret_on = true;
    editor.pending_high_surrogate = 0;
    return rendered_and_repainted(editor, {.release_mouse = true});
}

TweakEffects tweak_key(TweakEditor& editor, std::uint32_t vk, TweakModifiers modifiers) {
    TweakState& state = editor.state;
    // Ctrl+Z works even while typing and removes the last annotation. Unlike the Undo command, it
    // leaves next_step unchanged.
    if (vk == 'Z' && modifiers.ctrl && !modifiers.alt) {
        end_text_edit(state);
        if (!state.annotations.empty()) remove_annotation(state, state.annotations.size() - 1);
        state.selected.reset();
        state.hovered.reset();
        return rendered_and_repainted(editor);
    }
    if (typing(state)) {
        // While typing, only Return and Esc act here; characters arrive through tweak_char.
        if (vk == tweak_vk_return) {
            end_text_edit(state);
            return rendered_and_repainted(editor);
        }
        if (vk == tweak_vk_escape) return cancel_typing(editor);
        return {};
    }
    switch (vk) {
    // Return outside typing copies and closes, like the Copy control.
    case tweak_vk_return: return run_command(editor, TweakCommand::CopyAndClose, 0);
    case tweak_vk_escape: return tweak_close_requested(editor);
    case tweak_vk_delete: {
        if (!state.selected) return {};
        const std::size_t selected = *std::exchange(state.selected, std::nullopt);
        remove_annotation(state, selected);  // out of range removes nothing
        state.hovered.reset();
        return rendered_and_repainted(editor);
    }
    default: break;
    }
    if (modifiers.ctrl || modifiers.alt) return {};  // no shortcut under Ctrl, Alt or AltGr
    switch (vk) {
    case 'A': return run_command(editor, TweakCommand::ToggleTool, tool_arrow);
    case 'R': return run_command(editor, TweakCommand::ToggleTool, tool_line);
    case 'T': return run_command(editor, TweakCommand::ToggleTool, tool_box);
    case 'B': return run_command(editor, TweakCommand::ToggleTool, tool_oval);
    case '1':
    case '2':
    case '3':
    // Keys 1 to 4 map to colour indices 0 to 3.
    case '4': return run_command(editor, TweakCommand::SetColour, vk - '1');
    default: return {};
    }
}

TweakEffects tweak_char(TweakEditor& editor, char16_t unit) {
    TweakState& state = editor.state;
    // Any character shows the caret.
    state.caret_on = true;
    if (!typing(state)) {
        // Outside typing the pending surrogate is cleared, so a stray half cannot reach a later
        // edit.
        editor.pending_high_surrogate = 0;
        return {};
    }
    if (annotation::Text* text = text_at(state, state.editing))
        type_unit(text->text, editor.pending_high_surrogate, unit);
    return rendered_and_repainted(editor);
}

TweakEffects tweak_caret_timer(TweakEditor& editor) {
    TweakState& state = editor.state;
    if (!typing(state)) {
        // Outside typing the caret stays on, so a later edit starts with it visible.
        state.caret_on = true;
        return {};
    }
    state.caret_on = !state.caret_on;
    return rendered_and_repainted(editor);
}

TweakEffects tweak_resized(TweakEditor& editor, std::int32_t width, std::int32_t height) {
    TweakState& state = editor.state;
    // A zero size, as for a minimized window, keeps the old layout.
    if (width == 0 || height == 0) return {};
    state.client_width = width;
    state.client_height = height;
    // The layout depends on ui_scale, the client size and the number of matte styles. panel_scale
    // is kept for the off-panel test.
    TweakLayout layout = layout_tweak_controls(state.ui_scale, width, height, state.matte_styles.size());
    state.controls = std::move(layout.controls);
    state.preview_area = layout.preview_area;
    state.slider = layout.slider;
    state.panel_scale = layout.panel_scale;
    return {.repaint = true};  // the picture is only fitted anew
}

TweakCursor tweak_cursor(const TweakState& state, ClientPoint point) {
    auto by_handle = [](HandleHit h) {
        switch (h.handle) {
        case handle_start:
        case handle_end: return TweakCursor::Cross;
        case handle_body: return TweakCursor::SizeAll;
        // Corners 0 and 2 get the NW-SE cursor, and the other corners the NE-SW one.
        case handle_corner: return h.corner == 0 || h.corner == 2 ? TweakCursor::SizeNwse : TweakCursor::SizeNesw;
        default: return TweakCursor::Arrow;
        }
    };
    const CaptureHit hit = capture_point_off_panel(state, point);
    // Precedence: an armed tool over the capture, then an active drag, then whatever is under the
    // pointer.
    if (state.tool && hit.inside) return TweakCursor::Cross;
    if (state.drag.handle != handle_none) return by_handle({state.drag.handle, state.drag.corner});
    if (!hit.inside) return TweakCursor::Arrow;
    const float t = tweak_hit_tolerance(state);
    const std::optional<std::size_t> i = hit_annotation(state.annotations, hit.point, t);
    if (!i) return TweakCursor::Arrow;
    return by_handle(hit_handle(state.annotations[*i], hit.point, t));
}

TweakEffects tweak_close_requested(TweakEditor& editor) {
    TweakState& state = editor.state;
    if (state.asking) return {};  // the question is open already
    // With no changes, or with no confirm service, the editor closes at once.
    if (!tweak_has_changes(state) || !editor.services.confirm_discard) return {.close = true};
    // asking stays set while the dialog is open, so a second close request made meanwhile returns
    // at the check above.
    state.asking = true;
    const bool discard = editor.services.confirm_discard(editor.window);
    state.asking = false;
    if (discard) return {.close = true};
    return {};
}

TweakEffects tweak_reshoot(TweakEditor& editor) {
    TweakState& state = editor.state;
    // reshooting blocks a second overlay from starting while one is running.
    if (state.reshooting || !editor.services.run_overlay) return {};
    state.reshooting = true;
    Result<std::optional<OverlayResult>> overlay = editor.services.run_overlay();
    state.reshooting = false;
    // The editor closes only when the overlay produced a result; a cancel or an error brings it
    // back to the foreground instead.
    if (overlay && *overlay) {
        state.outcome = std::move(**overlay);  // a previous one is dropped
        return {.close = true};
    }
    return {.foreground = true};  // a failure's error is discarded
}
