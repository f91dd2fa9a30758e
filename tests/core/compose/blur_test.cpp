#include "core/compose/blur.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/forced_bands.h"
#include "core/compose/reference.h"

// The fast blur (four rows per vector, 4 x 4 tiles, column blocks on threads) against
// the plain running sums, bit for bit, on masks with non-zero edges so that both line
// ends and the first window's start matter; sizes cover lines shorter than the radius
// and widths that are not multiples of the tile.
TEST(ShadowBlur, MatchesPlainRunningSums) {
    const ManyBands bands;
    struct Case {
        std::size_t width, height;
        std::uint32_t radius;
    };
    const Case cases[] = {{37, 23, 3}, {64, 64, 9}, {5, 7, 6}, {1, 9, 2}, {130, 3, 1}, {301, 45, 20}, {8, 1, 4}};
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (const Case& c : cases) {
        const std::size_t n = c.width * c.height;
        std::vector<float> mask(n);
        for (float& v : mask) v = value(rng);

        std::vector<float> plain = mask, scratch(n);
        for (int pass = 0; pass < 3; ++pass) {
            for (std::size_t y = 0; y < c.height; ++y)
                reference::box_blur_line(plain.data() + y * c.width, scratch.data() + y * c.width, c.width, 1,
                                         c.radius);
            for (std::size_t x = 0; x < c.width; ++x)
                reference::box_blur_line(scratch.data() + x, plain.data() + x, c.height, c.width, c.radius);
        }

        std::vector<float> fast = mask, fast_scratch(n), result(n, -1.0f);
        blur_shadow_mask(fast.data(), fast_scratch.data(), c.width, c.height, c.radius,
                         [&](std::size_t y, std::size_t x0, std::size_t x1, const float* values) {
                             std::copy(values, values + (x1 - x0), result.begin() + y * c.width + x0);
                         });
        for (std::size_t k = 0; k < n; ++k)
            ASSERT_EQ(result[k], plain[k]) << c.width << "x" << c.height << " r " << c.radius << " at " << k;
    }
}
