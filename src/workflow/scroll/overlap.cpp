/*
 * Finds how many rows the content moved between two frames by comparing a band of the current
 * frame with the previous frame at each row offset, and keeping the offset with the smallest
 * colour difference. overlap_band places the band and bounds the offsets. find_overlap gathers
 * sampled columns of both frames once and compares integer sums with an early exit, and
 * find_overlap_reference recomputes every score directly.
 */
#include "workflow/scroll/overlap.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

bool searchable(const RasterImage& previous, const RasterImage& current, ViewRows view) {
    // The 64-bit sum keeps top + 60 from wrapping near the largest row number.
    return previous.width == current.width && previous.height == current.height && current.width > 0 &&
           view.bottom <= previous.height && view.bottom > std::uint64_t(view.top) + 60;
}

std::uint32_t column_step(std::uint32_t width) { return std::max<std::uint32_t>(1, width / 64); }

float mean_score(double sum, std::uint64_t samples) { return float(sum / (double(samples) * 3.0)); }

// The sampled columns of the given rows, R, G, B each, row after row.
std::vector<std::uint8_t> gather_columns(const RasterImage& image, std::uint32_t first_row, std::uint32_t rows,
                                         std::uint32_t row_step, std::uint32_t column_step) {
    // Rounds up: width 130 with step 2 samples columns 0, 2, ..., 128, which is 65 columns.
    const std::uint32_t columns = (image.width + column_step - 1) / column_step;
    std::vector<std::uint8_t> out(std::size_t(rows) * columns * 3);
    std::uint8_t* to = out.data();
    for (std::uint32_t r = 0; r < rows; ++r) {
        const std::uint8_t* from = image.row(first_row + r * row_step);
        for (std::uint32_t x = 0; x < image.width; x += column_step) {
            const std::uint8_t* p = from + std::size_t(x) * 4;
            *to++ = p[0];
            *to++ = p[1];
            *to++ = p[2];
        }
    }
    return out;
}

// A plain loop the compiler turns into packed sums of absolute differences.
std::uint32_t absolute_differences(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += std::uint32_t(std::abs(int(a[i]) - int(b[i])));
    return sum;
}

}  // namespace

OverlapBand overlap_band(ViewRows view, std::uint32_t frame_height) {
    const std::uint32_t n = view.height();
    OverlapBand band;
    // A view 0..1000 gives n = 1000, band height 160 (250 clamped), start 166 and band end 327, so
    // the largest shift is min(673, h / 2), which is 500 for h = 1000.
    band.height = std::clamp<std::uint32_t>(n / 4, 24, 160);
    band.start = view.top + n / 6;
    const std::uint64_t band_end = std::uint64_t(band.start) + band.height + 1;
    // A view whose bottom does not pass the band end leaves largest_shift 0.
    if (view.bottom > band_end)
        band.largest_shift = std::uint32_t(std::min<std::uint64_t>(view.bottom - band_end, frame_height / 2));
    return band;
}

OverlapMatch find_overlap(const RasterImage& previous, const RasterImage& current, ViewRows view) {
    if (!searchable(previous, current, view)) return {};
    const OverlapBand band = overlap_band(view, previous.height);
    OverlapMatch match;
    match.largest_shift = band.largest_shift;
    if (band.largest_shift == 0) return match;

    const std::uint32_t k = column_step(current.width);
    const std::size_t row_bytes = std::size_t((current.width + k - 1) / k) * 3;
    const std::uint32_t band_rows = (band.height + 1) / 2;
    // The current frame's band rows; every previous row any shift can reach.
    const std::vector<std::uint8_t> now = gather_columns(current, band.start, band_rows, 2, k);
    // The current frame's row band.start + 2r meets previous row band.start + 2r + s. The largest
    // such row lies below band.start + band.height + largest_shift, so this gather holds all of
    // them.
    const std::vector<std::uint8_t> before =
        gather_columns(previous, band.start, band.height + band.largest_shift, 1, k);

    std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
    for (std::uint32_t s = 1; s <= band.largest_shift; ++s) {
        std::uint64_t sum = 0;
        std::uint32_t r = 0;
        // Ascending shifts with a strict "<": a shift whose partial sum reaches the
        // best can no longer win.
        for (; r < band_rows && sum < best; ++r)
            sum += absolute_differences(now.data() + r * row_bytes, before.data() + (2 * r + s) * row_bytes, row_bytes);
        if (r == band_rows && sum < best) {
            best = sum;
            match.shift = s;
        }
    }
    // The winner's sum is divided by samples times three channels, as the reference divides, so
    // both searches report the same score.
    match.score = mean_score(double(best), std::uint64_t(band_rows) * (row_bytes / 3));
    return match;
}

OverlapMatch find_overlap_reference(const RasterImage& previous, const RasterImage& current, ViewRows view) {
    if (!searchable(previous, current, view)) return {};
    const OverlapBand band = overlap_band(view, previous.height);
    const std::uint32_t k = column_step(current.width);
    OverlapMatch match;
    match.largest_shift = band.largest_shift;
    for (std::uint32_t s = 1; s <= band.largest_shift; ++s) {
        double sum = 0.0;
        std::uint64_t count = 0;
        for (std::uint32_t y = band.start; y < band.start + band.height; y += 2) {
            const std::uint8_t* a = current.row(y);
            const std::uint8_t* b = previous.row(y + s);
            for (std::uint32_t x = 0; x < current.width; x += k) {
                const std::size_t i = std::size_t(x) * 4;
                sum += std::abs(int(a[i]) - int(b[i])) + std::abs(int(a[i + 1]) - int(b[i + 1])) +
                       std::abs(int(a[i + 2]) - int(b[i + 2]));
                ++count;
            }
        }
        const float score = mean_score(sum, count);
        // Ascending s with a strict < keeps the smaller shift on ties, and the initial largest
        // float lets shift 1 set the first best.
        if (score < match.score) {
            match.score = score;
            match.shift = s;
        }
    }
    return match;
}
