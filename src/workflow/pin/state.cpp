/*
 * Builds a pin's state from a capture and answers the window procedure's handlers with effects to
 * carry out. The zoom is the only field the handlers change. Pixels are packed once by dib_words
 * and unpacked again by pin_image.
 */
#include "workflow/pin/state.h"

#include "workflow/picker/tiles.h"

Result<PinState> make_pin_state(const RasterImage& capture, float zoom, std::uint32_t accent) {
    if (capture.empty()) return fail("nothing to pin: the capture is empty");
    return PinState{
        .pixels = dib_words(capture),
        .width = capture.width,
        .height = capture.height,
        .zoom = zoom,
        .accent = accent,
    };
}

RasterImage pin_image(const PinState& state) {
    RasterImage image = blank_raster(state.width, state.height);
    std::uint8_t* p = image.pixels.data();
    for (std::uint32_t word : state.pixels) {
        // This is the inverse of dib_words: bytes 0 to 2 get R, G and B, and alpha becomes 255.
        p[0] = std::uint8_t(word >> 16);
        p[1] = std::uint8_t(word >> 8);
        p[2] = std::uint8_t(word);
        p[3] = 255;
        p += 4;
    }
    return image;
}

PinEffects pin_resized(PinState& state, std::uint32_t client_width) {
    std::optional<float> zoom = pin_resized_zoom(client_width, state.width);
    // Below 3 px the state stays unchanged and no effect is returned.
    if (!zoom) return {};
    state.zoom = *zoom;
    return {.repaint = true};
}

PinEffects pin_wheel(PinState& state, std::int32_t wheel_delta) {
    state.zoom = pin_wheel_zoom(state.zoom, wheel_delta);
    // The resize follows from the new zoom through pin_window_side. For example, a capture 400
    // wide at zoom 1.1 gives a window 442 wide.
    return {.repaint = true,
            .resize = PinSize{pin_window_side(state.width, state.zoom), pin_window_side(state.height, state.zoom)}};
}

PinEffects pin_key(std::uint32_t vk) { return {.close = vk == pin_vk_escape}; }

PinCommand pin_command(std::uint32_t id) {
    // Id 0 and any id not in the list fall through to None.
    for (const PinMenuItem& item : pin_menu_items)
        if (std::uint32_t(item.command) == id) return item.command;
    return PinCommand::None;
}
