/*
 * Turns the picker's keys, pointer moves, releases and loss of focus into PickerEffects, changing
 * only the model and leaving every window call to the caller. A handler that ends the picker
 * returns its answer in finish; a handler that changes the selection asks for a repaint.
 * begin_snip_again and end_snip_again bracket one overlay run through the busy flag, which also
 * stops deactivation from cancelling while that run holds the focus.
 */
#include "workflow/picker/model.h"

#include <utility>

namespace {

// Effects that only end the picker; repaint and snip_again stay false.
PickerEffects finish(PickerOutcome outcome) {
    PickerEffects effects;
    effects.finish = std::move(outcome);
    return effects;
}

std::size_t selected_index(const PickerModel& model) { return static_cast<std::size_t>(model.selected); }

}  // namespace

PickerEffects picker_key(PickerModel& model, std::uint32_t vk) {
    const auto n = static_cast<std::int32_t>(model.tiles.size());
    // Only the low 16 bits are compared, so higher bits in the argument are ignored.
    switch (vk & 0xFFFF) {
    case picker_vk_return: return finish({PickerOutcome::Pick{selected_index(model)}});
    case picker_vk_escape: return finish({PickerOutcome::Cancel{}});
    case picker_vk_left:
        // No tiles: nothing to move to, and the modulo below would divide by zero.
        if (n == 0) return {};
        // C++ % keeps the dividend's sign, so n is added before the second modulo. Example:
        // selected 0, n 3 gives (-1 % 3 + 3) % 3 = 2, wrapping to the last tile.
        model.selected = ((model.selected - 1) % n + n) % n;
        return {.repaint = true};
    case picker_vk_right:
        if (n == 0) return {};
        model.selected = (model.selected + 1) % n;
        return {.repaint = true};
    case 'C': return finish({PickerOutcome::CopyText{}});
    case 'E': return finish({PickerOutcome::Edit{selected_index(model)}});
    case 'P': return finish({PickerOutcome::Pin{}});
    case 'T': return finish({PickerOutcome::Tweak{selected_index(model)}});
    default: break;
    }
    std::uint32_t key = vk & 0xFFFF;
    // Keys '1'..'9' pick tiles 0..8. Example: '3' gives k = 2, which picks only when there are at
    // least three tiles and is otherwise ignored.
    if (key >= 0x31 && key <= 0x39) {
        std::size_t k = key - 0x31;
        if (k < model.tiles.size()) return finish({PickerOutcome::Pick{k}});
    }
    return {};
}

PickerEffects picker_key_up(const PickerModel&, std::uint32_t vk) {
    return {.snip_again = (vk & 0xFFFF) == picker_vk_snapshot};
}

std::optional<std::size_t> picker_hit_tile(const PickerModel& model, std::int32_t x, std::int32_t y) {
    for (std::size_t i = 0; i < model.tiles.size(); ++i) {
        const PickerTileRect& t = model.tiles[i];
        // Half-open bounds; the bottom reaches 22 px past the image so that the label band counts
        // too.
        if (t.x <= x && x < t.x + t.width && t.y <= y && y < t.y + t.height + 22) return i;
    }
    return std::nullopt;
}

PickerEffects picker_moved(PickerModel& model, std::int32_t x, std::int32_t y) {
    std::optional<std::size_t> hit = picker_hit_tile(model, x, y);
    // Moving within the already selected tile changes nothing and costs no repaint.
    if (!hit || *hit == selected_index(model)) return {};
    model.selected = static_cast<std::int32_t>(*hit);
    return {.repaint = true};
}

PickerEffects picker_released(const PickerModel& model, std::int32_t x, std::int32_t y) {
    std::optional<std::size_t> hit = picker_hit_tile(model, x, y);
    if (!hit) return {};
    return finish({PickerOutcome::Pick{*hit}});
}

PickerEffects picker_deactivated(const PickerModel& model, std::chrono::steady_clock::time_point now) {
    // Ignored once an answer is stored, or while a re-shoot's overlay has taken the focus.
    if (model.outcome || model.busy) return {};
    // Whole milliseconds, as the grace period is counted.
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - model.opened_at);
    // Example: deactivation 500 ms after opening leaves the picker open; at 501 ms it cancels.
    if (elapsed < picker_deactivation_grace) return {};
    return finish({PickerOutcome::Cancel{}});
}

void store_picker_outcome(PickerModel& model, PickerOutcome outcome) { model.outcome = std::move(outcome); }

bool begin_snip_again(PickerModel& model) {
    if (model.busy) return false;
    model.busy = true;
    return true;
}

std::optional<PickerOutcome> end_snip_again(PickerModel& model, Result<std::optional<OverlayResult>> overlay) {
    // Cleared before the result is read, so a cancelled or failed overlay still lets a later
    // re-shoot begin.
    model.busy = false;
    // An error and a cancelled overlay both give nothing.
    if (!overlay || !*overlay) return std::nullopt;
    return PickerOutcome{PickerOutcome::Reshoot{std::move(**overlay)}};
}
