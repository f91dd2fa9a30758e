#include "workflow/overlay/shade.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>

TEST(OverlayShade, Tables) {
    const ShadeTable dim = make_shade_table(overlay_dim_factor);
    EXPECT_EQ(dim[0], 0);
    EXPECT_EQ(dim[255], 107);
    // Single precision: 50 * 0.42f rounds to exactly 21, 150 * 0.42f stays below 63.
    EXPECT_EQ(dim[50], 21);
    EXPECT_EQ(dim[150], 62);
    EXPECT_EQ(dim[100], 42);
    const ShadeTable bright = make_shade_table(1.0f);
    for (int v = 0; v < 256; ++v) ASSERT_EQ(bright[std::size_t(v)], v);
    // Factors past the byte range clamp instead of wrapping.
    EXPECT_EQ(make_shade_table(2.0f)[200], 255);
    EXPECT_EQ(make_shade_table(-1.0f)[200], 0);
}

// The one-pass copies equal the plain table reading byte for byte: widths that do
// not fill a block, and a canvas large enough to be split across threads.
TEST(OverlayShade, BothCopiesMatchTheReference) {
    struct Size {
        std::uint32_t width, height;
    };
    std::mt19937 random(3);
    for (Size size : {Size{1, 1}, Size{7, 3}, Size{1025, 2}, Size{1031, 600}, Size{2, 1'100'003 / 2}}) {
        RasterImage canvas = blank_raster(size.width, size.height);
        for (auto& byte : canvas.pixels) byte = std::uint8_t(random());
        const std::size_t bytes = canvas.pixels.size();
        std::vector<std::uint8_t> dim(bytes, 0xAA), bright(bytes, 0xAA);
        make_shaded_copies(canvas, dim.data(), bright.data());
        std::vector<std::uint8_t> want_dim(bytes), want_bright(bytes);
        shade_copy_reference(canvas, overlay_dim_factor, want_dim.data());
        shade_copy_reference(canvas, 1.0f, want_bright.data());
        EXPECT_EQ(dim, want_dim) << size.width << "x" << size.height;
        EXPECT_EQ(bright, want_bright) << size.width << "x" << size.height;
    }
}

TEST(OverlayShade, PixelLayoutIsBgrWithOpaqueFourthByte) {
    RasterImage canvas = blank_raster(1, 1);
    canvas.pixels = {255, 100, 10, 0};  // R, G, B, transparent
    std::uint8_t dim[4], bright[4];
    make_shaded_copies(canvas, dim, bright);
    EXPECT_EQ(std::vector<std::uint8_t>(bright, bright + 4), (std::vector<std::uint8_t>{10, 100, 255, 255}));
    EXPECT_EQ(std::vector<std::uint8_t>(dim, dim + 4), (std::vector<std::uint8_t>{4, 42, 107, 255}));
}
