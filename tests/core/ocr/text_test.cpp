#include "core/ocr/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/resample.h"

TEST(OcrWorkingSize, ScalesOnlyPastTheLimit) {
    struct Case {
        std::uint32_t width, height;
        std::optional<std::uint32_t> limit;
        OcrSize expected;
    };
    const Case cases[] = {
        {5200, 1000, 2600, {2600, 500}},
        {2600, 2600, 2600, {2600, 2600}},          // at the limit: unscaled
        {1000, 5200, std::nullopt, {500, 2600}},   // unreadable limit: 2600
        {2601, 1300, std::nullopt, {2600, 1299}},  // truncated, 2600/2601 in floats first
        {100000, 3, 2600, {2600, 1}},              // a thin strip stays at least one row
        {1, 100000, 2600, {1, 2600}},
        {40, 30, 0, {1, 1}},  // a limit of 0 still leaves a pixel
        {0, 0, 2600, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ocr_working_size(c.width, c.height, c.limit), c.expected) << c.width << "x" << c.height;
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

TEST(OcrClipboard, UnicodeTextEndsWithOneZeroUnitAndCountsUtf8Bytes) {
    EXPECT_EQ(unicode_text_block(""), (std::vector<std::uint8_t>{0, 0}));
    EXPECT_EQ(unicode_text_block("A\u00e9\n\U0001F600"),
              (std::vector<std::uint8_t>{'A', 0, 0xE9, 0, '\n', 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0}));
    // 1 + 2 + 1 + 4 UTF-8 bytes, where UTF-16 has 5 units.
    EXPECT_EQ(ocr_copied_line("A\u00e9\n\U0001F600"), "ocr: 8 chars copied");
}
