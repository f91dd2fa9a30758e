// The portable half of the text mask: its size rule and the red-channel coverage.
#include "core/annotate/text_mask.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TextMaskSize, AddsMarginsAroundAtLeastOnePixel) {
    struct Case {
        std::int32_t width, height;
        MaskSize expected;
    };
    // Four margin columns and two margin rows are added: 37x19 gives 41x21. A zero or negative
    // side counts as one pixel, so 0x0 gives 5x3 and -3x12 gives 5x14.
    const Case cases[] = {{37, 19, {41, 21}}, {0, 0, {5, 3}}, {-3, 12, {5, 14}}};
    for (const Case& c : cases) EXPECT_EQ(text_mask_size(c.width, c.height), c.expected);
}

TEST(TextMaskFromBitmap, TakesTheRedByteOfEachPixelRowByRow) {
    const std::vector<std::uint8_t> bgrx = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                            13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    // Each four-byte pixel is blue, green, red and unused, so red is the third byte: 3, 7, 11 in
    // the first row and 15, 19, 23 in the second.
    const TextMask mask = mask_from_bgrx({3, 2}, bgrx);
    EXPECT_EQ(mask.width, 3);
    EXPECT_EQ(mask.height, 2);
    EXPECT_EQ(mask.coverage, (std::vector<std::uint8_t>{3, 7, 11, 15, 19, 23}));
}

}  // namespace
