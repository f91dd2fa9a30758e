// The live preview: what it shows with and without a matte, the caret, and when the
// composition cache is reused or made anew.
#include "workflow/tweak/preview.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/annotate/raster.h"
#include "core/compose/compose.h"
#include "core/styles/styles.h"
#include "support/test_images.h"
#include "workflow/tweak/fake_services.h"

namespace {

constexpr std::size_t adaptive = 0, none_style = 6;

std::vector<std::uint8_t> screen_bytes(const RasterImage& picture) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < picture.pixels.size(); i += 4)
        out.insert(out.end(), {picture.pixels[i + 2], picture.pixels[i + 1], picture.pixels[i], 255});
    return out;
}

struct TweakPreviewRender : ::testing::Test {
    FakeTweakWorld world;
    TweakServices services = world.services();
    RasterImage capture = noise(160, 90, 7, true);
    TweakState state =
        make_tweak_state(capture, build_matte_styles(capture), adaptive, 1.0f, 900, 600, dark_palette, {});
    TweakPreviewRender() {
        state.preview_area = {20, 20, 600, 500};
        state.annotations = {{annotation::Mark{10, 10, 60, 40}, 1, 1.0f}, {annotation::Arrow{0, 80, 150, 5}, 2, 1.4f}};
    }
    // Marks the cached canvas, so a render that reuses it shows the mark.
    void poison_cache() {
        ASSERT_TRUE(state.compose_cache.image);
        std::uint8_t* p = state.compose_cache.image->row(0);
        p[0] = 1, p[1] = 2, p[2] = 3;
    }
    bool cache_was_reused() const {
        return state.preview_pixels[0] == 3 && state.preview_pixels[1] == 2 && state.preview_pixels[2] == 1;
    }
};

TEST_F(TweakPreviewRender, WithoutMatteIsThePreviewWithItsAnnotations) {
    state.style_index = none_style;
    world.now = TweakClock::time_point{std::chrono::seconds(5)};
    ASSERT_TRUE(render_preview(state, services));
    RasterImage expected = state.preview;
    draw_annotations(expected, state.annotations, 1.0f, 0, 0, std::nullopt, FakeTextRasterizer::render,
                     AnnotationSizing::Preview);
    EXPECT_EQ(state.rendered_width, 160u);
    EXPECT_EQ(state.rendered_height, 90u);
    EXPECT_EQ(state.preview_pixels, screen_bytes(expected));
    EXPECT_EQ(state.last_render, world.now);
    EXPECT_FALSE(state.compose_cache.image);
    EXPECT_EQ(tweak_preview_mapping(state).off_x, 0.0f);
}

TEST_F(TweakPreviewRender, WithAMatteTheAnnotationsLandWhereTheCaptureLies) {
    state.aspect_index = 3;
    state.padding = 0.15f;
    ASSERT_TRUE(render_preview(state, services));
    const MatteParams params{1, 16.0f / 9.0f, 1.0f, 0.15f};
    RasterImage expected = *render_matte_background(160, 90, state.matte_styles[adaptive], params);
    place_capture_on_matte(expected, state.preview, params);
    const MatteGeometry g = matte_geometry(160, 90, params);
    draw_annotations(expected, state.annotations, 1.0f, float(g.pad_x), float(g.pad_y), std::nullopt,
                     FakeTextRasterizer::render, AnnotationSizing::Preview);
    EXPECT_EQ(state.rendered_width, expected.width);
    EXPECT_EQ(state.rendered_height, expected.height);
    EXPECT_EQ(state.preview_pixels, screen_bytes(expected));
    const PreviewMapping m = tweak_preview_mapping(state);
    EXPECT_EQ(m.off_x, float(g.pad_x));
    EXPECT_EQ(m.off_y, float(g.pad_y));
}

TEST_F(TweakPreviewRender, AReducedPreviewDrawsAnnotationsShrunk) {
    const RasterImage wide = noise(2400, 1000, 3, true);
    TweakState reduced =
        make_tweak_state(wide, build_matte_styles(capture), none_style, 1.0f, 900, 600, dark_palette, {});
    reduced.annotations = {{annotation::Mark{200, 200, 1000, 600}, 0, 1.0f}};
    ASSERT_TRUE(render_preview(reduced, services));
    RasterImage expected = reduced.preview;
    draw_annotations(expected, reduced.annotations, 0.5f, 0, 0, std::nullopt, FakeTextRasterizer::render,
                     AnnotationSizing::Preview);
    EXPECT_EQ(reduced.rendered_width, 1200u);
    EXPECT_EQ(reduced.preview_pixels, screen_bytes(expected));
}

// On a 3840-wide capture (preview scale 0.3125) the preview asks for the saved
// picture's sizes times its scale: the text heights asked of the rasteriser, and the
// stroke, arrow head and disc drawn, for S, M and L alike.
TEST_F(TweakPreviewRender, APreviewShowsEachSizeAsTheSavedPictureHasIt) {
    TweakState big = make_tweak_state(solid(3840, 2160, {40, 90, 160, 255}), build_matte_styles(capture), none_style,
                                      1.0f, 900, 600, dark_palette, {});
    const float scale = big.preview_scale;
    ASSERT_EQ(scale, 0.3125f);
    for (const float size : {0.7f, 1.0f, 1.4f}) {
        SCOPED_TRACE(size);
        const AnnotationSizes full = annotation_sizes(1.0f, size, AnnotationSizing::Full);  // export scale 1
        big.annotations = {{annotation::Text{"Ab", 320, 320}, 0, size}, {annotation::Step{1600, 1600, 3}, 1, size}};
        world.text.calls.clear();
        ASSERT_TRUE(render_preview(big, services));
        ASSERT_EQ(world.text.calls.size(), 2u);
        EXPECT_LT(std::fabs(float(world.text.calls[0].second) - float(full.text_height) * scale), 1.0f);
        EXPECT_LT(std::fabs(float(world.text.calls[1].second) - float(full.digit_height) * scale), 1.0f);

        // Strokes, the arrow head and the disc, drawn with the full sizes times the scale.
        big.annotations = {{annotation::Line{320, 320, 2880, 640}, 0, size},
                           {annotation::Arrow{320, 1280, 2880, 960}, 1, size},
                           {annotation::Step{1600, 1920, 3}, 2, size}};
        world.text.fail = true;  // the disc alone
        ASSERT_TRUE(render_preview(big, services));
        world.text.fail = false;
        const AnnotationSizes shown = annotation_sizes(scale, size, AnnotationSizing::Preview);
        EXPECT_FLOAT_EQ(shown.stroke, full.stroke * scale);
        EXPECT_FLOAT_EQ(shown.head_min, full.head_min * scale);
        EXPECT_FLOAT_EQ(shown.step_radius, full.step_radius * scale);
        RasterImage expected = big.preview;
        draw_capsule(expected, 100, 100, 900, 200, shown.stroke, annotation_colours[0]);
        const ArrowGeometry g = arrow_geometry({100, 400}, {900, 300}, shown.stroke, shown.head_min);
        draw_capsule(expected, 100, 400, g.shaft_end.x, g.shaft_end.y, shown.stroke, annotation_colours[1]);
        fill_triangle(expected, g.tip, g.left, g.right, annotation_colours[1]);
        fill_disc(expected, 500, 600, shown.step_radius, annotation_colours[2]);
        EXPECT_TRUE(big.preview_pixels == screen_bytes(expected));
    }
}

TEST_F(TweakPreviewRender, TheCaretIsDrawnOnlyInItsVisiblePhase) {
    state.annotations.push_back({annotation::Text{"hi", 5, 5}, 0, 1.0f});
    state.editing = 2;
    ASSERT_TRUE(render_preview(state, services));
    ASSERT_FALSE(world.text.calls.empty());
    EXPECT_EQ(world.text.calls.back().first, "hi\u2502");
    state.caret_on = false;
    ASSERT_TRUE(render_preview(state, services));
    EXPECT_EQ(world.text.calls.back().first, "hi");
}

TEST_F(TweakPreviewRender, AnnotationEditsReuseTheCompositionStylePaddingAndAspectMakeItAnew) {
    ASSERT_TRUE(render_preview(state, services));
    poison_cache();

    // Drawing, moving, recolouring and typing copy the cached canvas.
    state.annotations.push_back({annotation::Box{100, 10, 140, 50}, 3, 0.7f});
    state.annotations[0].color = 2;
    state.caret_on = !state.caret_on;
    ASSERT_TRUE(render_preview(state, services));
    EXPECT_TRUE(cache_was_reused());

    struct Change {
        const char* name;
        void (*apply)(TweakState&);
        void (*undo)(TweakState&);
    };
    const Change changes[] = {
        {"style", [](TweakState& s) { s.style_index = 3; }, [](TweakState& s) { s.style_index = adaptive; }},
        {"aspect", [](TweakState& s) { s.aspect_index = 1; }, [](TweakState& s) { s.aspect_index = 0; }},
        // One bit of padding differs: the slider composes at every render.
        {"padding", [](TweakState& s) { s.padding = std::nextafter(0.1f, 1.0f); },
         [](TweakState& s) { s.padding = 0.1f; }},
    };
    for (const Change& change : changes) {
        change.apply(state);
        ASSERT_TRUE(render_preview(state, services));
        EXPECT_FALSE(cache_was_reused()) << change.name;
        change.undo(state);
        ASSERT_TRUE(render_preview(state, services));
        EXPECT_FALSE(cache_was_reused()) << change.name << " back";
        poison_cache();
        ASSERT_TRUE(render_preview(state, services));
        EXPECT_TRUE(cache_was_reused()) << change.name << " again";
    }
    EXPECT_EQ(state.compose_cache.style_index, adaptive);
    EXPECT_EQ(state.compose_cache.aspect_index, 0u);
    EXPECT_EQ(state.compose_cache.padding, 0.1f);
}

TEST_F(TweakPreviewRender, WindowPointsMapOntoTheCaptureThroughTheRenderedPicture) {
    ASSERT_TRUE(render_preview(state, services));
    const PreviewMapping m = tweak_preview_mapping(state);
    const ClientPoint corner = capture_to_client(m, 1.0f, {0, 0});
    EXPECT_EQ(corner.x, m.x0 + std::int32_t(m.off_x));
    const CaptureHit hit = tweak_client_to_capture(state, {corner.x + 30, corner.y + 20});
    EXPECT_TRUE(hit.inside);
    EXPECT_EQ(hit.point, (CapturePoint{30, 20}));
    EXPECT_EQ(tweak_hit_tolerance(state), 8.0f);
}

}  // namespace
