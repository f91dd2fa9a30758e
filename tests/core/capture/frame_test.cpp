#include "core/capture/frame.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CropFrame, ClampsContentToAtLeastOnePixelAndAtMostTheTexture) {
    struct Case {
        std::int32_t content_w, content_h;
        std::uint32_t texture_w, texture_h;
        FrameCrop expected;
    };
    const Case cases[] = {
        {640, 480, 640, 480, {640, 480}},  // content fills the texture
        {300, 200, 640, 480, {300, 200}},  // window shrank: only the content
        {0, 0, 640, 480, {1, 1}},          // nothing to show still gives one pixel
        {-5, 10, 640, 480, {1, 10}},       // a negative side counts as zero
        {700, 900, 640, 480, {640, 480}},  // content larger than the texture
        {700, 100, 640, 480, {640, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(crop_frame(c.content_w, c.content_h, c.texture_w, c.texture_h), c.expected)
            << c.content_w << "x" << c.content_h << " in " << c.texture_w << "x" << c.texture_h;
    }
}

TEST(ImageFromMappedFrame, PaddedRowsBecomeTightRgba) {
    // Two rows of a 3-pixel-wide texture, 16 bytes per row (4 bytes of padding
    // filled with 0xEE), content 2 x 2: the crop, the pitch and the swap together.
    const std::vector<std::uint8_t> mapped = {
        10, 20, 30, 255, 11, 21, 31, 128, 99, 99, 99, 99, 0xEE, 0xEE, 0xEE, 0xEE,
        12, 22, 32, 0,   13, 23, 33, 7,   99, 99, 99, 99, 0xEE, 0xEE, 0xEE, 0xEE,
    };
    FrameCrop crop = crop_frame(2, 2, 3, 2);
    Result<RasterImage> image = image_from_mapped_frame(mapped.data(), 16, crop);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 2u);
    EXPECT_EQ(image->height, 2u);
    const std::vector<std::uint8_t> expected = {
        30, 20, 10, 255, 31, 21, 11, 128, 32, 22, 12, 0, 33, 23, 13, 7,
    };
    EXPECT_EQ(image->pixels, expected);
}

TEST(ImageFromMappedFrame, EmptyContentGivesTheTopLeftPixel) {
    const std::vector<std::uint8_t> mapped = {1, 2, 3, 4, 5, 6, 7, 8};
    Result<RasterImage> image = image_from_mapped_frame(mapped.data(), 8, crop_frame(0, 0, 2, 1));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 1u);
    EXPECT_EQ(image->height, 1u);
    EXPECT_EQ(image->pixels, (std::vector<std::uint8_t>{3, 2, 1, 4}));
}

TEST(SwapBlueRed, LeavesGreenAndAlphaAlone) {
    std::vector<std::uint8_t> pixels = {10, 20, 30, 255, 0, 1, 2, 3};
    swap_blue_red(pixels);
    EXPECT_EQ(pixels, (std::vector<std::uint8_t>{30, 20, 10, 255, 2, 1, 0, 3}));

    // A row long enough for the vectorised loop and its tail, against byte swaps.
    std::vector<std::uint8_t> row(37 * 4);
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = std::uint8_t(i * 7 + 3);
    std::vector<std::uint8_t> expected = row;
    for (std::size_t i = 0; i < expected.size(); i += 4) std::swap(expected[i], expected[i + 2]);
    swap_blue_red(row);
    EXPECT_EQ(row, expected);
}
