#include "core/annotate/annotate.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "core/annotate/raster.h"
#include "core/annotate/two_points.h"
#include "core/base/bands.h"

namespace {

// The digits on a near-white disc are dark; on the other colours white.
constexpr RgbBytes step_digits_light{255, 255, 255};
constexpr RgbBytes step_digits_dark{30, 28, 26};
constexpr std::uint32_t near_white_index = 3;

struct Mapping {
    float scale, offset_x, offset_y;
    AnnotationSizing sizing;
    Point operator()(float x, float y) const { return {x * scale + offset_x, y * scale + offset_y}; }
    AnnotationSizes sizes(const Annotation& annotation) const {
        return annotation_sizes(scale, annotation.size, sizing);
    }
};

// The two points of a line or rectangle kind on the image.
struct MappedPoints {
    Point p1, p2;
};
MappedPoints mapped(const Mapping& map, const TwoPointPayload auto& payload) {
    return {map(payload.x1, payload.y1), map(payload.x2, payload.y2)};
}

// What an annotation needs before it is drawn band by band, worked out once: the
// mask of a Text or Step (none when the rasteriser has none) and the outline of an
// Oval.
struct Prepared {
    std::optional<TextMask> mask;
    std::vector<Point> outline;
};

// The cell side of every pixelation at this scale.
std::int64_t blur_cell(float scale) { return std::max<std::int64_t>(truncate_coordinate(14.0f * scale), 4); }

Prepared prepare(const Annotation& annotation, const Mapping& map, bool caret_here,
                 const TextRasterizer& rasterize_text) {
    Prepared prepared;
    if (const auto* text = std::get_if<annotation::Text>(&annotation.kind)) {
        if (text->text.empty() && !caret_here) return prepared;
        const std::string shown = caret_here ? fmt::format("{}\u2502", text->text) : text->text;
        prepared.mask = rasterize_text(shown, map.sizes(annotation).text_height);
    } else if (const auto* step = std::get_if<annotation::Step>(&annotation.kind)) {
        prepared.mask = rasterize_text(std::to_string(step->number), map.sizes(annotation).digit_height);
    } else if (const auto* oval = std::get_if<annotation::Oval>(&annotation.kind)) {
        const auto [p1, p2] = mapped(map, *oval);
        const float ax = std::fabs(p2.x - p1.x) * 0.5f;
        const float ay = std::fabs(p2.y - p1.y) * 0.5f;
        const float cx = (p1.x + p2.x) * 0.5f;
        const float cy = (p1.y + p2.y) * 0.5f;
        const std::int32_t n = oval_segment_count(ax, ay);
        const float two_pi = 2.0f * std::numbers::pi_v<float>;
        prepared.outline.reserve(std::size_t(n) + 1);
        prepared.outline.push_back({cx + ax, cy});
        for (std::int32_t i = 1; i <= n; ++i) {
            const float theta = float(i) / float(n) * two_pi;
            prepared.outline.push_back({cx + ax * std::cos(theta), cy + ay * std::sin(theta)});
        }
    }
    return prepared;
}

// Draws one annotation within one band of rows; its text mask was rendered beforehand.
struct Painter {
    RasterImage& image;
    Mapping map;
    const Annotation& annotation;
    const Prepared& prepared;
    RowBand band;

    RgbBytes colour() const { return annotation_colour(annotation.color); }
    float stroke() const { return map.sizes(annotation).stroke; }

    void operator()(const annotation::Arrow& a) const {
        const float w = stroke();
        const auto [tail, head] = mapped(map, a);
        const ArrowGeometry g = arrow_geometry(tail, head, w, map.sizes(annotation).head_min);
        draw_capsule(image, tail.x, tail.y, g.shaft_end.x, g.shaft_end.y, w, colour(), band);
        fill_triangle(image, g.tip, g.left, g.right, colour(), band);
    }

    void operator()(const annotation::Line& a) const {
        const auto [p1, p2] = mapped(map, a);
        draw_capsule(image, p1.x, p1.y, p2.x, p2.y, stroke(), colour(), band);
    }

    void operator()(const annotation::Box& a) const {
        const auto [p1, p2] = mapped(map, a);
        const float x0 = std::fmin(p1.x, p2.x), x1 = std::fmax(p1.x, p2.x);
        const float y0 = std::fmin(p1.y, p2.y), y1 = std::fmax(p1.y, p2.y);
        const float w = stroke();
        draw_capsule(image, x0, y0, x1, y0, w, colour(), band);
        draw_capsule(image, x1, y0, x1, y1, w, colour(), band);
        draw_capsule(image, x1, y1, x0, y1, w, colour(), band);
        draw_capsule(image, x0, y1, x0, y0, w, colour(), band);
    }

    void operator()(const annotation::Oval&) const {
        const float w = stroke();
        // Segments wholly above or below the band are skipped before any other work;
        // draw_capsule reaches at most w / 2 + 0.75 beyond its ends.
        const float reach = w * 0.5f + 2.0f;
        const float band_top = float(band.begin), band_bottom = float(band.end);
        const std::vector<Point>& outline = prepared.outline;
        for (std::size_t i = 1; i < outline.size(); ++i) {
            const Point previous = outline[i - 1], next = outline[i];
            if (std::fmin(previous.y, next.y) - reach >= band_bottom ||
                std::fmax(previous.y, next.y) + reach < band_top)
                continue;
            draw_capsule(image, previous.x, previous.y, next.x, next.y, w, colour(), band);
        }
    }

    void operator()(const annotation::Mark& a) const {
        const auto [p1, p2] = mapped(map, a);
        tint_rect(image, p1.x, p1.y, p2.x, p2.y, colour(), band);
    }

    void operator()(const annotation::Text& a) const {
        const std::optional<TextMask>& mask = prepared.mask;
        if (!mask) return;
        const Point at = map(a.x, a.y);
        draw_text_mask(image, *mask, truncate_coordinate(at.x), truncate_coordinate(at.y), colour(), true, band);
    }

    void operator()(const annotation::Blur& a) const {
        const auto [p1, p2] = mapped(map, a);
        pixelate_rect(image, p1.x, p1.y, p2.x, p2.y, blur_cell(map.scale), band);
    }

    void operator()(const annotation::Step& a) const {
        const float r = map.sizes(annotation).step_radius;
        const Point centre = map(a.x, a.y);
        fill_disc(image, centre.x, centre.y, r, colour(), band);
        const std::optional<TextMask>& mask = prepared.mask;
        if (!mask) return;
        // The clamped index decides, as it does for the disc's own colour.
        const bool near_white = std::min(annotation.color, near_white_index) == near_white_index;
        draw_text_mask(image, *mask, truncate_coordinate(centre.x - float(mask->width) * 0.5f),
                       truncate_coordinate(centre.y - float(mask->height) * 0.5f),
                       near_white ? step_digits_dark : step_digits_light, false, band);
    }
};

}  // namespace

RgbBytes annotation_colour(std::uint32_t index) { return annotation_colours[std::min(index, near_white_index)]; }

AnnotationSizes annotation_sizes(float scale, float size, AnnotationSizing sizing) {
    const float k = badge_size(scale, size);
    if (sizing == AnnotationSizing::Full) {
        const float r = std::fmax(k, 9.0f);
        return {.stroke = stroke_width(scale, size),
                .head_min = k,
                .step_radius = r,
                .text_height = truncate_coordinate(std::fmax(21.0f * scale * size, 12.0f)),
                .digit_height = truncate_coordinate(r * 1.15f)};
    }
    // A height of 0 would ask the rasteriser for its default size.
    return {.stroke = std::fmax(5.0f * scale * size, 1.0f),
            .head_min = k,
            .step_radius = k,
            .text_height = std::max(truncate_coordinate(21.0f * scale * size), 1),
            .digit_height = std::max(truncate_coordinate(k * 1.15f), 1)};
}

void draw_annotations(RasterImage& image, const std::vector<Annotation>& annotations, float scale, float offset_x,
                      float offset_y, std::optional<std::size_t> caret, const TextRasterizer& rasterize_text,
                      AnnotationSizing sizing) {
    if (image.empty()) return;
    const Mapping map{scale, offset_x, offset_y, sizing};
    // Text is rendered here, in list order on the calling thread, so the rasteriser
    // is never called from several threads nor once per band.
    std::vector<Prepared> prepared(annotations.size());
    for (std::size_t i = 0; i < annotations.size(); ++i)
        prepared[i] = prepare(annotations[i], map, caret == i, rasterize_text);
    // Every kind but the pixelation blends each pixel from that pixel alone, so any
    // split into bands of rows, each band taking the list in order, gives the same
    // bytes. A pixelation reads whole cells: a band holds whole rows of its cells
    // when the band edges fall on the cell grid, which they do for every pixelation
    // of a run whose first rows lie on the same grid. A pixelation off that grid
    // starts a run of its own once the run before it is done.
    const std::int64_t cell = blur_cell(scale);
    auto grid = [&](const Annotation& a) -> std::optional<std::int64_t> {
        const auto* blur = std::get_if<annotation::Blur>(&a.kind);
        if (!blur) return std::nullopt;
        const auto [p1, p2] = mapped(map, *blur);
        return pixelate_top(image, p1.y, p2.y) % cell;
    };
    const auto height = std::int64_t(image.height);
    for (std::size_t first = 0; first < annotations.size();) {
        std::optional<std::int64_t> phase;
        std::size_t last = first;
        for (; last < annotations.size(); ++last) {
            const std::optional<std::int64_t> on = grid(annotations[last]);
            if (!on) continue;
            if (phase && *phase != *on) break;
            phase = on;
        }
        // Units of whole cells on the grid (the first one shorter when the grid does
        // not start at row 0), or of single rows when the run has no pixelation.
        const std::int64_t unit = phase ? cell : 1;
        const std::int64_t start = phase && *phase != 0 ? *phase - cell : 0;
        const auto units = std::size_t((height - start + unit - 1) / unit);
        auto edge = [&](std::size_t k) { return std::clamp<std::int64_t>(start + std::int64_t(k) * unit, 0, height); };
        const std::size_t unit_rows = std::size_t(std::min(unit, height));
        for_each_band(units, std::size_t(image.width) * unit_rows * (last - first),
                      [&](std::size_t begin, std::size_t end) {
                          const RowBand band{edge(begin), edge(end)};
                          for (std::size_t i = first; i < last; ++i)
                              std::visit(Painter{image, map, annotations[i], prepared[i], band}, annotations[i].kind);
                      });
        first = last;
    }
}
