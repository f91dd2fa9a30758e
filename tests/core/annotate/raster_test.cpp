// The pixel primitives: the capsule against a whole-picture reference at every
// slope, the arrow head, the oval's segment count, the float-to-integer rule.
#include "core/annotate/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/annotate/test_support.h"

namespace {

// The capsule exactly as the arithmetic reads: every pixel of the picture tested.
void reference_capsule(RasterImage& image, float x1, float y1, float x2, float y2, float width, RgbBytes colour) {
    // Coverage is clamp(hw - d + 0.5, 0, 1), a one-pixel soft edge around the stroke: with width 5
    // (hw 2.5), a pixel centre at distance 2.5 gets coverage 0.5, and one at 3.0 or beyond gets
    // none.
    const float hw = width * 0.5f;
    const float dx = x2 - x1, dy = y2 - y1;
    // The floor keeps a zero-length segment from dividing by zero; there the numerator below is
    // also 0, so t is 0 and the capsule becomes a disc around (x1, y1).
    const float len2 = std::max(dx * dx + dy * dy, 0.000001f);
    for (std::uint32_t py = 0; py < image.height; ++py)
        for (std::uint32_t px = 0; px < image.width; ++px) {
            // Distances are measured from each pixel's centre, not its corner.
            const float cx = float(px) + 0.5f, cy = float(py) + 0.5f;
            // t projects the centre onto the segment and is clamped to [0, 1], so points beyond
            // either end are measured to that end point, which gives the round caps.
            const float t = std::clamp(((cx - x1) * dx + (cy - y1) * dy) / len2, 0.0f, 1.0f);
            const float ex = cx - (x1 + t * dx), ey = cy - (y1 + t * dy);
            const float d = std::sqrt(ex * ex + ey * ey);
            const float a = std::min(std::max(hw - d + 0.5f, 0.0f), 1.0f);
            // Pixels with no coverage are left byte-for-byte unchanged.
            if (a <= 0.0f) continue;
            std::uint8_t* p = image.row(py) + px * 4;
            const std::uint8_t c[3] = {colour.r, colour.g, colour.b};
            // Only the three colour bytes are blended; the fourth byte (alpha) is never written,
            // and each float result is truncated toward zero.
            for (int i = 0; i < 3; ++i)
                p[i] = std::uint8_t(std::clamp(float(p[i]) * (1.0f - a) + float(c[i]) * a, 0.0f, 255.0f));
        }
}

// ASSERT_EQ compares whole pictures, so draw_capsule must reproduce the reference's
// single-precision result exactly, not merely closely.
TEST(Capsule, MatchesTheWholePictureReferenceAtEverySlope) {
    const RgbBytes colour{239, 68, 68};
    // Lengths 0 and 0.3 exercise the len2 floor and near-degenerate segments; 90 carries the far
    // end well outside the 48 x 40 picture from (23.3, 19.7).
    const float lengths[] = {0.0f, 0.3f, 7.0f, 29.5f, 90.0f};
    const float widths[] = {2.0f, 5.0f, 11.3f, 24.0f};
    int cases = 0;
    for (float length : lengths)
        for (float width : widths)
            for (int degrees = 0; degrees < 360; degrees += 5) {
                // Steps of 5 degrees give 72 directions per length and width.
                const float theta = float(degrees) * std::numbers::pi_v<float> / 180.0f;
                const float x1 = 23.3f, y1 = 19.7f;
                const float x2 = x1 + length * std::cos(theta), y2 = y1 + length * std::sin(theta);
                // The background differs from the stroke colour in every channel, so any
                // difference in blending shows in the bytes.
                RasterImage fast = filled_raster(48, 40, {10, 200, 30, 255});
                RasterImage slow = fast;
                draw_capsule(fast, x1, y1, x2, y2, width, colour);
                reference_capsule(slow, x1, y1, x2, y2, width, colour);
                ASSERT_EQ(fast, slow) << "length " << length << " width " << width << " at " << degrees << " degrees";
                ++cases;
            }
    // 5 lengths x 4 widths x 72 angles = 1440 pictures drawn.
    EXPECT_EQ(cases, 5 * 4 * 72);
}

TEST(Capsule, FarEndsAndNearTangentRowsDrawTheSamePixelsAsTheReference) {
    // The defaults give a width-5 stroke on a white picture; the grazing cases below override
    // width, colour and background.
    struct Case {
        float x1, y1, x2, y2;
        float width = 5.0f;
        RgbBytes colour{96, 165, 250};
        std::uint8_t background = 255;
    };
    // End points up to 1e7 pixels away test that clipping far segments to the picture still
    // matches the per-pixel arithmetic.
    const Case cases[] = {
        {-30.0f, 10.0f, 80.0f, 33.0f},      // crosses the picture
        {-1.0e7f, 12.5f, 1.0e7f, 12.5f},    // horizontal, far beyond both edges
        {20.25f, -4.0e6f, 21.75f, 5.0e6f},  // nearly vertical, far beyond both edges
        {60.0f, 60.0f, 90.0f, 70.0f},       // wholly outside
        // Row 31's centre lies a hair beyond hw + 0.5 from the end (34.5, 36.9) by the
        // exact test, while the float test gives pixel (34, 31) a coverage of 4.8e-7.
        {-93.6429672f, 194.831787f, 34.5077667f, 36.9000015f, 9.8f, {0, 0, 0}, 200},
        // The same end cap with the other end 10^7 pixels away.
        {34.5077667f, 36.9000015f, -1.0e7f, 3.0e7f, 9.8f, {0, 0, 0}, 200},
        {34.5077667f, 36.9000015f, 2.5e7f, 1.0e7f, 9.8f, {0, 0, 0}, 200},
    };
    for (const Case& c : cases) {
        RasterImage fast = filled_raster(48, 40, {c.background, c.background, c.background, 255});
        RasterImage slow = fast;
        draw_capsule(fast, c.x1, c.y1, c.x2, c.y2, c.width, c.colour);
        reference_capsule(slow, c.x1, c.y1, c.x2, c.y2, c.width, c.colour);
        EXPECT_EQ(fast, slow) << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
}

// Rows whose centre lies within 1e-6 of hw + 0.5 from an end point, at many slopes,
// widths and far ends: any coverage the float test gives must be blended.
TEST(Capsule, RowsGrazingAnEndDiscMatchTheReference) {
    int cases = 0;
    for (float width : {2.0f, 5.0f, 9.8f, 17.3f})
        for (float delta : {-1e-6f, -3e-7f, 0.0f, 3e-7f, 1e-6f})
            for (float far : {40.0f, 1.0e5f, 1.0e7f, 3.0e7f})
                for (int degrees = 5; degrees < 360; degrees += 10) {
                    // reach is the distance from an end point at which coverage falls to zero.
                    const float reach = width * 0.5f + 0.5f;
                    const float x1 = 23.37f;
                    // Row 20's centre (y 20.5) lies reach + delta below the start point, so a
                    // negative delta puts it just inside the cap, zero exactly on its edge, and a
                    // positive delta just outside.
                    const float y1 = 20.5f - reach - delta;  // row 20's centre grazes the cap
                    const float theta = float(degrees) * std::numbers::pi_v<float> / 180.0f;
                    // The far end always lies at or above the start (smaller y), so the segment
                    // leaves upward, away from row 20.
                    const float x2 = x1 + far * std::cos(theta), y2 = y1 - far * std::fabs(std::sin(theta));
                    // Swapping the end points makes the grazing cap the t = 1 end instead of the t
                    // = 0 end.
                    for (int flip = 0; flip < 2; ++flip) {
                        RasterImage fast = filled_raster(48, 40, {200, 200, 200, 255});
                        RasterImage slow = fast;
                        if (flip == 0) {
                            draw_capsule(fast, x1, y1, x2, y2, width, {0, 0, 0});
                            reference_capsule(slow, x1, y1, x2, y2, width, {0, 0, 0});
                        } else {
                            draw_capsule(fast, x2, y2, x1, y1, width, {0, 0, 0});
                            reference_capsule(slow, x2, y2, x1, y1, width, {0, 0, 0});
                        }
                        ASSERT_EQ(fast, slow) << "width " << width << " delta " << delta << " far " << far << " at "
                                              << degrees << " degrees, flip " << flip;
                        ++cases;
                    }
                }
    // 4 widths x 5 deltas x 4 far ends x 36 angles x 2 orders = 5760 pictures.
    EXPECT_EQ(cases, 4 * 5 * 4 * 36 * 2);
}

// Pseudo-random bytes, alpha included.
RasterImage noise(std::uint32_t width, std::uint32_t height) {
    // A linear congruential sequence with a fixed seed makes the same picture on every run; each
    // byte is bits 23 to 30 of the state.
    RasterImage image = blank_raster(width, height);
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : image.pixels) {
        state = state * 1103515245u + 12345u;
        byte = std::uint8_t(state >> 23);
    }
    return image;
}

TEST(TintRect, EveryByteValueMatchesTheSinglePrecisionFormula) {
    // 256 x 3 pixels hold every byte value in every channel; 255 columns leave a
    // tail of three pixels after the four-pixel steps.
    for (std::uint32_t width : {256u, 255u}) {
        RasterImage image = blank_raster(width, 3);
        // Byte x + 85(c + y), wrapped to 8 bits, shifts each channel and row by a different
        // offset, so across 256 columns each of them runs through all 256 values.
        for (std::uint32_t y = 0; y < 3; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                for (std::uint32_t c = 0; c < 4; ++c) image.row(y)[x * 4 + c] = std::uint8_t(x + 85 * (c + y));
        for (RgbBytes colour :
             {RgbBytes{239, 68, 68}, RgbBytes{251, 191, 36}, RgbBytes{255, 255, 255}, RgbBytes{0, 0, 0}}) {
            RasterImage tinted = image;
            // The tint covers the whole picture, so every byte is checked.
            tint_rect(tinted, 0.0f, 0.0f, float(width), 3.0f, colour);
            const std::uint8_t channel[3] = {colour.r, colour.g, colour.b};
            for (std::size_t i = 0; i < image.pixels.size(); ++i) {
                const std::size_t c = i % 4;
                // Alpha must be unchanged; each colour byte is 0.65 x old + 0.35 x colour,
                // truncated. For example, old 100 with red 239 gives about 65 + 83.65 = 148.65,
                // stored as 148.
                const std::uint8_t expected =
                    c == 3 ? image.pixels[i]
                           : std::uint8_t(
                                 std::clamp(float(image.pixels[i]) * 0.65f + float(channel[c]) * 0.35f, 0.0f, 255.0f));
                ASSERT_EQ(tinted.pixels[i], expected) << "byte " << i << " width " << width;
            }
        }
    }
}

TEST(PixelateRect, CellMeansMatchPlainDivisionForSmallAndLargeCells) {
    const RasterImage before = noise(130, 90);
    // Cell 4 leaves partial cells at the right edge (130 = 32 x 4 + 2); 65 and 100 split the
    // picture unevenly; 1000 makes a single cell cover it all.
    for (std::int64_t cell : {4, 14, 64, 65, 100, 1000}) {
        RasterImage image = before;
        pixelate_rect(image, 0.0f, 0.0f, 130.0f, 90.0f, cell);
        for (std::uint32_t cy = 0; cy < 90; cy += std::uint32_t(cell))
            for (std::uint32_t cx = 0; cx < 130; cx += std::uint32_t(cell)) {
                // Edge cells are clipped to the picture, so their mean divides by the pixels they
                // actually hold.
                const std::uint32_t ex = std::min<std::uint32_t>(cx + std::uint32_t(cell), 130);
                const std::uint32_t ey = std::min<std::uint32_t>(cy + std::uint32_t(cell), 90);
                std::uint64_t sum[3] = {0, 0, 0};
                for (std::uint32_t y = cy; y < ey; ++y)
                    for (std::uint32_t x = cx; x < ex; ++x)
                        for (int c = 0; c < 3; ++c) sum[c] += before.row(y)[x * 4 + c];
                const std::uint64_t n = std::uint64_t(ex - cx) * (ey - cy);
                // The mean uses truncating integer division, and the expected alpha is 255 even
                // though the noise alpha bytes are random.
                const Rgba mean{std::uint8_t(sum[0] / n), std::uint8_t(sum[1] / n), std::uint8_t(sum[2] / n), 255};
                for (std::uint32_t y = cy; y < ey; ++y)
                    for (std::uint32_t x = cx; x < ex; ++x)
                        ASSERT_EQ(pixel_at(image, x, y), mean) << "cell " << cell << " at " << x << "," << y;
            }
    }
    // Full cells of extreme sums: all 255, and one below on a single channel.
    RasterImage bright = filled_raster(64, 64, {255, 255, 255, 255});
    // This byte is the red channel of pixel (0, 0). The red sum is 64 x 64 x 255 - 1 = 1044479,
    // and 1044479 / 4096 truncates to 254, while any rounding would give 255.
    bright.pixels[0] = 254;
    pixelate_rect(bright, 0.0f, 0.0f, 64.0f, 64.0f, 64);
    EXPECT_EQ(pixel_at(bright, 10, 10), (Rgba{254, 255, 255, 255}));
}

TEST(ArrowGeometry, HeadLengthFollowsStrokeLengthAndMinimum) {
    struct Case {
        float length, stroke, min_head, head;
    };
    // The cases follow head = max(min(3.4 x stroke, length / 2), min_head); in the last one,
    // min(6.8, 50) = 6.8 beats 4.375.
    const Case cases[] = {
        {20.0f, 5.0f, 14.0f, 14.0f},   // max(min(17, 10), 14): the minimum wins
        {100.0f, 5.0f, 14.0f, 17.0f},  // 3.4 x stroke
        {40.0f, 10.0f, 14.0f, 20.0f},  // half the length
        {100.0f, 2.0f, 4.375f, 6.8f},  // preview scale: 3.4 x 2
    };
    for (const Case& c : cases) {
        // A horizontal arrow makes each expected coordinate a plain offset along x.
        const ArrowGeometry g = arrow_geometry({10.0f, 50.0f}, {10.0f + c.length, 50.0f}, c.stroke, c.min_head);
        EXPECT_FLOAT_EQ(g.head_length, c.head) << c.length;
        // The shaft stops 0.7 of a head length short of the tip.
        EXPECT_NEAR(g.shaft_end.x, 10.0f + c.length - 0.7f * c.head, 1e-4);
        // The base is h wide, centred h behind the tip.
        EXPECT_NEAR(g.left.x, 10.0f + c.length - c.head, 1e-4);
        EXPECT_NEAR(std::fabs(g.left.y - g.right.y), c.head, 1e-4);
    }
}

TEST(OvalSegments, CountFollowsThePerimeterWithinLimits) {
    struct Case {
        float ax, ay;
        std::int32_t segments;
    };
    // Small, zero and NaN radii come out at the floor of 48, and the large oval reaches the cap of
    // 720.
    const Case cases[] = {
        {50.0f, 50.0f, 185},
        {1.0f, 1.0f, 48},
        {0.0f, 0.0f, 48},
        {5000.0f, 3000.0f, 720},
        {std::numeric_limits<float>::infinity(), 1.0f, 48},  // inf - inf: NaN truncates to 0
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 48},
    };
    for (const Case& c : cases) EXPECT_EQ(oval_segment_count(c.ax, c.ay), c.segments) << c.ax;
}

TEST(TruncateCoordinate, TowardZeroNanZeroAndSaturating) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        std::int32_t expected;
    };
    // 2147483648 is 2^31, one past the largest int32, so it saturates like 1e30; minus infinity
    // saturates to the smallest int32.
    const Case cases[] = {
        {2.9f, 2},
        {-2.9f, -2},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1.0e30f, std::numeric_limits<std::int32_t>::max()},
        {-inf, std::numeric_limits<std::int32_t>::min()},
        {2147483648.0f, std::numeric_limits<std::int32_t>::max()},
    };
    for (const Case& c : cases) EXPECT_EQ(truncate_coordinate(c.value), c.expected) << c.value;
}

}  // namespace
