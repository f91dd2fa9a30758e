#include "core/base/resample.h"

#include <cstdlib>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "core/base/forced_bands.h"
#include "core/base/resample_reference.h"
#include "support/test_images.h"

namespace {

constexpr ResampleFilter all_filters[] = {ResampleFilter::Triangle, ResampleFilter::CatmullRom,
                                          ResampleFilter::Lanczos3};

// An opaque picture with one pixel made see-through: the opacity check must find it
// wherever it lies.
RasterImage one_clear_pixel(std::uint32_t w, std::uint32_t h, std::size_t pixel) {
    RasterImage image = noise(w, h, 11, true);
    image.pixels[pixel * 4 + 3] = 0;
    return image;
}

// A one-row grey ramp, opaque.
RasterImage row_of(std::initializer_list<int> values) {
    RasterImage image = blank_raster(std::uint32_t(values.size()), 1);
    std::size_t x = 0;
    for (int v : values) {
        std::uint8_t* px = image.pixels.data() + x++ * 4;
        px[0] = px[1] = px[2] = std::uint8_t(v);
        px[3] = 255;
    }
    return image;
}

}  // namespace

TEST(Resample, EmptyTargetsAndSources) {
    for (ResampleFilter f : all_filters) {
        const RasterImage source = noise(10, 7, 1, false);
        const RasterImage zero_wide = resize_image(source, 0, 5, f);
        EXPECT_EQ(zero_wide.width, 0u);
        EXPECT_EQ(zero_wide.height, 5u);
        EXPECT_TRUE(zero_wide.pixels.empty());
        EXPECT_TRUE(resize_image(source, 5, 0, f).pixels.empty());
        // Nothing to sample: transparent black of the asked size.
        EXPECT_EQ(resize_image(RasterImage{}, 3, 2, f), blank_raster(3, 2));
        EXPECT_EQ(resize_image(source, 10, 7, f), source);
    }
}

TEST(Resample, OpaqueStaysExactlyOpaqueAndFlatStaysFlat) {
    struct Size {
        std::uint32_t w, h;
    };
    const Size targets[] = {{97, 31}, {13, 64}, {1, 1}, {200, 3}, {40, 40}};
    const RasterImage source = noise(40, 40, 2, true);
    const RasterImage flat = solid(40, 40, {10, 200, 37, 255});
    for (ResampleFilter f : all_filters) {
        for (const Size& t : targets) {
            const RasterImage out = resize_image(source, t.w, t.h, f);
            ASSERT_EQ(out.pixels.size(), std::size_t(t.w) * t.h * 4);
            for (std::size_t k = 3; k < out.pixels.size(); k += 4) ASSERT_EQ(out.pixels[k], 255) << k;
            EXPECT_EQ(resize_image(flat, t.w, t.h, f), solid(t.w, t.h, {10, 200, 37, 255}));
        }
    }
}

// Upscaling by two with the triangle filter is linear interpolation between pixel
// centres; the ends repeat the edge pixels.
TEST(Resample, TriangleUpscaleInterpolatesLinearly) {
    const RasterImage out = resize_image(row_of({0, 40, 80, 120, 160}), 10, 1, ResampleFilter::Triangle);
    const int expected[] = {0, 10, 30, 50, 70, 90, 110, 130, 150, 160};
    for (int x = 0; x < 10; ++x) EXPECT_EQ(out.pixels[x * 4], expected[x]) << x;
    // The cubic and Lanczos filters reproduce a ramp too, away from the ends.
    for (ResampleFilter f : {ResampleFilter::CatmullRom, ResampleFilter::Lanczos3}) {
        const RasterImage ramp = row_of({0, 20, 40, 60, 80, 100, 120, 140, 160, 180, 200, 220});
        const RasterImage up = resize_image(ramp, 36, 1, f);
        for (int x = 9; x < 27; ++x) {
            const double centre = (x + 0.5) / 3.0 - 0.5;
            EXPECT_NEAR(up.pixels[x * 4], 20.0 * centre, 1.0) << x;
        }
    }
}

// Shrinking widens the filter: a thin line between two output centres still shows.
TEST(Resample, DownscaleSeesEverySourcePixel) {
    RasterImage line = solid(64, 1, {0, 0, 0, 255});
    for (std::uint32_t x : {8u, 9u}) line.pixels[x * 4] = 255;
    for (ResampleFilter f : all_filters) {
        const RasterImage out = resize_image(line, 8, 1, f);
        int brightest = 0, total = 0;
        for (int x = 0; x < 8; ++x) {
            brightest = std::max<int>(brightest, out.pixels[x * 4]);
            total += out.pixels[x * 4];
        }
        EXPECT_GE(brightest, 25) << int(f);
        // The line's light (2 x 255 over 8 source pixels per output) is kept roughly.
        EXPECT_NEAR(total, 2 * 255 / 8, 20) << int(f);
    }
}

// Transparent pixels lend no colour: red next to transparent black stays red.
TEST(Resample, ColoursAreWeightedByAlpha) {
    RasterImage source = blank_raster(2, 2);
    for (std::uint32_t y = 0; y < 2; ++y) std::memcpy(source.row(y), "\xff\x00\x00\xff", 4);
    for (ResampleFilter f : all_filters) {
        const RasterImage out = resize_image(source, 6, 5, f);
        for (std::uint32_t y = 0; y < 5; ++y) {
            for (std::uint32_t x = 0; x < 6; ++x) {
                const std::uint8_t* px = out.row(y) + x * 4;
                if (px[3] == 0) continue;
                EXPECT_GE(px[0], 254) << x << "," << y;
                EXPECT_LE(px[1], 1);
                EXPECT_LE(px[2], 1);
            }
            EXPECT_GE(out.row(y)[3], 250);  // the left column stays (nearly) opaque
        }
    }
}

// Each band of rows makes the horizontal-pass rows it needs on its own; the result must
// not depend on how the rows were split.
TEST(Resample, BandsDoNotChangeTheResult) {
    const RasterImage source = noise(83, 61, 4, false);
    struct Size {
        std::uint32_t w, h;
    };
    for (ResampleFilter f : all_filters) {
        for (const Size& t : {Size{250, 190}, Size{20, 9}, Size{83, 200}, Size{300, 61}}) {
            RasterImage whole;
            {
                const OneThread one;
                whole = resize_image(source, t.w, t.h, f);
            }
            const ManyBands bands;
            EXPECT_EQ(resize_image(source, t.w, t.h, f), whole) << int(f) << " " << t.w << "x" << t.h;
        }
    }
}

// The fast passes (vector lanes, per-band row cache, threads) against the plain sums.
TEST(Resample, MatchesPlainArithmetic) {
    const ManyBands bands;
    struct Case {
        RasterImage source;
        std::uint32_t w, h;
    };
    const Case cases[] = {
        {noise(37, 23, 5, true), 111, 69},       {noise(37, 23, 6, false), 111, 69}, {noise(90, 64, 7, false), 17, 29},
        {noise(64, 48, 8, true), 64, 100},       {noise(50, 50, 9, false), 120, 50}, {noise(200, 3, 10, true), 7, 1},
        {one_clear_pixel(40, 40, 700), 13, 17},   // in a middle block of the opacity check
        {one_clear_pixel(40, 40, 1599), 13, 17},  // among the last few pixels
    };
    for (const Case& c : cases)
        for (ResampleFilter f : all_filters)
            EXPECT_EQ(resize_image(c.source, c.w, c.h, f), reference::resize_image(c.source, c.w, c.h, f))
                << int(f) << " " << c.source.width << "x" << c.source.height << " -> " << c.w << "x" << c.h;
}
