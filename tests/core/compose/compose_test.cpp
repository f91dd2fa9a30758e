#include "core/compose/compose.h"

#include <cstdlib>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "core/base/forced_bands.h"
#include "core/compose/scratch.h"
#include "core/compose/reference.h"
#include "support/test_images.h"

namespace {

MatteStyle gradient_style(MatteColor from, MatteColor to) { return {MatteFill{MatteFill::Gradient{from, to}}, "Test"}; }

const MatteStyle& style_named(std::string_view name) {
    static const std::vector<MatteStyle> styles = build_matte_styles(RasterImage{});
    for (const MatteStyle& s : styles)
        if (s.name == name) return s;
    std::abort();
}

const std::uint8_t* pixel(const RasterImage& image, std::uint32_t x, std::uint32_t y) {
    return image.row(y) + std::size_t(x) * 4;
}

// Bytes equal, or within one where the fill calls exp.
void expect_same_picture(const RasterImage& fast, const RasterImage& plain, int tolerance, const char* what) {
    ASSERT_EQ(fast.width, plain.width) << what;
    ASSERT_EQ(fast.height, plain.height) << what;
    std::size_t differing = 0;
    int worst = 0;
    for (std::size_t k = 0; k < fast.pixels.size(); ++k) {
        const int diff = std::abs(int(fast.pixels[k]) - int(plain.pixels[k]));
        if (diff > 0) ++differing;
        worst = std::max(worst, diff);
    }
    EXPECT_LE(worst, tolerance) << what << ": " << differing << " bytes differ";
}

}  // namespace

TEST(MatteGeometry, ExamplesOfTheRules) {
    struct Case {
        std::uint32_t w, h;
        MatteParams params;
        MatteGeometry expected;  // p, pad_x, pad_y, W, H, R, blur, offset
    };
    const float wide = 16.0f / 9.0f;
    const Case cases[] = {
        {800, 600, {0, 1, 1, 0.1f}, {69, 69, 69, 938, 738, 10, 26, 11}},
        {800, 600, {1, 1, 1, 0.1f}, {69, 69, 169, 938, 938, 10, 26, 11}},
        {1600, 1200, {0, 1, 2, 0.1f}, {138, 138, 138, 1876, 1476, 20, 52, 22}},
        {100, 50, {0, 1, 1, 0.1f}, {24, 24, 24, 148, 98, 10, 9, 3}},
        {3840, 2160, {0, 1, 1, 0.1f}, {288, 288, 288, 4416, 2736, 28, 109, 46}},
        {6000, 4000, {0, 1, 1, 0.1f}, {400, 400, 400, 6800, 4800, 28, 120, 64}},
        {100, 100, {0, 1, 0.15f, 0.1f}, {10, 10, 10, 120, 120, 2, 3, 1}},
        {1920, 1080, {1, wide, 1, 0.1f}, {144, 256, 144, 2432, 1368, 23.04f, 54, 23}},
        {300, 800, {1, wide, 1, 0.1f}, {48, 646, 48, 1592, 896, 10, 18, 7}},
        // Below a scale of 1/120 there is no blur; the padding floor is 4.
        {20, 10, {0, 1, 0.005f, 0.1f}, {4, 4, 4, 28, 18, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        const MatteGeometry g = matte_geometry(c.w, c.h, c.params);
        EXPECT_EQ(g, c.expected) << c.w << "x" << c.h << " scale " << c.params.scale << ": p " << g.padding_px
                                 << " pad " << g.pad_x << "," << g.pad_y << " canvas " << g.canvas_width << "x"
                                 << g.canvas_height << " R " << g.corner_radius << " blur " << g.shadow_blur
                                 << " offset " << g.shadow_offset;
    }
}

// The radius never exceeds half the capture's smaller side, so tiny captures keep
// their pixels; captures big enough for the full radius are unaffected.
TEST(MatteGeometry, CornerRadiusFitsTheCapture) {
    const MatteParams standard{0, 1, 1, 0.1f};
    EXPECT_EQ(matte_geometry(8, 8, standard).corner_radius, 4.0f);
    EXPECT_EQ(matte_geometry(30, 3, standard).corner_radius, 1.5f);
    EXPECT_EQ(matte_geometry(0, 50, standard).corner_radius, 0.0f);
    EXPECT_EQ(matte_geometry(40, 20, standard).corner_radius, 10.0f);
    EXPECT_EQ(matte_geometry(3840, 56, standard).corner_radius, 28.0f);

    // An opaque white 8 x 8 capture: 32 pixels stay fully covered (with the unlimited
    // radius of 10 only the middle 4 would).
    const RasterImage capture = solid(8, 8, {255, 255, 255, 255});
    const MatteStyle slate = style_named("Slate");
    RasterImage canvas = *render_matte_background(8, 8, slate, standard);
    place_capture_on_matte(canvas, capture, standard);
    const MatteGeometry g = matte_geometry(8, 8, standard);
    int white = 0, touched = 0;
    const RasterImage background = *render_matte_background(8, 8, slate, standard);
    for (std::uint32_t j = 0; j < 8; ++j)
        for (std::uint32_t i = 0; i < 8; ++i) {
            const std::uint8_t* px = pixel(canvas, g.pad_x + i, g.pad_y + j);
            white += px[0] == 255 && px[1] == 255 && px[2] == 255;
            touched += std::memcmp(px, pixel(background, g.pad_x + i, g.pad_y + j), 4) != 0;
        }
    EXPECT_EQ(white, 32);
    EXPECT_EQ(touched, 60);  // all but the four outermost corner pixels
}

TEST(MatteGeometry, CanvasSizeLimit) {
    const MatteParams free_aspect{0, 1, 1, 0.1f};
    const MatteParams square{1, 1, 1, 0.1f};
    // A 40,000-row scrolling capture: allowed free, refused when squared.
    const MatteGeometry tall = matte_geometry(1920, 40000, free_aspect);
    EXPECT_EQ(tall.canvas_width, 2720u);
    EXPECT_EQ(tall.canvas_height, 40800u);
    EXPECT_TRUE(check_matte_canvas(tall).has_value());
    const MatteGeometry tall_square = matte_geometry(1920, 40000, square);
    EXPECT_EQ(tall_square.canvas_width, 40800u);
    Status refused = check_matte_canvas(tall_square);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(fmt::format("{:#}", refused.error()), "image too large: 40800x40800");

    struct Case {
        std::uint64_t w, h;
        bool fits;
    };
    const Case cases[] = {
        {16384, 16384, true},
        {16385, 16384, false},
        {8, std::uint64_t(1) << 25, true},
        {8, (std::uint64_t(1) << 25) + 1, false},
        {std::uint64_t(1) << 32, 8, false},
        // 2^32 x 2^32 wraps to 0 in 64-bit products: still refused.
        {std::uint64_t(1) << 32, std::uint64_t(1) << 32, false},
        {std::uint64_t(1) << 40, 8, false},
    };
    for (const Case& c : cases) {
        MatteGeometry g;
        g.canvas_width = c.w;
        g.canvas_height = c.h;
        EXPECT_EQ(check_matte_canvas(g).has_value(), c.fits) << c.w << "x" << c.h;
    }
    // The widened padding of an extreme aspect ratio saturates instead of wrapping.
    const MatteGeometry extreme = matte_geometry(10, 10, {1, 1e30f, 1, 0.1f});
    EXPECT_EQ(extreme.pad_x, UINT32_MAX);
    EXPECT_FALSE(check_matte_canvas(extreme).has_value());
}

// Both entry points refuse before allocating: a 1 x 300,000 capture squared would need
// 90 billion pixels, which 32-bit arithmetic wraps to a wrong size.
TEST(MatteComposition, RefusesOversizedCanvas) {
    const MatteStyle& adaptive = style_named("Adaptive");
    Result<RasterImage> background = render_matte_background(1920, 40000, adaptive, {1, 1, 1, 0.1f});
    ASSERT_FALSE(background.has_value());
    EXPECT_EQ(fmt::format("{:#}", background.error()), "image too large: 40800x40800");

    const RasterImage thin = solid(1, 300000, {9, 9, 9, 255});
    Result<RasterImage> composed = compose_matte(thin, adaptive, 0.1f, 1, 1);
    ASSERT_FALSE(composed.has_value());
    EXPECT_EQ(fmt::format("{:#}", composed.error()), "image too large: 300107x300108");
    // Free aspect fits: 109 x 300,108.
    EXPECT_TRUE(check_matte_canvas(matte_geometry(1, 300000, {0, 1, 1, 0.1f})).has_value());
}

TEST(MatteComposition, FastPathMatchesPlainArithmetic) {
    const ManyBands bands;
    const MatteStyle& adaptive = style_named("Adaptive");
    const MatteStyle& aurora = style_named("Aurora");
    const MatteStyle& none = style_named("None");
    struct Case {
        const char* what;
        RasterImage capture;
        const MatteStyle* style;
        MatteParams params;
        int tolerance;
    };
    const float wide = 16.0f / 9.0f;
    const Case cases[] = {
        {"gradient, opaque", noise(300, 200, 1, true), &adaptive, {0, 1, 1, 0.1f}, 0},
        {"gradient, any alpha", noise(257, 129, 2, false), &adaptive, {0, 1, 1, 0.1f}, 0},
        {"gradient, 16:9, scale 2", noise(90, 300, 3, true), &style_named("Pop"), {1, wide, 2, 0.1f}, 0},
        {"gradient, preview scale", noise(500, 333, 4, false), &style_named("Paper"), {0, 1, 0.15f, 0.1f}, 0},
        {"gradient, no blur", noise(20, 10, 5, true), &style_named("Deep"), {0, 1, 0.005f, 0.1f}, 0},
        {"gradient, tiny capture", noise(3, 7, 6, true), &adaptive, {0, 1, 1, 0.1f}, 0},
        {"gradient, wide padding", noise(1000, 60, 7, true), &style_named("Slate"), {0, 1, 1, 0.5f}, 0},
        {"blobs, opaque", noise(400, 240, 8, true), &aurora, {0, 1, 1, 0.1f}, 1},
        {"blobs, square", noise(160, 90, 9, false), &aurora, {1, 1, 3, 0.1f}, 1},
        {"none fill", noise(64, 64, 10, false), &none, {0, 1, 1, 0.1f}, 0},
    };
    for (const Case& c : cases) {
        const std::uint32_t w = c.capture.width, h = c.capture.height;
        Result<RasterImage> fast = render_matte_background(w, h, *c.style, c.params);
        ASSERT_TRUE(fast.has_value()) << c.what;
        RasterImage plain = reference::render_matte_background(w, h, *c.style, c.params);
        expect_same_picture(*fast, plain, c.tolerance, c.what);
        // Placing on the same canvas must then agree byte for byte.
        RasterImage fast_canvas = plain;
        place_capture_on_matte(fast_canvas, c.capture, c.params);
        reference::place_capture_on_matte(plain, c.capture, c.params);
        expect_same_picture(fast_canvas, plain, 0, c.what);
    }
}

TEST(MatteComposition, CanvasIsOpaqueAndShadowed) {
    const MatteParams params{0, 1, 1, 0.1f};
    const MatteStyle& adaptive = style_named("Adaptive");
    const RasterImage canvas = *render_matte_background(800, 600, adaptive, params);
    ASSERT_EQ(canvas.width, 938u);
    ASSERT_EQ(canvas.height, 738u);
    for (std::size_t k = 3; k < canvas.pixels.size(); k += 4) ASSERT_EQ(canvas.pixels[k], 255) << k;
    // The top-left pixel is the from colour (pixel indices, not centres; no shadow there):
    // 0.4628 * 255 = 118.01, 0.607413 * 255 = 154.89, 0.8572 * 255 = 218.59.
    const std::uint8_t* corner = pixel(canvas, 0, 0);
    EXPECT_EQ(corner[0], 118);
    EXPECT_EQ(corner[1], 154);
    EXPECT_EQ(corner[2], 218);
    // Under the middle of the capture the shadow is at full strength: the unshadowed
    // gradient would be far brighter. Below the capture the offset shadow shows.
    const std::uint8_t* middle = pixel(canvas, 469, 369);
    EXPECT_LT(middle[2], 218 * 0.6);
    const std::uint8_t* below = pixel(canvas, 469, 69 + 600 + 5);
    const std::uint8_t* above = pixel(canvas, 469, 69 - 12);
    EXPECT_LT(int(below[2]) + 20, int(above[2]));

    // A transparent capture leaves the background; the result stays opaque.
    RasterImage composed = canvas;
    place_capture_on_matte(composed, blank_raster(800, 600), params);
    EXPECT_EQ(composed, canvas);
}

// With no blur (scale below 1/120) the shadow is the plain rounded rectangle darkening
// the canvas by 42 % where fully covered; a half-transparent capture blends by alpha.
TEST(MatteComposition, UnblurredShadowAndAlphaBlend) {
    const MatteParams params{0, 1, 0.005f, 0.1f};
    const MatteStyle white = gradient_style({1, 1, 1}, {1, 1, 1});
    const RasterImage canvas = *render_matte_background(20, 10, white, params);
    ASSERT_EQ(canvas.width, 28u);
    ASSERT_EQ(canvas.height, 18u);
    // Row 9: 255 * (1 - 0.08 * 0.5) = 244.8 -> 244; covered: 244 * 0.58 = 141.52 -> 141.
    EXPECT_EQ(pixel(canvas, 1, 9)[0], 244);
    EXPECT_EQ(pixel(canvas, 10, 9)[0], 141);
    EXPECT_EQ(pixel(canvas, 10, 9)[3], 255);
    // Row 0: no darkening at all.
    EXPECT_EQ(pixel(canvas, 10, 0)[1], 255);
    // The corner pixel of the radius-2 rectangle: coverage 2 - sqrt(2 * 1.5^2) + 0.5
    // = 0.3787, a = 0.159; row 4 gives 255 * (1 - 0.08 * 4/18) = 250.47 -> 250;
    // 250 * (1 - 0.159) = 210.2 -> 210.
    EXPECT_EQ(pixel(canvas, 4, 4)[0], 210);
    EXPECT_NEAR(rounded_rect_coverage(20, 10, 2.0f, 0, 0), 0.378680f, 1e-6f);
    EXPECT_NEAR(rounded_rect_coverage(20, 10, 2.0f, 1, 0), 0.918861f, 1e-6f);  // 2.5 - sqrt(0.5^2 + 1.5^2)
    EXPECT_EQ(rounded_rect_coverage(20, 10, 2.0f, 2, 0), 1.0f);
    EXPECT_EQ(rounded_rect_coverage(20, 10, 2.0f, 19, 9), rounded_rect_coverage(20, 10, 2.0f, 0, 0));

    RasterImage composed = canvas;
    place_capture_on_matte(composed, solid(20, 10, {0, 100, 200, 128}), params);
    // a = 128 / 255 = 0.50196: 141 * 0.49804 + 0 = 70.2; 141 * 0.49804 + 100 * 0.50196 = 120.4;
    // 141 * 0.49804 + 200 * 0.50196 = 170.6.
    const std::uint8_t* px = pixel(composed, 10, 9);
    EXPECT_EQ(px[0], 70);
    EXPECT_EQ(px[1], 120);
    EXPECT_EQ(px[2], 170);
    EXPECT_EQ(px[3], 255);
}

TEST(MatteComposition, NoneStyleReturnsTheCapture) {
    const RasterImage capture = noise(37, 23, 11, false);
    const MatteStyle& none = style_named("None");
    struct Case {
        float padding;
        std::int32_t aspect_mode;
        std::uint32_t export_scale;
    };
    for (const Case& c : {Case{0.1f, 0, 1}, Case{0.3f, 1, 3}, Case{0.0f, 0, 0}, Case{0.1f, 1, 7}}) {
        Result<RasterImage> out = compose_matte(capture, none, c.padding, c.aspect_mode, c.export_scale);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(*out, capture) << c.export_scale;
    }
}

TEST(MatteComposition, ExportScaleRule) {
    struct Case {
        std::uint32_t w, h, export_scale, scale;
    };
    const Case cases[] = {
        {1599, 10, 2, 2}, {10, 1599, 2, 2}, {1600, 10, 2, 1}, {10, 1600, 3, 1},
        {40, 30, 0, 1},   {40, 30, 1, 1},   {40, 30, 3, 3},   {40, 30, 7, 4},
    };
    const MatteStyle& slate = style_named("Slate");
    for (const Case& c : cases) {
        EXPECT_EQ(matte_export_scale(c.w, c.h, c.export_scale), c.scale) << c.w << "x" << c.h;
        // The composition works on the upscaled capture with every constant scaled.
        const MatteParams params{0, 1, float(c.scale), 0.1f};
        const MatteGeometry g = matte_geometry(c.w * c.scale, c.h * c.scale, params);
        Result<RasterImage> out = compose_matte(noise(c.w, c.h, 12, true), slate, 0.1f, 0, c.export_scale);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(out->width, g.canvas_width) << c.w << "x" << c.h << " export " << c.export_scale;
        EXPECT_EQ(out->height, g.canvas_height) << c.w << "x" << c.h << " export " << c.export_scale;
    }
    // 1599 x 10 at export scale 2: 3198 x 20, padding 48 (the 24-pixel floor at scale 2).
    EXPECT_EQ(matte_geometry(3198, 20, {0, 1, 2, 0.1f}).canvas_width, 3294u);
}

TEST(MatteComposition, ComposeMatchesPlainArithmetic) {
    const ManyBands bands;
    struct Case {
        const char* what;
        RasterImage capture;
        const char* style;
        std::int32_t aspect_mode;
        std::uint32_t export_scale;
        int tolerance;
    };
    // Opaque but for a few see-through pixels inside and on the edge.
    RasterImage holes = noise(150, 90, 16, true);
    for (std::uint32_t k : {0u, 7u, 40u, 89u}) holes.row(k)[(k * 13 % 150) * 4 + 3] = 0;
    holes.row(50)[75 * 4 + 3] = 128;
    const Case cases[] = {
        {"gradient, scale 1", noise(120, 80, 13, true), "Adaptive", 0, 1, 0},
        {"gradient, opaque with holes", holes, "Deep", 0, 1, 0},
        {"gradient, upscaled 3, square", noise(61, 45, 14, false), "Pop", 1, 3, 0},
        {"blobs, upscaled 2", noise(50, 70, 15, true), "Aurora", 0, 2, 1},
    };
    for (const Case& c : cases) {
        const MatteStyle& style = style_named(c.style);
        Result<RasterImage> fast = compose_matte(c.capture, style, 0.1f, c.aspect_mode, c.export_scale);
        ASSERT_TRUE(fast.has_value()) << c.what;
        expect_same_picture(*fast, reference::compose_matte(c.capture, style, 0.1f, c.aspect_mode, c.export_scale),
                            c.tolerance, c.what);
    }
}

TEST(MatteComposition, MismatchedCanvasIsClipped) {
    // A canvas smaller than the geometry expects takes only the pixels that fit.
    RasterImage small = solid(30, 30, {0, 0, 0, 255});
    place_capture_on_matte(small, solid(100, 100, {255, 255, 255, 255}), {0, 1, 1, 0.1f});
    EXPECT_EQ(pixel(small, 29, 29)[0], 255);  // inside the capture from (24, 24)
    EXPECT_EQ(pixel(small, 23, 29)[0], 0);
    RasterImage tiny = solid(10, 10, {0, 0, 0, 255});
    const RasterImage before = tiny;
    place_capture_on_matte(tiny, solid(100, 100, {255, 255, 255, 255}), {0, 1, 1, 0.1f});
    EXPECT_EQ(tiny, before);
}

// A canvas made in reused memory is the same picture, whatever that memory held and
// whether it was larger or smaller than the canvas; the hole under an opaque capture
// (which the background leaves for the capture to fill) comes out right too.
TEST(MatteComposition, ReusedStorageGivesTheSamePicture) {
    const ManyBands bands;
    RasterImage holes = noise(150, 90, 17, true);
    holes.row(40)[60 * 4 + 3] = 0;
    struct Case {
        const char* what;
        RasterImage capture;
        const char* style;
        std::uint32_t export_scale;
    };
    const Case cases[] = {
        {"opaque", noise(120, 80, 18, true), "Adaptive", 1},
        {"any alpha", noise(90, 70, 19, false), "Aurora", 1},
        {"opaque with holes, upscaled", holes, "Deep", 2},
    };
    for (const Case& c : cases) {
        const MatteStyle& style = style_named(c.style);
        const RasterImage fresh = *compose_matte(c.capture, style, 0.1f, 0, c.export_scale);
        for (std::size_t size :
             {std::size_t(0), fresh.pixels.size() / 3, fresh.pixels.size(), fresh.pixels.size() * 2}) {
            Result<RasterImage> reused =
                compose_matte_reusing(std::vector<std::uint8_t>(size, 0xAB), c.capture, style, 0.1f, 0, c.export_scale);
            ASSERT_TRUE(reused.has_value()) << c.what;
            EXPECT_TRUE(*reused == fresh) << c.what << ", storage of " << size << " bytes";
        }
    }
}

// Shadow storage is kept between calls within its bound, one set per composition
// running at once.
TEST(MatteScratch, ConcurrentLeasesGetTheirOwnSetsAndTheStoreIsBounded) {
    release_matte_scratch();
    {
        MatteScratchLease first(1000);
        MatteScratchLease second(1000);
        EXPECT_NE(&*first, &*second);
        first->mask.values.resize(1000);
        second->spare.values.resize(2000);
    }
    const std::size_t kept = matte_scratch_kept_bytes();
    EXPECT_GE(kept, 3000 * sizeof(float));
    {
        // The set that served a size like this one comes back; nothing new is kept.
        MatteScratchLease again(1000);
        EXPECT_GE(again->capacity_bytes(), 1000 * sizeof(float));
    }
    EXPECT_EQ(matte_scratch_kept_bytes(), kept);
    {
        // A much smaller composition gets a new set and leaves the kept ones alone.
        MatteScratchLease small(10);
        EXPECT_EQ(small->capacity_bytes(), 0u);
        EXPECT_EQ(matte_scratch_kept_bytes(), kept);
        // A set that would take the store over its bound is freed, not kept (reserved
        // only: the bound counts what a set holds on to, touched or not).
        small->mask.values.reserve(matte_scratch_keep_bytes / sizeof(float) + 1);
    }
    EXPECT_EQ(matte_scratch_kept_bytes(), kept);
    release_matte_scratch();
    EXPECT_EQ(matte_scratch_kept_bytes(), 0u);
}
