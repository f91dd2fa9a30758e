/*
 * Draws a list of annotations onto a RasterImage in list order, so later ones land over earlier
 * ones. draw_annotations builds one Mapping from capture coordinates to image pixels and, for each
 * annotation, visits its kind with a Painter. The Painter carries the image, the mapping, the text
 * rasteriser, the annotation and whether the caret sits on it. Each Painter overload maps its
 * points, takes its colour from the clamped colour index and its stroke from the scale and size,
 * then hands the shape to the raster primitives.
 */
#include "core/annotate.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "core/annotate_raster.h"

namespace {

// The digits on a near-white disc are dark; on the other colours white.
constexpr RgbBytes step_digits_light{255, 255, 255};
constexpr RgbBytes step_digits_dark{30, 28, 26};
// Colour indices above this are clamped down to it, both for the disc and for choosing the digit
// colour.
constexpr std::uint32_t near_white_index = 3;

// Scale first, then offset: with scale 0.5 and offset (10, 0), capture point (40, 20) lands at
// (30, 10).
struct Mapping {
    float scale, offset_x, offset_y;
    Point operator()(float x, float y) const { return {x * scale + offset_x, y * scale + offset_y}; }
};

struct Painter {
    RasterImage& image;
    Mapping map;
    const TextRasterizer& rasterize_text;
    const Annotation& annotation;
    bool caret_here;

    RgbBytes colour() const { return annotation_colour(annotation.color); }
    float stroke() const { return stroke_width(map.scale, annotation.size); }

    void operator()(const annotation::Arrow& a) const {
        const float w = stroke();
        // The geometry gives where the shaft stops and the head's three corners; the shaft is
        // drawn from the tail to shaft_end, then the head triangle is filled.
        const ArrowGeometry g = arrow_geometry(map(a.x1, a.y1), map(a.x2, a.y2), w,
                                               badge_size(map.scale, annotation.size));
        const Point tail = map(a.x1, a.y1);
        draw_capsule(image, tail.x, tail.y, g.shaft_end.x, g.shaft_end.y, w, colour());
        fill_triangle(image, g.tip, g.left, g.right, colour());
    }

    void operator()(const annotation::Line& a) const {
        const Point p1 = map(a.x1, a.y1);
        const Point p2 = map(a.x2, a.y2);
        draw_capsule(image, p1.x, p1.y, p2.x, p2.y, stroke(), colour());
    }

    void operator()(const annotation::Box& a) const {
        const Point p1 = map(a.x1, a.y1);
        const Point p2 = map(a.x2, a.y2);
        // Sorting the corners lets the four capsules run along the same edges whatever corner
        // order was given; their round ends close the corners.
        const float x0 = std::fmin(p1.x, p2.x), x1 = std::fmax(p1.x, p2.x);
        const float y0 = std::fmin(p1.y, p2.y), y1 = std::fmax(p1.y, p2.y);
        const float w = stroke();
        draw_capsule(image, x0, y0, x1, y0, w, colour());
        draw_capsule(image, x1, y0, x1, y1, w, colour());
        draw_capsule(image, x1, y1, x0, y1, w, colour());
        draw_capsule(image, x0, y1, x0, y0, w, colour());
    }

    void operator()(const annotation::Oval& a) const {
        const Point p1 = map(a.x1, a.y1);
        const Point p2 = map(a.x2, a.y2);
        // Half-extents and centre of the mapped rectangle; the walk starts at angle 0, point (cx +
        // ax, cy), and segment n ends at 2π, back at the start.
        const float ax = std::fabs(p2.x - p1.x) * 0.5f;
        const float ay = std::fabs(p2.y - p1.y) * 0.5f;
        const float cx = (p1.x + p2.x) * 0.5f;
        const float cy = (p1.y + p2.y) * 0.5f;
        const std::int32_t n = oval_segment_count(ax, ay);
        const float w = stroke();
        const float two_pi = 2.0f * std::numbers::pi_v<float>;
        Point previous{cx + ax, cy};
        for (std::int32_t i = 1; i <= n; ++i) {
            const float theta = float(i) / float(n) * two_pi;
            const Point next{cx + ax * std::cos(theta), cy + ay * std::sin(theta)};
            draw_capsule(image, previous.x, previous.y, next.x, next.y, w, colour());
            previous = next;
        }
    }

    void operator()(const annotation::Mark& a) const {
        const Point p1 = map(a.x1, a.y1);
        const Point p2 = map(a.x2, a.y2);
        tint_rect(image, p1.x, p1.y, p2.x, p2.y, colour());
    }

    void operator()(const annotation::Text& a) const {
        // An empty text with no caret draws nothing; with the caret it still draws the caret
        // alone.
        if (a.text.empty() && !caret_here) return;
        const std::string shown = caret_here ? fmt::format("{}\u2502", a.text) : a.text;
        const std::int32_t height =
            truncate_coordinate(std::fmax(21.0f * map.scale * annotation.size, 12.0f));
        const std::optional<TextMask> mask = rasterize_text(shown, height);
        // The rasteriser may give no mask; the text is then skipped.
        if (!mask) return;
        const Point at = map(a.x, a.y);
        draw_text_mask(image, *mask, truncate_coordinate(at.x), truncate_coordinate(at.y),
                       colour(), true);
    }

    void operator()(const annotation::Blur& a) const {
        const Point p1 = map(a.x1, a.y1);
        const Point p2 = map(a.x2, a.y2);
        // Scale 0.25 gives 3.5, truncated to 3, raised to the floor of 4.
        const std::int64_t cell = std::max<std::int64_t>(truncate_coordinate(14.0f * map.scale), 4);
        pixelate_rect(image, p1.x, p1.y, p2.x, p2.y, cell);
    }

    void operator()(const annotation::Step& a) const {
        // The radius never goes below 9; the digits are rasterised at 1.15 times it, so r = 9
        // gives height 10.
        const float r = std::fmax(badge_size(map.scale, annotation.size), 9.0f);
        const Point centre = map(a.x, a.y);
        fill_disc(image, centre.x, centre.y, r, colour());
        const std::optional<TextMask> mask =
            rasterize_text(std::to_string(a.number), truncate_coordinate(r * 1.15f));
        if (!mask) return;
        // The clamped index decides, as it does for the disc's own colour.
        const bool near_white = std::min(annotation.color, near_white_index) == near_white_index;
        // Offsetting by half the mask's width and height centres the digits on the disc.
        draw_text_mask(image, *mask, truncate_coordinate(centre.x - float(mask->width) * 0.5f),
                       truncate_coordinate(centre.y - float(mask->height) * 0.5f),
                       near_white ? step_digits_dark : step_digits_light, false);
    }
};

}  // namespace

RgbBytes annotation_colour(std::uint32_t index) {
    return annotation_colours[std::min(index, near_white_index)];
}

void draw_annotations(RasterImage& image, const std::vector<Annotation>& annotations,
                      float scale, float offset_x, float offset_y,
                      std::optional<std::size_t> caret, const TextRasterizer& rasterize_text) {
    // On an empty image nothing is drawn and the rasteriser is never called.
    if (image.empty()) return;
    const Mapping map{scale, offset_x, offset_y};
    for (std::size_t i = 0; i < annotations.size(); ++i) {
        const Annotation& annotation = annotations[i];
        // caret == i holds only when caret has a value equal to i, so at most one Text shows the
        // caret.
        std::visit(Painter{image, map, rasterize_text, annotation, caret == i}, annotation.kind);
    }
}
