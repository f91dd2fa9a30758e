/*
 * Checks the GIF palette helpers. nearest_entry is compared against a brute-force search by
 * squared RGB distance over random palettes. index_colors must number exact colours in order of
 * first appearance and disregard alpha.
 */
#include "recording/record/gif_palette.h"

#include <gtest/gtest.h>

#include <random>

TEST(GifPalette, NearestEntryMatchesABruteForceSearch) {
    // Random palettes of every size, some with repeated entries (ties go to the
    // lowest index), and clustered ones where the green-ordered search must look far.
    std::mt19937 rng(3);
    for (int round = 0; round < 60; ++round) {
        std::vector<PaletteColor> palette(1 + rng() % 256);
        for (auto& c : palette) {
            // Every third round keeps channels within 0..15, so entries cluster together.
            const std::uint32_t spread = round % 3 == 0 ? 16 : 256;
            c = {std::uint8_t(rng() % spread), std::uint8_t(rng() % spread), std::uint8_t(rng() % spread)};
            // In odd rounds about a quarter of entries copy another entry, creating ties.
            if (round % 2 == 1 && rng() % 4 == 0) c = palette[rng() % palette.size()];
        }
        for (int q = 0; q < 300; ++q) {
            const std::uint8_t r = std::uint8_t(rng()), g = std::uint8_t(rng()), b = std::uint8_t(rng());
            std::size_t best = 0;
            int best_d = 1 << 30;
            for (std::size_t i = 0; i < palette.size(); ++i) {
                const int d = (palette[i][0] - r) * (palette[i][0] - r) + (palette[i][1] - g) * (palette[i][1] - g) +
                              (palette[i][2] - b) * (palette[i][2] - b);
                // The strict comparison keeps the first of equally near entries, which is the
                // lowest index that nearest_entry must also return.
                if (d < best_d) best_d = d, best = i;
            }
            ASSERT_EQ(nearest_entry(palette, r, g, b), best) << "round " << round;
        }
    }
}

TEST(GifPalette, ExactColoursFollowFirstAppearanceAndIgnoreAlpha) {
    // Pixels 0 and 2 share RGB 9,9,9 with alpha 255 and 17; pixels 1 and 3 share 1,2,3 with alpha
    // 0 and 255. So only two entries result.
    const std::vector<std::uint8_t> rgba = {9, 9, 9, 255, 1, 2, 3, 0, 9, 9, 9, 17, 1, 2, 3, 255};
    const IndexedImage image = index_colors(rgba, 12);
    EXPECT_EQ(image.palette, (std::vector<PaletteColor>{{9, 9, 9}, {1, 2, 3}}));
    EXPECT_EQ(image.indices, (std::vector<std::uint8_t>{0, 1, 0, 1}));
    // No pixels: one black entry, no indices.
    const IndexedImage empty = index_colors({}, 12);
    EXPECT_EQ(empty.palette.size(), 1u);
    EXPECT_TRUE(empty.indices.empty());
}
