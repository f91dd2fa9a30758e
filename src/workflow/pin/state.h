#pragma once
// One pin's state and the decisions its window procedure asks for: the resize and
// wheel zoom, the kept aspect, what a paint draws, the keys and the context menu.
// The procedure decodes a message, calls one of these and carries out the answer.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "core/base/raster.h"
#include "workflow/pin/geometry.h"

struct PinState {
    // The capture as 32-bit top-down DIB words, 0xFFRRGGBB (bytes B, G, R, 255 in
    // memory): converted once so that every repaint is one stretched copy.
    std::vector<std::uint32_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Displayed size / capture size.
    float zoom = 1.0f;
    // The palette's accent (COLORREF) when the pin was made: the border's colour.
    std::uint32_t accent = 0;
};

// The state of a new pin of the capture (its alpha dropped). Fails with "nothing to
// pin: the capture is empty" for a capture without pixels.
Result<PinState> make_pin_state(const RasterImage& capture, float zoom, std::uint32_t accent);

// The capture back as a picture (R, G, B, 255), for "Copy image".
RasterImage pin_image(const PinState& state);

// The client became client_width wide (also after a wheel step): the zoom follows the
// width. True when it did (from 3 px on) and the whole window must be repainted.
bool pin_resized(PinState& state, std::uint32_t client_width);

// One wheel notch: the new zoom and the window size to set (the pin keeps its
// top-left corner).
struct PinSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const PinSize&, const PinSize&) = default;
};
PinSize pin_wheel(PinState& state, std::int32_t wheel_delta);

// Esc closes the pin; other keys do nothing.
inline constexpr std::uint32_t pin_vk_escape = 0x1B;
bool pin_closes_on_key(std::uint32_t vk);

// The context menu's items; the numbers are the menu identifiers TrackPopupMenu
// returns (0 when the menu is dismissed).
enum class PinCommand : std::uint32_t { None = 0, CopyImage = 1, Close = 2, CloseAll = 3 };
struct PinMenuItem {
    PinCommand command;
    std::u16string_view label;
};
inline constexpr std::array<PinMenuItem, 3> pin_menu_items{{
    {PinCommand::CopyImage, u"Copy image"},
    {PinCommand::Close, u"Close"},
    {PinCommand::CloseAll, u"Close all pins"},
}};
// An identifier from the menu; anything unknown is None.
PinCommand pin_command(std::uint32_t id);
