/*
 * Converts between window and capture coordinates and tests and edits annotations in capture
 * pixels. preview_mapping fits the rendered preview into its area and records where the capture
 * sits inside it. capture_to_client and client_to_capture then use that mapping, with the same
 * preview_scale, in opposite directions. hit_tolerance gives the t that hit_annotation and
 * hit_handle widen their shapes by. drag_annotation can move one rectangle corner past the
 * opposite one, and normalize_box puts a rectangle's two points back into minimum and maximum
 * order.
 */
#include "workflow/tweak/geometry.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "core/annotate/raster.h"
#include "core/annotate/two_points.h"
#include "core/compose/compose.h"

namespace {

float distance(float ax, float ay, float bx, float by) {
    const float dx = ax - bx, dy = ay - by;
    return std::sqrt(dx * dx + dy * dy);
}

// Projects p onto the segment and clamps the parameter u to 0..1, so the nearest point never
// leaves the segment. For example, a=(0,0), b=(10,0) and p=(15,3) give u=1.5, clamped to 1, and a
// distance of about 5.83 to (10,0). The fmax floor keeps a zero-length segment from dividing by
// zero; u is then 0 and the distance is to a.
float segment_distance(CapturePoint p, float ax, float ay, float bx, float by) {
    const float ex = bx - ax, ey = by - ay;
    const float length_squared = std::fmax(ex * ex + ey * ey, 0.000001f);
    const float u = std::clamp(((p.x - ax) * ex + (p.y - ay) * ey) / length_squared, 0.0f, 1.0f);
    return distance(p.x, p.y, ax + u * ex, ay + u * ey);
}

template <class Float>
CaptureBounds two_point_bounds(const TwoPoints<Float>& p) {
    return {std::fmin(p.x1, p.x2), std::fmin(p.y1, p.y2), std::fmax(p.x1, p.x2), std::fmax(p.y1, p.y2)};
}

// A text's box from (x, y) with the advance and line height times factor.
CaptureBounds text_box(const annotation::Text& text, float factor) {
    // With zero characters the width falls to text_min_width; three characters at factor 1 give
    // 34.5.
    const float width = std::fmax(float(text_characters(text.text)) * text_advance * factor, text_min_width);
    return {text.x, text.y, text.x + width, text.y + text_line_height * factor};
}

// A step's radius on the capture: the rendered disc's at full scale, without the
// renderer's 9-pixel minimum.
float step_radius(float size) { return badge_size(1.0f, size); }

// A Box counts only near its four edges, so a click in its interior passes through to annotations
// beneath it.
bool hit_rect_kind(const Annotation& annotation, const TwoPoints<const float>& p, CapturePoint point, float t) {
    const CaptureBounds b = two_point_bounds(p);
    if (std::holds_alternative<annotation::Box>(annotation.kind)) {
        return segment_distance(point, b.left, b.top, b.right, b.top) <= t ||
               segment_distance(point, b.right, b.top, b.right, b.bottom) <= t ||
               segment_distance(point, b.right, b.bottom, b.left, b.bottom) <= t ||
               segment_distance(point, b.left, b.bottom, b.left, b.top) <= t;
    }
    if (std::holds_alternative<annotation::Oval>(annotation.kind)) {
        // The point is scaled onto a unit circle, and (n − 1) times the smaller radius
        // approximates its distance from the outline. With rx=ry=10 and a point 14 away, n=1.4
        // gives 4, a hit for t=6. Radii are floored at 1 so that a flat oval does not divide by
        // zero.
        const float cx = (p.x1 + p.x2) / 2.0f, cy = (p.y1 + p.y2) / 2.0f;
        const float rx = std::fmax(std::fabs(p.x1 - p.x2) / 2.0f, 1.0f);
        const float ry = std::fmax(std::fabs(p.y1 - p.y2) / 2.0f, 1.0f);
        const float nx = (point.x - cx) / rx, ny = (point.y - cy) / ry;
        const float n = std::sqrt(nx * nx + ny * ny);
        return std::fabs((n - 1.0f) * std::fmin(rx, ry)) <= t;
    }
    // Mark and Blur: the whole area counts.
    return b.left - t <= point.x && point.x <= b.right + t && b.top - t <= point.y && point.y <= b.bottom + t;
}

bool hit_one(const Annotation& annotation, CapturePoint point, float t) {
    if (const auto p = two_points(annotation.kind)) {
        // Line kinds are hit along the segment between their two points.
        if (is_line_kind(annotation.kind)) return segment_distance(point, p->x1, p->y1, p->x2, p->y2) <= t;
        return hit_rect_kind(annotation, *p, point, t);
    }
    if (const auto* text = std::get_if<annotation::Text>(&annotation.kind)) {
        // Unlike the bounds, the hit box leaves the size factor out.
        const CaptureBounds box = text_box(*text, 1.0f);
        return box.left - t <= point.x && point.x <= box.right + t && box.top - t <= point.y &&
               point.y <= box.bottom + t;
    }
    // Any kind that has neither two points nor is a Text is taken as a Step; std::get throws if it
    // is anything else.
    const auto& step = std::get<annotation::Step>(annotation.kind);
    return distance(point.x, point.y, step.x, step.y) <= step_radius(annotation.size) + t;
}

}  // namespace

PreviewMapping preview_mapping(const Rect& area, std::uint32_t rendered_width, std::uint32_t rendered_height,
                               std::uint32_t preview_width, std::uint32_t preview_height, bool style_is_none,
                               std::int32_t aspect_mode, float aspect_ratio, float preview_scale, float padding) {
    PreviewMapping mapping;
    // Widths are taken in 64 bits so that right − left cannot overflow for extreme rectangles.
    const std::int64_t area_width = std::int64_t(area.right) - area.left;
    const std::int64_t area_height = std::int64_t(area.bottom) - area.top;
    // The picture shrinks to fit but never grows. An 800×600 area with a 1600×900 render gives
    // factor 0.5, a shown size of 800×450, and y0 = top + 75.
    mapping.factor = std::fmin(
        std::fmin(float(area_width) / float(rendered_width), float(area_height) / float(rendered_height)), 1.0f);
    const std::int64_t dw = truncate_coordinate(float(rendered_width) * mapping.factor);
    const std::int64_t dh = truncate_coordinate(float(rendered_height) * mapping.factor);
    mapping.x0 = std::int32_t(std::clamp<std::int64_t>(area.left + (area_width - dw) / 2, INT32_MIN, INT32_MAX));
    mapping.y0 = std::int32_t(std::clamp<std::int64_t>(area.top + (area_height - dh) / 2, INT32_MIN, INT32_MAX));
    // With a matte, the capture sits at the matte's padding, computed at the preview scale; with
    // the None style it sits at the picture's corner.
    if (!style_is_none) {
        const MatteGeometry geometry = matte_geometry(
            preview_width, preview_height,
            MatteParams{
                .aspect_mode = aspect_mode, .aspect_ratio = aspect_ratio, .scale = preview_scale, .padding = padding});
        mapping.off_x = float(geometry.pad_x);
        mapping.off_y = float(geometry.pad_y);
    }
    return mapping;
}

// A capture coordinate is scaled to preview pixels, shifted by the matte offset, shrunk by factor
// and added to the origin, then truncated and clamped to 32 bits.
ClientPoint capture_to_client(const PreviewMapping& mapping, float preview_scale, CapturePoint point) {
    const auto place = [&](std::int32_t origin, float value, float offset) {
        const std::int64_t shown =
            std::int64_t(origin) + truncate_coordinate((value * preview_scale + offset) * mapping.factor);
        return std::int32_t(std::clamp<std::int64_t>(shown, INT32_MIN, INT32_MAX));
    };
    return {place(mapping.x0, point.x, mapping.off_x), place(mapping.y0, point.y, mapping.off_y)};
}

// Undoes capture_to_client step by step. With x0=100, factor 0.5, off_x=40, preview_scale 0.5 and
// client x 150, it gives (50/0.5 − 40)/0.5 = 120, and 120 maps forward to 150 again.
CaptureHit client_to_capture(const PreviewMapping& mapping, float preview_scale, std::uint32_t capture_width,
                             std::uint32_t capture_height, ClientPoint point) {
    const float dx = float(std::int64_t(point.x) - mapping.x0);
    const float dy = float(std::int64_t(point.y) - mapping.y0);
    const float x = (dx / mapping.factor - mapping.off_x) / preview_scale;
    const float y = (dy / mapping.factor - mapping.off_y) / preview_scale;
    const float w = float(capture_width), h = float(capture_height);
    CaptureHit hit;
    // A 40-pixel margin lets a gesture start just beside the capture.
    hit.inside = -40.0f <= x && x <= w + 40.0f && -40.0f <= y && y <= h + 40.0f;
    // fmax first, so NaN lands on 0.
    hit.point = {std::fmin(std::fmax(x, 0.0f), w), std::fmin(std::fmax(y, 0.0f), h)};
    return hit;
}

// Tolerance grows as the preview shrinks: preview_scale 0.5 gives 16 capture pixels, while 2 would
// give 4 and is floored to 6.
float hit_tolerance(float preview_scale) { return std::fmax(8.0f / preview_scale, 6.0f); }

// A two-byte "é" counts once, because only its lead byte is not of the form 10xxxxxx.
std::size_t text_characters(std::string_view text) {
    // Every scalar value has exactly one byte that is not a continuation byte.
    return std::size_t(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

CaptureBounds annotation_bounds(const Annotation& annotation) {
    if (const auto p = two_points(annotation.kind)) return two_point_bounds(*p);
    if (const auto* text = std::get_if<annotation::Text>(&annotation.kind)) return text_box(*text, annotation.size);
    const auto& step = std::get<annotation::Step>(annotation.kind);
    const float r = step_radius(annotation.size);
    return {step.x - r, step.y - r, step.x + r, step.y + r};
}

std::optional<std::size_t> hit_annotation(const std::vector<Annotation>& annotations, CapturePoint point, float t) {
    // Runs from size−1 down to 0, so the annotation drawn last, which is on top, wins. An empty
    // list returns nullopt at once.
    for (std::size_t i = annotations.size(); i-- > 0;) {
        if (hit_one(annotations[i], point, t)) return i;
    }
    return std::nullopt;
}

HandleHit hit_handle(const Annotation& annotation, CapturePoint point, float t) {
    const float h = 1.5f * t;
    const auto p = two_points(annotation.kind);
    // Corners are numbered 0 top-left, 1 top-right, 2 bottom-right and 3 bottom-left; the first
    // one within 1.5 t wins.
    if (p && is_rectangle_kind(annotation.kind)) {
        const CaptureBounds b = two_point_bounds(*p);
        const float corners[4][2] = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
        for (std::uint8_t c = 0; c < 4; ++c) {
            if (distance(point.x, point.y, corners[c][0], corners[c][1]) <= h) return {handle_corner, c};
        }
    } else if (p) {  // a line kind: the end point first
        // The end is tested before the start, so when both ends overlap the end is grabbed. Texts
        // and Steps always get the body.
        if (distance(point.x, point.y, p->x2, p->y2) <= h) return {handle_end, 0};
        if (distance(point.x, point.y, p->x1, p->y1) <= h) return {handle_start, 0};
    }
    return {handle_body, 0};
}

void normalize_box(Annotation& annotation) {
    const auto p = two_points(annotation.kind);
    if (!p || !is_rectangle_kind(annotation.kind)) return;
    const CaptureBounds b = two_point_bounds(*p);
    p->x1 = b.left;
    p->y1 = b.top;
    p->x2 = b.right;
    p->y2 = b.bottom;
}

// In a corner drag, corners 0 and 3 set x1 and corners 1 and 2 set x2; corners 0 and 1 set y1 and
// corners 2 and 3 set y2. The numbering that hit_handle gives therefore lines up when x1 and y1
// are the minima.
void drag_annotation(Annotation& annotation, std::uint8_t handle, std::uint8_t corner, CapturePoint point,
                     CapturePoint delta) {
    const auto p = two_points(annotation.kind);
    const bool line = is_line_kind(annotation.kind);
    const bool rect = is_rectangle_kind(annotation.kind);
    if (handle == handle_body) {
        if (auto* text = std::get_if<annotation::Text>(&annotation.kind)) {
            text->x += delta.x;
            text->y += delta.y;
        } else if (auto* step = std::get_if<annotation::Step>(&annotation.kind)) {
            step->x += delta.x;
            step->y += delta.y;
        } else {
            p->x1 += delta.x;
            p->y1 += delta.y;
            p->x2 += delta.x;
            p->y2 += delta.y;
        }
    } else if (handle == handle_start && line) {
        p->x1 = point.x;
        p->y1 = point.y;
    } else if (handle == handle_end && line) {
        p->x2 = point.x;
        p->y2 = point.y;
    } else if (handle == handle_corner && rect && corner < 4) {
        (corner == 0 || corner == 3 ? p->x1 : p->x2) = point.x;
        (corner == 0 || corner == 1 ? p->y1 : p->y2) = point.y;
    }
}
