#pragma once
// The shadow's blur: three box-blur passes over a float mask, each a horizontal pass
// of every row and a vertical pass of every column.
//
// The mask is kept by runs. Columns of one run are equal, as are rows of one run, so
// the mask is a small matrix of run values: the shadow of a capture is one long run
// of equal columns (and rows) under its middle, which a pass leaves equal except
// near its ends. A running sum does not change where the value entering the window
// equals the one leaving it (v - v is exactly 0), so a pass only needs the positions
// where the runs under the two ends differ; the output is a new run matrix, equal
// bit for bit to the plain running sums over the whole mask.
#include <cstddef>
#include <cstdint>
#include <vector>

struct RunMask {
    std::size_t width = 0;
    std::size_t height = 0;
    // Per column and per row: its run, 0 at the first and growing by one at each
    // new run.
    std::vector<std::uint32_t> column_run;
    std::vector<std::uint32_t> row_run;
    std::size_t column_runs = 0;
    std::size_t row_runs = 0;
    // row_runs x column_runs values, rows of the matrix top-down.
    std::vector<float> values;

    float at(std::size_t x, std::size_t y) const { return values[row_run[y] * column_runs + column_run[x]]; }
    const float* run_row(std::size_t y) const { return values.data() + row_run[y] * column_runs; }
    // The bytes its vectors hold on to.
    std::size_t capacity_bytes() const;
};

// Blurs mask with radius r > 0 in place; spare is scratch whose storage is reused.
// Threads over the matrix's rows and column blocks.
void blur_run_mask(RunMask& mask, RunMask& spare, std::uint32_t radius);

// One row of the mask written out in full: out[x] for x in [x0, x1).
void expand_mask_row(const RunMask& mask, std::size_t y, std::size_t x0, std::size_t x1, float* out);
