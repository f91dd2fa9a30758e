#include "workflow/tweak/geometry.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "core/annotate/raster.h"
#include "core/compose/compose.h"

namespace {

// The two stored points of a line or rectangle kind.
struct TwoPoints {
    float *x1, *y1, *x2, *y2;
};

template <class Kind>
TwoPoints points_of(Kind& kind) {
    return {&kind.x1, &kind.y1, &kind.x2, &kind.y2};
}

std::optional<TwoPoints> line_points(AnnotationKind& kind) {
    if (auto* arrow = std::get_if<annotation::Arrow>(&kind)) return points_of(*arrow);
    if (auto* line = std::get_if<annotation::Line>(&kind)) return points_of(*line);
    return std::nullopt;
}

std::optional<TwoPoints> rect_points(AnnotationKind& kind) {
    if (auto* box = std::get_if<annotation::Box>(&kind)) return points_of(*box);
    if (auto* oval = std::get_if<annotation::Oval>(&kind)) return points_of(*oval);
    if (auto* mark = std::get_if<annotation::Mark>(&kind)) return points_of(*mark);
    if (auto* blur = std::get_if<annotation::Blur>(&kind)) return points_of(*blur);
    return std::nullopt;
}

// The same for reading; the pointers are only read through.
std::optional<TwoPoints> line_points(const AnnotationKind& kind) {
    return line_points(const_cast<AnnotationKind&>(kind));
}
std::optional<TwoPoints> rect_points(const AnnotationKind& kind) {
    return rect_points(const_cast<AnnotationKind&>(kind));
}

float distance(float ax, float ay, float bx, float by) {
    const float dx = ax - bx, dy = ay - by;
    return std::sqrt(dx * dx + dy * dy);
}

float segment_distance(CapturePoint p, float ax, float ay, float bx, float by) {
    const float ex = bx - ax, ey = by - ay;
    const float length_squared = std::fmax(ex * ex + ey * ey, 0.000001f);
    const float u = std::clamp(((p.x - ax) * ex + (p.y - ay) * ey) / length_squared, 0.0f, 1.0f);
    return distance(p.x, p.y, ax + u * ex, ay + u * ey);
}

CaptureBounds two_point_bounds(const TwoPoints& p) {
    return {std::fmin(*p.x1, *p.x2), std::fmin(*p.y1, *p.y2), std::fmax(*p.x1, *p.x2), std::fmax(*p.y1, *p.y2)};
}

bool hit_rect_kind(const Annotation& annotation, const TwoPoints& p, CapturePoint point, float t) {
    const CaptureBounds b = two_point_bounds(p);
    if (std::holds_alternative<annotation::Box>(annotation.kind)) {
        return segment_distance(point, b.left, b.top, b.right, b.top) <= t ||
               segment_distance(point, b.right, b.top, b.right, b.bottom) <= t ||
               segment_distance(point, b.right, b.bottom, b.left, b.bottom) <= t ||
               segment_distance(point, b.left, b.bottom, b.left, b.top) <= t;
    }
    if (std::holds_alternative<annotation::Oval>(annotation.kind)) {
        const float cx = (*p.x1 + *p.x2) / 2.0f, cy = (*p.y1 + *p.y2) / 2.0f;
        const float rx = std::fmax(std::fabs(*p.x1 - *p.x2) / 2.0f, 1.0f);
        const float ry = std::fmax(std::fabs(*p.y1 - *p.y2) / 2.0f, 1.0f);
        const float nx = (point.x - cx) / rx, ny = (point.y - cy) / ry;
        const float n = std::sqrt(nx * nx + ny * ny);
        return std::fabs((n - 1.0f) * std::fmin(rx, ry)) <= t;
    }
    // Mark and Blur: the whole area counts.
    return b.left - t <= point.x && point.x <= b.right + t && b.top - t <= point.y && point.y <= b.bottom + t;
}

bool hit_one(const Annotation& annotation, CapturePoint point, float t) {
    if (const auto p = line_points(annotation.kind)) return segment_distance(point, *p->x1, *p->y1, *p->x2, *p->y2) <= t;
    if (const auto p = rect_points(annotation.kind)) return hit_rect_kind(annotation, *p, point, t);
    if (const auto* text = std::get_if<annotation::Text>(&annotation.kind)) {
        // Unlike the bounds, the hit box leaves the size factor out.
        const float width = std::fmax(float(text_characters(text->text)) * 11.5f, 20.0f);
        return text->x - t <= point.x && point.x <= text->x + width + t && text->y - t <= point.y &&
               point.y <= text->y + 26.0f + t;
    }
    const auto& step = std::get<annotation::Step>(annotation.kind);
    return distance(point.x, point.y, step.x, step.y) <= 14.0f * annotation.size + t;
}

}  // namespace

PreviewMapping preview_mapping(const Rect& area, std::uint32_t rendered_width, std::uint32_t rendered_height,
                               std::uint32_t preview_width, std::uint32_t preview_height, bool style_is_none,
                               std::int32_t aspect_mode, float aspect_ratio, float preview_scale, float padding) {
    PreviewMapping mapping;
    const std::int64_t area_width = std::int64_t(area.right) - area.left;
    const std::int64_t area_height = std::int64_t(area.bottom) - area.top;
    mapping.factor = std::fmin(std::fmin(float(area_width) / float(rendered_width),
                                         float(area_height) / float(rendered_height)),
                               1.0f);
    const std::int64_t dw = truncate_coordinate(float(rendered_width) * mapping.factor);
    const std::int64_t dh = truncate_coordinate(float(rendered_height) * mapping.factor);
    mapping.x0 = std::int32_t(std::clamp<std::int64_t>(area.left + (area_width - dw) / 2, INT32_MIN, INT32_MAX));
    mapping.y0 = std::int32_t(std::clamp<std::int64_t>(area.top + (area_height - dh) / 2, INT32_MIN, INT32_MAX));
    if (!style_is_none) {
        const MatteGeometry geometry = matte_geometry(
            preview_width, preview_height,
            MatteParams{.aspect_mode = aspect_mode, .aspect_ratio = aspect_ratio, .scale = preview_scale,
                        .padding = padding});
        mapping.off_x = float(geometry.pad_x);
        mapping.off_y = float(geometry.pad_y);
    }
    return mapping;
}

ClientPoint capture_to_client(const PreviewMapping& mapping, float preview_scale, CapturePoint point) {
    const auto place = [&](std::int32_t origin, float value, float offset) {
        const std::int64_t shown = std::int64_t(origin) + truncate_coordinate((value * preview_scale + offset) * mapping.factor);
        return std::int32_t(std::clamp<std::int64_t>(shown, INT32_MIN, INT32_MAX));
    };
    return {place(mapping.x0, point.x, mapping.off_x), place(mapping.y0, point.y, mapping.off_y)};
}

CaptureHit client_to_capture(const PreviewMapping& mapping, float preview_scale, std::uint32_t capture_width,
                             std::uint32_t capture_height, ClientPoint point) {
    const float dx = float(std::int64_t(point.x) - mapping.x0);
    const float dy = float(std::int64_t(point.y) - mapping.y0);
    const float x = (dx / mapping.factor - mapping.off_x) / preview_scale;
    const float y = (dy / mapping.factor - mapping.off_y) / preview_scale;
    const float w = float(capture_width), h = float(capture_height);
    CaptureHit hit;
    hit.inside = -40.0f <= x && x <= w + 40.0f && -40.0f <= y && y <= h + 40.0f;
    // fmax first, so NaN lands on 0.
    hit.point = {std::fmin(std::fmax(x, 0.0f), w), std::fmin(std::fmax(y, 0.0f), h)};
    return hit;
}

float hit_tolerance(float preview_scale) { return std::fmax(8.0f / preview_scale, 6.0f); }

std::size_t text_characters(std::string_view text) {
    // Every scalar value has exactly one byte that is not a continuation byte.
    return std::size_t(std::count_if(text.begin(), text.end(),
                                     [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

CaptureBounds annotation_bounds(const Annotation& annotation) {
    if (const auto p = line_points(annotation.kind)) return two_point_bounds(*p);
    if (const auto p = rect_points(annotation.kind)) return two_point_bounds(*p);
    const float s = annotation.size;
    if (const auto* text = std::get_if<annotation::Text>(&annotation.kind)) {
        const float width = std::fmax(float(text_characters(text->text)) * 11.5f * s, 20.0f);
        return {text->x, text->y, text->x + width, text->y + 26.0f * s};
    }
    const auto& step = std::get<annotation::Step>(annotation.kind);
    return {step.x - 14.0f * s, step.y - 14.0f * s, step.x + 14.0f * s, step.y + 14.0f * s};
}

std::optional<std::size_t> hit_annotation(const std::vector<Annotation>& annotations, CapturePoint point,
                                          float t) {
    for (std::size_t i = annotations.size(); i-- > 0;) {
        if (hit_one(annotations[i], point, t)) return i;
    }
    return std::nullopt;
}

HandleHit hit_handle(const Annotation& annotation, CapturePoint point, float t) {
    const float h = 1.5f * t;
    if (const auto p = rect_points(annotation.kind)) {
        const CaptureBounds b = two_point_bounds(*p);
        const float corners[4][2] = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
        for (std::uint8_t c = 0; c < 4; ++c) {
            if (distance(point.x, point.y, corners[c][0], corners[c][1]) <= h) return {handle_corner, c};
        }
    } else if (const auto p = line_points(annotation.kind)) {
        if (distance(point.x, point.y, *p->x2, *p->y2) <= h) return {handle_end, 0};
        if (distance(point.x, point.y, *p->x1, *p->y1) <= h) return {handle_start, 0};
    }
    return {handle_body, 0};
}

void normalize_box(Annotation& annotation) {
    const auto p = rect_points(annotation.kind);
    if (!p) return;
    const CaptureBounds b = two_point_bounds(*p);
    *p->x1 = b.left;
    *p->y1 = b.top;
    *p->x2 = b.right;
    *p->y2 = b.bottom;
}

void drag_annotation(Annotation& annotation, std::uint8_t handle, std::uint8_t corner, CapturePoint point,
                     CapturePoint delta) {
    const auto line = line_points(annotation.kind);
    const auto rect = rect_points(annotation.kind);
    if (handle == handle_body) {
        if (auto* text = std::get_if<annotation::Text>(&annotation.kind)) {
            text->x += delta.x;
            text->y += delta.y;
        } else if (auto* step = std::get_if<annotation::Step>(&annotation.kind)) {
            step->x += delta.x;
            step->y += delta.y;
        } else {
            const TwoPoints& p = line ? *line : *rect;
            *p.x1 += delta.x;
            *p.y1 += delta.y;
            *p.x2 += delta.x;
            *p.y2 += delta.y;
        }
    } else if (handle == handle_start && line) {
        *line->x1 = point.x;
        *line->y1 = point.y;
    } else if (handle == handle_end && line) {
        *line->x2 = point.x;
        *line->y2 = point.y;
    } else if (handle == handle_corner && rect && corner < 4) {
        *(corner == 0 || corner == 3 ? rect->x1 : rect->x2) = point.x;
        *(corner == 0 || corner == 1 ? rect->y1 : rect->y2) = point.y;
    }
}
