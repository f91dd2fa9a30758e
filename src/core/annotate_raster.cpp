/*
 * Draws onto rows of four bytes per pixel, the first three being colour: anti-aliased capsules,
 * 4-sample triangles, discs, tinted and pixelated rectangles, and text masks with an optional dark
 * halo. Each drawing function turns its float geometry into a clipped row and column Span through
 * truncate_coordinate and inside, returns early when that box is empty, then walks image.row and
 * mixes pixels through blend. Calls share no state except the image, so they can run in any order,
 * with later ones drawn on top. The last few functions are sizing and arrow-head geometry helpers.
 */
#include "core/annotate_raster.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <cstddef>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// An inclusive range of rows or columns, already inside the picture; empty when lo > hi.
struct Span {
    std::int64_t lo = 0;
    // The default {0, -1} is empty, so returning {} makes every row or column loop skip its body.
    std::int64_t hi = -1;
    bool empty() const { return lo > hi; }
};

// Narrows [lo, hi] (inclusive) to 0..limit - 1.
Span inside(std::int64_t lo, std::int64_t hi, std::uint32_t limit) {
    // The result is empty when the range misses the picture: lo -5, hi -2, limit 10 gives {0, -2};
    // a limit of 0 gives hi -1.
    return {std::max<std::int64_t>(lo, 0), std::min<std::int64_t>(hi, std::int64_t(limit) - 1)};
}

// Coverage clamped to 0..1; NaN gives 0 (skipped), never a NaN strength.
inline float unit_coverage(float a) { return a > 0.0f ? (a < 1.0f ? a : 1.0f) : 0.0f; }

// Linear mix, truncated rather than rounded: byte 100, colour 200, a 0.5 gives 150. The clamp only
// catches float rounding at the ends.
inline std::uint8_t mix(std::uint8_t byte, std::uint8_t colour, float a) {
    float v = float(byte) * (1.0f - a) + float(colour) * a;
    return std::uint8_t(std::clamp(v, 0.0f, 255.0f));
}

// floor and ceil of a value already known to lie well inside the 64-bit range.
inline std::int64_t floor_to_int(double v) {
    // The cast truncates toward zero, so negative non-integers step down one: -2.5 casts to -2,
    // which is above -2.5, so the result is -3.
    const auto t = std::int64_t(v);
    return double(t) > v ? t - 1 : t;
}
// Mirror of floor_to_int: 2.5 casts to 2, which is below 2.5, so the result is 3; -2.5 stays -2.
inline std::int64_t ceil_to_int(double v) {
    const auto t = std::int64_t(v);
    return double(t) < v ? t + 1 : t;
}

// For each row, the columns whose pixel centres may lie within reach of the
// segment: the row's chord through the capsule (two end discs and the band between
// them), widened by margin for the rounding of the float coverage test, which
// still decides every pixel. Non-finite geometry keeps all columns.
class CapsuleChords {
public:
    // margin_ also carries 0.5 because column px has its centre at px + 0.5, so at() can turn a
    // centre x into a column index by subtracting it.
    CapsuleChords(double x1, double y1, double x2, double y2, double reach, double margin,
                  Span columns)
        : x1_(x1), y1_(y1), x2_(x2), y2_(y2), reach2_(reach * reach), margin_(margin + 0.5),
          columns_(columns) {
        finite_ = std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) &&
                  std::isfinite(y2) && std::isfinite(reach) && std::isfinite(margin);
        const double dx = x2 - x1, dy = y2 - y1;
        length2_ = dx * dx + dy * dy;
        // Non-finite input leaves every slope at 0, and at() then returns all columns. A
        // zero-length segment keeps only the two identical end discs.
        if (!finite_ || !(length2_ > 0)) return;
        // Across the segment: |(cy - y1) dx - (x - x1) dy| <= reach * length.
        across_ = reach * std::sqrt(length2_);
        // Solving the across bound for x: the band's centre line runs through x1 + (cy - y1) dx/dy
        // with half-width |reach * length / dy|. For a vertical segment with dy 10 and reach 2
        // that is x1 ± 2.
        if (dy != 0) {
            across_slope_ = dx / dy;
            across_half_ = std::fabs(across_ / dy);
        }
        // Along it: 0 <= (x - x1) dx + (cy - y1) dy <= length^2.
        if (dx != 0) {
            // The along bound gives an x range of length^2 / dx starting at start; a negative dx
            // makes stop fall below start, hence the min and max below.
            along_slope_ = -dy / dx;
            along_extent_ = length2_ / dx;
        }
        dx_ = dx;
        dy_ = dy;
    }

    // The capsule is convex, so its cut by one row is a single interval. It is the hull of the two
    // disc chords and the band chord, widened outward and clipped to columns_.
    Span at(double cy) const {
        if (!finite_) return columns_;
        double lo = std::numeric_limits<double>::infinity();
        double hi = -lo;
        for (int end = 0; end < 2; ++end) {
            const double ex = end == 0 ? x1_ : x2_;
            const double ey = end == 0 ? y1_ : y2_;
            // A negative h means the row misses this disc. With reach 3 and the row 2 away from
            // the end, h is 5 and the chord runs ex ± 2.236.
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
                // A horizontal band covers the row only while |cy - y1| <= reach. It then leaves
                // band_lo and band_hi infinite, for the along bound to set.
                empty = std::fabs((cy - y1_) * dx_) > across_;
            }
            if (dx_ != 0) {
                const double start = x1_ + (cy - y1_) * along_slope_;
                const double stop = start + along_extent_;
                band_lo = std::max(band_lo, std::min(start, stop));
                band_hi = std::min(band_hi, std::max(start, stop));
            } else {
                // A vertical segment's along test depends only on the row; the across bound alone
                // gives the x limits.
                const double along = (cy - y1_) * dy_;
                empty = empty || along < 0 || along > length2_;
            }
            if (!empty && band_lo <= band_hi) {
                lo = std::min(lo, band_lo);
                hi = std::max(hi, band_hi);
            }
        }
        // Still +inf and -inf when neither disc nor band reaches the row, so the row is skipped.
        if (!(lo <= hi)) return {};
        const double first = lo - margin_;
        // Rounded outward by floor and ceil so that no column the float test could blend is
        // dropped. With lo 10.2 and margin 0.05, first is 9.65 and column 9 is included.
        const double last = hi + margin_ - 1.0;
        // Rejecting off-picture chords first, and clamping to columns_ before rounding, keeps
        // floor_to_int and ceil_to_int inside the 64-bit range.
        if (first > double(columns_.hi) || last < double(columns_.lo)) return {};
        return {std::max(columns_.lo, floor_to_int(std::max(first, double(columns_.lo)))),
                std::min(columns_.hi, ceil_to_int(std::min(last, double(columns_.hi))))};
    }

private:
    double x1_, y1_, x2_, y2_, reach2_, margin_;
    Span columns_;
    bool finite_ = false;
    double dx_ = 0, dy_ = 0, length2_ = 0, across_ = 0;
    double across_slope_ = 0, across_half_ = 0, along_slope_ = 0, along_extent_ = 0;
};

// sum / count truncated, where sum <= 255 * count. For counts below 4104 (cells
// up to 64 x 64) a multiply by floor(2^32 / count) + 1 and a shift gives the exact
// quotient (the error stays below 1 / count when 255 * count^2 < 2^32); a division
// per cell and channel would cost more than summing the cell.
struct CellDivisor {
    std::uint64_t count = 1;
    std::uint64_t reciprocal = 0;
    explicit CellDivisor(std::uint64_t n)
        : count(n), reciprocal(n < 4104 ? (std::uint64_t(1) << 32) / n + 1 : 0) {}
    std::uint8_t operator()(std::uint64_t sum) const {
        // sum is at most 255 * 4103 and reciprocal is at most 2^32 + 1, so the product stays below
        // 2^53. For count 3, reciprocal 1431655766 and sum 5 give 1, the same as 5 / 3.
        if (reciprocal != 0) return std::uint8_t((sum * reciprocal) >> 32);
        // Counts of 4104 or more leave reciprocal at 0 and take the plain division.
        return std::uint8_t(sum / count);
    }
};

// Only bytes 0..2 change; byte 3 keeps its value.
inline void blend(std::uint8_t* pixel, RgbBytes colour, float a) {
    pixel[0] = mix(pixel[0], colour.r, a);
    pixel[1] = mix(pixel[1], colour.g, a);
    pixel[2] = mix(pixel[2], colour.b, a);
}

}  // namespace

// Saturating conversion that truncates toward zero: -0.5 gives 0, NaN gives 0, and anything at or
// beyond ±2^31 gives the int32 limit.
std::int32_t truncate_coordinate(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(value);
}

void blend_pixel(std::uint8_t* pixel, RgbBytes colour, float a) { blend(pixel, colour, a); }

void draw_capsule(RasterImage& image, float x1, float y1, float x2, float y2, float width,
                  RgbBytes colour) {
    if (image.empty()) return;
    const float hw = width * 0.5f;
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    // The floor keeps a zero-length segment from dividing by zero: its numerator is then 0, so t
    // is 0 and d is the distance to (x1, y1).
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
    // Built once in double precision; per row it only narrows the columns the float test below
    // must visit.
    const CapsuleChords chords(x1, y1, x2, y2, reach, margin, columns);
    for (std::int64_t py = rows.lo; py <= rows.hi; ++py) {
        const float cy = float(py) + 0.5f;
        const Span span = chords.at(double(cy));
        std::uint8_t* row = image.row(std::uint32_t(py));
        for (std::int64_t px = span.lo; px <= span.hi; ++px) {
            const float cx = float(px) + 0.5f;
            // t projects the pixel centre onto the segment, and clamping it to 0..1 picks the
            // nearest point of the segment. Coverage ramps over one pixel: with hw 2 and d 2.2, a
            // is 0.3.
            float t = ((cx - x1) * dx + (cy - y1) * dy) / len2;
            t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
            const float ex = cx - (x1 + t * dx);
            const float ey = cy - (y1 + t * dy);
            const float d = std::sqrt(ex * ex + ey * ey);
            const float a = unit_coverage(hw - d + 0.5f);
            if (a > 0.0f) blend(row + px * 4, colour, a);
        }
    }
}

void fill_triangle(RasterImage& image, Point a, Point b, Point c, RgbBytes colour) {
    // Twice the signed area; its sign follows the winding.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // Also rejects a NaN area: such a triangle has no sample inside.
    if (!(std::fabs(area) >= 0.000001f)) return;
    Span rows = inside(truncate_coordinate(std::floor(std::fmin(a.y, std::fmin(b.y, c.y)))),
                       truncate_coordinate(std::ceil(std::fmax(a.y, std::fmax(b.y, c.y)))),
                       image.height);
    Span columns = inside(truncate_coordinate(std::floor(std::fmin(a.x, std::fmin(b.x, c.x)))),
                          truncate_coordinate(std::ceil(std::fmax(a.x, std::fmax(b.x, c.x)))),
                          image.width);
    if (rows.empty() || columns.empty()) return;
    // Barycentric coordinates from the edge functions, divided by the signed area
    // so that either winding works.
    auto inside_triangle = [&](float x, float y) {
        // Each weight is a sub-triangle's signed area over the whole. Dividing by the signed area
        // makes all three non-negative inside for either winding, and a sample on an edge counts
        // as inside.
        float wa = ((b.x - x) * (c.y - y) - (b.y - y) * (c.x - x)) / area;
        float wb = ((c.x - x) * (a.y - y) - (c.y - y) * (a.x - x)) / area;
        float wc = ((a.x - x) * (b.y - y) - (a.y - y) * (b.x - x)) / area;
        return wa >= 0.0f && wb >= 0.0f && wc >= 0.0f;
    };
    // Four samples on a 2 x 2 grid at the quarter points of the pixel; three inside give strength
    // 0.75.
    static constexpr float sample_offsets[4][2] = {
        {0.75f, 0.75f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.25f, 0.25f}};
    for (std::int64_t py = rows.lo; py <= rows.hi; ++py) {
        std::uint8_t* row = image.row(std::uint32_t(py));
        for (std::int64_t px = columns.lo; px <= columns.hi; ++px) {
            int count = 0;
            for (const auto& offset : sample_offsets)
                count += inside_triangle(float(px) + offset[0], float(py) + offset[1]) ? 1 : 0;
            if (count > 0) blend(row + px * 4, colour, 0.25f * float(count));
        }
    }
}

void fill_disc(RasterImage& image, float cx, float cy, float r, RgbBytes colour) {
    // Truncation toward zero can only raise a negative lower bound to 0, which inside() would
    // clamp to anyway; the extra 1 covers the anti-aliased rim.
    Span rows = inside(truncate_coordinate(cy - r - 1.0f), truncate_coordinate(cy + r + 1.0f),
                       image.height);
    Span columns = inside(truncate_coordinate(cx - r - 1.0f), truncate_coordinate(cx + r + 1.0f),
                          image.width);
    if (rows.empty() || columns.empty()) return;
    for (std::int64_t py = rows.lo; py <= rows.hi; ++py) {
        std::uint8_t* row = image.row(std::uint32_t(py));
        const float ey = float(py) + 0.5f - cy;
        for (std::int64_t px = columns.lo; px <= columns.hi; ++px) {
            const float ex = float(px) + 0.5f - cx;
            // The same one-pixel ramp as the capsule: r 3 at distance 3.2 gives 0.3. A NaN radius
            // gives NaN coverage and nothing is blended.
            const float a = unit_coverage(r - std::sqrt(ex * ex + ey * ey) + 0.5f);
            if (a > 0.0f) blend(row + px * 4, colour, a);
        }
    }
}

void tint_rect(RasterImage& image, float x1, float y1, float x2, float y2, RgbBytes colour) {
    // Half-open in x and y after truncation: x from 2.7 to 5.2 tints columns 2..4.
    Span columns = inside(truncate_coordinate(std::fmin(x1, x2)),
                          std::int64_t(truncate_coordinate(std::fmax(x1, x2))) - 1, image.width);
    Span rows = inside(truncate_coordinate(std::fmin(y1, y2)),
                       std::int64_t(truncate_coordinate(std::fmax(y1, y2))) - 1, image.height);
    if (rows.empty() || columns.empty()) return;
    // byte * 0.65 + colour * 0.35 per channel in single precision, four pixels per
    // step in SSE2 lanes (the same IEEE operations as one byte at a time, so the same
    // bytes); alpha goes through as byte * 1 + 0. The result stays below 255, so the
    // clamp never acts.
    const float r = float(colour.r) * 0.35f, g = float(colour.g) * 0.35f,
                b = float(colour.b) * 0.35f;
    // The fourth lane is alpha: scale 1 and add 0 leave it as it was.
    const __m128 scale = _mm_setr_ps(0.65f, 0.65f, 0.65f, 1.0f);
    const __m128 add = _mm_setr_ps(r, g, b, 0.0f);
    const __m128i zero = _mm_setzero_si128();
    auto tint_lanes = [&](__m128i words) {
        const __m128 f = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(words), scale), add);
        // Truncating conversion, matching the int32 cast in the scalar tail so that both paths
        // give the same bytes.
        return _mm_cvttps_epi32(f);
    };
    const float scale_one[4] = {0.65f, 0.65f, 0.65f, 1.0f};
    const float add_one[4] = {r, g, b, 0.0f};
    const std::size_t count = std::size_t(columns.hi - columns.lo + 1);
    for (std::int64_t py = rows.lo; py <= rows.hi; ++py) {
        std::uint8_t* p = image.row(std::uint32_t(py)) + columns.lo * 4;
        std::size_t i = 0;
        // Four pixels are 16 bytes, loaded and stored unaligned. Every result lies within 0..255,
        // so the saturating packs leave it unchanged.
        for (; i + 4 <= count; i += 4, p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i low = _mm_unpacklo_epi8(bytes, zero);
            const __m128i high = _mm_unpackhi_epi8(bytes, zero);
            const __m128i out_low = _mm_packs_epi32(tint_lanes(_mm_unpacklo_epi16(low, zero)),
                                                    tint_lanes(_mm_unpackhi_epi16(low, zero)));
            const __m128i out_high = _mm_packs_epi32(tint_lanes(_mm_unpacklo_epi16(high, zero)),
                                                     tint_lanes(_mm_unpackhi_epi16(high, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(out_low, out_high));
        }
        // The remaining zero to three pixels, one byte at a time; byte 200 with colour 0 becomes
        // 130.
        for (; i < count; ++i, p += 4)
            for (int c = 0; c < 4; ++c)
                p[c] = std::uint8_t(std::int32_t(float(p[c]) * scale_one[c] + add_one[c]));
    }
}

namespace {

// Column sums of one band of rows, per byte lane: adding whole rows vectorises.
template <class Sum>
void pixelate_band(RasterImage& image, std::int64_t left, std::int64_t span, std::int64_t band,
                   std::int64_t band_end, std::int64_t cell, std::vector<Sum>& columns,
                   std::vector<std::uint8_t>& means) {
    // Alpha bytes are summed too but never read; each cell's alpha is written as 255.
    const std::size_t lanes = std::size_t(span) * 4;
    columns.resize(lanes);
    Sum* sum = columns.data();
    const std::uint8_t* first = image.row(std::uint32_t(band)) + left * 4;
    // Seeding from the first row avoids a separate zeroing pass.
    for (std::size_t i = 0; i < lanes; ++i) sum[i] = first[i];
    for (std::int64_t y = band + 1; y < band_end; ++y) {
        const std::uint8_t* p = image.row(std::uint32_t(y)) + left * 4;
        for (std::size_t i = 0; i < lanes; ++i) sum[i] += p[i];
    }
    const std::uint64_t rows = std::uint64_t(band_end - band);
    // Divisor for a full cell of rows x cell pixels. Only a last, narrower cell is given its own:
    // span 10 with cell 4 gives widths 4, 4 and 2.
    CellDivisor divide(rows * std::uint64_t(std::min(cell, span)));
    for (std::int64_t cx = 0; cx < span; cx += cell) {
        const std::int64_t n = std::min(cell, span - cx);
        std::uint64_t r = 0, g = 0, b = 0;
        for (std::int64_t x = cx; x < cx + n; ++x) {
            r += columns[std::size_t(x) * 4];
            g += columns[std::size_t(x) * 4 + 1];
            b += columns[std::size_t(x) * 4 + 2];
        }
        if (n != cell) divide = CellDivisor(rows * std::uint64_t(n));
        const std::uint8_t mean[4] = {divide(r), divide(g), divide(b), 255};
        for (std::int64_t x = cx; x < cx + n; ++x) std::memcpy(&means[std::size_t(x) * 4], mean, 4);
    }
    // Every row of the band receives the same row of cell means, so each cell becomes one flat
    // colour.
    for (std::int64_t y = band; y < band_end; ++y)
        std::memcpy(image.row(std::uint32_t(y)) + left * 4, means.data(), lanes);
}

}  // namespace

void pixelate_rect(RasterImage& image, float x1, float y1, float x2, float y2,
                   std::int64_t cell) {
    auto clamped = [](float v, std::uint32_t limit) {
        // Clamped to 0..limit so that right and bottom can mark the picture edge as an exclusive
        // bound.
        return std::clamp<std::int64_t>(truncate_coordinate(v), 0, limit);
    };
    const std::int64_t left = clamped(std::fmin(x1, x2), image.width);
    const std::int64_t right = clamped(std::fmax(x1, x2), image.width);
    const std::int64_t top = clamped(std::fmin(y1, y2), image.height);
    const std::int64_t bottom = clamped(std::fmax(y1, y2), image.height);
    // A zero-area rectangle or a cell size of 0 or less draws nothing.
    if (left >= right || top >= bottom || cell <= 0) return;
    const std::int64_t span = right - left;
    std::vector<std::uint8_t> means(std::size_t(span) * 4);
    // The narrowest column sums that hold the band: 16 bits up to 257 rows of
    // 255, 32 bits up to 16 million rows.
    std::vector<std::uint16_t> narrow;
    std::vector<std::uint32_t> middle;
    std::vector<std::uint64_t> wide;
    // Bands of cell rows; only the last may be shorter. Each band picks the narrowest sum type
    // that cannot overflow for its row count.
    for (std::int64_t band = top; band < bottom; band += cell) {
        const std::int64_t band_end = std::min(band + cell, bottom);
        const std::int64_t rows = band_end - band;
        if (rows <= 257)
            pixelate_band(image, left, span, band, band_end, cell, narrow, means);
        else if (rows <= 16'000'000)
            pixelate_band(image, left, span, band, band_end, cell, middle, means);
        else
            pixelate_band(image, left, span, band, band_end, cell, wide, means);
    }
}

void draw_text_mask(RasterImage& image, const TextMask& mask, std::int64_t left,
                    std::int64_t top, RgbBytes colour, bool halo) {
    if (mask.width <= 0 || mask.height <= 0 ||
        mask.coverage.size() != std::size_t(mask.width) * std::size_t(mask.height))
        return;
    // Only mask rows and columns within one pixel of the picture can touch it.
    const std::int64_t my_lo = std::max<std::int64_t>(0, -1 - top);
    const std::int64_t my_hi = std::min<std::int64_t>(mask.height - 1, std::int64_t(image.height) - top);
    const std::int64_t mx_lo = std::max<std::int64_t>(0, -1 - left);
    const std::int64_t mx_hi = std::min<std::int64_t>(mask.width - 1, std::int64_t(image.width) - left);
    if (my_lo > my_hi || mx_lo > mx_hi) return;
    // Bounds check per pixel, needed because the mask ranges above reach one pixel past the
    // picture.
    auto blend_at = [&](std::int64_t x, std::int64_t y, RgbBytes c, float a) {
        if (x < 0 || y < 0 || x >= std::int64_t(image.width) || y >= std::int64_t(image.height))
            return;
        blend(image.row(std::uint32_t(y)) + x * 4, c, a);
    };
    auto coverage = [&](std::int64_t mx, std::int64_t my) {
        return mask.coverage[std::size_t(my) * std::size_t(mask.width) + std::size_t(mx)];
    };
    // The halo is drawn before the text so that the glyphs end up on top of it.
    if (halo) {
        static constexpr RgbBytes halo_colour{20, 18, 16};
        // The four axis neighbours plus two opposite diagonals.
        static constexpr int neighbours[6][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {1, 1}, {-1, -1}};
        for (std::int64_t my = my_lo; my <= my_hi; ++my)
            for (std::int64_t mx = mx_lo; mx <= mx_hi; ++mx) {
                const std::uint8_t byte = coverage(mx, my);
                if (byte == 0) continue;
                // Full coverage darkens each neighbour at strength 0.45.
                const float s = float(byte) / 255.0f * 0.45f;
                for (const auto& n : neighbours)
                    blend_at(left + mx + n[0], top + my + n[1], halo_colour, s);
            }
    }
    for (std::int64_t my = my_lo; my <= my_hi; ++my)
        for (std::int64_t mx = mx_lo; mx <= mx_hi; ++mx) {
            const std::uint8_t byte = coverage(mx, my);
            if (byte != 0) blend_at(left + mx, top + my, colour, float(byte) / 255.0f);
        }
}

// Never below 2: scale 1 and size 0.2 give 1, raised to 2.
float stroke_width(float scale, float size) { return std::fmax(5.0f * scale * size, 2.0f); }

float badge_size(float scale, float size) { return 14.0f * scale * size; }

std::int32_t oval_segment_count(float ax, float ay) {
    const float pi = std::numbers::pi_v<float>;
    const float ramanujan =
        (3.0f * pi * (ax + ay) - std::sqrt((3.0f * ay + ax) * (3.0f * ax + ay))) * 0.25f;
    // Truncated, then clamped to 48..720; NaN truncates to 0 and gives 48. Radii 100 and 100 give
    // 371.
    return std::clamp(truncate_coordinate(ramanujan), 48, 720);
}

ArrowGeometry arrow_geometry(Point tail, Point head, float stroke, float min_head) {
    const float dx = head.x - tail.x;
    const float dy = head.y - tail.y;
    // The floor avoids dividing by zero; coincident points make ux and uy 0, so every point
    // collapses onto head.
    const float length = std::fmax(std::sqrt(dx * dx + dy * dy), 0.001f);
    const float ux = dx / length;
    const float uy = dy / length;
    // 3.4 strokes long, capped at half the arrow and raised to min_head. With stroke 5, length 100
    // and min_head 0 this gives 17.
    const float h = std::fmax(std::fmin(3.4f * stroke, 0.5f * length), min_head);
    const Point base{head.x - h * ux, head.y - h * uy};
    const float half = 0.5f * h;
    // The shaft stops 0.7 h back, inside the head. The barbs sit half of h to either side of the
    // base along (-uy, ux): tail (0, 0) and head (100, 0) with h 17 give (83, 8.5) and (83, -8.5).
    return {.shaft_end = {head.x - 0.7f * h * ux, head.y - 0.7f * h * uy},
            .tip = head,
            .left = {base.x + half * -uy, base.y + half * ux},
            .right = {base.x - half * -uy, base.y - half * ux},
            .head_length = h};
}
