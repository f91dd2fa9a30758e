#include "workflow/picker/layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<PreviewExtent> same_previews(std::uint32_t w, std::uint32_t h, std::size_t n = 7) {
    return std::vector<PreviewExtent>(n, PreviewExtent{w, h});
}

TEST(PickerLayout, FixedExamples) {
    struct Case {
        Rect work;
        PreviewExtent preview;
        std::int32_t tile_height, tile_width;
        std::int64_t x, y, width, height;
    };
    const Case cases[] = {
        // th clamped from 192 to 168; tiles 224 x 168.
        {{0, 0, 1920, 1040}, {400, 300}, 168, 224, 124, 778, 1672, 234},
        // a = 672, th = trunc(672 / 12.444) = 54.
        {{0, 0, 800, 560}, {480, 270}, 54, 96, 12, 412, 776, 120},
    };
    for (const Case& c : cases) {
        auto previews = same_previews(c.preview.width, c.preview.height);
        PickerLayout layout = layout_picker_strip(c.work, previews);
        EXPECT_EQ(layout.tile_height, c.tile_height);
        ASSERT_EQ(layout.tiles.size(), 7u);
        for (std::size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(layout.tiles[i],
                      (PickerTileRect{std::int64_t(16 + i * (c.tile_width + 12)), 16, c.tile_width, c.tile_height}));
        }
        EXPECT_EQ(layout.x, c.x);
        EXPECT_EQ(layout.y, c.y);
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.height, c.height);
    }
}

TEST(PickerLayout, WindowWiderThanWorkAreaStartsEightPixelsIn) {
    // Tall, narrow work area on a monitor left of the primary: the minimum tile
    // height makes the strip wider than the screen.
    Rect work{-1000, 0, -800, 700};
    PickerLayout layout = layout_picker_strip(work, same_previews(400, 300));
    EXPECT_EQ(layout.tile_height, 24);
    EXPECT_EQ(layout.width, 328);
    EXPECT_EQ(layout.x, -992);
}

TEST(PickerLayout, ThinStripsStayWithinTheWorkArea) {
    // Previews of captures far wider than tall (a 1920 x 3 strip, a 5760 x 11 drag)
    // reduce to a single row; a zero-height one must not explode either.
    const std::vector<std::vector<PreviewExtent>> strips = {
        {{528, 49}, {528, 49}, {528, 49}, {528, 49}, {528, 49}, {528, 49}, {480, 1}},
        {{480, 1}, {480, 1}, {480, 1}, {480, 1}, {480, 1}, {480, 1}, {480, 1}},
        {{528, 49}, {480, 0}, {0, 0}, {528, 49}, {528, 49}, {528, 49}, {480, 0}},
    };
    const Rect work{0, 0, 1920, 1040};
    for (const auto& previews : strips) {
        PickerLayout layout = layout_picker_strip(work, previews);
        EXPECT_EQ(layout.tile_height, 24);
        std::int64_t sum = 0;
        for (const PickerTileRect& tile : layout.tiles) {
            EXPECT_GE(tile.width, 0);
            EXPECT_LE(tile.width, 1920);
            sum += tile.width;
        }
        EXPECT_EQ(layout.width, 20 + sum + 12 * 7);
        EXPECT_EQ(layout.tiles.back().x, 16 + sum - layout.tiles.back().width + 12 * 6);
        EXPECT_EQ(layout.x, 8);
    }
}

}  // namespace
