#include "recording/record/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "recording/record/frame_copy.h"

TEST(RecordingGeometry, SizesAreEvenAtLeastTwoAndRegionsCropInsideTheTexture) {
    struct Case {
        std::int32_t item_w, item_h;
        std::optional<Rect> region;
        RecordingGeometry expected;
    };
    const Case cases[] = {
        {1920, 1080, std::nullopt, {1920, 1080, 1920, 1080, 0, 0}},
        {1, 1, std::nullopt, {2, 2, 2, 2, 0, 0}},                            // a 1 x 1 window
        {801, 601, std::nullopt, {801, 601, 800, 600, 0, 0}},                // odd window: rounded down
        {1920, 1080, Rect{10, 20, 111, 71}, {1920, 1080, 100, 50, 10, 20}},  // 101 x 51
        {1920, 1080, Rect{10, 20, 11, 71}, {1920, 1080, 2, 50, 10, 20}},     // 1 pixel wide
        {1920, 1080, Rect{-30, -5, 70, 95}, {1920, 1080, 100, 100, 0, 0}},   // left of and above its monitor
    };
    for (const Case& c : cases) EXPECT_EQ(recording_geometry(c.item_w, c.item_h, c.region), c.expected);
    EXPECT_EQ(region_on_monitor(Rect{-1900, 100, -1000, 700}, Rect{-1920, 0, 0, 1080}), (Rect{20, 100, 920, 700}));
}

TEST(RecordingGeometry, AreasBeyondTheH264DecoderAreScaledToTheLargestSizeItReads) {
    struct Case {
        std::int32_t w, h;
        FrameSize expected;
    };
    const Case cases[] = {
        {5120, 1440, {4096, 1152}},  // super-wide monitor
        {7680, 2160, {4096, 1152}},
        {5120, 2880, {4096, 2304}},  // 5K: exactly 36,864 macroblocks
        // The proportion alone (3762 x 2508) still has 37,052 macroblocks; 3748 x 2498
        // has 235 x 157; 3746 x 2496 has 235 x 156 = 36,660.
        {4500, 3000, {3746, 2496}},
        {4096, 2400, {4000, 2342}},  // sides within the limit, 38,400 macroblocks
        {3840, 2160, {3840, 2160}},  // within the limits: unchanged
        {4096, 2304, {4096, 2304}},
        {2160, 3840, {2160, 3840}},  // portrait 4K: sides and macroblocks within
        {3000, 8000, {1536, 4096}},  // very tall: the height bounds the width
        {2, 9000, {2, 4096}},        // too narrow to keep its proportion
        {8192, 2, {4096, 2}},        // the height in proportion rounds to 0: kept at 2
        {2, 2, {2, 2}},
    };
    for (const Case& c : cases) {
        const FrameSize size = decodable_frame_size(c.w, c.h);
        EXPECT_EQ(size, c.expected) << c.w << " x " << c.h;
        EXPECT_TRUE(size.width % 2 == 0 && size.height % 2 == 0 && size.width >= 2 && size.height >= 2);
        EXPECT_LE(std::max(size.width, size.height), decoder_max_side);
        EXPECT_LE(std::int64_t((size.width + 15) / 16) * ((size.height + 15) / 16), decoder_max_macroblocks);
    }

    // The crop is sized first, the scale comes after: a 5120 x 1440 region keeps its
    // offset and source size, and its frames are 4096 x 1152.
    EXPECT_EQ(recording_geometry(7680, 2160, Rect{1000, 200, 6121, 1641}),
              (RecordingGeometry{7680, 2160, 4096, 1152, 1000, 200, 5120, 1440}));
    EXPECT_EQ(recording_geometry(5120, 1440, std::nullopt),
              (RecordingGeometry{5120, 1440, 4096, 1152, 0, 0, 5120, 1440}));
    const GifSize gif = gif_size(4096, 1152);
    EXPECT_EQ(std::pair(gif.width, gif.height), std::pair(480u, 134u));
}

TEST(RecordingGeometry, GifFramesAreAtMost480WideAndEven) {
    struct Case {
        std::int32_t w, h;
        std::uint32_t gw, gh;
    };
    const Case cases[] = {{1920, 1080, 480, 270}, {1366, 768, 480, 268}, {552, 310, 478, 268},
                          {480, 270, 480, 270},   {320, 240, 320, 240},  {2, 2, 2, 2}};
    for (const Case& c : cases) {
        const GifSize size = gif_size(c.w, c.h);
        EXPECT_EQ(size.width, c.gw) << c.w;
        EXPECT_EQ(size.height, c.gh) << c.w;
    }
}

TEST(RecordingFrameCopy, CropsRepeatsTheLastRowAndLeavesMissingColumnsBlack) {
    // A 4 x 3 texture with a 20-byte pitch; byte value = 10 * row + column (first byte of each pixel).
    std::vector<std::uint8_t> texture(20 * 3, 0xEE);
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            for (std::uint32_t c = 0; c < 4; ++c) texture[y * 20 + x * 4 + c] = std::uint8_t(10 * y + x);
    const MappedFrameView frame{texture.data(), 20, 4, 3};

    // Crop (2, 1), 4 x 4 out: columns 2 and 3 of rows 1, 2, 2, 2; columns beyond stay zero.
    const std::vector<std::uint8_t> out = copy_cropped_rows(frame, 2, 1, 4, 4);
    ASSERT_EQ(out.size(), 4u * 4 * 4);
    const std::uint8_t expected_rows[4][4] = {{12, 13, 0, 0}, {22, 23, 0, 0}, {22, 23, 0, 0}, {22, 23, 0, 0}};
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) EXPECT_EQ(out[(y * 4 + x) * 4], expected_rows[y][x]) << x << "," << y;

    // A crop that starts right of the texture copies nothing.
    const std::vector<std::uint8_t> none = copy_cropped_rows(frame, 5, 0, 2, 2);
    EXPECT_EQ(none, std::vector<std::uint8_t>(2 * 2 * 4, 0));
}

TEST(RecordingFrameCopy, GifFrameTakesTheNearestPixelAsOpaqueRgba) {
    // A 4 x 2 BGRA frame at scale 0.5 (gif_size never shrinks frames this small).
    std::vector<std::uint8_t> bgra;
    for (std::uint8_t i = 0; i < 8; ++i)
        bgra.insert(bgra.end(), {std::uint8_t(i), std::uint8_t(100 + i), std::uint8_t(200 + i), 7});
    const GifFrame gif = gif_frame_from(bgra, 4, 2, GifSize{0.5f, 2, 2});
    ASSERT_EQ(gif.pixels.size(), 2u * 2 * 4);
    // (1, 0) comes from source column 2 of row 0; (0, 1) from column 0 of row 1 (pixel 4), clamped.
    const std::uint8_t expected[] = {200, 100, 0, 255, 202, 102, 2, 255, 204, 104, 4, 255, 206, 106, 6, 255};
    EXPECT_EQ(gif.pixels, std::vector<std::uint8_t>(std::begin(expected), std::end(expected)));
}
