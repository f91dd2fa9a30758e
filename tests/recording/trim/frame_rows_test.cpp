#include "recording/trim/frame_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// An RGB32 buffer of width × height at stride (padding bytes 0xEE); pixel bytes
// {x, y, 50, 60} in buffer order.
std::vector<std::uint8_t> rgb32_buffer(std::uint32_t width, std::uint32_t height, std::uint32_t pitch) {
    std::vector<std::uint8_t> buffer(std::size_t{pitch} * height, 0xEE);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = buffer.data() + y * pitch + x * 4;
            p[0] = std::uint8_t(x);
            p[1] = std::uint8_t(y);
            p[2] = 50;
            p[3] = 60;
        }
    return buffer;
}

}  // namespace

TEST(FrameRows, Rgb32RowsComeTopDownForEitherStrideSignAndCropToTheOutput) {
    const std::vector<std::uint8_t> buffer = rgb32_buffer(3, 3, 16);
    // Top-down, cropped to 2 x 2 (an odd source trimmed to even), padding skipped.
    Result<std::vector<std::uint8_t>> down = copy_frame_rows(buffer, {FrameFormat::Rgb32, 3, 3, 16}, 2, 2);
    ASSERT_TRUE(down);
    EXPECT_EQ(*down, (std::vector<std::uint8_t>{0, 0, 50, 60, 1, 0, 50, 60, 0, 1, 50, 60, 1, 1, 50, 60}));
    // Bottom-up: the last buffer row is the top row.
    Result<std::vector<std::uint8_t>> up = copy_frame_rows(buffer, {FrameFormat::Rgb32, 3, 3, -16}, 3, 3);
    ASSERT_TRUE(up);
    EXPECT_EQ((*up)[1], 2);           // first row from buffer row 2
    EXPECT_EQ((*up)[12 * 2 + 1], 0);  // last row from buffer row 0
    // A larger output keeps zero outside the frame.
    Result<std::vector<std::uint8_t>> wide = copy_frame_rows(buffer, {FrameFormat::Rgb32, 3, 3, 16}, 4, 4);
    ASSERT_TRUE(wide);
    EXPECT_EQ((*wide)[12 + 0], 0);      // column 3 of row 0
    EXPECT_EQ((*wide)[16 * 3 + 2], 0);  // row 3
}

TEST(FrameRows, ABufferShorterThanItsRowsIsRefused) {
    struct Case {
        FrameLayout layout;
        std::size_t size;
        bool ok;
    };
    const Case cases[] = {
        {{FrameFormat::Rgb32, 3, 3, 16}, 16 * 2 + 12, true},  // the last row needs no padding
        {{FrameFormat::Rgb32, 3, 3, 16}, 16 * 2 + 11, false},
        {{FrameFormat::Rgb32, 3, 3, -16}, 16 * 2 + 11, false},
        {{FrameFormat::Rgb32, 4, 3, 8}, 1000, false},  // stride narrower than a row
        {{FrameFormat::Rgb32, 2, 2, 8}, 0, false},
        {{FrameFormat::Nv12, 4, 4, 4}, 16 + 8, true},
        {{FrameFormat::Nv12, 4, 4, 4}, 16, false},  // no UV plane
        {{FrameFormat::Nv12, 3, 3, 4}, 12 + 4 + 4, true},
        {{FrameFormat::Nv12, 3, 3, 4}, 12 + 4 + 3, false},
        {{FrameFormat::Nv12, 3, 2, 2}, 1000, false},  // stride narrower than a UV row
        // 64-bit sizes: height × stride beyond 32 bits.
        {{FrameFormat::Rgb32, 65536, 65536, 262144}, 4096, false},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> buffer(c.size, 0x80);
        Result<std::vector<std::uint8_t>> frame = copy_frame_rows(buffer, c.layout, 2, 2);
        EXPECT_EQ(frame.has_value(), c.ok) << c.layout.width << "x" << c.layout.height << " " << c.size;
        if (!frame) {
            EXPECT_EQ(frame.error().outermost(), "short frame buffer");
        }
    }
    EXPECT_EQ(frame_bytes_needed({FrameFormat::Rgb32, 65536, 65536, -262144}), 65535ull * 262144 + 262144);
}

TEST(FrameRows, Nv12BecomesBlueGreenRedAtKnownColoursOddSizesIncluded) {
    // BT.601 limited range: each colour's Y, U, V and the expected blue, green, red.
    struct Colour {
        std::uint8_t y, u, v;
        std::uint8_t b, g, r;
    };
    const Colour white{235, 128, 128, 255, 255, 255};
    const Colour black{16, 128, 128, 0, 0, 0};
    const Colour red{81, 90, 240, 0, 0, 255};
    const Colour blue{41, 240, 110, 255, 0, 0};
    // 3 x 3 frame, stride 4: the 2 x 2 chroma blocks are white | red over black | blue.
    const Colour block[2][2] = {{white, red}, {black, blue}};
    std::vector<std::uint8_t> buffer(4 * 3 + 4 * 2, 0);
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 3; ++x) buffer[y * 4 + x] = block[y / 2][x / 2].y;
    for (std::uint32_t by = 0; by < 2; ++by)
        for (std::uint32_t bx = 0; bx < 2; ++bx) {
            buffer[12 + by * 4 + bx * 2] = block[by][bx].u;
            buffer[12 + by * 4 + bx * 2 + 1] = block[by][bx].v;
        }
    Result<std::vector<std::uint8_t>> frame = copy_frame_rows(buffer, {FrameFormat::Nv12, 3, 3, 4}, 3, 3);
    ASSERT_TRUE(frame);
    for (std::uint32_t y = 0; y < 3; ++y)
        for (std::uint32_t x = 0; x < 3; ++x) {
            const Colour& c = block[y / 2][x / 2];
            const std::uint8_t* p = frame->data() + (y * 3 + x) * 4;
            EXPECT_LE(std::abs(p[0] - c.b), 2) << x << "," << y;
            EXPECT_LE(std::abs(p[1] - c.g), 2) << x << "," << y;
            EXPECT_LE(std::abs(p[2] - c.r), 2) << x << "," << y;
            EXPECT_EQ(p[3], 255);
        }
}

namespace {

// A picture of width × height placed at (left, top) in a frame buffer of
// buffer_height rows pitch bytes apart; every byte outside the picture is 0xEE, so a
// read at the wrong row, column or plane shows. RGB32 pixels are {x, y, 50, 60};
// NV12 luma 16 + (3x + 5y) mod 200 and the chroma pair of the picture's block
// (bx, by) {100 + 7bx + by, 60 + bx + 11by}; NV12 offsets must be even.
std::vector<std::uint8_t> placed_picture(FrameFormat format, std::uint32_t width, std::uint32_t height,
                                         std::uint32_t left, std::uint32_t top, std::uint32_t buffer_height,
                                         std::int32_t stride) {
    const std::uint32_t pitch = static_cast<std::uint32_t>(std::abs(stride));
    const std::uint32_t uv_rows = format == FrameFormat::Nv12 ? (buffer_height + 1) / 2 : 0;
    std::vector<std::uint8_t> buffer(std::size_t{pitch} * (buffer_height + uv_rows), 0xEE);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t row = top + y;
            if (format == FrameFormat::Rgb32) {
                const std::uint32_t memory = stride < 0 ? buffer_height - 1 - row : row;
                std::uint8_t* p = buffer.data() + std::size_t{memory} * pitch + (left + x) * 4;
                p[0] = std::uint8_t(x);
                p[1] = std::uint8_t(y);
                p[2] = 50;
                p[3] = 60;
                continue;
            }
            buffer[std::size_t{row} * pitch + left + x] = std::uint8_t(16 + (3 * x + 5 * y) % 200);
            // The chroma of the picture's 2 × 2 block (offsets are even).
            std::uint8_t* uv = buffer.data() + std::size_t{buffer_height + row / 2} * pitch + (left + x) / 2 * 2;
            uv[0] = std::uint8_t(100 + 7 * (x / 2) + y / 2);
            uv[1] = std::uint8_t(60 + x / 2 + 11 * (y / 2));
        }
    return buffer;
}

}  // namespace

TEST(FrameRows, APictureInAPaddedFrameEqualsTheSamePictureInATightOne) {
    // The same picture read tight (rows one picture wide, frame as tall as it) and
    // padded (an offset, a wider pitch and rows below it, the UV plane after those).
    struct Case {
        FrameFormat format;
        std::int32_t tight_stride;
        std::uint32_t left, top, buffer_height;
        std::int32_t stride;
    };
    const Case cases[] = {
        {FrameFormat::Rgb32, 10 * 4, 0, 0, 16, 48 * 4},
        {FrameFormat::Rgb32, 10 * 4, 3, 2, 16, 64},
        {FrameFormat::Rgb32, -10 * 4, 3, 2, 16, -64},  // bottom-up: the padding rows come first in memory
        {FrameFormat::Nv12, 10, 0, 0, 16, 16},
        {FrameFormat::Nv12, 10, 2, 4, 16, 24},  // offsets on the chroma grid
        {FrameFormat::Nv12, 10, 0, 0, 7, 12},   // odd rows: the UV plane still starts after them
    };
    for (const Case& c : cases) {
        // A picture 10 wide and 6 high; even offsets keep NV12's chroma blocks aligned.
        const std::uint32_t width = 10, height = 6;
        const FrameLayout tight{c.format, width, height, c.tight_stride};
        const FrameLayout padded{c.format, width, height, c.stride, c.buffer_height, c.left, c.top};
        const std::vector<std::uint8_t> tight_bytes =
            placed_picture(c.format, width, height, 0, 0, height, c.tight_stride);
        std::vector<std::uint8_t> padded_bytes =
            placed_picture(c.format, width, height, c.left, c.top, c.buffer_height, c.stride);
        Result<std::vector<std::uint8_t>> expected = copy_frame_rows(tight_bytes, tight, width, height);
        Result<std::vector<std::uint8_t>> got = copy_frame_rows(padded_bytes, padded, width, height);
        ASSERT_TRUE(expected);
        ASSERT_TRUE(got) << got.error().outermost();
        EXPECT_EQ(*got, *expected) << "stride " << c.stride << " at (" << c.left << ", " << c.top << ")";
        // Nothing of the 0xEE padding reached the frame.
        if (c.format == FrameFormat::Rgb32) {
            EXPECT_EQ(std::count(got->begin(), got->end(), 0xEE), 0);
        }
        // One byte short is refused, and so is a picture reaching below the buffer's rows.
        padded_bytes.resize(frame_bytes_needed(padded) - 1);
        EXPECT_FALSE(copy_frame_rows(padded_bytes, padded, width, height));
        FrameLayout low = padded;
        low.buffer_height = c.top + height - 1;
        const std::vector<std::uint8_t> big(4096, 0x80);
        EXPECT_FALSE(copy_frame_rows(big, low, width, height));
    }
}

TEST(FrameRows, ThePictureIsTheApertureOnlyWhenItLiesInsideTheFrame) {
    struct Case {
        std::optional<VideoArea> aperture;
        VideoArea picture;
    };
    const VideoArea whole{0, 0, 1920, 1088};
    const Case cases[] = {
        {std::nullopt, whole},
        {VideoArea{0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
        {VideoArea{8, 4, 1904, 1080}, {8, 4, 1904, 1080}},
        {VideoArea{0, 8, 1920, 1081}, whole},  // reaches below the frame
        {VideoArea{-2, 0, 1920, 1080}, whole},
        {VideoArea{0, 0, 0, 1080}, whole},
        {VideoArea{0, 0, 1921, 1080}, whole},
    };
    for (const Case& c : cases) {
        const DecodedVideoType type{FrameFormat::Nv12, 1920, 1088, std::nullopt, c.aperture};
        EXPECT_EQ(picture_area(type), c.picture);
        const FrameLayout layout = pitched_layout(type, 2048);
        EXPECT_EQ(layout.buffer_height, 1088u);
        EXPECT_EQ(layout.width, std::uint32_t(c.picture.width));
        EXPECT_EQ(layout.top, std::uint32_t(c.picture.top));
    }
}

TEST(FrameRows, AContiguousBuffersPitchComesFromTheTypeElseItsLength) {
    struct Case {
        FrameFormat format;
        std::uint32_t width, height;
        std::optional<std::int32_t> default_stride;
        std::uint64_t length;
        std::int32_t pitch;
    };
    const Case cases[] = {
        // Wine's decoder: 1366 wide, rows 1368 bytes apart, no default stride.
        {FrameFormat::Nv12, 1366, 766, std::nullopt, 1368ull * 766 * 3 / 2, 1368},
        {FrameFormat::Nv12, 1366, 766, std::nullopt, 1366ull * 766 * 3 / 2, 1366},
        {FrameFormat::Nv12, 1366, 767, std::nullopt, 1368ull * (767 + 384), 1368},      // odd rows
        {FrameFormat::Nv12, 1366, 766, std::nullopt, 1368ull * 766 * 3 / 2 + 1, 1366},  // not exact: the width
        {FrameFormat::Nv12, 1366, 766, std::nullopt, 1364ull * 766 * 3 / 2, 1366},      // narrower than a row
        {FrameFormat::Nv12, 1366, 766, 1408, 1368ull * 766 * 3 / 2, 1408},              // the type's stride wins
        {FrameFormat::Rgb32, 100, 50, std::nullopt, 416ull * 50, 416},
        {FrameFormat::Rgb32, 100, 50, -400, 400ull * 50, -400},
        {FrameFormat::Rgb32, 100, 50, std::nullopt, 0, 400},
        {FrameFormat::Rgb32, 100, 0, std::nullopt, 4000, 400},
    };
    for (const Case& c : cases) {
        const DecodedVideoType type{c.format, c.width, c.height, c.default_stride, std::nullopt};
        EXPECT_EQ(contiguous_pitch(type, c.length), c.pitch) << c.width << "x" << c.height << " " << c.length;
    }
}
