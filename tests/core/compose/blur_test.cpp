#include "core/compose/blur.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/forced_bands.h"
#include "core/compose/reference.h"

namespace {

// Runs of the given lengths over a line: run k covers lengths[k] positions.
std::vector<std::uint32_t> runs_of(const std::vector<std::size_t>& lengths) {
    std::vector<std::uint32_t> run;
    for (std::size_t k = 0; k < lengths.size(); ++k) run.insert(run.end(), lengths[k], std::uint32_t(k));
    return run;
}

std::vector<std::size_t> singles(std::size_t n) { return std::vector<std::size_t>(n, 1); }

}  // namespace

// The run blur against the plain running sums over the whole mask, bit for bit.
// Masks with every line its own run are arbitrary masks; the others have long runs
// of equal lines (like a shadow's middle) beside short ones, zero runs at the edges
// and non-zero edges, so that both line ends, the first window and runs shorter and
// longer than the window all matter.
TEST(ShadowBlur, MatchesPlainRunningSums) {
    const ManyBands bands;
    struct Case {
        std::vector<std::size_t> columns, rows;
        std::uint32_t radius;
        bool zero_edges;
        bool stays_compact = false;  // the middle runs outlast the three passes
    };
    const Case cases[] = {
        {singles(37), singles(23), 3, false},
        {singles(64), singles(64), 9, false},
        {singles(5), singles(7), 6, false},
        {singles(1), singles(9), 2, false},
        {singles(130), singles(3), 1, false},
        {singles(8), singles(1), 4, false},
        {{20, 1, 1, 1, 200, 1, 1, 1, 20}, {15, 1, 1, 120, 1, 1, 30}, 9, true, true},
        {{3, 2, 1, 90, 1, 2, 3}, {1, 1, 60, 1, 1}, 20, false},
        {{40, 5, 300, 5, 40}, {10, 200, 10}, 45, true},
        {{2, 500, 2}, {2, 3, 2}, 150, true},  // lines shorter than the window
    };
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (const Case& c : cases) {
        RunMask mask;
        mask.column_run = runs_of(c.columns);
        mask.row_run = runs_of(c.rows);
        mask.width = mask.column_run.size();
        mask.height = mask.row_run.size();
        mask.column_runs = c.columns.size();
        mask.row_runs = c.rows.size();
        mask.values.resize(mask.row_runs * mask.column_runs);
        for (std::size_t k = 0; k < mask.row_runs; ++k)
            for (std::size_t m = 0; m < mask.column_runs; ++m) {
                const bool edge = k == 0 || m == 0 || k + 1 == mask.row_runs || m + 1 == mask.column_runs;
                mask.values[k * mask.column_runs + m] = c.zero_edges && edge ? 0.0f : value(rng);
            }
        const std::size_t w = mask.width, h = mask.height;
        std::vector<float> plain(w * h), scratch(w * h);
        for (std::size_t y = 0; y < h; ++y)
            for (std::size_t x = 0; x < w; ++x) plain[y * w + x] = mask.at(x, y);
        for (int pass = 0; pass < 3; ++pass) {
            for (std::size_t y = 0; y < h; ++y)
                reference::box_blur_line(plain.data() + y * w, scratch.data() + y * w, w, 1, c.radius);
            for (std::size_t x = 0; x < w; ++x)
                reference::box_blur_line(scratch.data() + x, plain.data() + x, h, w, c.radius);
        }

        RunMask spare;
        blur_run_mask(mask, spare, c.radius);
        ASSERT_EQ(mask.width, w);
        ASSERT_EQ(mask.height, h);
        std::vector<float> row(w);
        for (std::size_t y = 0; y < h; ++y) {
            expand_mask_row(mask, y, 0, w, row.data());
            for (std::size_t x = 0; x < w; ++x)
                ASSERT_EQ(row[x], plain[y * w + x]) << w << "x" << h << " r " << c.radius << " at " << x << "," << y;
        }
        // Long runs stay compact: far fewer distinct lines than pixels.
        if (c.stays_compact) {
            EXPECT_LT(mask.column_runs * mask.row_runs, w * h / 4) << w << "x" << h;
        }
    }
}
