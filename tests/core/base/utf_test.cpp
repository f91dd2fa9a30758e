/*
 * Checks the strict and lossy converters between UTF-8 and UTF-16. A text with one, two, three and
 * four-byte characters must survive a round trip. Ill-formed input in either direction must make
 * the strict converters and is_valid_utf16 fail, while the lossy converters put U+FFFD in its
 * place.
 */
#include "core/base/utf.h"

#include <gtest/gtest.h>

TEST(Utf, RoundTripsEveryPlane) {
    std::string text = "a\u00e9\u20ac\U0001F600z";
    auto wide = utf8_to_utf16_strict(text);
    ASSERT_TRUE(wide);
    EXPECT_EQ(*wide, u"a\u00e9\u20ac\U0001F600z");
    EXPECT_EQ(utf16_to_utf8_strict(*wide), text);
}

TEST(Utf, UnpairedSurrogates) {
    const std::u16string cases[] = {
        std::u16string{u'a', char16_t(0xD800)},
        std::u16string{char16_t(0xDC00), u'b'},
        std::u16string{char16_t(0xD800), char16_t(0xD800), char16_t(0xDC00)},
    };
    // In the third case only the first D800 is unpaired; the second pairs with DC00 and becomes
    // U+10000.
    const char* lossy[] = {"a\uFFFD", "\uFFFDb", "\uFFFD\U00010000"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FALSE(utf16_to_utf8_strict(cases[i]));
        EXPECT_FALSE(is_valid_utf16(cases[i]));
        EXPECT_EQ(utf16_to_utf8_lossy(cases[i]), lossy[i]);
    }
}

TEST(Utf, IllFormedUtf8) {
    struct Case {
        std::string in;
        std::u16string lossy;
    };
    const Case cases[] = {
        {"\xff", u"\uFFFD"},
        {"a\xc3", u"a\uFFFD"},
        {"\xe2\x82", u"\uFFFD"},                            // truncated three-byte sequence: one U+FFFD
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate is ill-formed
        {"\xc0\xaf", u"\uFFFD\uFFFD"},                      // overlong
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(utf8_to_utf16_strict(c.in));
        EXPECT_EQ(utf8_to_utf16_lossy(c.in), c.lossy);
    }
}
