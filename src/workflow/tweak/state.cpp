/*
 * Builds and maintains the tweak editor's state. make_tweak_state fills the record and takes its
 * reduced preview from make_tweak_preview. remove_annotation deletes one annotation and shifts
 * every stored index that pointed past it, and end_text_edit closes typing and drops a caption
 * left empty. tweak_has_changes compares the current matte choices with the opened_* copies taken
 * at creation. The lookup helpers clamp an index into its table, so an index out of range yields
 * the last entry.
 */
#include "workflow/tweak/state.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "core/annotate/raster.h"
#include "core/base/resample.h"

namespace {

// Shifts one stored index after annotation i was removed.
void shift_after_removal(std::optional<std::size_t>& stored, std::size_t i) {
    if (!stored) return;
    // Example with i = 2: a stored 2 becomes none, a stored 5 becomes 4, and a stored 1 stays 1.
    if (*stored == i) {
        stored.reset();
    } else if (*stored > i) {
        --*stored;
    }
}

}  // namespace

TweakPreview make_tweak_preview(const RasterImage& capture) {
    const std::uint32_t larger = std::max(capture.width, capture.height);
    // A 3000 x 2000 capture gives 1200 / 3000 = 0.4; a 900-wide one gives min(1.33, 1) = 1 and is
    // returned as a copy. A capture with both sides 0 takes scale 1, so there is no division by
    // zero.
    const float scale = larger == 0 ? 1.0f : std::fmin(1200.0f / float(larger), 1.0f);
    if (scale >= 1.0f) return {capture, 1.0f};
    const auto side = [&](std::uint32_t length) {
        // Each side is truncated and then raised to at least 1: at scale 0.4 a 3000 x 1 capture
        // would otherwise get height 0.
        return std::uint32_t(std::max(truncate_coordinate(float(length) * scale), 1));
    };
    return {resize_image(capture, side(capture.width), side(capture.height), ResampleFilter::Triangle), scale};
}

TweakState make_tweak_state(RasterImage capture, std::vector<MatteStyle> styles, std::size_t start_style,
                            float ui_scale, std::int32_t client_width, std::int32_t client_height,
                            const Palette& palette, TweakClock::time_point now) {
    TweakState state;
    TweakPreview preview = make_tweak_preview(capture);
    state.capture = std::move(capture);
    state.preview = std::move(preview.image);
    state.preview_scale = preview.scale;
    state.matte_styles = std::move(styles);
    state.style_index = start_style;
    state.opened_style_index = start_style;
    // The opened_* copies are taken from the defaults just set, so a fresh state reports no
    // changes in tweak_has_changes.
    state.opened_aspect_index = state.aspect_index;
    state.opened_padding = state.padding;
    state.ui_scale = ui_scale;
    state.panel_scale = ui_scale;
    state.font_scale = ui_scale;
    state.client_width = client_width;
    state.client_height = client_height;
    state.palette = palette;
    state.last_render = now;
    return state;
}

void remove_annotation(TweakState& state, std::size_t i) {
    if (i >= state.annotations.size()) return;
    state.annotations.erase(state.annotations.begin() + std::ptrdiff_t(i));
    shift_after_removal(state.editing, i);
    // Once editing names no text, there is nothing to give the starting text back to, so it is
    // cleared as well.
    if (!state.editing) state.edit_began_with.reset();
    shift_after_removal(state.selected, i);
    shift_after_removal(state.hovered, i);
    shift_after_removal(state.drag.index, i);
    shift_after_removal(state.created, i);
}

void end_text_edit(TweakState& state) {
    // editing is cleared first, so a removal below finds it already none and does not shift it.
    const std::optional<std::size_t> edited = std::exchange(state.editing, std::nullopt);
    state.edit_began_with.reset();
    if (!edited) return;
    if (*edited < state.annotations.size()) {
        const auto* text = std::get_if<annotation::Text>(&state.annotations[*edited].kind);
        if (text != nullptr && text->text.empty()) {
            // The early return skips the tool reset, so the armed Text tool stays ready for
            // another caption.
            remove_annotation(state, *edited);
            return;
        }
    }
    state.tool.reset();
}

bool tweak_has_changes(const TweakState& state) {
    if (state.style_index != state.opened_style_index || state.aspect_index != state.opened_aspect_index ||
        std::bit_cast<std::uint32_t>(state.padding) != std::bit_cast<std::uint32_t>(state.opened_padding))
        return true;
    for (std::size_t i = 0; i < state.annotations.size(); ++i) {
        const auto* text = std::get_if<annotation::Text>(&state.annotations[i].kind);
        // Only a Text being typed into, begun new (no edit_began_with) and still empty is skipped;
        // any other annotation counts as a change at once.
        const bool new_and_empty =
            state.editing == i && !state.edit_began_with && text != nullptr && text->text.empty();
        if (!new_and_empty) return true;
    }
    return false;
}

float size_factor(std::uint64_t size_index) {
    // With three factors, index 7 clamps to 2 and gives 1.4.
    return size_factors[std::min<std::uint64_t>(size_index, size_factors.size() - 1)];
}

const MatteStyle& chosen_style(const TweakState& state) {
    // This relies on matte_styles never being empty; with no styles, size() - 1 wraps around and
    // the index points past the end.
    return state.matte_styles[std::min<std::uint64_t>(state.style_index, state.matte_styles.size() - 1)];
}

const AspectChoice& chosen_aspect(const TweakState& state) {
    return aspect_choices[std::min<std::uint64_t>(state.aspect_index, aspect_choices.size() - 1)];
}
