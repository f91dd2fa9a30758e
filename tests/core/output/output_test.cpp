/*
 * Checks the capture file name built from a local time and a style name, and the parameters that
 * ask the shell to select a file.
 */
#include "core/output/output.h"

#include <gtest/gtest.h>

#include "core/output/shell_actions.h"

namespace {

TEST(CaptureFileName, TimeAndLowercaseStyle) {
    const struct {
        LocalTime time;
        const char* style;
        std::u16string expected;
    } cases[] = {
        {{2024, 1, 31, 23, 59, 59, 26}, "Adaptive", u"zandroval-20240131-235959026-adaptive.png"},
        {{2025, 12, 1, 0, 0, 0, 0}, "Aurora", u"zandroval-20251201-000000000-aurora.png"},
        {{999, 7, 4, 9, 5, 3, 999}, "None", u"zandroval-09990704-090503999-none.png"},
        // Full lowercase mapping, final sigma included.
        {{2024, 2, 29, 12, 0, 0, 5},
         "\u0130\u03a3\u039f\u03a3",
         u"zandroval-20240229-120000005-i\u0307\u03c3\u03bf\u03c2.png"},
    };
    // Fields are zero-padded: year 999 gives 0999 and millisecond 26 gives 026, after the six
    // digits of the time of day.
    for (const auto& c : cases) EXPECT_EQ(capture_file_name(c.time, c.style), c.expected);
}

TEST(ShellActions, SelectParametersQuoteThePath) {
    // The path is quoted so that its space stays inside one argument.
    EXPECT_EQ(select_parameters(u"C:\\a b\\c.png"), u"/select,\"C:\\a b\\c.png\"");
    // Shown as text: an unpaired surrogate becomes U+FFFD.
    EXPECT_EQ(select_parameters(std::u16string(u"C:\\x") + char16_t(0xD801) + u".png"), u"/select,\"C:\\x\uFFFD.png\"");
}

}  // namespace
