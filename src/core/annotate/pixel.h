#pragma once
// Shared by the annotation primitives' sources: ranges narrowed to the picture and
// the blend of one pixel.
#include <algorithm>
#include <cstdint>

#include "core/annotate/annotate.h"

namespace annotate_pixel {

// An inclusive range of rows or columns, already inside the picture; empty when lo > hi.
struct Span {
    std::int64_t lo = 0;
    std::int64_t hi = -1;
    bool empty() const { return lo > hi; }
};

// Narrows [lo, hi] (inclusive) to 0..limit - 1.
inline Span inside(std::int64_t lo, std::int64_t hi, std::uint32_t limit) {
    return {std::max<std::int64_t>(lo, 0), std::min<std::int64_t>(hi, std::int64_t(limit) - 1)};
}

// Coverage clamped to 0..1; NaN gives 0 (skipped), never a NaN strength.
inline float unit_coverage(float a) { return a > 0.0f ? (a < 1.0f ? a : 1.0f) : 0.0f; }

inline std::uint8_t mix(std::uint8_t byte, std::uint8_t colour, float a) {
    float v = float(byte) * (1.0f - a) + float(colour) * a;
    return std::uint8_t(std::clamp(v, 0.0f, 255.0f));
}

// R, G and B become byte * (1 - a) + colour * a, clamped and truncated; alpha
// stays. a must be in (0, 1].
inline void blend(std::uint8_t* pixel, RgbBytes colour, float a) {
    pixel[0] = mix(pixel[0], colour.r, a);
    pixel[1] = mix(pixel[1], colour.g, a);
    pixel[2] = mix(pixel[2], colour.b, a);
}

// The rows of `rows` that also lie in [begin, end).
inline Span within_band(Span rows, std::int64_t begin, std::int64_t end) {
    return {std::max(rows.lo, begin), std::min(rows.hi, end - 1)};
}

}  // namespace annotate_pixel
