#include "core/base/lowercase.h"

#include <gtest/gtest.h>

// Expected forms are Python's str.lower() of the same texts.
TEST(LowercaseFull, FollowsTheFullUnicodeMapping) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"Untitled - NOTEPAD", "untitled - notepad"},
        {"\u00c9T\u00c9 \u00c0\u00d6\u00d8\u00de", "\u00e9t\u00e9 \u00e0\u00f6\u00f8\u00fe"},
        // Alternating upper/lower pairs, and Ÿ far from its lowercase ÿ.
        {"\u0100\u0102\u0134\u0178\u0179", "\u0101\u0103\u0135\u00ff\u017a"},
        {"\u0414\u041e\u041c", "\u0434\u043e\u043c"},      // Cyrillic
        {"\u01c5", "\u01c6"},                              // title-case digraph
        {"\u1e9e", "\u00df"},                              // capital sharp s
        {"\u212a\u2126", "k\u03c9"},                       // Kelvin, Ohm signs
        {"\u1c90", "\u10d0"},                              // Georgian Mtavruli
        {"\U00010400\U000104b0", "\U00010428\U000104d8"},  // outside the BMP
        {"\u0130stanbul", "i\u0307stanbul"},               // grows by a character
        {"123 -_! \u4e2d", "123 -_! \u4e2d"},              // uncased stays
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(lowercase_full(c.text), c.expected) << c.text;
}

TEST(LowercaseFull, CapitalSigmaIsFinalOnlyAtTheEndOfAWord) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"\u039f\u0394\u039f\u03a3", "\u03bf\u03b4\u03bf\u03c2"},                // ΟΔΟΣ -> οδος
        {"\u039f\u0394\u039f\u03a3 \u0391", "\u03bf\u03b4\u03bf\u03c2 \u03b1"},  // before a space
        {"\u03a3\u0391", "\u03c3\u03b1"},                                        // word start
        {"\u03a3", "\u03c3"},                                                    // alone
        {"\u0391\u03a3\u0391", "\u03b1\u03c3\u03b1"},                            // inside
        // Case-ignorable characters are stepped over both ways.
        {"\u039f\u03a3'", "\u03bf\u03c2'"},
        {"\u0391\u03a3\u0301", "\u03b1\u03c2\u0301"},
        {"\u0391\u03a3\u0301\u0392", "\u03b1\u03c3\u0301\u03b2"},
        {"\u0391.\u03a3", "\u03b1.\u03c2"},
        // U+0345 is cased but also case-ignorable: nothing cased precedes the sigma.
        {"\u0345\u03a3", "\u0345\u03c3"},
    };
    for (const Case& c : cases) EXPECT_EQ(lowercase_full(c.text), c.expected) << c.text;
}

TEST(LowercaseFull, IllFormedInputBecomesReplacementCharacters) {
    EXPECT_EQ(lowercase_full("A\xff"
                             "B"),
              "a\ufffd"
              "b");
}
