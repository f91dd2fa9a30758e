/*
 * Tests the pin's state: make_pin_state turns an RGBA capture into opaque BGRA pixels, and
 * pin_image turns them back. pin_wheel and pin_resized move the zoom and report repaint or resize
 * effects. Keys and menu ids map to effects and commands, and the pin window list keeps its order
 * and removes duplicates.
 */
#include "workflow/pin/state.h"

#include <gtest/gtest.h>

#include <cstring>

#include "workflow/pin/list.h"

namespace {

// 3 x 2 pixels with distinct channels and alphas that are not 255.
RasterImage sample() {
    RasterImage image = blank_raster(3, 2);
    // Bytes 10, 17, 24 and so on up to 171 are all different, so a swapped channel shows; each
    // alpha, such as 31 for the first pixel, is below 255.
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = std::uint8_t(10 + i * 7);
    return image;
}

TEST(PinState, PixelsBecomeDibBytesAndComeBackOpaque) {
    const RasterImage capture = sample();
    Result<PinState> state = make_pin_state(capture, 0.5f, 0x00FAA560);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->width, 3u);
    EXPECT_EQ(state->height, 2u);
    EXPECT_EQ(state->zoom, 0.5f);
    EXPECT_EQ(state->accent, 0x00FAA560u);
    // One 32-bit element per pixel: 3 x 2 gives 6, copied out below as 24 bytes.
    ASSERT_EQ(state->pixels.size(), 6u);
    // In memory: B, G, R, 255 per pixel, as a top-down DIB holds them.
    std::uint8_t bytes[24];
    std::memcpy(bytes, state->pixels.data(), sizeof bytes);
    for (std::size_t p = 0; p < 6; ++p) {
        const std::uint8_t* rgba = capture.pixels.data() + p * 4;
        EXPECT_EQ(bytes[p * 4 + 0], rgba[2]);
        EXPECT_EQ(bytes[p * 4 + 1], rgba[1]);
        EXPECT_EQ(bytes[p * 4 + 2], rgba[0]);
        EXPECT_EQ(bytes[p * 4 + 3], 255);
    }
    RasterImage expected = capture;
    for (std::size_t p = 0; p < 6; ++p) expected.pixels[p * 4 + 3] = 255;
    // pin_image returns the capture in RGBA order with every alpha raised to 255.
    EXPECT_EQ(pin_image(*state), expected);
}

TEST(PinState, EmptyCaptureIsRefused) {
    // A zero width is empty even with a height of 5.
    Result<PinState> state = make_pin_state(blank_raster(0, 5), 1.0f, 0);
    ASSERT_FALSE(state);
    EXPECT_EQ(one_line(state.error()), "nothing to pin: the capture is empty");
}

TEST(PinState, WheelSetsZoomAndWindowSizeThenResizeFollowsTheWidth) {
    PinState state = *make_pin_state(blank_raster(400, 300), 1.0f, 0);
    // trunc(440.00001) + 2, trunc(330.00001) + 2
    EXPECT_EQ(pin_wheel(state, 120), (PinEffects{.repaint = true, .resize = PinSize{442, 332}}));
    EXPECT_EQ(state.zoom, 1.1f);
    // The WM_SIZE that follows: the zoom from the client width.
    EXPECT_EQ(pin_resized(state, 442), (PinEffects{.repaint = true}));
    // The client width 442 less the 2-pixel border gives 440 / 400, which replaces 1.1f.
    EXPECT_EQ(state.zoom, 440.0f / 400.0f);
    EXPECT_EQ(pin_wheel(state, -120), (PinEffects{.repaint = true, .resize = PinSize{402, 302}}));
    // The minimum window size clamps a small zoom; the width then decides it.
    EXPECT_EQ(pin_resized(state, 60), (PinEffects{.repaint = true}));
    EXPECT_EQ(state.zoom, 58.0f / 400.0f);
    // A width of 2 leaves no image, so nothing happens and the zoom stays.
    EXPECT_EQ(pin_resized(state, 2), PinEffects{});
    EXPECT_EQ(state.zoom, 58.0f / 400.0f);
}

TEST(PinState, KeysAndMenu) {
    EXPECT_EQ(pin_key(0x1B), (PinEffects{.close = true}));
    EXPECT_EQ(pin_key(0x0D), PinEffects{});
    EXPECT_EQ(pin_key(0x51), PinEffects{});
    ASSERT_EQ(pin_menu_items.size(), 3u);
    EXPECT_EQ(pin_menu_items[0].label, u"Copy image");
    EXPECT_EQ(pin_menu_items[1].label, u"Close");
    EXPECT_EQ(pin_menu_items[2].label, u"Close all pins");
    // Menu commands are numbered 1 to 3 in menu order, which leaves 0 for a dismissed menu.
    for (std::uint32_t id = 0; id < 3; ++id) EXPECT_EQ(std::uint32_t(pin_menu_items[id].command), id + 1);
    EXPECT_EQ(pin_command(0), PinCommand::None);  // dismissed
    EXPECT_EQ(pin_command(3), PinCommand::CloseAll);
    EXPECT_EQ(pin_command(4), PinCommand::None);
}

TEST(PinList, KeepsCreationOrderAndRemovesEveryCopy) {
    const auto a = WindowHandle(0x10), b = WindowHandle(0x20), c = WindowHandle(0x30);
    add_pin_window(a);
    add_pin_window(b);
    // Adding a handle twice keeps both entries.
    add_pin_window(a);
    add_pin_window(c);
    EXPECT_EQ(pin_windows(), (std::vector<WindowHandle>{a, b, a, c}));
    remove_pin_window(a);
    EXPECT_EQ(pin_windows(), (std::vector<WindowHandle>{b, c}));
    // Closing from a copy: removals during the walk leave the copy whole.
    const std::vector<WindowHandle> copy = pin_windows();
    // Walks a copy, since each removal shrinks the live list.
    for (WindowHandle w : copy) remove_pin_window(w);
    EXPECT_EQ(copy.size(), 2u);
    EXPECT_TRUE(pin_windows().empty());
}

}  // namespace
