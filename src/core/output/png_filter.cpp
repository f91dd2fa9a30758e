/*
 * Implements the five PNG filter types on 4-byte pixels and a per-row adaptive choice among them.
 * filter_row_adaptive scores every candidate in one pass over the row, then hands the winning type
 * to filter_row, which writes the actual bytes after the type byte. For the first pixel of a row,
 * where there is no left neighbour, the left and upper-left bytes count as zero in both functions,
 * so the two always agree on what each filter produces.
 */
#include "core/output/png_filter.h"

#include <cstring>

namespace {

constexpr std::size_t bpp = 4;

// Returns whichever of a, b and c lies nearest to p = a + b - c, preferring a, then b, on ties. pa
// is |p - a| = |b - c|, pb is |a - c| and pc is |a + b - 2c|. For example, a=10, b=20, c=15 gives
// pa=5, pb=5, pc=0, so it returns c.
inline std::uint8_t paeth_predictor(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    // Written branch-free on 16-bit values so the compiler vectorises it.
    const std::int16_t pa = std::int16_t(b > c ? b - c : c - b);
    const std::int16_t pb = std::int16_t(a > c ? a - c : c - a);
    const std::int16_t p = std::int16_t(a + b - 2 * c);
    const std::int16_t pc = std::int16_t(p < 0 ? -p : p);
    const std::uint8_t b_or_c = pb <= pc ? b : c;
    return (pa <= pb && pa <= pc) ? a : b_or_c;
}

// Reads the byte as signed, so 0x01 and 0xFF both score 1 and 0x80 scores 128.
inline std::uint32_t magnitude(std::uint8_t v) {
    const std::int8_t s = std::int8_t(v);
    return std::uint32_t(s < 0 ? -s : s);
}

}  // namespace

void filter_row(PngFilter filter, const std::uint8_t* row, const std::uint8_t* above, std::size_t stride,
                std::uint8_t* out) {
    // When stride is below 4, head is the whole row and each second loop below, which starts at
    // bpp, does not run.
    const std::size_t head = stride < bpp ? stride : bpp;  // bytes without a left neighbour
    switch (filter) {
    case PngFilter::None: std::memcpy(out, row, stride); break;
    case PngFilter::Sub:
        for (std::size_t i = 0; i < head; ++i) out[i] = row[i];
        for (std::size_t i = bpp; i < stride; ++i) out[i] = std::uint8_t(row[i] - row[i - bpp]);
        break;
    case PngFilter::Up:
        for (std::size_t i = 0; i < stride; ++i) out[i] = std::uint8_t(row[i] - above[i]);
        break;
    case PngFilter::Average:
        // With no left pixel, the Average predictor is the upper byte halved.
        for (std::size_t i = 0; i < head; ++i) out[i] = std::uint8_t(row[i] - (above[i] >> 1));
        for (std::size_t i = bpp; i < stride; ++i) out[i] = std::uint8_t(row[i] - ((row[i - bpp] + above[i]) >> 1));
        break;
    case PngFilter::Paeth:
        // With a and c at zero, Paeth always picks b, which makes it the same as Up here.
        for (std::size_t i = 0; i < head; ++i) out[i] = std::uint8_t(row[i] - above[i]);
        for (std::size_t i = bpp; i < stride; ++i)
            out[i] = std::uint8_t(row[i] - paeth_predictor(row[i - bpp], above[i], above[i - bpp]));
        break;
    }
}

void filter_row_adaptive(const std::uint8_t* row, const std::uint8_t* above, std::size_t stride, std::uint8_t* out) {
    // One pass sums all five candidates; the chosen one is then written.
    std::uint32_t sums[5] = {0, 0, 0, 0, 0};
    const std::size_t head = stride < bpp ? stride : bpp;
    for (std::size_t i = 0; i < head; ++i) {
        // None and Sub give the same bytes for the first pixel, since the left value is zero.
        sums[0] += magnitude(row[i]);
        sums[1] += magnitude(row[i]);
        sums[2] += magnitude(std::uint8_t(row[i] - above[i]));
        sums[3] += magnitude(std::uint8_t(row[i] - (above[i] >> 1)));
        sums[4] += magnitude(std::uint8_t(row[i] - above[i]));
    }
    // Each sum can reach at most 128 per byte, so uint32 holds rows of up to 33,554,432 bytes.
    std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    for (std::size_t i = bpp; i < stride; ++i) {
        const std::uint8_t x = row[i], a = row[i - bpp], b = above[i], c = above[i - bpp];
        s0 += magnitude(x);
        s1 += magnitude(std::uint8_t(x - a));
        s2 += magnitude(std::uint8_t(x - b));
        s3 += magnitude(std::uint8_t(x - ((a + b) >> 1)));
        s4 += magnitude(std::uint8_t(x - paeth_predictor(a, b, c)));
    }
    sums[0] += s0, sums[1] += s1, sums[2] += s2, sums[3] += s3, sums[4] += s4;
    std::size_t best = 0;
    // The strict < keeps the lower type on a tie; for example, an all-zero row picks None.
    for (std::size_t f = 1; f < 5; ++f)
        if (sums[f] < sums[best]) best = f;
    // out must hold stride + 1 bytes, because the filtered row starts after this type byte.
    out[0] = std::uint8_t(best);
    filter_row(PngFilter(best), row, above, stride, out + 1);
}
