#include "core/appicon/appicon.h"

#include <gtest/gtest.h>

namespace {

struct Point {
    std::uint32_t x, y;
    std::uint8_t b, g, r, a;
};

TEST(AppIcon, PixelsAtKnownPoints) {
    const auto pixels = draw_app_icon_pixels();
    const Point points[] = {
        {0, 0, 0, 0, 0, 0},                                         // outside the square
        {31, 31, 0, 0, 0, 0},         {16, 16, 216, 134, 61, 255},  // centre, no ring
        {10, 16, 251, 241, 236, 255},                               // on the ring
        {4, 4, 165, 69, 60, 184},                                   // on the rounded corner
        {1, 16, 0, 0, 0, 0},                                        // just left of the straight edge
    };
    for (const Point& p : points) {
        const std::uint8_t* px = pixels.data() + (p.y * 32 + p.x) * 4;
        EXPECT_EQ(px[0], p.b) << p.x << "," << p.y;
        EXPECT_EQ(px[1], p.g) << p.x << "," << p.y;
        EXPECT_EQ(px[2], p.r) << p.x << "," << p.y;
        EXPECT_EQ(px[3], p.a) << p.x << "," << p.y;
    }
    EXPECT_EQ(pixels[(16 * 32 + 2) * 4 + 3], 255);  // the straight left edge is fully covered
}

TEST(AppIcon, PremultipliedAndTransparentOutsideTheSquare) {
    const auto pixels = draw_app_icon_pixels();
    for (std::uint32_t y = 0; y < 32; ++y)
        for (std::uint32_t x = 0; x < 32; ++x) {
            const std::uint8_t* px = pixels.data() + (y * 32 + x) * 4;
            for (int c = 0; c < 3; ++c) EXPECT_LE(px[c], px[3]) << x << "," << y;
            // The square spans 2..30 on both axes: the two outer rows and columns are empty.
            if (x < 2 || y < 2 || x > 29 || y > 29) {
                EXPECT_EQ(px[3], 0) << x << "," << y;
            }
        }
}

}  // namespace
