#include "core/compose_blur.h"

#include <algorithm>
#include <vector>

#include "core/compose_threads.h"

// A box blur of a line v[0..n-1] keeps a running sum that starts as r copies of v[0]
// (one multiplication) plus v[0]..v[min(r, n-1)] added in order; output i is
// sum * (1 / (2r + 1)), then sum += v[min(i + r + 1, n - 1)] - v[max(i - r, 0)].
// The fast passes below do exactly these float operations in this order.

namespace {

void blur_row(const float* v, float* out, std::size_t n, std::size_t r, float reciprocal) {
    float sum = v[0] * float(r);
    const std::size_t first_end = std::min(r, n - 1);
    for (std::size_t k = 0; k <= first_end; ++k) sum += v[k];
    const std::size_t last = n - 1;
    std::size_t i = 0;
    // Left edge: the leaving value is v[0].
    for (; i < n && i < r; ++i) {
        out[i] = sum * reciprocal;
        sum += v[std::min(i + r + 1, last)] - v[0];
    }
    // Middle: neither index is clamped.
    for (; i + r + 1 <= last; ++i) {
        out[i] = sum * reciprocal;
        sum += v[i + r + 1] - v[i - r];
    }
    for (; i < n; ++i) {
        out[i] = sum * reciprocal;
        sum += v[last] - v[i - r];
    }
}

// Columns [c0, c1) of a width-wide array, all rows at once: each column keeps its own
// running sum, so the inner loops run along a row and vectorise.
void blur_columns(const float* in, float* out, std::size_t width, std::size_t n, std::size_t r,
                  float reciprocal, std::size_t c0, std::size_t c1) {
    constexpr std::size_t block = 256;
    float sums[block];
    for (std::size_t b0 = c0; b0 < c1; b0 += block) {
        const std::size_t len = std::min(block, c1 - b0);
        const float* first_row = in + b0;
        for (std::size_t c = 0; c < len; ++c) sums[c] = first_row[c] * float(r);
        const std::size_t first_end = std::min(r, n - 1);
        for (std::size_t k = 0; k <= first_end; ++k) {
            const float* row = in + k * width + b0;
            for (std::size_t c = 0; c < len; ++c) sums[c] += row[c];
        }
        const std::size_t last = n - 1;
        for (std::size_t i = 0; i < n; ++i) {
            float* dst = out + i * width + b0;
            for (std::size_t c = 0; c < len; ++c) dst[c] = sums[c] * reciprocal;
            const float* enter = in + std::min(i + r + 1, last) * width + b0;
            const float* leave = in + (i >= r ? i - r : 0) * width + b0;
            for (std::size_t c = 0; c < len; ++c) sums[c] += enter[c] - leave[c];
        }
    }
}

}  // namespace

void blur_shadow_mask(float* mask, float* scratch, std::size_t width, std::size_t height,
                      std::uint32_t radius) {
    if (width == 0 || height == 0 || radius == 0) return;
    const std::size_t r = radius;
    const float reciprocal = 1.0f / float(2 * std::uint64_t(radius) + 1);
    constexpr std::size_t column_block = 64;
    const std::size_t column_blocks = (width + column_block - 1) / column_block;
    for (int pass = 0; pass < 3; ++pass) {
        for_each_band(height, 16, [&](std::size_t y0, std::size_t y1) {
            for (std::size_t y = y0; y < y1; ++y)
                blur_row(mask + y * width, scratch + y * width, width, r, reciprocal);
        });
        for_each_band(column_blocks, 1, [&](std::size_t b0, std::size_t b1) {
            blur_columns(scratch, mask, width, height, r, reciprocal, b0 * column_block,
                         std::min(width, b1 * column_block));
        });
    }
}
