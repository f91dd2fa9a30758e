#pragma once
// Pixel helpers shared by the fast composition code: the clamp-and-truncate byte rule,
// the rounded-rectangle coverage split by axis, and four-lane forms of both.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace matte_pixels {

// Clamp to 0..255 and truncate toward zero (NaN gives 0).
inline std::uint8_t to_byte(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return std::uint8_t(int(value));
}

// The coverage rule split by axis: q[i] = |i + 0.5 - n/2| + (R - n/2).
inline std::vector<float> coverage_terms(std::uint32_t n, float radius) {
    std::vector<float> q(n);
    const float half = float(n) * 0.5f;
    for (std::uint32_t i = 0; i < n; ++i) q[i] = std::fabs(float(i) + 0.5f - half) + (radius - half);
    return q;
}

inline float coverage(float qx, float qy, float radius) {
    const float d = (qx > 0.0f && qy > 0.0f) ? std::sqrt(qx * qx + qy * qy) : std::max(qx, qy);
    return std::min(std::max(radius - d + 0.5f, 0.0f), 1.0f);
}

// Where qx <= 0 and qy <= 0, d <= 0 and, for a radius of at least 0.5, the coverage
// is exactly 1. The columns with qx <= 0 form one run [first, end).
struct Interior {
    std::uint32_t first = 0;
    std::uint32_t end = 0;
};

inline Interior interior_run(const std::vector<float>& q, float radius) {
    Interior run;
    if (radius < 0.5f) return run;
    std::uint32_t i = 0;
    const auto n = std::uint32_t(q.size());
    while (i < n && q[i] > 0.0f) ++i;
    run.first = i;
    while (i < n && q[i] <= 0.0f) ++i;
    run.end = i;
    return run;
}

typedef float f4 __attribute__((vector_size(16)));
typedef std::int32_t i4 __attribute__((vector_size(16)));
typedef std::uint32_t u4 __attribute__((vector_size(16)));

inline f4 load4(const float* p) {
    f4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// to_byte on four lanes: NaN and negatives give 0 (the comparison is false), above
// 255 gives 255, the rest truncates.
inline i4 to_byte4(f4 value) {
    const f4 zero = {0, 0, 0, 0};
    const f4 top = {255, 255, 255, 255};
    f4 c = value > zero ? value : zero;
    c = c < top ? c : top;
    return __builtin_convertvector(c, i4);
}

// Darkens four channel bytes by the shadow where a > 0.002.
inline i4 darken4(i4 bytes, f4 a) {
    const f4 threshold = {0.002f, 0.002f, 0.002f, 0.002f};
    const f4 one = {1, 1, 1, 1};
    const i4 darker = to_byte4(__builtin_convertvector(bytes, f4) * (one - a));
    return a > threshold ? darker : bytes;
}

// Four opaque RGBA pixels from channel lanes.
inline void store_pixels4(std::uint8_t* out, i4 r, i4 g, i4 b) {
    const u4 px = (u4)r | ((u4)g << 8) | ((u4)b << 16) | 0xFF000000u;
    std::memcpy(out, &px, sizeof px);
}

}  // namespace matte_pixels
