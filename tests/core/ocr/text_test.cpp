#include "core/ocr/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "core/base/resample.h"

TEST(OcrWorkingSize, ScalesOnlyAWidthPastTheLimit) {
    struct Case {
        std::uint32_t width, height;
        std::optional<std::uint32_t> limit;
        OcrSize expected;
    };
    const Case cases[] = {
        {5200, 1000, 2600, {2600, 500}},
        {2600, 2600, 2600, {2600, 2600}},          // at the limit: unscaled
        {2601, 1300, std::nullopt, {2600, 1299}},  // unreadable limit: 2600; 2600/2601 in floats first
        {1000, 5200, std::nullopt, {1000, 5200}},  // only taller: read in bands, never shrunk
        {1, 100000, 2600, {1, 100000}},
        {12000, 800, 10000, {10000, 666}},
        {12000, 40000, 10000, {10000, 33333}},  // wider and taller: scaled, then banded
        {100000, 3, 2600, {2600, 1}},           // a thin strip stays at least one row
        {40, 30, 0, {1, 1}},                    // a limit of 0 still leaves a pixel
        {0, 0, 2600, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ocr_working_size(c.width, c.height, c.limit), c.expected) << c.width << "x" << c.height;
}

TEST(OcrReadPlan, BandsATallPictureWithOverlapsAndKeepsEachRowOnce) {
    struct Case {
        std::uint32_t width, height;
        std::optional<std::uint32_t> limit;
        OcrSize size;
        std::vector<std::uint32_t> tops;
        std::uint32_t last_height;
    };
    const Case cases[] = {
        {900, 999, 1000, {900, 999}, {0}, 999},  // under along both sides
        {1000, 1000, 1000, {1000, 1000}, {0}, 1000},
        {1001, 1000, 1000, {1000, 999}, {0}, 999},              // over in width: scaled
        {1000, 1001, 1000, {1000, 1001}, {0, 800}, 201},        // over in height: two bands
        {1000, 1800, 1000, {1000, 1800}, {0, 800}, 1000},       // the second band just reaches the bottom
        {1000, 1801, 1000, {1000, 1801}, {0, 800, 1600}, 201},  // ... and one row more
        {1000, 40000, 10000, {1000, 40000}, {0, 9800, 19600, 29400, 39200}, 800},
        {12000, 800, 10000, {10000, 666}, {0}, 666},
        {1000, 20000, std::nullopt, {1000, 20000}, {0, 2400, 4800, 7200, 9600, 12000, 14400, 16800, 19200}, 800},
        {20000, 100000, 10000, {10000, 50000}, {0, 9800, 19600, 29400, 39200, 49000}, 1000},
        {100, 700, 300, {100, 700}, {0, 150, 300, 450}, 250},  // a limit too small for 200 rows: half of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at " << c.limit.value_or(0));
        const OcrReadPlan plan = ocr_read_plan(c.width, c.height, c.limit);
        EXPECT_EQ(plan.size, c.size);
        ASSERT_EQ(plan.bands.size(), c.tops.size());
        const std::uint32_t limit = c.limit.value_or(2600);
        const std::uint32_t overlap = std::min<std::uint32_t>(200, limit / 2);
        for (std::size_t i = 0; i < plan.bands.size(); ++i) {
            const OcrBand& band = plan.bands[i];
            EXPECT_EQ(band.top, c.tops[i]) << i;
            EXPECT_LE(band.height, limit) << i;
            if (i + 1 < plan.bands.size()) {
                const OcrBand& next = plan.bands[i + 1];
                EXPECT_GE(band.top + band.height, next.top + overlap) << i;
                // The keeps meet in the middle of the overlap, with neither gap nor seam.
                EXPECT_EQ(band.keep_to, next.keep_from) << i;
                EXPECT_EQ(band.keep_to, (double(next.top) + band.top + band.height) / 2) << i;
            }
        }
        EXPECT_EQ(plan.bands.front().keep_from, -std::numeric_limits<double>::infinity());
        EXPECT_EQ(plan.bands.back().keep_to, std::numeric_limits<double>::infinity());
        EXPECT_EQ(plan.bands.back().height, c.last_height);
        EXPECT_EQ(plan.bands.back().top + plan.bands.back().height, plan.size.height);
    }
}

TEST(OcrReadPlan, ALineInAnOverlapIsKeptByOneBandOnly) {
    // A 1,000 x 20,000 capture at 2,600: bands 0-2,600 and 2,400-5,000, whose
    // overlap 2,400-2,600 parts at row 2,500. Each band sees a line in its own
    // pixels, cut at its edge where the line crosses it.
    const OcrReadPlan plan = ocr_read_plan(1000, 20000, std::nullopt);
    const OcrBand& upper = plan.bands[0];
    const OcrBand& lower = plan.bands[1];
    ASSERT_EQ(upper.top + upper.height, 2600u);
    ASSERT_EQ(lower.top, 2400u);
    struct Case {
        const char* name;
        float top, bottom;  // rows of the capture
        bool upper_keeps, lower_keeps;
    };
    const Case cases[] = {
        {"above the overlap", 1000, 1016, true, false},
        {"across the upper band's top of the overlap", 2390, 2410, true, false},
        {"in the upper half", 2440, 2460, true, false},
        {"across the middle, centred above it", 2480, 2510, true, false},
        {"centred on the middle", 2490, 2510, false, true},
        {"across the middle, centred below it", 2495, 2530, false, true},
        {"in the lower half", 2550, 2566, false, true},
        {"across the lower band's bottom of the overlap", 2590, 2615, false, true},
        {"below the overlap", 4000, 4016, false, true},
    };
    const auto seen_by = [](const OcrBand& band, float top, float bottom) -> std::optional<OcrBox> {
        const float from = std::max(top, float(band.top));
        const float to = std::min(bottom, float(band.top + band.height));
        if (to <= from) return std::nullopt;  // not in the band: never given
        return OcrBox{10, from - float(band.top), 300, to - from};
    };
    for (const Case& c : cases) {
        const std::optional<OcrBox> in_upper = seen_by(upper, c.top, c.bottom);
        const std::optional<OcrBox> in_lower = seen_by(lower, c.top, c.bottom);
        EXPECT_EQ(in_upper && ocr_band_keeps(upper, in_upper), c.upper_keeps) << c.name;
        EXPECT_EQ(in_lower && ocr_band_keeps(lower, in_lower), c.lower_keeps) << c.name;
    }
    // A line without words cannot be placed: the band that read it keeps it.
    EXPECT_TRUE(ocr_band_keeps(upper, std::nullopt));
    EXPECT_TRUE(ocr_band_keeps(lower, std::nullopt));
}

TEST(OcrReadPlan, ALineBoxIsTheUnionOfItsWords) {
    EXPECT_EQ(ocr_line_box({}), std::nullopt);
    EXPECT_EQ(ocr_line_box({{5, 7, 10, 4}}), (OcrBox{5, 7, 10, 4}));
    // A taller word in the middle, a descender lower on the right.
    EXPECT_EQ(ocr_line_box({{5, 7, 10, 4}, {20, 3, 8, 12}, {40, 9, 6, 10}}), (OcrBox{5, 3, 41, 16}));
}

TEST(OcrWorkingSize, ScaledCopyIsCatmullRomAndTheOriginalIsPassedAsIs) {
    RasterImage image = blank_raster(60, 20);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = std::uint8_t(i * 7);
    EXPECT_FALSE(ocr_scaled_image(image, 60));
    const std::optional<RasterImage> scaled = ocr_scaled_image(image, 30);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(*scaled, resize_image(image, 30, 10, ResampleFilter::CatmullRom));
}

TEST(OcrText, JoinsLinesWithSingleLineFeeds) {
    struct Case {
        std::vector<std::u16string> lines;
        std::string text;
    };
    const Case cases[] = {
        {{u"first", u"second"}, "first\nsecond"},
        {{u"", u"a", u"", u"b"}, "a\n\nb"},  // an empty first line adds nothing
        {{u"  padded  "}, "  padded  "},     // untrimmed
        {{u"caf\u00e9", u"\xD83D\xDE00"}, "caf\u00e9\n\U0001F600"},
        {{u"x\xD800y", u"\xDC00"}, "x\uFFFDy\n\uFFFD"},  // unpaired surrogates
    };
    for (const Case& c : cases) {
        OcrText text;
        for (const std::u16string& line : c.lines) text.add_line(line);
        Result<std::string> done = std::move(text).finish();
        ASSERT_TRUE(done) << c.text;
        EXPECT_EQ(*done, c.text);
    }
}

TEST(OcrText, BlankTextIsNoTextFound) {
    const std::vector<std::vector<std::u16string>> blank = {
        {},
        {u""},
        {u" ", u"\t", u""},
        {u"\u00a0\u3000\u2007", u"\u2028\u0085\u200a"},
    };
    for (const auto& lines : blank) {
        OcrText text;
        for (const std::u16string& line : lines) text.add_line(line);
        Result<std::string> done = std::move(text).finish();
        ASSERT_FALSE(done);
        EXPECT_EQ(one_line(done.error()), "no text found in the capture");
    }
    // Neither a zero-width space (not White_Space) nor a lone surrogate is blank.
    for (std::u16string line : {std::u16string(u" \u200b "), std::u16string(u" \xDC01")}) {
        OcrText text;
        text.add_line(line);
        EXPECT_TRUE(std::move(text).finish());
    }
}

TEST(OcrText, WhiteSpaceIsTheUnicodeProperty) {
    const char32_t white[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,
                              0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    for (char32_t c : white) EXPECT_TRUE(is_unicode_white_space(c)) << std::hex << std::uint32_t(c);
    const char32_t other[] = {0x08, 0x0E, 0x1F, 0x21, 0x84, 0x180E, 0x200B, 0x2060, 0xFEFF, 0x1FFF, 0x200B};
    for (char32_t c : other) EXPECT_FALSE(is_unicode_white_space(c)) << std::hex << std::uint32_t(c);
}

TEST(OcrClipboard, UnicodeTextSeparatesLinesWithCrLfAndEndsWithOneZeroUnit) {
    struct Case {
        std::string text;
        std::vector<std::uint8_t> block;
    };
    const Case cases[] = {
        {"", {0, 0}},
        {"A\u00e9\n\U0001F600", {'A', 0, 0xE9, 0, '\r', 0, '\n', 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}},
        {"ab\ncd\nef", {'a', 0, 'b', 0, '\r', 0, '\n', 0, 'c', 0, 'd', 0, '\r', 0, '\n', 0, 'e', 0, 'f', 0, 0, 0}},
        // An empty line between two: two breaks in a row; nothing after the last line.
        {"a\n\nb", {'a', 0, '\r', 0, '\n', 0, '\r', 0, '\n', 0, 'b', 0, 0, 0}},
        {"a\r\nb", {'a', 0, '\r', 0, '\n', 0, 'b', 0, 0, 0}},  // a break already whole stays single
    };
    for (const Case& c : cases) EXPECT_EQ(unicode_text_block(c.text), c.block) << c.text;
    // 1 + 2 + 1 + 4 UTF-8 bytes, where UTF-16 has 5 units.
    EXPECT_EQ(ocr_copied_line("A\u00e9\n\U0001F600"), "ocr: 8 chars copied");
}
