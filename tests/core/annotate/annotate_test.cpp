// draw_annotations, kind by kind, with exact pixel values; the text rasteriser is
// the fake one (solid blocks with the real mask's margins).
#include "core/annotate/annotate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/annotate/raster.h"
#include "core/annotate/test_support.h"
#include "core/base/forced_bands.h"
#include "support/fake_text_mask.h"

namespace {

using namespace annotation;

constexpr Rgba white{255, 255, 255, 255};
constexpr Rgba black{0, 0, 0, 255};

void draw(RasterImage& image, std::vector<Annotation> list, float scale = 1.0f, float offset_x = 0.0f,
          float offset_y = 0.0f, std::optional<std::size_t> caret = {}) {
    draw_annotations(image, list, scale, offset_x, offset_y, caret, FakeTextRasterizer::render);
}

TEST(AnnotationColours, EachIndexDrawsItsColourAndHigherIndexesTheLast) {
    struct Case {
        std::uint32_t index;
        Rgba expected;
    };
    const Case cases[] = {{0, {239, 68, 68, 255}},
                          {1, {251, 191, 36, 255}},
                          {2, {96, 165, 250, 255}},
                          {3, {245, 245, 245, 255}},
                          {9, {245, 245, 245, 255}}};
    for (const Case& c : cases) {
        RasterImage image = filled_raster(20, 20, black);
        draw(image, {{Line{2.0f, 10.5f, 18.0f, 10.5f}, c.index, 1.0f}});
        EXPECT_EQ(pixel_at(image, 10, 10), c.expected) << c.index;
    }
}

TEST(AnnotationStroke, WidthFollowsScaleAndSizeWithMinimumTwo) {
    // A horizontal line through pixel centres: full rows within the half-width,
    // half coverage where the ramp crosses a centre. Red over black: half is (119, 34, 34).
    const Rgba full{239, 68, 68, 255};
    const Rgba half{119, 34, 34, 255};
    struct Case {
        float scale, size;
        std::vector<Rgba> column;  // rows 15..25 at x = 20
    };
    const Case cases[] = {
        {1.0f, 1.0f, {black, black, black, full, full, full, full, full, black, black, black}},
        {0.2f, 0.7f, {black, black, black, black, half, full, half, black, black, black, black}},
        {1.0f, 1.2f, {black, black, half, full, full, full, full, full, half, black, black}},
        {1.0f, 1.4f, {black, black, full, full, full, full, full, full, full, black, black}},
    };
    for (const Case& c : cases) {
        RasterImage image = filled_raster(40, 40, black);
        // Points chosen so that the mapped line lies on row 20's centres at every scale.
        const float y = (20.5f) / c.scale;
        draw(image, {{Line{5.0f / c.scale, y, 35.0f / c.scale, y}, 0, c.size}}, c.scale);
        for (std::uint32_t row = 15; row <= 25; ++row)
            EXPECT_EQ(pixel_at(image, 20, row), c.column[row - 15])
                << "scale " << c.scale << " size " << c.size << " row " << row;
    }
}

TEST(AnnotationArrow, HeadIsFilledWithQuarterSamplesAndZeroLengthIsOnlyADot) {
    RasterImage image = filled_raster(80, 60, black);
    // 50 pixels long at scale 1: head 17, shaft ends at 48.6, base corners at y 22 and 39.
    draw(image, {{Arrow{10.5f, 30.5f, 60.5f, 30.5f}, 0, 1.0f}});
    EXPECT_EQ(pixel_at(image, 59, 30), (Rgba{239, 68, 68, 255}));  // head only, all samples
    EXPECT_EQ(pixel_at(image, 44, 22), (Rgba{119, 34, 34, 255}));  // two of four samples
    EXPECT_EQ(pixel_at(image, 61, 30), black);                     // beyond the tip
    EXPECT_EQ(pixel_at(image, 44, 20), black);                     // beyond the base corner

    RasterImage arrow = filled_raster(30, 30, white);
    RasterImage dot = arrow;
    draw(arrow, {{Arrow{12.3f, 14.6f, 12.3f, 14.6f}, 2, 1.0f}});
    draw(dot, {{Line{12.3f, 14.6f, 12.3f, 14.6f}, 2, 1.0f}});
    EXPECT_EQ(arrow, dot);
    EXPECT_NE(arrow, filled_raster(30, 30, white));
}

TEST(AnnotationBox, CornersInAnyOrderDrawTheSameOutline) {
    RasterImage first = filled_raster(50, 40, white);
    draw(first, {{Box{8.0f, 6.0f, 40.0f, 30.0f}, 2, 1.0f}});
    const Box orders[] = {{40.0f, 30.0f, 8.0f, 6.0f}, {8.0f, 30.0f, 40.0f, 6.0f}, {40.0f, 6.0f, 8.0f, 30.0f}};
    for (const Box& box : orders) {
        RasterImage other = filled_raster(50, 40, white);
        draw(other, {{box, 2, 1.0f}});
        EXPECT_EQ(other, first);
    }
    EXPECT_EQ(pixel_at(first, 8, 18), (Rgba{96, 165, 250, 255}));   // left edge
    EXPECT_EQ(pixel_at(first, 24, 29), (Rgba{96, 165, 250, 255}));  // bottom edge
    EXPECT_EQ(pixel_at(first, 24, 18), white);                      // inside stays
}

TEST(AnnotationOval, RingPassesTheFourExtremesAndLeavesTheCentre) {
    RasterImage image = filled_raster(120, 80, white);
    draw(image, {{Oval{10.0f, 10.0f, 110.0f, 70.0f}, 1, 1.0f}});
    const Rgba amber{251, 191, 36, 255};
    EXPECT_EQ(pixel_at(image, 109, 40), amber);
    EXPECT_EQ(pixel_at(image, 10, 40), amber);
    EXPECT_EQ(pixel_at(image, 60, 10), amber);
    EXPECT_EQ(pixel_at(image, 60, 69), amber);
    EXPECT_EQ(pixel_at(image, 60, 40), white);
    EXPECT_EQ(pixel_at(image, 13, 13), white);  // inside the box, outside the ring
}

TEST(AnnotationMark, TintsItsTruncatedRectangleOnlyAndKeepsAlpha) {
    RasterImage image = filled_raster(12, 10, {255, 255, 255, 77});
    draw(image, {{Mark{6.9f, 5.2f, 2.5f, 3.7f}, 0, 1.4f}});
    for (std::uint32_t y = 0; y < 10; ++y)
        for (std::uint32_t x = 0; x < 12; ++x) {
            const bool inside = x >= 2 && x <= 5 && y >= 3 && y <= 4;
            const Rgba expected = inside ? Rgba{249, 189, 189, 77} : Rgba{255, 255, 255, 77};
            EXPECT_EQ(pixel_at(image, x, y), expected) << x << "," << y;
        }
    RasterImage amber = filled_raster(4, 4, white);
    draw(amber, {{Mark{0.0f, 0.0f, 4.0f, 4.0f}, 1, 1.0f}});
    EXPECT_EQ(pixel_at(amber, 3, 3), (Rgba{253, 232, 178, 255}));

    RasterImage untouched = filled_raster(12, 10, white);
    draw(untouched, {{Mark{3.0f, 2.0f, 3.9f, 8.0f}, 0, 1.0f}, {Mark{2.0f, 5.0f, 9.0f, 5.0f}, 0, 1.0f}});
    EXPECT_EQ(untouched, filled_raster(12, 10, white));
}

// Every pixel distinct, so a cell's mean is checkable.
RasterImage gradient(std::uint32_t width, std::uint32_t height) {
    RasterImage image = blank_raster(width, height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = image.row(y) + x * 4;
            p[0] = std::uint8_t(x * 7 + y);
            p[1] = std::uint8_t(y * 11);
            p[2] = std::uint8_t(x * y);
            p[3] = 40;
        }
    return image;
}

TEST(AnnotationBlur, CellsStartTopLeftAreCutByTheRectangleAndBecomeOpaque) {
    struct Case {
        float scale;
        Blur rect;                                     // capture pixels
        std::uint32_t left, top, right, bottom, cell;  // image pixels, end exclusive
    };
    const Case cases[] = {
        // 10 wide at scale 1 (cell 14): one cell 10 wide per cell row; rows cut at the picture.
        {1.0f, {3.0f, 2.0f, 13.0f, 40.0f}, 3, 2, 13, 20, 14},
        // At scale 0.2 the cell is the minimum 4; corners given in reverse order.
        {0.2f, {140.0f, 95.0f, 5.0f, 10.0f}, 1, 2, 28, 19, 4},
        // Beyond the left and top edges: clamped to the picture.
        {1.0f, {-9.0f, -9.0f, 9.0f, 6.0f}, 0, 0, 9, 6, 14},
    };
    for (const Case& c : cases) {
        const RasterImage before = gradient(30, 20);
        RasterImage image = before;
        draw(image, {{c.rect, 0, 1.0f}}, c.scale);
        for (std::uint32_t cy = c.top; cy < c.bottom; cy += c.cell)
            for (std::uint32_t cx = c.left; cx < c.right; cx += c.cell) {
                const std::uint32_t ex = std::min(cx + c.cell, c.right);
                const std::uint32_t ey = std::min(cy + c.cell, c.bottom);
                unsigned sum[3] = {0, 0, 0};
                for (std::uint32_t y = cy; y < ey; ++y)
                    for (std::uint32_t x = cx; x < ex; ++x)
                        for (int i = 0; i < 3; ++i) sum[i] += pixel_at(before, x, y)[i];
                const unsigned n = (ex - cx) * (ey - cy);
                const Rgba mean{std::uint8_t(sum[0] / n), std::uint8_t(sum[1] / n), std::uint8_t(sum[2] / n), 255};
                for (std::uint32_t y = cy; y < ey; ++y)
                    for (std::uint32_t x = cx; x < ex; ++x) ASSERT_EQ(pixel_at(image, x, y), mean) << x << "," << y;
            }
        for (std::uint32_t y = 0; y < 20; ++y)
            for (std::uint32_t x = 0; x < 30; ++x) {
                if (x < c.left || x >= c.right || y < c.top || y >= c.bottom) {
                    ASSERT_EQ(pixel_at(image, x, y), pixel_at(before, x, y)) << x << "," << y;
                }
            }
    }

    const Blur nothing[] = {{40.0f, 2.0f, 60.0f, 10.0f}, {5.0f, 5.0f, 5.0f, 15.0f}, {2.0f, -8.0f, 9.0f, -1.0f}};
    for (const Blur& rect : nothing) {
        RasterImage image = gradient(30, 20);
        draw(image, {{rect, 0, 1.0f}});
        EXPECT_EQ(image, gradient(30, 20)) << rect.x1 << "," << rect.y1;
    }
}

TEST(AnnotationText, HaloSoftensAroundTheInkThenTheInkIsTheColour) {
    // One glyph at height 12: ink columns 2..7, rows 1..12 of a 10 x 14 mask, at (10, 10).
    RasterImage image = filled_raster(40, 40, white);
    draw(image, {{Text{"A", 10.0f, 10.0f}, 1, 0.5f}});
    const Rgba amber{251, 191, 36, 255};
    const Rgba one_halo{149, 148, 147, 255};
    const Rgba two_halos{90, 89, 88, 255};
    struct Probe {
        std::uint32_t mask_x, mask_y;
        Rgba expected;
    };
    const Probe probes[] =
        {
            {2, 1, amber},     {7, 12, amber},    {4, 6, amber},      {1, 0, one_halo},
            {8, 13, one_halo},  // one inked neighbour each
            {1, 1, two_halos}, {4, 0, two_halos}, {4, 13, two_halos}, {8, 5, two_halos},
            {8, 0, white},     {1, 13, white},    {0, 5, white},  // corners the six offsets miss
        };
    for (const Probe& p : probes)
        EXPECT_EQ(pixel_at(image, 10 + p.mask_x, 10 + p.mask_y), p.expected) << "mask " << p.mask_x << "," << p.mask_y;
}

TEST(AnnotationText, CaretHeightAndPlacement) {
    struct Case {
        std::string text;
        bool caret;
        float scale, size;
        std::vector<std::pair<std::string, std::int32_t>> calls;
    };
    const Case cases[] = {
        {"ab", false, 1.0f, 1.0f, {{"ab", 21}}},   {"ab", true, 1.0f, 1.0f, {{"ab\u2502", 21}}},
        {"", true, 1.0f, 1.0f, {{"\u2502", 21}}},  {"", false, 1.0f, 1.0f, {}},
        {"Q&A", false, 0.3f, 1.0f, {{"Q&A", 12}}},  // 6.3: the minimum 12
        {"x", false, 2.0f, 1.4f, {{"x", 58}}},      // 58.8 truncated
    };
    for (const Case& c : cases) {
        FakeTextRasterizer fake;
        RasterImage image = filled_raster(10, 10, white);
        // A Line first, so the caret index 1 names the text and not position 0.
        draw_annotations(image, {{Line{}, 0, 1.0f}, {Text{c.text, 1.0f, 1.0f}, 0, c.size}}, c.scale, 0.0f, 0.0f,
                         c.caret ? std::optional<std::size_t>(1) : std::nullopt, fake.bind());
        EXPECT_EQ(fake.calls, c.calls) << c.text;
    }

    // Top-left at trunc(x * scale + offset).
    RasterImage image = filled_raster(40, 40, black);
    draw(image, {{Text{"A", 10.0f, 20.0f}, 3, 1.0f}}, 0.5f, 3.7f, 2.9f);
    EXPECT_EQ(pixel_at(image, 8 + 2, 12 + 1), (Rgba{245, 245, 245, 255}));
    // Two halo blends left and right of the ink: over black the halo lightens.
    EXPECT_EQ(pixel_at(image, 8 + 1, 12 + 3), (Rgba{13, 12, 11, 255}));
    EXPECT_EQ(pixel_at(image, 8 + 8, 12 + 3), (Rgba{13, 12, 11, 255}));
    EXPECT_EQ(pixel_at(image, 8 + 0, 12 + 3), black);

    // No mask: nothing drawn.
    FakeTextRasterizer failing;
    failing.fail = true;
    RasterImage untouched = filled_raster(20, 20, white);
    draw_annotations(untouched, {{Text{"hi", 2.0f, 2.0f}, 0, 1.0f}}, 1.0f, 0.0f, 0.0f, {}, failing.bind());
    EXPECT_EQ(untouched, filled_raster(20, 20, white));
}

TEST(AnnotationStep, DiscWithCentredDigitsDarkOnlyOnTheNearWhiteDisc) {
    struct Case {
        std::uint32_t color;
        Rgba disc, digits;
    };
    const Rgba light{255, 255, 255, 255};
    const Rgba dark{30, 28, 26, 255};
    const Case cases[] = {
        {0, {239, 68, 68, 255}, light},
        {2, {96, 165, 250, 255}, light},
        {3, {245, 245, 245, 255}, dark},
        {7, {245, 245, 245, 255}, dark},  // clamped to the near-white disc: digits stay dark
    };
    for (const Case& c : cases) {
        FakeTextRasterizer fake;
        RasterImage image = filled_raster(100, 80, black);
        draw_annotations(image, {{Step{50.0f, 40.0f, 12}, c.color, 1.0f}}, 1.0f, 0.0f, 0.0f, {}, fake.bind());
        // r = 14; digits at height 16: a 20 x 18 mask centred at (40, 31), ink 42..57 x 32..47.
        ASSERT_EQ(fake.calls, (std::vector<std::pair<std::string, std::int32_t>>{{"12", 16}}));
        EXPECT_EQ(pixel_at(image, 42, 32), c.digits) << c.color;
        EXPECT_EQ(pixel_at(image, 57, 47), c.digits) << c.color;
        EXPECT_EQ(pixel_at(image, 41, 40), c.disc) << c.color;  // left of the ink, on the disc
        EXPECT_EQ(pixel_at(image, 50, 27), c.disc) << c.color;  // above the ink
        EXPECT_EQ(pixel_at(image, 50, 60), black) << c.color;   // beyond the radius
    }
}

TEST(AnnotationStep, RadiusAndDigitsFollowScaleAndSize) {
    struct Case {
        float scale, size;
        std::int32_t text_height;
        std::uint32_t last_full, half;  // along the centre row, distance from column 50
    };
    const Case cases[] = {{1.0f, 1.0f, 16, 13, 14}, {0.2f, 0.7f, 10, 8, 9}};
    for (const Case& c : cases) {
        FakeTextRasterizer fake;
        fake.fail = true;  // the disc alone, as when the platform makes no mask
        RasterImage image = filled_raster(100, 60, black);
        draw_annotations(image, {{Step{50.5f / c.scale, 30.5f / c.scale, 0}, 0, c.size}}, c.scale, 0.0f, 0.0f, {},
                         fake.bind());
        ASSERT_EQ(fake.calls, (std::vector<std::pair<std::string, std::int32_t>>{{"0", c.text_height}}));
        EXPECT_EQ(pixel_at(image, 50 + c.last_full, 30), (Rgba{239, 68, 68, 255}));
        EXPECT_EQ(pixel_at(image, 50 - c.half, 30), (Rgba{119, 34, 34, 255}));
        EXPECT_EQ(pixel_at(image, 50 + c.half + 1, 30), black);
    }
}

TEST(Annotations, PreviewScaleAndOffsetMoveEveryPointToPointTimesScalePlusOffset) {
    // At scale 0.5 with size 1 every derived size equals scale 1 with size 0.5, so
    // the same list drawn with its points mapped by hand must give the same pixels.
    const float s = 0.5f, ox = 7.0f, oy = 3.0f;
    auto mx = [&](float x) { return x * s + ox; };
    auto my = [&](float y) { return y * s + oy; };
    const std::vector<Annotation> list = {
        {Arrow{10.0f, 100.0f, 90.0f, 20.0f}, 0, 1.0f},
        {Line{5.0f, 5.0f, 120.0f, 30.0f}, 1, 1.0f},
        {Box{20.0f, 40.0f, 100.0f, 90.0f}, 2, 1.0f},
        {Oval{30.0f, 10.0f, 130.0f, 70.0f}, 3, 1.0f},
        {Mark{15.0f, 60.0f, 70.0f, 80.0f}, 1, 1.0f},
        {Text{"hey", 40.0f, 50.0f}, 1, 1.0f},
        {Step{110.0f, 100.0f, 4}, 0, 1.0f},
    };
    const std::vector<Annotation> mapped = {
        {Arrow{mx(10.0f), my(100.0f), mx(90.0f), my(20.0f)}, 0, 0.5f},
        {Line{mx(5.0f), my(5.0f), mx(120.0f), my(30.0f)}, 1, 0.5f},
        {Box{mx(20.0f), my(40.0f), mx(100.0f), my(90.0f)}, 2, 0.5f},
        {Oval{mx(30.0f), my(10.0f), mx(130.0f), my(70.0f)}, 3, 0.5f},
        {Mark{mx(15.0f), my(60.0f), mx(70.0f), my(80.0f)}, 1, 0.5f},
        {Text{"hey", mx(40.0f), my(50.0f)}, 1, 0.5f},
        {Step{mx(110.0f), my(100.0f), 4}, 0, 0.5f},
    };
    RasterImage scaled = gradient(90, 70);
    RasterImage by_hand = scaled;
    draw(scaled, list, s, ox, oy);
    draw(by_hand, mapped);
    EXPECT_EQ(scaled, by_hand);
    EXPECT_NE(scaled, gradient(90, 70));

    // Pixelation's cell follows the scale alone (14 x 0.5 = 7).
    RasterImage blurred = gradient(90, 70);
    RasterImage blurred_by_hand = blurred;
    draw(blurred, {{Blur{10.0f, 20.0f, 100.0f, 90.0f}, 0, 1.0f}}, s, ox, oy);
    pixelate_rect(blurred_by_hand, mx(10.0f), my(20.0f), mx(100.0f), my(90.0f), 7);
    EXPECT_EQ(blurred, blurred_by_hand);
}

TEST(Annotations, LaterOverEarlierAndAlphaKeptOutsideBlur) {
    RasterImage image = filled_raster(40, 30, {255, 255, 255, 90});
    draw(image, {{Line{5.0f, 10.5f, 35.0f, 10.5f}, 0, 1.0f},
                 {Line{20.5f, 2.0f, 20.5f, 28.0f}, 2, 1.0f},
                 {Blur{30.0f, 20.0f, 38.0f, 28.0f}, 0, 1.0f}});
    EXPECT_EQ(pixel_at(image, 20, 10), (Rgba{96, 165, 250, 90}));
    EXPECT_EQ(pixel_at(image, 10, 10), (Rgba{239, 68, 68, 90}));
    EXPECT_EQ(pixel_at(image, 33, 24), (Rgba{255, 255, 255, 255}));
}

TEST(Annotations, HostileCoordinatesEndAndDrawOnlyInsideThePicture) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float values[] = {1.0e30f, -1.0e30f, inf, -inf, nan, 3.0e9f, -3.0e9f};
    std::vector<Annotation> list;
    for (float v : values) {
        list.push_back({Arrow{v, 5.0f, 8.0f, v}, 0, 1.0f});
        list.push_back({Arrow{4.0f, 4.0f, v, 9.0f}, 0, 1.0f});
        list.push_back({Line{v, v, 8.0f, 8.0f}, 1, 1.0f});
        list.push_back({Box{v, 2.0f, 9.0f, v}, 2, 1.0f});
        list.push_back({Oval{-v, v, 9.0f, 9.0f}, 3, 1.0f});
        list.push_back({Mark{v, 1.0f, 7.0f, -v}, 1, 1.0f});
        list.push_back({Text{"abc", v, 3.0f}, 1, 1.0f});
        list.push_back({Text{"abc", 3.0f, v}, 1, v});
        list.push_back({Blur{-v, 1.0f, v, 9.0f}, 0, 1.0f});
        list.push_back({Step{v, 6.0f, 7}, 0, 1.0f});
        list.push_back({Step{6.0f, 6.0f, 7}, 0, v});
        list.push_back({Line{2.0f, 2.0f, 9.0f, 9.0f}, 0, v});
    }
    for (float scale : {1.0f, 1.0e30f, inf, nan, 0.0f, -2.0f})
        for (float offset : {0.0f, -inf, nan, 2.0e9f}) {
            RasterImage image = gradient(16, 12);
            draw(image, list, scale, offset, -offset, 5);
            EXPECT_EQ(image.pixels.size(), 16u * 12u * 4u);
        }

    // NaN ends draw nothing (a NaN step centre converts to 0 and keeps only its
    // digits, so it is not in this list); infinite rectangles cover exactly the picture.
    RasterImage image = gradient(16, 12);
    draw(image, {{Line{nan, 3.0f, 9.0f, 9.0f}, 0, 1.0f},
                 {Oval{nan, 1.0f, 9.0f, 9.0f}, 0, 1.0f},
                 {Box{nan, nan, nan, nan}, 0, 1.0f},
                 {Arrow{1.0f, 1.0f, nan, 4.0f}, 0, 1.0f},
                 {Mark{nan, 1.0f, 7.0f, 9.0f}, 0, 1.0f}});
    EXPECT_EQ(image, gradient(16, 12));

    RasterImage infinite = gradient(16, 12);
    RasterImage exact = infinite;
    draw(infinite, {{Mark{-inf, -1.0e30f, inf, 1.0e30f}, 1, 1.0f}, {Blur{-inf, -inf, inf, inf}, 0, 1.0f}});
    draw(exact, {{Mark{0.0f, 0.0f, 16.0f, 12.0f}, 1, 1.0f}, {Blur{0.0f, 0.0f, 16.0f, 12.0f}, 0, 1.0f}});
    EXPECT_EQ(infinite, exact);
}

// The editor's worst list (as in the benchmark) plus pixelations on the first one's
// cell grid and off it, drawn split into as many bands as there are threads and in
// one pass: the same bytes. The offset puts the first grid off row 0.
TEST(Annotations, BandsDrawTheSameBytesAsOnePass) {
    std::vector<Annotation> list;
    list.push_back({Blur{0.0f, 0.0f, 3840.0f, 2160.0f}, 0, 1.0f});
    list.push_back({Mark{0.0f, 0.0f, 3840.0f, 2160.0f}, 1, 1.0f});
    list.push_back({Oval{10.0f, 10.0f, 3830.0f, 2150.0f}, 2, 1.4f});
    for (int i = 0; i < 20; ++i) {
        const float t = float(i) / 20.0f;
        list.push_back({Arrow{200.0f + 3000.0f * t, 1900.0f - 600.0f * t, 600.0f + 2800.0f * std::cos(t * 3.0f),
                              300.0f + 1500.0f * t},
                        std::uint32_t(i % 4), 1.4f});
    }
    list.push_back({Text{"the bug is here, and here", 400.0f, 1700.0f}, 1, 1.4f});
    list.push_back({Text{"second line of notes", 2000.0f, 400.0f}, 3, 1.0f});
    list.push_back({Blur{300.0f, 400.0f, 1900.0f, 1300.0f}, 0, 1.0f});  // same grid
    list.push_back({Step{1000.0f, 1000.0f, 7}, 2, 1.4f});
    list.push_back({Blur{900.0f, 410.0f, 3000.0f, 1700.0f}, 0, 1.0f});  // another grid
    list.push_back({Line{100.0f, 2100.0f, 3700.0f, 50.0f}, 0, 1.0f});
    list.push_back({Box{500.0f, 300.0f, 2500.0f, 1000.0f}, 3, 0.7f});
    list.push_back({Blur{0.0f, 1.0f, 1500.0f, 2160.0f}, 0, 1.0f});  // off-grid, last

    RasterImage banded = gradient(960, 540);
    RasterImage whole = banded;
    {
        ManyBands many;
        draw(banded, list, 0.25f, 3.0f, 5.0f, std::size_t(24));
    }
    {
        OneThread one;
        draw(whole, list, 0.25f, 3.0f, 5.0f, std::size_t(24));
    }
    EXPECT_TRUE(banded.pixels == whole.pixels);
}

// A preview stands for the full-size picture: on a 3840-wide capture (preview scale
// 0.3125) every size of S, M and L is the full-size one times the scale, within the
// rounding of whole-pixel text heights, where a full picture's floors (stroke 2, text
// 12, radius 9) would make S look like M. The full sizes keep their floors.
TEST(AnnotationSizes, APreviewShowsTheFullSizesTimesItsScale) {
    const float scale = 1200.0f / 3840.0f;
    for (const float size : {0.7f, 1.0f, 1.4f}) {
        SCOPED_TRACE(size);
        const AnnotationSizes full = annotation_sizes(1.0f, size, AnnotationSizing::Full);
        const AnnotationSizes preview = annotation_sizes(scale, size, AnnotationSizing::Preview);
        EXPECT_FLOAT_EQ(preview.stroke, full.stroke * scale);
        EXPECT_FLOAT_EQ(preview.head_min, full.head_min * scale);
        EXPECT_FLOAT_EQ(preview.step_radius, full.step_radius * scale);
        EXPECT_LT(std::fabs(float(preview.text_height) - float(full.text_height) * scale), 1.0f);
        EXPECT_LT(std::fabs(float(preview.digit_height) - float(full.digit_height) * scale), 1.0f);
    }
    // The full picture's floors, as the export and the demo draw.
    const AnnotationSizes floored{
        .stroke = 2.0f, .head_min = 14.0f * 0.2f * 0.7f, .step_radius = 9.0f, .text_height = 12, .digit_height = 10};
    EXPECT_EQ(annotation_sizes(0.2f, 0.7f, AnnotationSizing::Full), floored);
    const AnnotationSizes large{.stroke = 5.0f * 2.0f * 1.4f,
                                .head_min = 14.0f * 2.0f * 1.4f,
                                .step_radius = 14.0f * 2.0f * 1.4f,
                                .text_height = 58,
                                .digit_height = 45};
    EXPECT_EQ(annotation_sizes(2.0f, 1.4f, AnnotationSizing::Full), large);
    // A 40,000-row scroll capture previews at 0.03: text of 0.44 pixels still asks for
    // 1, never 0 (the rasteriser's default size).
    const AnnotationSizes tiny = annotation_sizes(0.03f, 0.7f, AnnotationSizing::Preview);
    EXPECT_EQ(tiny.text_height, 1);
    EXPECT_EQ(tiny.digit_height, 1);
    EXPECT_EQ(tiny.stroke, 1.0f);
}

}  // namespace
