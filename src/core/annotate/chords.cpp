#include "core/annotate/chords.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace annotate_pixel {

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

}  // namespace

CapsuleChords::CapsuleChords(double x1, double y1, double x2, double y2, double reach)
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

Chord CapsuleChords::at(double cy) const {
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

}  // namespace annotate_pixel
