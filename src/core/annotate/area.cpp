// Whole-rectangle annotations: the highlighter tint and the pixelation. Both run
// over every pixel of a rectangle that may be the whole picture, so their inner
// loops work on whole rows.
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/annotate/pixel.h"
#include "core/annotate/raster.h"

using namespace annotate_pixel;

void tint_rect(RasterImage& image, float x1, float y1, float x2, float y2, RgbBytes colour, RowBand band) {
    Span columns = inside(truncate_coordinate(std::fmin(x1, x2)),
                          std::int64_t(truncate_coordinate(std::fmax(x1, x2))) - 1, image.width);
    Span rows = inside(truncate_coordinate(std::fmin(y1, y2)), std::int64_t(truncate_coordinate(std::fmax(y1, y2))) - 1,
                       image.height);
    rows = within_band(rows, band.begin, band.end);
    if (rows.empty() || columns.empty()) return;
    // byte * 0.65 + colour * 0.35 per channel in single precision, four pixels per
    // step in SSE2 lanes (the same IEEE operations as one byte at a time, so the same
    // bytes); alpha goes through as byte * 1 + 0. 255 * 0.65f + 255 * 0.35f is just
    // below 255, so no clamp is needed.
    const float r = float(colour.r) * 0.35f, g = float(colour.g) * 0.35f, b = float(colour.b) * 0.35f;
    const __m128 scale = _mm_setr_ps(0.65f, 0.65f, 0.65f, 1.0f);
    const __m128 add = _mm_setr_ps(r, g, b, 0.0f);
    const __m128i zero = _mm_setzero_si128();
    auto tint_lanes = [&](__m128i words) {
        const __m128 f = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(words), scale), add);
        return _mm_cvttps_epi32(f);
    };
    const float scale_one[4] = {0.65f, 0.65f, 0.65f, 1.0f};
    const float add_one[4] = {r, g, b, 0.0f};
    const std::size_t count = std::size_t(columns.hi - columns.lo + 1);
    for (std::int64_t py = rows.lo; py <= rows.hi; ++py) {
        std::uint8_t* p = image.row(std::uint32_t(py)) + columns.lo * 4;
        std::size_t i = 0;
        for (; i + 4 <= count; i += 4, p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i low = _mm_unpacklo_epi8(bytes, zero);
            const __m128i high = _mm_unpackhi_epi8(bytes, zero);
            const __m128i out_low =
                _mm_packs_epi32(tint_lanes(_mm_unpacklo_epi16(low, zero)), tint_lanes(_mm_unpackhi_epi16(low, zero)));
            const __m128i out_high =
                _mm_packs_epi32(tint_lanes(_mm_unpacklo_epi16(high, zero)), tint_lanes(_mm_unpackhi_epi16(high, zero)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(out_low, out_high));
        }
        for (; i < count; ++i, p += 4)
            for (int c = 0; c < 4; ++c) p[c] = std::uint8_t(std::int32_t(float(p[c]) * scale_one[c] + add_one[c]));
    }
}

namespace {

// sum / count truncated, where sum <= 255 * count. For counts below 4104 (cells
// up to 64 x 64) a multiply by floor(2^32 / count) + 1 and a shift gives the exact
// quotient (the error stays below 1 / count when 255 * count^2 < 2^32); a division
// per cell and channel would cost more than summing the cell.
struct CellDivisor {
    std::uint64_t count = 1;
    std::uint64_t reciprocal = 0;
    explicit CellDivisor(std::uint64_t n) : count(n), reciprocal(n < 4104 ? (std::uint64_t(1) << 32) / n + 1 : 0) {}
    std::uint8_t operator()(std::uint64_t sum) const {
        if (reciprocal != 0) return std::uint8_t((sum * reciprocal) >> 32);
        return std::uint8_t(sum / count);
    }
};

// Column sums of one band of rows, per byte lane: adding whole rows vectorises.
template <class Sum>
void pixelate_band(RasterImage& image, std::int64_t left, std::int64_t span, std::int64_t band, std::int64_t band_end,
                   std::int64_t cell, std::vector<Sum>& columns, std::vector<std::uint32_t>& means) {
    const std::size_t lanes = std::size_t(span) * 4;
    columns.resize(lanes);
    Sum* sum = columns.data();
    const std::uint8_t* first = image.row(std::uint32_t(band)) + left * 4;
    for (std::size_t i = 0; i < lanes; ++i) sum[i] = first[i];
    for (std::int64_t y = band + 1; y < band_end; ++y) {
        const std::uint8_t* p = image.row(std::uint32_t(y)) + left * 4;
        for (std::size_t i = 0; i < lanes; ++i) sum[i] += p[i];
    }
    const std::uint64_t rows = std::uint64_t(band_end - band);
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
        std::uint32_t word;
        std::memcpy(&word, mean, 4);
        std::fill_n(means.begin() + cx, n, word);
    }
    for (std::int64_t y = band; y < band_end; ++y)
        std::memcpy(image.row(std::uint32_t(y)) + left * 4, means.data(), lanes);
}

}  // namespace

std::int64_t pixelate_top(const RasterImage& image, float y1, float y2) {
    return std::clamp<std::int64_t>(truncate_coordinate(std::fmin(y1, y2)), 0, image.height);
}

void pixelate_rect(RasterImage& image, float x1, float y1, float x2, float y2, std::int64_t cell, RowBand rows_of) {
    auto clamped = [](float v, std::uint32_t limit) {
        return std::clamp<std::int64_t>(truncate_coordinate(v), 0, limit);
    };
    const std::int64_t left = clamped(std::fmin(x1, x2), image.width);
    const std::int64_t right = clamped(std::fmax(x1, x2), image.width);
    const std::int64_t top = pixelate_top(image, y1, y2);
    const std::int64_t bottom = clamped(std::fmax(y1, y2), image.height);
    if (left >= right || top >= bottom || cell <= 0) return;
    const std::int64_t span = right - left;
    // The rows of cells that start within the band.
    const std::int64_t cell_rows = (bottom - top + cell - 1) / cell;
    std::int64_t k = rows_of.begin > top ? (rows_of.begin - top + cell - 1) / cell : 0;
    if (k >= cell_rows || top + k * cell >= rows_of.end) return;
    // One row of the band's cell means, as whole R, G, B, A words.
    std::vector<std::uint32_t> means(static_cast<std::size_t>(span));
    // The narrowest column sums that hold the band: 16 bits up to 257 rows of
    // 255, 32 bits up to 16 million rows.
    std::vector<std::uint16_t> narrow;
    std::vector<std::uint32_t> middle;
    std::vector<std::uint64_t> wide;
    for (; k < cell_rows && top + k * cell < rows_of.end; ++k) {
        const std::int64_t band = top + k * cell;
        const std::int64_t band_end = std::min(band + cell, bottom);
        const std::int64_t rows = band_end - band;
        if (rows <= 257) pixelate_band(image, left, span, band, band_end, cell, narrow, means);
        else if (rows <= 16'000'000) pixelate_band(image, left, span, band, band_end, cell, middle, means);
        else pixelate_band(image, left, span, band, band_end, cell, wide, means);
    }
}
