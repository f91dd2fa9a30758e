// The anti-aliased capsule: every row visits only the columns of its chord through
// the capsule, narrowed to the picture.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/annotate_pixel.h"
#include "core/annotate_raster.h"

using namespace annotate_pixel;

namespace {

// floor and ceil of a value already known to lie well inside the 64-bit range.
inline std::int64_t floor_to_int(double v) {
    const auto t = std::int64_t(v);
    return double(t) > v ? t - 1 : t;
}
inline std::int64_t ceil_to_int(double v) {
    const auto t = std::int64_t(v);
    return double(t) < v ? t + 1 : t;
}

// The x interval of pixel centres within reach of the segment on one row.
struct Chord {
    double lo = 0;
    double hi = -1;
    bool empty() const { return !(lo <= hi); }
};

// For each row, the row's chord through the capsule of the given reach: two end
// discs and the band between them, in double precision.
class CapsuleChords {
public:
    CapsuleChords(double x1, double y1, double x2, double y2, double reach)
        : x1_(x1), y1_(y1), x2_(x2), y2_(y2), reach2_(reach * reach) {
        const double dx = x2 - x1, dy = y2 - y1;
        length2_ = dx * dx + dy * dy;
        if (!(length2_ > 0)) return;
        // Across the segment: |(cy - y1) dx - (x - x1) dy| <= reach * length.
        across_ = reach * std::sqrt(length2_);
        if (dy != 0) {
            across_slope_ = dx / dy;
            across_half_ = std::fabs(across_ / dy);
        }
        // Along it: 0 <= (x - x1) dx + (cy - y1) dy <= length^2.
        if (dx != 0) {
            along_slope_ = -dy / dx;
            along_extent_ = length2_ / dx;
        }
        dx_ = dx;
        dy_ = dy;
    }

    Chord at(double cy) const {
        double lo = std::numeric_limits<double>::infinity();
        double hi = -lo;
        for (int end = 0; end < 2; ++end) {
            const double ex = end == 0 ? x1_ : x2_;
            const double ey = end == 0 ? y1_ : y2_;
            const double h = reach2_ - (cy - ey) * (cy - ey);
            if (h >= 0) {
                const double s = std::sqrt(h);
                lo = std::min(lo, ex - s);
                hi = std::max(hi, ex + s);
            }
        }
        if (length2_ > 0) {
            double band_lo = -std::numeric_limits<double>::infinity();
            double band_hi = -band_lo;
            bool empty = false;
            if (dy_ != 0) {
                const double mid = x1_ + (cy - y1_) * across_slope_;
                band_lo = mid - across_half_;
                band_hi = mid + across_half_;
            } else {
                empty = std::fabs((cy - y1_) * dx_) > across_;
            }
            if (dx_ != 0) {
                const double start = x1_ + (cy - y1_) * along_slope_;
                const double stop = start + along_extent_;
                band_lo = std::max(band_lo, std::min(start, stop));
                band_hi = std::min(band_hi, std::max(start, stop));
            } else {
                const double along = (cy - y1_) * dy_;
                empty = empty || along < 0 || along > length2_;
            }
            if (!empty && band_lo <= band_hi) {
                lo = std::min(lo, band_lo);
                hi = std::max(hi, band_hi);
            }
        }
        return {lo, hi};
    }

private:
    double x1_, y1_, x2_, y2_, reach2_;
    double dx_ = 0, dy_ = 0, length2_ = 0, across_ = 0;
    double across_slope_ = 0, across_half_ = 0, along_slope_ = 0, along_extent_ = 0;
};

// The columns within `within` whose centres may lie in the chord widened by margin.
Span outer_columns(Chord chord, double margin, Span within) {
    if (chord.empty()) return {};
    const double first = chord.lo - margin - 0.5;
    const double last = chord.hi + margin - 0.5;
    if (first > double(within.hi) || last < double(within.lo)) return {};
    return {std::max(within.lo, floor_to_int(std::max(first, double(within.lo)))),
            std::min(within.hi, ceil_to_int(std::min(last, double(within.hi))))};
}

// The columns within `within` whose centres surely lie in the chord narrowed by margin.
Span inner_columns(Chord chord, double margin, Span within) {
    if (chord.empty() || within.empty()) return {};
    const double first = chord.lo + margin - 0.5;
    const double last = chord.hi - margin - 0.5;
    if (!(first <= last) || first > double(within.hi) || last < double(within.lo)) return {};
    return {std::max(within.lo, ceil_to_int(std::max(first, double(within.lo)))),
            std::min(within.hi, floor_to_int(std::min(last, double(within.hi))))};
}

// The capsule's coverage and blend for four neighbouring pixels of a row: the
// single-pixel arithmetic in the same order, lane by lane. A lane of coverage 0
// blends to the same bytes (byte * 1 + colour * 0), and alpha lanes blend at 0.
class CoverageLanes {
public:
    CoverageLanes(float x1, float y1, float dx, float dy, float len2, float hw, RgbBytes colour)
        : x1_(_mm_set1_ps(x1)), y1_(_mm_set1_ps(y1)), dx_(_mm_set1_ps(dx)), dy_(_mm_set1_ps(dy)),
          len2_(_mm_set1_ps(len2)), hw_(_mm_set1_ps(hw)),
          colour_(_mm_setr_ps(float(colour.r), float(colour.g), float(colour.b), 0.0f)) {}

    // Blends the first `count` (1..4) of the four pixels; the others blend at 0.
    void blend4(std::uint8_t* pixels, std::int32_t px, float cy, float row_term, int count) const {
        const __m128 zero = _mm_setzero_ps();
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128 cx = _mm_add_ps(_mm_cvtepi32_ps(_mm_setr_epi32(px, px + 1, px + 2, px + 3)), half);
        const __m128 ycentre = _mm_set1_ps(cy);
        __m128 t = _mm_div_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(cx, x1_), dx_), _mm_set1_ps(row_term)),
                              len2_);
        t = _mm_min_ps(_mm_max_ps(t, zero), one);
        const __m128 ex = _mm_sub_ps(cx, _mm_add_ps(x1_, _mm_mul_ps(t, dx_)));
        const __m128 ey = _mm_sub_ps(ycentre, _mm_add_ps(y1_, _mm_mul_ps(t, dy_)));
        const __m128 d = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ey, ey)));
        const __m128 taken = _mm_castsi128_ps(
            _mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(count)));
        const __m128 a = _mm_and_ps(
            _mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_sub_ps(hw_, d), half), zero), one), taken);
        if (_mm_movemask_ps(_mm_cmpgt_ps(a, zero)) == 0) return;

        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
        const __m128i zeros = _mm_setzero_si128();
        const __m128i low = _mm_unpacklo_epi8(bytes, zeros);
        const __m128i high = _mm_unpackhi_epi8(bytes, zeros);
        const __m128 rgb = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
        auto mix = [&](__m128i words, __m128 strength) {
            const __m128 s = _mm_and_ps(strength, rgb);  // alpha blends at 0
            const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(words), _mm_sub_ps(one, s)),
                                        _mm_mul_ps(colour_, s));
            return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, zero), _mm_set1_ps(255.0f)));
        };
        const __m128i p0 = mix(_mm_unpacklo_epi16(low, zeros), _mm_shuffle_ps(a, a, 0x00));
        const __m128i p1 = mix(_mm_unpackhi_epi16(low, zeros), _mm_shuffle_ps(a, a, 0x55));
        const __m128i p2 = mix(_mm_unpacklo_epi16(high, zeros), _mm_shuffle_ps(a, a, 0xAA));
        const __m128i p3 = mix(_mm_unpackhi_epi16(high, zeros), _mm_shuffle_ps(a, a, 0xFF));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels),
                         _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3)));
    }

private:
    __m128 x1_, y1_, dx_, dy_, len2_, hw_, colour_;
};

}  // namespace

void draw_capsule(RasterImage& image, float x1, float y1, float x2, float y2, float width,
                  RgbBytes colour) {
    if (image.empty()) return;
    const float hw = width * 0.5f;
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float len2 = std::fmax(dx * dx + dy * dy, 0.000001f);
    // fmin/fmax skip a NaN end; every pixel's coverage is NaN then and none is blended.
    Span rows = inside(truncate_coordinate(std::floor(std::fmin(y1, y2) - hw - 0.75f)),
                       truncate_coordinate(std::ceil(std::fmax(y1, y2) + hw + 0.75f)),
                       image.height);
    Span columns = inside(truncate_coordinate(std::floor(std::fmin(x1, x2) - hw - 0.75f)),
                          truncate_coordinate(std::ceil(std::fmax(x1, x2) + hw + 0.75f)),
                          image.width);
    if (rows.empty() || columns.empty()) return;
    // Pixels blended have their centre within hw + 0.5 of the segment, up to the
    // float test's rounding, which grows with the size of the coordinates.
    const double reach = double(hw) + 0.5;
    const double margin = 0.05 + 4e-6 * (std::fabs(double(x1)) + std::fabs(double(y1)) +
                                         std::fabs(double(x2)) + std::fabs(double(y2)) + double(hw));
    const bool finite = std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) &&
                        std::isfinite(y2) && std::isfinite(hw);
    const CapsuleChords outer(x1, y1, x2, y2, reach);
    // Pixels whose centre lies surely within hw - 0.5 have coverage 1: they take the
    // colour itself, which is what the blend at strength 1 gives.
    const double inner_reach = double(hw) - 0.5 - margin;
    const bool solid = finite && inner_reach > 0;
    const CapsuleChords inner(x1, y1, x2, y2, solid ? inner_reach : 0.0);
    // Coordinates this small can neither overflow nor give NaN in the coverage test,
    // so four pixels at a time in SSE2 lanes give the same bytes as one at a time.
    const bool lanes = finite && std::fabs(x1) < 1e6f && std::fabs(y1) < 1e6f &&
                       std::fabs(x2) < 1e6f && std::fabs(y2) < 1e6f && std::fabs(hw) < 1e6f &&
                       columns.hi < 0x7FFFFFF0;
    const CoverageLanes lanes4(x1, y1, dx, dy, len2, hw, colour);
    auto ramp = [&](std::uint8_t* row, float cy, std::int64_t from, std::int64_t to) {
        if (lanes) {
            // A last group may reach past `to` (its extra lanes blend at 0), never
            // past the row.
            const float row_term = (cy - y1) * dy;
            for (; from <= to && from + 3 < std::int64_t(image.width); from += 4)
                lanes4.blend4(row + from * 4, std::int32_t(from), cy, row_term,
                              int(std::min<std::int64_t>(4, to - from + 1)));
        }
        for (std::int64_t px = from; px <= to; ++px) {
            const float cx = float(px) + 0.5f;
            float t = ((cx - x1) * dx + (cy - y1) * dy) / len2;
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            const float ex = cx - (x1 + t * dx);
            const float ey = cy - (y1 + t * dy);
            const float d = std::sqrt(ex * ex + ey * ey);
            const float a = unit_coverage(hw - d + 0.5f);
            if (a > 0.0f) blend(row + px * 4, colour, a);
        }
    };
    for (std::int64_t py = rows.lo; py <= rows.hi; ++py) {
        const float cy = float(py) + 0.5f;
        std::uint8_t* row = image.row(std::uint32_t(py));
        // Non-finite geometry: every column is tested (and none passes).
        const Span span = finite ? outer_columns(outer.at(double(cy)), margin, columns) : columns;
        const Span core = solid ? inner_columns(inner.at(double(cy)), margin, span) : Span{};
        if (core.empty()) {
            ramp(row, cy, span.lo, span.hi);
            continue;
        }
        ramp(row, cy, span.lo, core.lo - 1);
        for (std::int64_t px = core.lo; px <= core.hi; ++px) {
            row[px * 4] = colour.r;
            row[px * 4 + 1] = colour.g;
            row[px * 4 + 2] = colour.b;
        }
        ramp(row, cy, core.hi + 1, span.hi);
    }
}
