#include "recording/trim/frame_rows.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
    EXPECT_EQ((*up)[1], 2);          // first row from buffer row 2
    EXPECT_EQ((*up)[12 * 2 + 1], 0);  // last row from buffer row 0
    // A larger output keeps zero outside the frame.
    Result<std::vector<std::uint8_t>> wide = copy_frame_rows(buffer, {FrameFormat::Rgb32, 3, 3, 16}, 4, 4);
    ASSERT_TRUE(wide);
    EXPECT_EQ((*wide)[12 + 0], 0);  // column 3 of row 0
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
