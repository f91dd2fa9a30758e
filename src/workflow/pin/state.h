#pragma once
// One pin's state and the decisions its window procedure asks for: the resize and
// wheel zoom, the kept aspect, what a paint draws, the keys and the context menu.
// The procedure decodes a message, calls one of these and carries out the effects
// it returns.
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

// A window size in pixels.
struct PinSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const PinSize&, const PinSize&) = default;
};

// What the window does after a handler.
struct PinEffects {
    // InvalidateRect of the whole window, with erasing: every pin repaint erases.
    bool repaint = false;
    bool close = false;  // DestroyWindow
    // SetWindowPos to this window size, keeping the top-left corner; before the repaint.
    std::optional<PinSize> resize = std::nullopt;
    friend bool operator==(const PinEffects&, const PinEffects&) = default;
};

// WM_SIZE: the client became client_width wide (also after a wheel step), and the
// zoom follows the width from 3 px on, repainting the whole window.
PinEffects pin_resized(PinState& state, std::uint32_t client_width);

// WM_MOUSEWHEEL, one notch: the new zoom, and the window resized to it (the pin
// keeps its top-left corner) and repainted.
PinEffects pin_wheel(PinState& state, std::int32_t wheel_delta);

// WM_KEYDOWN: Esc closes the pin; other keys do nothing.
inline constexpr std::uint32_t pin_vk_escape = 0x1B;
PinEffects pin_key(std::uint32_t vk);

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
