/*
 * Numeric helpers of the annotation primitives: a saturating float-to-integer conversion for
 * coordinates, stroke and badge sizes from scale and size, an oval's segment count from its
 * semi-axes, and an arrow head's points from tail, head, stroke and minimum head length.
 */
#include "core/annotate/raster.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

std::int32_t truncate_coordinate(float value) {
    if (std::isnan(value)) return 0;
    // 2147483648 is 2^31, the first value past the int32 range, where a plain cast would be
    // undefined.
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(value);
}

float stroke_width(float scale, float size) { return std::fmax(5.0f * scale * size, 2.0f); }

float badge_size(float scale, float size) { return 14.0f * scale * size; }

std::int32_t oval_segment_count(float ax, float ay) {
    const float pi = std::numbers::pi_v<float>;
    // With ax = ay = 100: 3π · 200 ≈ 1885, minus sqrt(400 · 400) = 400, times 0.25 gives 371
    // segments.
    const float ramanujan = (3.0f * pi * (ax + ay) - std::sqrt((3.0f * ay + ax) * (3.0f * ax + ay))) * 0.25f;
    return std::clamp(truncate_coordinate(ramanujan), 48, 720);
}

ArrowGeometry arrow_geometry(Point tail, Point head, float stroke, float min_head) {
    const float dx = head.x - tail.x;
    const float dy = head.y - tail.y;
    const float length = std::fmax(std::sqrt(dx * dx + dy * dy), 0.001f);
    const float ux = dx / length;
    const float uy = dy / length;
    // With stroke 5 and length 100 the head is min(17, 50) = 17, unless min_head is larger;
    // min_head wins even over half the length.
    const float h = std::fmax(std::fmin(3.4f * stroke, 0.5f * length), min_head);
    const Point base{head.x - h * ux, head.y - h * uy};
    const float half = 0.5f * h;
    return {.shaft_end = {head.x - 0.7f * h * ux, head.y - 0.7f * h * uy},
            .tip = head,
            .left = {base.x + half * -uy, base.y + half * ux},
            .right = {base.x - half * -uy, base.y - half * ux},
            .head_length = h};
}
