/*
 * Tests how a capture is shrunk and turned into style previews. preview_scale fits the longer side
 * into 480 pixels and never enlarges. reduced_preview_size rounds the result down but keeps at
 * least one pixel per side. render_previews is compared image for image against rendering each
 * style alone on the reduced capture. The last preview, "None", is compared against the reduced
 * capture itself.
 */
#include "workflow/flow/previews.h"

#include <gtest/gtest.h>

#include "core/base/resample.h"
#include "core/compose/compose.h"

namespace {

// Red rises across x and green down y, with blue fixed at 200 and alpha opaque, so resampling has
// varied content to work on. For example, x = 960 of a width of 1920 gives red 127.
RasterImage gradient_capture(std::uint32_t w, std::uint32_t h) {
    RasterImage image = blank_raster(w, h);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = image.row(y) + std::size_t(x) * 4;
            // Because x < w, red stays below 255. With the sizes used here, the 32-bit product x *
            // 255 cannot overflow.
            p[0] = std::uint8_t(x * 255 / w);
            p[1] = std::uint8_t(y * 255 / h);
            p[2] = 200;
            p[3] = 255;
        }
    }
    return image;
}

TEST(Previews, ScaleAndReducedSize) {
    struct Case {
        std::uint32_t w, h;
        float scale;
        PreviewSize reduced;
    };
    // Example: for 2560 x 1440, the scale is 480 / 2560 = 0.1875, and 1440 * 0.1875 = 270. For 481
    // x 100, the height is 100 * 480/481 = 99.79, which is kept as 99.
    const Case cases[] = {
        {1920, 1080, 0.25f, {480, 270}},
        {2560, 1440, 0.1875f, {480, 270}},
        {481, 100, 480.0f / 481.0f, {480, 99}},
        {480, 480, 1.0f, {480, 480}},
        {300, 200, 1.0f, {300, 200}},
        // Strips far wider than tall keep one row rather than vanishing.
        {1920, 3, 0.25f, {480, 1}},
        {5760, 11, 480.0f / 5760.0f, {480, 1}},
        {3, 1920, 0.25f, {1, 480}},
    };
    for (const Case& c : cases) {
        float s = preview_scale(c.w, c.h);
        EXPECT_EQ(s, c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(reduced_preview_size(c.w, c.h, s), c.reduced) << c.w << "x" << c.h;
    }
}

TEST(Previews, OnePerStyleInStyleOrder) {
    RasterImage capture = gradient_capture(1920, 1080);
    std::vector<MatteStyle> styles = build_matte_styles(capture);
    // Seven styles: the first six are mattes, and index 6 is "None", which is checked on its own
    // below.
    ASSERT_EQ(styles.size(), 7u);
    Result<std::vector<RasterImage>> previews = render_previews(capture, styles);
    ASSERT_TRUE(previews);
    ASSERT_EQ(previews->size(), 7u);

    // This is the reduced capture built independently at the 480 x 270 size from the first case
    // above, using the triangle filter.
    RasterImage reduced = resize_image(capture, 480, 270, ResampleFilter::Triangle);
    // The canvas size every matted preview must have. The 0.25 here matches the preview scale
    // passed to render_style_preview below.
    MatteGeometry geometry = matte_geometry(480, 270, MatteParams{0, 1.0f, 0.25f, 0.1f});
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ((*previews)[i].width, geometry.canvas_width) << i;
        EXPECT_EQ((*previews)[i].height, geometry.canvas_height) << i;
        // The parallel result is exactly what rendering that one style alone gives.
        EXPECT_TRUE((*previews)[i] == render_style_preview(reduced, styles[i], 0.25f)) << i;
    }
    // "None": the reduced capture itself, without padding.
    EXPECT_TRUE((*previews)[6] == reduced);
}

TEST(Previews, ThinStripGivesPicturesOfEveryStyle) {
    // A 1920 x 3 strip reduces to 480 x 1 (the height 0.75 is kept as one row), so every style
    // must still render from a single row.
    RasterImage capture = gradient_capture(1920, 3);
    std::vector<MatteStyle> styles = build_matte_styles(capture);
    Result<std::vector<RasterImage>> previews = render_previews(capture, styles);
    ASSERT_TRUE(previews);
    for (const RasterImage& preview : *previews) {
        EXPECT_GE(preview.width, 480u);
        EXPECT_GE(preview.height, 1u);
        // Each buffer holds exactly four bytes per pixel, with no padding or missing rows.
        EXPECT_EQ(preview.pixels.size(), std::size_t(preview.width) * preview.height * 4);
    }
}

}  // namespace
