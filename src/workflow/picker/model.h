#pragma once
// The picker's decisions, free of the platform: its answer (PickerOutcome), the
// keys, hover and clicks, the deactivation rule and the re-shoot guard. The window
// procedure decodes a message, calls one of these handlers and carries out the
// effects it returns (repaint, finish with an outcome, run the overlay).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "workflow/overlay/overlay.h"
#include "workflow/picker/layout.h"

// The picker's answer; the variant order is fixed.
struct PickerOutcome {
    struct Pick {
        std::size_t index = 0;
    };
    // Use the style and open the file afterwards.
    struct Edit {
        std::size_t index = 0;
    };
    struct Cancel {};
    struct Tweak {
        std::size_t index = 0;
    };
    struct Pin {};
    struct CopyText {};
    // A new selection from the overlay, run again from the picker.
    struct Reshoot {
        OverlayResult result;
    };
    std::variant<Pick, Edit, Cancel, Tweak, Pin, CopyText, Reshoot> value;
};

struct PickerModel {
    // Hit rectangles of the tiles (each image's slot), in style order (at least one).
    std::vector<PickerTileRect> tiles;
    std::optional<PickerOutcome> outcome;
    std::chrono::steady_clock::time_point opened_at;
    std::int32_t selected = 0;
    // True while a re-shoot runs the overlay.
    bool busy = false;
};

// What the window does after a handler.
struct PickerEffects {
    bool repaint = false;  // InvalidateRect of the whole client, no erasing
    // End the picker with this answer (finish_picker): stored, then DestroyWindow.
    std::optional<PickerOutcome> finish = std::nullopt;
    // Run the overlay for a re-shoot (snip_again).
    bool snip_again = false;
};

// Virtual-key codes the picker reacts to.
inline constexpr std::uint32_t picker_vk_return = 0x0D;
inline constexpr std::uint32_t picker_vk_escape = 0x1B;
inline constexpr std::uint32_t picker_vk_left = 0x25;
inline constexpr std::uint32_t picker_vk_right = 0x27;
inline constexpr std::uint32_t picker_vk_snapshot = 0x2C;

// Deactivation within this long after opening (the focus change right after the
// window appears) leaves the picker open.
inline constexpr std::chrono::milliseconds picker_deactivation_grace{501};

// WM_KEYDOWN with the virtual-key code; modifiers are not looked at.
PickerEffects picker_key(PickerModel& model, std::uint32_t vk);
// WM_KEYUP: PrtScn shoots again.
PickerEffects picker_key_up(const PickerModel& model, std::uint32_t vk);
// The tile whose image or label band (22 px below it) holds the point.
std::optional<std::size_t> picker_hit_tile(const PickerModel& model, std::int32_t x, std::int32_t y);
// WM_MOUSEMOVE: a tile under the pointer becomes the selected one.
PickerEffects picker_moved(PickerModel& model, std::int32_t x, std::int32_t y);
// WM_LBUTTONUP: a tile under the point is picked.
PickerEffects picker_released(const PickerModel& model, std::int32_t x, std::int32_t y);
// The window lost activation at now.
PickerEffects picker_deactivated(const PickerModel& model, std::chrono::steady_clock::time_point now);

// Stores the answer, replacing an earlier one.
void store_picker_outcome(PickerModel& model, PickerOutcome outcome);

// Re-shoot guard: false (do nothing) while the overlay already runs for one; else
// marks the model busy.
bool begin_snip_again(PickerModel& model);
// The overlay run for a re-shoot ended: a selection finishes the picker with
// Reshoot; a cancel or an error (dropped) gives nothing, and the picker comes back
// to the front.
std::optional<PickerOutcome> end_snip_again(PickerModel& model, Result<std::optional<OverlayResult>> overlay);
