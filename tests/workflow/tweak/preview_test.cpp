// The live preview: what it shows with and without a matte, where the capture's edges
// and rounded corners cut the annotations, the caret, and when the composition cache
// is reused or made anew.
#include "workflow/tweak/preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/annotate/raster.h"
#include "core/compose/compose.h"
#include "core/styles/styles.h"
#include "support/test_images.h"
#include "workflow/tweak/fake_services.h"

namespace {

// Style indexes used below: 0 is the adaptive matte, and 6 is the style that renders with no
// matte, which is why the first test finds no composition cache after using it.
constexpr std::size_t adaptive = 0, none_style = 6;

// Turns a raster into the byte layout of preview_pixels by reversing the first three channels of
// each pixel and forcing alpha to 255, so {10, 20, 30, 128} becomes {30, 20, 10, 255}.
std::vector<std::uint8_t> screen_bytes(const RasterImage& picture) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < picture.pixels.size(); i += 4)
        out.insert(out.end(), {picture.pixels[i + 2], picture.pixels[i + 1], picture.pixels[i], 255});
    return out;
}

// Shared setup: a 160 x 90 noise capture in a 900 x 600 client at scale 1.0 with the adaptive
// matte, so a render composes a matte and fills the composition cache.
struct TweakPreviewRender : ::testing::Test {
    FakeTweakWorld world;
    TweakServices services = world.services();
    RasterImage capture = noise(160, 90, 7, true);
    TweakState state =
        make_tweak_state(capture, build_matte_styles(capture), adaptive, 1.0f, 900, 600, dark_palette, {});
    // Fixes the preview area and seeds two annotations with different colours and sizes, so each
    // render has something to draw over the composed picture.
    TweakPreviewRender() {
        state.preview_area = {20, 20, 600, 500};
        state.annotations = {{annotation::Mark{10, 10, 60, 40}, 1, 1.0f}, {annotation::Arrow{0, 80, 150, 5}, 2, 1.4f}};
    }
    // Marks the cached canvas, so a render that reuses it shows the mark.
    void poison_cache() {
        // Needs an earlier render with a matte; without a cached canvas there is nothing to mark.
        ASSERT_TRUE(state.compose_cache.image);
        std::uint8_t* p = state.compose_cache.image->row(0);
        // After screen_bytes reverses the channels, these bytes read back as 3, 2, 1 in
        // preview_pixels, which is what cache_was_reused looks for.
        p[0] = 1, p[1] = 2, p[2] = 3;
    }
    bool cache_was_reused() const {
        return state.preview_pixels[0] == 3 && state.preview_pixels[1] == 2 && state.preview_pixels[2] == 1;
    }
};

TEST_F(TweakPreviewRender, WithoutMatteIsThePreviewWithItsAnnotations) {
    // With no matte, the expected picture is just the preview with the annotations drawn at offset
    // 0 and scale 1.
    state.style_index = none_style;
    // A fixed clock value lets the test check that the render stamps last_render with the world's
    // time.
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
    // The hand-built params below must match what the state's aspect index 3 and padding 0.15
    // produce, or the expected bytes differ.
    state.aspect_index = 3;
    state.padding = 0.15f;
    ASSERT_TRUE(render_preview(state, services));
    const MatteParams params{1, 16.0f / 9.0f, 1.0f, 0.15f};
    // As the export: the annotations on the capture, then the capture on the matte.
    RasterImage annotated = state.preview;
    draw_annotations(annotated, state.annotations, 1.0f, 0, 0, std::nullopt, FakeTextRasterizer::render,
                     AnnotationSizing::Preview);
    // The expected picture follows the export path: a matte background at the capture's size, then
    // the already annotated capture placed on it.
    RasterImage expected = *render_matte_background(160, 90, state.matte_styles[adaptive], params);
    place_capture_on_matte(expected, annotated, params);
    const MatteGeometry g = matte_geometry(160, 90, params);
    EXPECT_EQ(state.rendered_width, expected.width);
    EXPECT_EQ(state.rendered_height, expected.height);
    EXPECT_EQ(state.preview_pixels, screen_bytes(expected));
    const PreviewMapping m = tweak_preview_mapping(state);
    // The mapping's offset is the matte's padding in pixels, so capture points land where the
    // capture sits in the rendered picture.
    EXPECT_EQ(m.off_x, float(g.pad_x));
    EXPECT_EQ(m.off_y, float(g.pad_y));
}

// An annotation lying across an edge of the capture, or in a rounded corner, is cut
// where the saved picture cuts it: under the capture's rounded shape the preview is
// what it was when annotations were drawn over the composed picture; around it, the
// matte shows as if there were no annotation. Points are whole pixels at preview
// scale 1, so drawing at the capture's offset or at 0 lands on the same pixels.
TEST_F(TweakPreviewRender, TheCapturesEdgesAndRoundedCornersCutAnnotations) {
    struct Case {
        const char* name;
        Annotation annotation;
    };
    // The capture is 200 x 120.
    const Case cases[] = {
        {"step on the left edge", {annotation::Step{8, 60, 1}, 0, 1.4f}},
        {"step on the top edge", {annotation::Step{100, 8, 2}, 1, 1.4f}},
        {"step on the right edge", {annotation::Step{198, 60, 3}, 2, 1.4f}},
        {"step on the bottom edge", {annotation::Step{100, 118, 4}, 3, 1.4f}},
        {"arrow over the left edge", {annotation::Arrow{60, 40, -12, 40}, 0, 1.0f}},
        {"arrow over the top edge", {annotation::Arrow{50, 60, 50, -12}, 1, 1.0f}},
        {"arrow over the right edge", {annotation::Arrow{140, 80, 212, 80}, 2, 1.0f}},
        {"arrow over the bottom edge", {annotation::Arrow{150, 60, 150, 132}, 3, 1.0f}},
        {"text over the left edge", {annotation::Text{"Left", -10, 70}, 0, 1.0f}},
        {"text over the top edge", {annotation::Text{"Top", 120, -9}, 1, 1.0f}},
        {"text over the right edge", {annotation::Text{"Right", 180, 30}, 2, 1.0f}},
        {"text over the bottom edge", {annotation::Text{"Bottom", 20, 108}, 3, 1.0f}},
        {"step in the rounded corner", {annotation::Step{8, 12, 5}, 0, 1.4f}},
    };
    const RasterImage picture = noise(200, 120, 5, true);
    TweakState s = make_tweak_state(picture, build_matte_styles(picture), adaptive, 1.0f, 900, 600, dark_palette, {});
    // Params that match the fresh state's default aspect and its own padding; the bare render is
    // then asserted equal to this composition.
    const MatteParams params{0, 0.0f, 1.0f, s.padding};
    const MatteGeometry g = matte_geometry(200, 120, params);
    RasterImage composed = *render_matte_background(200, 120, s.matte_styles[adaptive], params);
    place_capture_on_matte(composed, s.preview, params);
    ASSERT_TRUE(render_preview(s, services));
    // The render with no annotations, used as the reference for every pixel an annotation must not
    // change.
    const std::vector<std::uint8_t> bare = s.preview_pixels;
    ASSERT_EQ(bare, screen_bytes(composed));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.annotations = {c.annotation};
        ASSERT_TRUE(render_preview(s, services));
        ASSERT_EQ(s.rendered_width, composed.width);
        ASSERT_EQ(s.rendered_height, composed.height);
        // What the preview showed when annotations were drawn over the composed picture.
        RasterImage over = composed;
        draw_annotations(over, s.annotations, 1.0f, float(g.pad_x), float(g.pad_y), std::nullopt,
                         FakeTextRasterizer::render, AnnotationSizing::Preview);
        const std::vector<std::uint8_t> over_bytes = screen_bytes(over);
        std::size_t inside_marked = 0, outside_reached = 0, inside_wrong = 0, outside_wrong = 0;
        for (std::uint32_t y = 0; y < composed.height; ++y) {
            for (std::uint32_t x = 0; x < composed.width; ++x) {
                // Pixel position relative to the capture's top-left inside the matte; negative or
                // too large means the pixel is matte.
                const std::int64_t i = std::int64_t(x) - g.pad_x, j = std::int64_t(y) - g.pad_y;
                const bool on_capture = i >= 0 && j >= 0 && i < 200 && j < 120;
                // Coverage is 1 well inside the capture's rounded shape and 0 outside it or off
                // the capture entirely.
                const float cover =
                    on_capture ? rounded_rect_coverage(200, 120, g.corner_radius, std::uint32_t(i), std::uint32_t(j))
                               : 0.0f;
                if (cover > 0.0f && cover < 1.0f) continue;  // the anti-aliased rim blends both
                const std::size_t at = (std::size_t(y) * composed.width + x) * 4;
                // A pixel counts as marked when drawing over the whole composed picture changed
                // it, that is, the annotation reaches it.
                const bool marked =
                    !std::equal(over_bytes.begin() + at, over_bytes.begin() + at + 4, bare.begin() + at);
                // Inside the shape the render must match the drawn-over picture; outside it must
                // match the bare matte.
                const std::vector<std::uint8_t>& want = cover == 1.0f ? over_bytes : bare;
                const bool right = std::equal(want.begin() + at, want.begin() + at + 4, s.preview_pixels.begin() + at);
                if (cover == 1.0f) {
                    inside_marked += marked;
                    inside_wrong += !right;
                } else {
                    outside_reached += marked;
                    outside_wrong += !right;
                }
            }
        }
        // The annotation shows on the capture and reached past its shape.
        EXPECT_GT(inside_marked, 0u);
        // Each case must really cross the shape, otherwise the outside check would pass without
        // testing any cut.
        EXPECT_GT(outside_reached, 0u);
        EXPECT_EQ(inside_wrong, 0u);
        EXPECT_EQ(outside_wrong, 0u);
    }
}

TEST_F(TweakPreviewRender, AReducedPreviewDrawsAnnotationsShrunk) {
    // A 2400-wide capture gives a 1200-wide preview, scale 0.5, so the mark from 200..1000 should
    // show at 100..500.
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
    // At 3840 wide the preview is 1200 pixels, so its scale is 1200 / 3840 = 0.3125.
    TweakState big = make_tweak_state(solid(3840, 2160, {40, 90, 160, 255}), build_matte_styles(capture), none_style,
                                      1.0f, 900, 600, dark_palette, {});
    const float scale = big.preview_scale;
    ASSERT_EQ(scale, 0.3125f);
    for (const float size : {0.7f, 1.0f, 1.4f}) {
        SCOPED_TRACE(size);
        // The saved picture's sizes at export scale 1, against which the preview's scaled sizes
        // are checked.
        const AnnotationSizes full = annotation_sizes(1.0f, size, AnnotationSizing::Full);  // export scale 1
        big.annotations = {{annotation::Text{"Ab", 320, 320}, 0, size}, {annotation::Step{1600, 1600, 3}, 1, size}};
        // Cleared so the two recorded calls are this render's: the text's height first, then the
        // step's digit height.
        world.text.calls.clear();
        ASSERT_TRUE(render_preview(big, services));
        ASSERT_EQ(world.text.calls.size(), 2u);
        // The height asked of the rasteriser may round, so it only has to lie within one pixel of
        // the full height times 0.3125.
        EXPECT_LT(std::fabs(float(world.text.calls[0].second) - float(full.text_height) * scale), 1.0f);
        EXPECT_LT(std::fabs(float(world.text.calls[1].second) - float(full.digit_height) * scale), 1.0f);

        // Strokes, the arrow head and the disc, drawn with the full sizes times the scale.
        big.annotations = {{annotation::Line{320, 320, 2880, 640}, 0, size},
                           {annotation::Arrow{320, 1280, 2880, 960}, 1, size},
                           {annotation::Step{1600, 1920, 3}, 2, size}};
        // A failing rasteriser leaves the step's digit out while the render still succeeds, so the
        // expected image needs only shapes.
        world.text.fail = true;  // the disc alone
        ASSERT_TRUE(render_preview(big, services));
        world.text.fail = false;
        const AnnotationSizes shown = annotation_sizes(scale, size, AnnotationSizing::Preview);
        EXPECT_FLOAT_EQ(shown.stroke, full.stroke * scale);
        EXPECT_FLOAT_EQ(shown.head_min, full.head_min * scale);
        EXPECT_FLOAT_EQ(shown.step_radius, full.step_radius * scale);
        RasterImage expected = big.preview;
        // Capture points times 0.3125: 320 becomes 100, 2880 becomes 900, 640 becomes 200, 1280
        // becomes 400, 960 becomes 300, 1600 becomes 500 and 1920 becomes 600.
        draw_capsule(expected, 100, 100, 900, 200, shown.stroke, annotation_colours[0]);
        const ArrowGeometry g = arrow_geometry({100, 400}, {900, 300}, shown.stroke, shown.head_min);
        draw_capsule(expected, 100, 400, g.shaft_end.x, g.shaft_end.y, shown.stroke, annotation_colours[1]);
        fill_triangle(expected, g.tip, g.left, g.right, annotation_colours[1]);
        fill_disc(expected, 500, 600, shown.step_radius, annotation_colours[2]);
        // Comparing with == inside EXPECT_TRUE keeps a failure from printing two whole pixel
        // vectors.
        EXPECT_TRUE(big.preview_pixels == screen_bytes(expected));
    }
}

TEST_F(TweakPreviewRender, TheCaretIsDrawnOnlyInItsVisiblePhase) {
    state.annotations.push_back({annotation::Text{"hi", 5, 5}, 0, 1.0f});
    // Index 2 is the text just pushed after the fixture's two annotations; while it is edited and
    // the caret phase is on, the caret character is appended to the text asked of the rasteriser.
    state.editing = 2;
    ASSERT_TRUE(render_preview(state, services));
    ASSERT_FALSE(world.text.calls.empty());
    EXPECT_EQ(world.text.calls.back().first, "hi\u2502");
    state.caret_on = false;
    ASSERT_TRUE(render_preview(state, services));
    EXPECT_EQ(world.text.calls.back().first, "hi");
}

TEST_F(TweakPreviewRender, AnnotationEditsReuseTheCompositionStylePaddingAndAspectMakeItAnew) {
    // The first render fills the cache; marking it afterwards shows whether later renders copy it.
    ASSERT_TRUE(render_preview(state, services));
    poison_cache();

    // Drawing, moving, recolouring and typing copy the cached canvas.
    state.annotations.push_back({annotation::Box{100, 10, 140, 50}, 3, 0.7f});
    state.annotations[0].color = 2;
    state.caret_on = !state.caret_on;
    ASSERT_TRUE(render_preview(state, services));
    EXPECT_TRUE(cache_was_reused());

    // Captureless lambdas convert to these function pointers; each pair changes one composition
    // input and then restores it.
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
    // Both the change and its undo must compose anew, because the cache holds the previous value;
    // only a third render at the restored value may reuse it.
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
    // After the loop the cache is keyed on the fixture's original style, aspect 0 and padding 0.1.
    EXPECT_EQ(state.compose_cache.style_index, adaptive);
    EXPECT_EQ(state.compose_cache.aspect_index, 0u);
    EXPECT_EQ(state.compose_cache.padding, 0.1f);
}

TEST_F(TweakPreviewRender, WindowPointsMapOntoTheCaptureThroughTheRenderedPicture) {
    ASSERT_TRUE(render_preview(state, services));
    const PreviewMapping m = tweak_preview_mapping(state);
    // At scale 1.0 the capture's origin lands at the picture's left plus the matte offset; a point
    // 30 and 20 pixels further maps back to capture (30, 20).
    const ClientPoint corner = capture_to_client(m, 1.0f, {0, 0});
    EXPECT_EQ(corner.x, m.x0 + std::int32_t(m.off_x));
    const CaptureHit hit = tweak_client_to_capture(state, {corner.x + 30, corner.y + 20});
    EXPECT_TRUE(hit.inside);
    EXPECT_EQ(hit.point, (CapturePoint{30, 20}));
    EXPECT_EQ(tweak_hit_tolerance(state), 8.0f);
}

}  // namespace
