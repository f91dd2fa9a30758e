#include "core/compose/blur.h"

#include <algorithm>
#include <memory>

#include "core/base/bands.h"

// A box blur of a line v[0..n-1] keeps a running sum that starts as r copies of v[0]
// (one multiplication) plus v[0]..v[min(r, n-1)] added in order; output i is
// sum * (1 / (2r + 1)), then sum += v[min(i + r + 1, n - 1)] - v[max(i - r, 0)].
// Both passes below do exactly these float operations in this order for every
// line, except the additions of v - v = 0, which leave the sum as it is.

namespace {

// The positions i of a line where the runs at the window's two ends differ, with
// those runs: the only steps that can change the sum. Output i + 1 starts a new
// run of the blurred line exactly at these positions.
struct Steps {
    std::vector<std::uint32_t> enter;  // the run entering the window
    std::vector<std::uint32_t> leave;  // the run leaving it
};

Steps line_steps(const std::vector<std::uint32_t>& run, std::size_t r, std::vector<std::uint32_t>& new_run) {
    const std::size_t n = run.size();
    const std::size_t last = n - 1;
    Steps steps;
    new_run.resize(n);
    std::uint32_t current = 0;
    new_run[0] = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const std::uint32_t enter = run[std::min(i + r + 1, last)];
        const std::uint32_t leave = run[i >= r ? i - r : 0];
        if (enter != leave) {
            steps.enter.push_back(enter);
            steps.leave.push_back(leave);
            ++current;
        }
        new_run[i + 1] = current;
    }
    return steps;
}

// Along rows: every matrix row is one line over the columns.
void blur_across(const RunMask& in, RunMask& out, std::size_t r, float reciprocal) {
    const std::size_t n = in.width;
    const Steps steps = line_steps(in.column_run, r, out.column_run);
    out.width = in.width;
    out.height = in.height;
    out.row_run = in.row_run;
    out.row_runs = in.row_runs;
    out.column_runs = steps.enter.size() + 1;
    out.values.resize(out.row_runs * out.column_runs);
    const std::size_t first_window = std::min(r, n - 1);
    for_each_band(in.row_runs, out.column_runs + r, [&](std::size_t k0, std::size_t k1) {
        for (std::size_t k = k0; k < k1; ++k) {
            const float* v = in.values.data() + k * in.column_runs;
            float* o = out.values.data() + k * out.column_runs;
            float sum = v[in.column_run[0]] * float(r);
            for (std::size_t j = 0; j <= first_window; ++j) sum += v[in.column_run[j]];
            o[0] = sum * reciprocal;
            for (std::size_t s = 0; s < steps.enter.size(); ++s) {
                sum += v[steps.enter[s]] - v[steps.leave[s]];
                o[s + 1] = sum * reciprocal;
            }
        }
    });
}

// Along columns: every matrix column is one line over the rows. Column blocks run on
// threads; inside a block the sums advance row by row, so the loops vectorise.
void blur_down(const RunMask& in, RunMask& out, std::size_t r, float reciprocal) {
    const std::size_t n = in.height;
    const Steps steps = line_steps(in.row_run, r, out.row_run);
    out.width = in.width;
    out.height = in.height;
    out.column_run = in.column_run;
    out.column_runs = in.column_runs;
    out.row_runs = steps.enter.size() + 1;
    const std::size_t m = in.column_runs;
    out.values.resize(out.row_runs * m);
    const std::size_t first_window = std::min(r, n - 1);
    constexpr std::size_t block = 64;
    const std::size_t blocks = (m + block - 1) / block;
    for_each_band(blocks, block * (out.row_runs + r), [&](std::size_t b0, std::size_t b1) {
        float sums_storage[block];
        for (std::size_t b = b0; b < b1; ++b) {
            const std::size_t c0 = b * block;
            const std::size_t len = std::min(block, m - c0);
            float* __restrict sums = sums_storage;
            const float* first = in.values.data() + in.row_run[0] * m + c0;
            for (std::size_t c = 0; c < len; ++c) sums[c] = first[c] * float(r);
            for (std::size_t j = 0; j <= first_window; ++j) {
                const float* __restrict row = in.values.data() + in.row_run[j] * m + c0;
                for (std::size_t c = 0; c < len; ++c) sums[c] += row[c];
            }
            float* __restrict o = out.values.data() + c0;
            for (std::size_t c = 0; c < len; ++c) o[c] = sums[c] * reciprocal;
            for (std::size_t s = 0; s < steps.enter.size(); ++s) {
                const float* __restrict enter = in.values.data() + steps.enter[s] * m + c0;
                const float* __restrict leave = in.values.data() + steps.leave[s] * m + c0;
                float* __restrict dst = out.values.data() + (s + 1) * m + c0;
                for (std::size_t c = 0; c < len; ++c) {
                    sums[c] += enter[c] - leave[c];
                    dst[c] = sums[c] * reciprocal;
                }
            }
        }
    });
}

}  // namespace

std::size_t RunMask::capacity_bytes() const {
    return (column_run.capacity() + row_run.capacity()) * sizeof(std::uint32_t) + values.capacity() * sizeof(float);
}

void blur_run_mask(RunMask& mask, RunMask& spare, std::uint32_t radius) {
    if (mask.width == 0 || mask.height == 0 || radius == 0) return;
    const std::size_t r = radius;
    const float reciprocal = 1.0f / float(2 * std::uint64_t(radius) + 1);
    for (int pass = 0; pass < 3; ++pass) {
        blur_across(mask, spare, r, reciprocal);
        blur_down(spare, mask, r, reciprocal);
    }
}

void expand_mask_row(const RunMask& mask, std::size_t y, std::size_t x0, std::size_t x1, float* out) {
    const float* row = mask.run_row(y);
    const std::uint32_t* run = mask.column_run.data();
    for (std::size_t x = x0; x < x1; ++x) out[x - x0] = row[run[x]];
}
