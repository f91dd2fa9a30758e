#include "core/compose/blur.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/base/bands.h"

// A box blur of a line v[0..n-1] keeps a running sum that starts as r copies of v[0]
// (one multiplication) plus v[0]..v[min(r, n-1)] added in order; output i is
// sum * (1 / (2r + 1)), then sum += v[min(i + r + 1, n - 1)] - v[max(i - r, 0)].
// Both passes below do exactly these float operations in this order; they only
// choose how many lines run side by side (one per vector lane).

namespace {

typedef float f4 __attribute__((vector_size(16)));

inline f4 load4(const float* p) {
    f4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// In-register 4 x 4 transpose: rows a..d in, columns out.
inline void transpose4(f4& a, f4& b, f4& c, f4& d) {
    const f4 t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const f4 t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const f4 t2 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const f4 t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    b = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    c = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    d = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

void blur_row(const float* v, float* out, std::size_t n, std::size_t r, float reciprocal) {
    const std::size_t last = n - 1;
    float sum = v[0] * float(r);
    for (std::size_t j = 0; j <= std::min(r, last); ++j) sum += v[j];
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = sum * reciprocal;
        sum += v[std::min(i + r + 1, last)] - v[i >= r ? i - r : 0];
    }
}

// Four rows at once, one per vector lane, so the four running sums advance together.
// Where neither index is clamped, 4 x 4 tiles of the rows are loaded and transposed
// in registers; the edges go one position at a time.
void blur_four_rows(const float* in, float* out, std::size_t width, std::size_t r, float reciprocal) {
    const std::size_t n = width;
    const std::size_t last = n - 1;
    const float* v[4] = {in, in + width, in + 2 * width, in + 3 * width};
    float* o[4] = {out, out + width, out + 2 * width, out + 3 * width};
    f4 sum;
    for (int k = 0; k < 4; ++k) {
        float s = v[k][0] * float(r);
        for (std::size_t j = 0; j <= std::min(r, last); ++j) s += v[k][j];
        sum[k] = s;
    }
    auto step = [&](std::size_t i) {
        const f4 value = sum * reciprocal;
        const std::size_t enter = std::min(i + r + 1, last);
        const std::size_t leave = i >= r ? i - r : 0;
        for (int k = 0; k < 4; ++k) o[k][i] = value[k];
        sum += f4{v[0][enter], v[1][enter], v[2][enter], v[3][enter]} -
               f4{v[0][leave], v[1][leave], v[2][leave], v[3][leave]};
    };
    // Unclamped positions: r <= i and i + r + 1 <= last.
    const std::size_t middle_begin = std::min(r, n);
    const std::size_t middle_end = last >= r + 1 ? std::max(middle_begin, last - r) : middle_begin;
    std::size_t i = 0;
    for (; i < middle_begin; ++i) step(i);
    for (; i + 4 <= middle_end; i += 4) {
        f4 e0 = load4(v[0] + i + r + 1), e1 = load4(v[1] + i + r + 1), e2 = load4(v[2] + i + r + 1),
           e3 = load4(v[3] + i + r + 1);
        f4 l0 = load4(v[0] + i - r), l1 = load4(v[1] + i - r), l2 = load4(v[2] + i - r), l3 = load4(v[3] + i - r);
        transpose4(e0, e1, e2, e3);
        transpose4(l0, l1, l2, l3);
        f4 out0 = sum * reciprocal;
        sum += e0 - l0;
        f4 out1 = sum * reciprocal;
        sum += e1 - l1;
        f4 out2 = sum * reciprocal;
        sum += e2 - l2;
        f4 out3 = sum * reciprocal;
        sum += e3 - l3;
        transpose4(out0, out1, out2, out3);
        std::memcpy(o[0] + i, &out0, sizeof out0);
        std::memcpy(o[1] + i, &out1, sizeof out1);
        std::memcpy(o[2] + i, &out2, sizeof out2);
        std::memcpy(o[3] + i, &out3, sizeof out3);
    }
    for (; i < n; ++i) step(i);
}

void blur_row_band(const float* in, float* out, std::size_t width, std::size_t y0, std::size_t y1,
                   std::size_t r, float reciprocal) {
    std::size_t y = y0;
    for (; y + 4 <= y1; y += 4) blur_four_rows(in + y * width, out + y * width, width, r, reciprocal);
    for (; y < y1; ++y) blur_row(in + y * width, out + y * width, width, r, reciprocal);
}

// Columns [c0, c1), all rows at once: each column keeps its own running sum, so the
// inner loops run along a row, vectorise, and stream whole row segments. Each finished
// row segment goes to out, or to sink when there is one.
void blur_columns(const float* __restrict in, float* __restrict out, std::size_t width, std::size_t n,
                  std::size_t r, float reciprocal, std::size_t c0, std::size_t c1,
                  const BlurredRowSink* sink) {
    const std::size_t len = c1 - c0;
    std::unique_ptr<float[]> sums_storage(new float[len]);
    std::unique_ptr<float[]> row_storage(sink ? new float[len] : nullptr);
    float* __restrict sums = sums_storage.get();
    const float* first_row = in + c0;
    for (std::size_t c = 0; c < len; ++c) sums[c] = first_row[c] * float(r);
    const std::size_t last = n - 1;
    for (std::size_t k = 0; k <= std::min(r, last); ++k) {
        const float* __restrict row = in + k * width + c0;
        for (std::size_t c = 0; c < len; ++c) sums[c] += row[c];
    }
    for (std::size_t i = 0; i < n; ++i) {
        float* __restrict dst = sink ? row_storage.get() : out + i * width + c0;
        const float* __restrict enter = in + std::min(i + r + 1, last) * width + c0;
        const float* __restrict leave = in + (i >= r ? i - r : 0) * width + c0;
        for (std::size_t c = 0; c < len; ++c) {
            dst[c] = sums[c] * reciprocal;
            sums[c] += enter[c] - leave[c];
        }
        if (sink) (*sink)(i, c0, c1, dst);
    }
}

}  // namespace

void blur_shadow_mask(float* mask, float* scratch, std::size_t width, std::size_t height,
                      std::uint32_t radius, const BlurredRowSink& sink) {
    if (width == 0 || height == 0 || radius == 0) return;
    const std::size_t r = radius;
    const float reciprocal = 1.0f / float(2 * std::uint64_t(radius) + 1);
    // Column bands of whole cache lines.
    constexpr std::size_t column_unit = 16;
    const std::size_t column_units = (width + column_unit - 1) / column_unit;
    for (int pass = 0; pass < 3; ++pass) {
        for_each_band(height, width, [&](std::size_t y0, std::size_t y1) {
            blur_row_band(mask, scratch, width, y0, y1, r, reciprocal);
        });
        const BlurredRowSink* last_sink = pass == 2 ? &sink : nullptr;
        for_each_band(column_units, column_unit * height, [&](std::size_t u0, std::size_t u1) {
            blur_columns(scratch, mask, width, height, r, reciprocal, u0 * column_unit,
                         std::min(width, u1 * column_unit), last_sink);
        });
    }
}
