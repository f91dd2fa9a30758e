/*
 * Checks that make_picker_tiles turns each preview into a tile of 0xFFRRGGBB pixels, a numbered
 * label and the layout's position, and that layout_picker_strip gives a very thin preview a tile
 * as wide as the work area.
 */
#include "workflow/picker/tiles.h"

#include <gtest/gtest.h>

namespace {

TEST(PickerTiles, WordsLabelsAndPlaces) {
    RasterImage preview = blank_raster(2, 1);
    // Two RGBA pixels; the second one's alpha of 0x80 must not reach the tile.
    preview.pixels = {0x11, 0x22, 0x33, 0x00, 0xAA, 0xBB, 0xCC, 0x80};
    std::vector<MatteStyle> styles(2);
    styles[0].name = "Adaptive";
    styles[1].name = "None";
    PickerLayout layout;
    layout.tiles = {{16, 16, 2, 1}, {40, 16, 2, 1}};
    std::vector<PickerTile> tiles = make_picker_tiles({preview, preview}, styles, layout);
    ASSERT_EQ(tiles.size(), 2u);
    // Same size: the pixels as 0xFFRRGGBB, alpha dropped.
    EXPECT_EQ(tiles[0].pixels, (std::vector<std::uint32_t>{0xFF112233u, 0xFFAABBCCu}));
    // Labels count from 1, then two spaces, then the style's name.
    EXPECT_EQ(tiles[0].label, u"1  Adaptive");
    EXPECT_EQ(tiles[1].label, u"2  None");
    EXPECT_EQ(tiles[1].x, 40);
    EXPECT_EQ(tiles[1].y, 16);
}

TEST(PickerTiles, ThinPreviewsGetScreenSizedTiles) {
    // The previews of a 1920 x 3 capture: one 480 x 1 picture among matte ones.
    std::vector<RasterImage> previews(6, blank_raster(528, 49));
    previews.push_back(blank_raster(480, 1));
    std::vector<PreviewExtent> extents;
    for (const RasterImage& p : previews) extents.push_back({p.width, p.height});
    PickerLayout layout = layout_picker_strip({0, 0, 1920, 1040}, extents);
    std::vector<PickerTile> tiles = make_picker_tiles(previews, std::vector<MatteStyle>(7), layout);
    ASSERT_EQ(tiles.size(), 7u);
    // The 480 x 1 preview gets a 1920 x 24 tile, and its pixels fill that whole tile.
    EXPECT_EQ(tiles[6].width, 1920);
    EXPECT_EQ(tiles[6].height, 24);
    EXPECT_EQ(tiles[6].pixels.size(), std::size_t(1920) * 24);
}

}  // namespace
