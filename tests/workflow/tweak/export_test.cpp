// The full-size export: its upscale, its matte with the editor's padding and aspect,
// annotations drawn on the capture before the matte, and the size bound.
#include "workflow/tweak/export.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/base/resample.h"
#include "core/compose/compose.h"
#include "core/styles/styles.h"
#include "support/fake_text_mask.h"
#include "support/test_images.h"

namespace {

// Indices into the list build_matte_styles returns: 0 is the adaptive style and 6 the one without
// a matte.
constexpr std::size_t adaptive = 0, none_style = 6;
using Rgba = std::array<std::uint8_t, 4>;

// The styles come from a fixed 8 x 8 swatch, so they are the same whatever capture is passed; the
// state gets UI scale 1, a 900 x 600 client and the dark palette.
TweakState state_for(RasterImage capture, std::size_t style) {
    std::vector<MatteStyle> styles = build_matte_styles(solid(8, 8, {30, 90, 200, 255}));
    return make_tweak_state(std::move(capture), std::move(styles), style, 1.0f, 900, 600, dark_palette, {});
}

// A default Config that differs only in the export scale asked for.
Config with_scale(std::uint32_t scale) {
    Config config;
    config.export_scale = scale;
    return config;
}

// The table pins the rule: the asked scale holds only while both sides stay under 1600 (1599 wide
// gets 2, 1600 wide or 1600 high gets 1), 7 is held to 4, 0 becomes 1, and style 6 gets 1 whatever
// is asked.
TEST(TweakExport, ScaleFollowsTheCompositionRuleAndNoneNeverUpscales) {
    struct Case {
        std::uint32_t w, h, export_scale;
        std::size_t style;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {1599, 900, 2, adaptive, 2}, {1600, 900, 2, adaptive, 1}, {900, 1600, 3, adaptive, 1},
        {100, 80, 7, adaptive, 4},   {100, 80, 0, adaptive, 1},   {100, 80, 3, none_style, 1},
    };
    for (const Case& c : cases) {
        TweakState state = state_for(blank_raster(1, 1), c.style);
        state.capture.width = c.w;  // only the size is read
        state.capture.height = c.h;
        EXPECT_EQ(tweak_export_scale(state, with_scale(c.export_scale)), c.expected) << c.w << "x" << c.h;
    }
}

TEST(TweakExport, SquareAspectPlacesTheCaptureAsTheCompositionDoes) {
    TweakState state = state_for(solid(800, 600, {10, 220, 30, 255}), adaptive);
    state.aspect_index = 1;
    const Result<RasterImage> picture = render_export(state, with_scale(1), FakeTextRasterizer::render);
    ASSERT_TRUE(picture);
    // 800 wide plus 69 of padding on each side gives 938; the square makes the height 938 too, so
    // the 600-high capture sits at x = 69 and y = (938 - 600) / 2 = 169.
    EXPECT_EQ(picture->width, 938u);
    EXPECT_EQ(picture->height, 938u);
    const auto at = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = picture->row(y) + x * 4;
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(69 + 400, 169 + 300), (Rgba{10, 220, 30, 255}));
    EXPECT_EQ(at(69 + 799, 169 + 300), (Rgba{10, 220, 30, 255}));
    // Row 168 lies just above the capture, on the matte.
    EXPECT_NE(at(69 + 400, 168), (Rgba{10, 220, 30, 255}));
}

TEST(TweakExport, AnnotationsAreDrawnOnTheUpscaledCaptureAndCutAtItsEdges) {
    const RasterImage capture = noise(100, 80, 11, true);
    TweakState state = state_for(capture, adaptive);
    state.padding = 0.18f;
    const Result<RasterImage> plain = render_export(state, with_scale(2), FakeTextRasterizer::render);
    // A mark reaching 40 pixels beyond the capture's top-left corner.
    state.annotations = {{annotation::Mark{-40, -40, 30, 30}, 0, 1.0f}};
    const Result<RasterImage> marked = render_export(state, with_scale(2), FakeTextRasterizer::render);
    ASSERT_TRUE(plain && marked);
    // With export scale 2 the 100 x 80 capture becomes 200 x 160, and the matte is laid out around
    // that size with the 0.18 padding set above.
    const MatteParams params{0, 0.0f, 2.0f, 0.18f};
    const MatteGeometry g = matte_geometry(200, 160, params);
    ASSERT_EQ(marked->width, g.canvas_width);
    ASSERT_EQ(marked->height, g.canvas_height);
    // Built by hand: the Lanczos upscale, the mark at scale 2, then the matte.
    RasterImage base = resize_image(capture, 200, 160, ResampleFilter::Lanczos3);
    // At factor 2 the mark's corners become -80 and 60, so only the part from 0 to 60 lands on the
    // 200 x 160 image and the rest is cut away.
    draw_annotations(base, state.annotations, 2.0f, 0, 0, std::nullopt, FakeTextRasterizer::render);
    RasterImage expected = *render_matte_background(200, 160, state.matte_styles[adaptive], params);
    place_capture_on_matte(expected, base, params);
    EXPECT_EQ(*marked, expected);
    // Nothing of the mark lies on the matte: the two differ only inside the capture.
    for (std::uint32_t y = 0; y < marked->height; ++y)
        for (std::uint32_t x = 0; x < marked->width; ++x) {
            const bool on_capture = x >= g.pad_x && x < g.pad_x + 200 && y >= g.pad_y && y < g.pad_y + 160;
            if (on_capture) continue;
            ASSERT_EQ(0, std::memcmp(marked->row(y) + x * 4, plain->row(y) + x * 4, 4)) << x << "," << y;
        }
    // The mark must still have changed the capture, or the comparison loop above would pass with
    // no mark drawn at all.
    EXPECT_NE(*marked, *plain);
}

TEST(TweakExport, WithoutMatteIsTheCaptureAtItsOwnSizeWithTheAnnotations) {
    const RasterImage capture = noise(120, 70, 5, true);
    TweakState state = state_for(capture, none_style);
    state.annotations = {{annotation::Line{0, 0, 120, 70}, 1, 1.4f}, {annotation::Step{60, 35, 2}, 2, 1.0f}};
    const Result<RasterImage> picture = render_export(state, with_scale(3), FakeTextRasterizer::render);
    ASSERT_TRUE(picture);
    // Style 6 ignores the asked scale of 3, so the result is the 120 x 70 capture itself with the
    // annotations drawn at factor 1.
    RasterImage expected = capture;
    draw_annotations(expected, state.annotations, 1.0f, 0, 0, std::nullopt, FakeTextRasterizer::render);
    EXPECT_EQ(*picture, expected);
}

TEST(TweakExport, ATallScrollCaptureAtSixteenByNineIsRefusedBeforeAnythingLargeIsMade) {
    TweakState state = state_for(blank_raster(1000, 20000), adaptive);
    // Aspect 3 around a 20000-high capture would need a canvas over 35000 wide (20000 x 16 / 9);
    // rfind at position 0 checks that the outermost message starts with the prefix.
    state.aspect_index = 3;
    const Result<RasterImage> picture = render_export(state, with_scale(1), FakeTextRasterizer::render);
    ASSERT_FALSE(picture);
    EXPECT_EQ(picture.error().outermost().rfind("image too large: ", 0), 0u) << one_line(picture.error());
}

}  // namespace
