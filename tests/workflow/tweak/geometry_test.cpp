// Geometry between the editor's window and its capture: the preview's placement,
// round trips of points, bounds, hit and handle tables, drags.
#include "workflow/tweak/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Wraps a kind into an annotation with 0 as its second field and the given size, which the text
// and step cases scale by.
Annotation make(AnnotationKind kind, float size = 1.0f) { return {std::move(kind), 0, size}; }

TEST(PreviewMapping, FitsReducedNeverEnlargedAndCentred) {
    const Rect area{20, 20, 920, 620};
    // The 900 x 600 area takes the 1200 x 500 picture at factor min(900 / 1200, 600 / 500) = 0.75,
    // shown 900 x 375, so y0 = 20 + (600 - 375) / 2 = 132.5, kept as 132; the 400 x 300 picture
    // stays at factor 1, centred at 20 + 250, 20 + 150.
    const PreviewMapping big = preview_mapping(area, 1200, 500, 1200, 500, true, 0, 0, 1, 0.1f);
    EXPECT_EQ(big, (PreviewMapping{20, 132, 0.75f, 0, 0}));
    const PreviewMapping small = preview_mapping(area, 400, 300, 400, 300, true, 0, 0, 1, 0.1f);
    EXPECT_EQ(small, (PreviewMapping{270, 170, 1.0f, 0, 0}));
    // With a matte the capture lies at the matte's padding inside the picture.
    const PreviewMapping matte = preview_mapping(area, 938, 738, 800, 600, false, 0, 0, 1, 0.1f);
    EXPECT_EQ(matte.off_x, 69.0f);
    EXPECT_EQ(matte.off_y, 69.0f);
    const PreviewMapping square = preview_mapping(area, 938, 938, 800, 600, false, 1, 1.0f, 1, 0.1f);
    EXPECT_EQ(square.off_x, 69.0f);
    EXPECT_EQ(square.off_y, 169.0f);
}

TEST(PreviewMapping, PointsRoundTripBetweenWindowAndCapture) {
    const Rect area{20, 20, 1300, 860};
    for (float scale : {1.0f, 0.5f, 0.3125f}) {
        const std::uint32_t cw = 2400, ch = 1000;
        const auto pw = std::uint32_t(float(cw) * scale), ph = std::uint32_t(float(ch) * scale);
        const PreviewMapping m = preview_mapping(area, pw + 180, ph + 180, pw, ph, false, 0, 0, scale, 0.1f);
        ASSERT_LE(m.factor, 1.0f);
        // Client -> capture -> client lands on the same pixel.
        for (std::int32_t x = m.x0 + 100; x < m.x0 + 400; x += 37)
            for (std::int32_t y = m.y0 + 100; y < m.y0 + 300; y += 41) {
                const CaptureHit hit = client_to_capture(m, scale, cw, ch, {x, y});
                ASSERT_TRUE(hit.inside);
                const ClientPoint back = capture_to_client(m, scale, hit.point);
                EXPECT_LE(std::abs(back.x - x), 1) << scale;
                EXPECT_LE(std::abs(back.y - y), 1) << scale;
            }
        // Capture -> client -> capture comes back within one shown pixel.
        const float pixel = 1.0f / (m.factor * scale);
        for (float px : {0.0f, 17.5f, 600.25f, 2399.0f}) {
            const CaptureHit hit = client_to_capture(m, scale, cw, ch, capture_to_client(m, scale, {px, 333.0f}));
            EXPECT_LE(std::fabs(hit.point.x - px), pixel + 1e-3f) << scale << " " << px;
            EXPECT_LE(std::fabs(hit.point.y - 333.0f), pixel + 1e-3f) << scale;
        }
    }
}

TEST(ClientToCapture, FortyPixelMarginIsInsideAndEveryPointIsClamped) {
    // With the capture at (100, 50) and factor 1, client x 60 is capture x -40, still inside,
    // while 59 is -41 and outside; results are clamped to 0 through the full width or height, so
    // (740, 490) comes back as (600, 400), not (599, 399).
    const PreviewMapping m{100, 50, 1.0f, 0, 0};
    struct Case {
        std::int32_t x, y;
        bool inside;
        CapturePoint point;
    };
    const Case cases[] = {
        {60, 80, true, {0, 30}},                                  // 40 left of the capture
        {59, 80, false, {0, 30}},                                 // 41 left
        {740, 490, true, {600, 400}},                             // 40 beyond the far corner
        {741, 80, false, {600, 30}},  {300, 9, false, {200, 0}},  // 41 above
        {350, 250, true, {250, 200}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(client_to_capture(m, 1.0f, 600, 400, {c.x, c.y}), (CaptureHit{c.inside, c.point}))
            << c.x << "," << c.y;
    }
}

TEST(AnnotationBounds, PointsTextAndSteps) {
    EXPECT_EQ(annotation_bounds(make(annotation::Arrow{50, 10, 5, 40})), (CaptureBounds{5, 10, 50, 40}));
    EXPECT_EQ(annotation_bounds(make(annotation::Oval{9, 9, 1, 2})), (CaptureBounds{1, 2, 9, 9}));
    // One character at size 1 spans 20 x 26; three at size 1.4 span 48.3 x 36.4, which is 34.5 x
    // 26 scaled by 1.4.
    const CaptureBounds t3 = annotation_bounds(make(annotation::Text{"abc", 10, 20}, 1.4f));
    EXPECT_FLOAT_EQ(t3.right - t3.left, 48.3f);
    EXPECT_FLOAT_EQ(t3.bottom - t3.top, 36.4f);
    EXPECT_EQ(annotation_bounds(make(annotation::Text{"a", 10, 20})), (CaptureBounds{10, 20, 30, 46}));
    // Characters are scalar values, not bytes: "äöü€" is four.
    const CaptureBounds t4 = annotation_bounds(make(annotation::Text{"\u00e4\u00f6\u00fc\u20ac", 0, 0}));
    EXPECT_FLOAT_EQ(t4.right, 46.0f);
    // A step's bounds are a square of half-side 14 per unit of size: 14 x 0.7 = 9.8.
    EXPECT_EQ(annotation_bounds(make(annotation::Step{100, 50, 3}, 0.7f)),
              (CaptureBounds{100 - 9.8f, 50 - 9.8f, 100 + 9.8f, 50 + 9.8f}));
}

TEST(HitAnnotation, EachKindIsHitWhereItsRulesSay) {
    // At t = 6 a line is hit within 6 of its segment, not of its extension, so (106.5, 0) misses;
    // a zero-length arrow is hit at (14, 14), about 5.66 from its point.
    const float t = 6.0f;
    struct Case {
        const char* name;
        Annotation annotation;
        CapturePoint point;
        bool hit;
    };
    // Box and oval are hit only near their outline and a mark anywhere inside; blur counts its
    // rectangle grown by t on each side, so (106, -6) hits though it lies about 8.5 from the
    // corner.
    const Case cases[] = {
        {"line near", make(annotation::Line{0, 0, 100, 0}), {50, 6}, true},
        {"line far", make(annotation::Line{0, 0, 100, 0}), {50, 6.5f}, false},
        {"line beyond its end", make(annotation::Line{0, 0, 100, 0}), {106.5f, 0}, false},
        {"arrow of no length", make(annotation::Arrow{10, 10, 10, 10}), {14, 14}, true},
        {"box edge", make(annotation::Box{100, 100, 0, 0}), {3, 50}, true},
        {"box middle", make(annotation::Box{0, 0, 100, 100}), {50, 50}, false},
        {"mark middle", make(annotation::Mark{0, 0, 100, 100}), {50, 50}, true},
        {"blur margin", make(annotation::Blur{0, 0, 100, 100}), {106, -6}, true},
        {"blur outside", make(annotation::Blur{0, 0, 100, 100}), {106.5f, 50}, false},
        {"oval outline", make(annotation::Oval{0, 0, 200, 100}), {200, 50}, true},
        {"oval centre, large", make(annotation::Oval{0, 0, 200, 100}), {100, 50}, false},
        {"oval centre, small", make(annotation::Oval{0, 0, 12, 12}), {6, 6}, true},
        {"oval centre, radius above t", make(annotation::Oval{0, 0, 13, 13}), {6.5f, 6.5f}, false},
        // 3 characters at size 1.4: hit over 34.5 x 26 plus t, not the 48.3 x 36.4 bounds.
        {"text inside its hit box", make(annotation::Text{"abc", 10, 20}, 1.4f), {50.5f, 52}, true},
        {"text within its bounds only", make(annotation::Text{"abc", 10, 20}, 1.4f), {51, 40}, false},
        {"text below its hit box", make(annotation::Text{"abc", 10, 20}, 1.4f), {20, 52.5f}, false},
        {"step rim", make(annotation::Step{0, 0, 1}, 1.4f), {25.6f, 0}, true},
        {"step beyond", make(annotation::Step{0, 0, 1}, 1.4f), {25.7f, 0}, false},
    };
    // An oval whose radius is at most t is hit at its centre, which lies within t of the outline:
    // radius 6 hits, radius 6.5 misses.
    for (const Case& c : cases) {
        // Text from anchor (10, 20) reaches 10 + 34.5 + 6 = 50.5 across and 20 + 26 + 6 = 52 down;
        // a step at size 1.4 has radius 14 x 1.4 = 19.6, so its rim with t ends at 25.6.
        const std::optional<std::size_t> hit = hit_annotation({c.annotation}, c.point, t);
        EXPECT_EQ(hit.has_value(), c.hit) << c.name;
    }
}

TEST(HitAnnotation, TheLaterOfTwoOverlappingIsHit) {
    const std::vector<Annotation> list = {make(annotation::Mark{0, 0, 50, 50}), make(annotation::Mark{20, 20, 80, 80}),
                                          make(annotation::Line{0, 200, 10, 200})};
    // The later index wins where annotations overlap: (30, 30) lies in both marks and gets 1, (5,
    // 5) lies only in the first and gets 0.
    EXPECT_EQ(hit_annotation(list, {30, 30}, 6), 1u);
    EXPECT_EQ(hit_annotation(list, {5, 5}, 6), 0u);
    EXPECT_EQ(hit_annotation(list, {300, 300}, 6), std::nullopt);
    EXPECT_EQ(hit_annotation({}, {0, 0}, 6), std::nullopt);
}

TEST(HitHandle, CornersEndsAndBodies) {
    // The three values fit 8 divided by the argument, never below 6: 8 / 2 = 4 is raised to 6.
    EXPECT_EQ(hit_tolerance(1.0f), 8.0f);
    EXPECT_EQ(hit_tolerance(0.5f), 16.0f);  // handles then within 24
    EXPECT_EQ(hit_tolerance(2.0f), 6.0f);
    const float t = 16.0f;
    struct Case {
        const char* name;
        Annotation annotation;
        CapturePoint point;
        HandleHit expected;
    };
    // HandleHit holds the handle (1 start, 2 end, 3 corner, 0 body) and the corner of the
    // normalised box (0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left); at t = 16 a corner
    // is reached 24 away, (0, 104) against (0, 80), but not at 104.1.
    const Case cases[] = {
        {"top-left of a corner-swapped box", make(annotation::Box{100, 80, 0, 0}), {-10, 20}, {3, 0}},
        {"top-right", make(annotation::Box{0, 0, 100, 80}), {110, -10}, {3, 1}},
        {"bottom-right", make(annotation::Mark{0, 0, 100, 80}), {120, 80}, {3, 2}},
        {"bottom-left", make(annotation::Blur{0, 0, 100, 80}), {0, 104}, {3, 3}},
        {"just beyond a corner", make(annotation::Oval{0, 0, 100, 80}), {0, 104.1f}, {0, 0}},
        {"end point", make(annotation::Arrow{0, 0, 100, 0}), {90, 5}, {2, 0}},
        {"start point", make(annotation::Line{0, 0, 100, 0}), {-20, 0}, {1, 0}},
        {"short line: the end wins", make(annotation::Line{0, 0, 10, 0}), {4, 0}, {2, 0}},
        {"middle of a line", make(annotation::Line{0, 0, 100, 0}), {50, 0}, {0, 0}},
        {"text", make(annotation::Text{"x", 0, 0}), {0, 0}, {0, 0}},
        {"step", make(annotation::Step{0, 0, 1}), {0, 0}, {0, 0}},
    };
    // On the short line (4, 0) is 4 from the start and 6 from the end, both in reach, and the end
    // is chosen; text and step give only the body.
    for (const Case& c : cases) EXPECT_EQ(hit_handle(c.annotation, c.point, t), c.expected) << c.name;
}

TEST(NormalizeBox, RectangleKindsOnly) {
    // Rectangle kinds get their corners sorted to minimum then maximum; a line or arrow keeps its
    // order, since its two ends are separate handles.
    Annotation box = make(annotation::Oval{90, 10, 30, 70});
    normalize_box(box);
    EXPECT_EQ(box.kind, AnnotationKind(annotation::Oval{30, 10, 90, 70}));
    Annotation arrow = make(annotation::Arrow{90, 10, 30, 70});
    normalize_box(arrow);
    EXPECT_EQ(arrow.kind, AnnotationKind(annotation::Arrow{90, 10, 30, 70}));
}

TEST(DragAnnotation, EachHandleMovesWhatItNames) {
    const CapturePoint p{7, 9}, delta{2, -3};
    struct Case {
        const char* name;
        AnnotationKind before;
        std::uint8_t handle, corner;
        AnnotationKind after;
    };
    // Handle 1 moves the start and 2 the end to p; handle 3 sets the named corner to p, so corner
    // 1 (top-right) changes x2 and y1; handle 0 shifts every point by delta; a handle the kind
    // lacks, or 255, leaves it unchanged.
    const Case cases[] = {
        {"start", annotation::Arrow{0, 0, 50, 50}, 1, 0, annotation::Arrow{7, 9, 50, 50}},
        {"end", annotation::Line{0, 0, 50, 50}, 2, 0, annotation::Line{0, 0, 7, 9}},
        {"corner 0", annotation::Box{0, 0, 50, 50}, 3, 0, annotation::Box{7, 9, 50, 50}},
        {"corner 1", annotation::Box{0, 0, 50, 50}, 3, 1, annotation::Box{0, 9, 7, 50}},
        {"corner 2", annotation::Mark{0, 0, 50, 50}, 3, 2, annotation::Mark{0, 0, 7, 9}},
        {"corner 3", annotation::Blur{0, 0, 50, 50}, 3, 3, annotation::Blur{7, 0, 50, 9}},
        {"body of a box", annotation::Oval{0, 0, 50, 50}, 0, 0, annotation::Oval{2, -3, 52, 47}},
        {"body of a line", annotation::Line{1, 1, 5, 5}, 0, 0, annotation::Line{3, -2, 7, 2}},
        {"body of a text", annotation::Text{"a", 10, 10}, 0, 0, annotation::Text{"a", 12, 7}},
        {"body of a step", annotation::Step{10, 10, 4}, 0, 0, annotation::Step{12, 7, 4}},
        {"corner of a line", annotation::Line{0, 0, 50, 50}, 3, 0, annotation::Line{0, 0, 50, 50}},
        {"end of a box", annotation::Box{0, 0, 50, 50}, 2, 0, annotation::Box{0, 0, 50, 50}},
        {"end of a text", annotation::Text{"a", 10, 10}, 1, 0, annotation::Text{"a", 10, 10}},
        {"no handle", annotation::Step{10, 10, 4}, 255, 0, annotation::Step{10, 10, 4}},
    };
    for (const Case& c : cases) {
        Annotation a = make(c.before);
        drag_annotation(a, c.handle, c.corner, p, delta);
        EXPECT_EQ(a.kind, c.after) << c.name;
    }
}

}  // namespace
