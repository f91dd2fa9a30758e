#include "workflow/picker/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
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

// The labels' and the footer's widths decide the slots and the strip: a fixed-width
// measurer (8 px a unit in the label font, 6 in the footer's) stands in for the
// fonts. Labels "1  Adaptive" ... "7  None" measure 88, 56, 72, 64, 64, 48 and 56; the
// footer (124 units) 744, so the strip wants 776.
TEST(PickerLayout, SlotsHoldTheLabelsAndTheStripTheFooter) {
    const std::vector<std::u16string> labels = {u"1  Adaptive", u"2  Deep", u"3  Aurora", u"4  Slate",
                                                u"5  Paper",    u"6  Pop",  u"7  None"};
    const PickerMeasure measure = [](PickerFont font, std::u16string_view text) {
        return std::int32_t(text.size()) * (font == PickerFont::Label ? 8 : 6);
    };
    ASSERT_EQ(measure(PickerFont::Footer, picker_footer_text), 744);
    struct Case {
        const char* what;
        Rect work;
        PreviewExtent preview;
        std::int32_t tile_height, tile_width;
        std::int64_t slots[7];   // slot lefts
        std::int32_t widths[7];  // slot widths
        std::int64_t images[7];  // image lefts
        std::int64_t x, y, width, height;
    };
    const Case cases[] = {
        // Tiles 42 wide: every label is wider, and the footer wider than all slots
        // (552), so the slots are centred in a strip of 776.
        {"a 160 x 640 capture",
         {0, 0, 1920, 1040},
         {160, 640},
         168,
         42,
         {128, 228, 296, 380, 456, 532, 592},
         {88, 56, 72, 64, 64, 48, 56},
         {151, 235, 311, 391, 467, 535, 599},
         572,
         778,
         776,
         234},
        // Images one pixel wide, each in the middle of its label's slot.
        {"a 40 x 4,000 scrolling capture",
         {0, 0, 1920, 1040},
         {40, 4000},
         168,
         1,
         {128, 228, 296, 380, 456, 532, 592},
         {88, 56, 72, 64, 64, 48, 56},
         {171, 255, 331, 411, 487, 555, 619},
         572,
         778,
         776,
         234},
        // Labels and footer fit: the strip is today's.
        {"a 1920 x 1080 capture",
         {0, 0, 1920, 1040},
         {1920, 1080},
         144,
         256,
         {16, 284, 552, 820, 1088, 1356, 1624},
         {256, 256, 256, 256, 256, 256, 256},
         {16, 284, 552, 820, 1088, 1356, 1624},
         12,
         802,
         1896,
         210},
        // The footer would want 776, the work area allows 684: that, and the footer's
        // end elided. The first label is wider than its 81-px tile.
        {"a work area narrower than the footer",
         {0, 0, 700, 560},
         {400, 300},
         61,
         81,
         {19, 119, 212, 305, 398, 491, 584},
         {88, 81, 81, 81, 81, 81, 81},
         {22, 119, 212, 305, 398, 491, 584},
         8,
         405,
         684,
         127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto previews = same_previews(c.preview.width, c.preview.height);
        const PickerLayout layout = layout_picker_strip(c.work, previews, labels, measure);
        EXPECT_EQ(layout.tile_height, c.tile_height);
        ASSERT_EQ(layout.tiles.size(), 7u);
        ASSERT_EQ(layout.slots.size(), 7u);
        for (std::size_t i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(layout.slots[i], (PickerSlot{c.slots[i], c.widths[i]}));
            EXPECT_GE(layout.slots[i].width, measure(PickerFont::Label, labels[i]));
            EXPECT_EQ(layout.tiles[i], (PickerTileRect{c.images[i], 16, c.tile_width, c.tile_height}));
        }
        EXPECT_EQ(layout.x, c.x);
        EXPECT_EQ(layout.y, c.y);
        EXPECT_EQ(layout.width, c.width);
        EXPECT_EQ(layout.height, c.height);
        EXPECT_LE(layout.width, c.work.width() - 16);
        // The footer's line: the strip less 16 px at either end, at the bottom.
        EXPECT_EQ(layout.footer,
                  (Rect{16, std::int32_t(c.height - 24), std::int32_t(c.width - 16), std::int32_t(c.height - 4)}));
    }

    // An ordinary capture: the same strip as with no text measured at all.
    const auto ordinary = same_previews(1920, 1080);
    const PickerLayout measured = layout_picker_strip({0, 0, 1920, 1040}, ordinary, labels, measure);
    const PickerLayout plain = layout_picker_strip({0, 0, 1920, 1040}, ordinary);
    EXPECT_EQ(measured.tiles, plain.tiles);
    EXPECT_EQ(measured.slots, plain.slots);
    EXPECT_EQ(measured.x, plain.x);
    EXPECT_EQ(measured.width, plain.width);
}

}  // namespace
