/*
 * Checks the trim-test command's pure helpers. One turns a seconds string into 100-nanosecond
 * units, one names the output file beside the input, and one formats the probe line printed before
 * trimming.
 */
#include "shell/main/trim_test.h"

#include <gtest/gtest.h>

#include <limits>

TEST(TrimTestCommand, TimesAreSecondsIn100NanosecondUnits) {
    const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
        {"1.5", 15'000'000},
        {"2", 20'000'000},
        {"0.00000019", 1},  // cut toward zero
        {"-0.5", -5'000'000},
        {"1e300", std::numeric_limits<std::int64_t>::max()},
        {"-1e300", std::numeric_limits<std::int64_t>::min()},
        {"nan", 0},
        {"+3", 30'000'000},
        {"inf", std::numeric_limits<std::int64_t>::max()},
        {"x", std::nullopt},
        {"", std::nullopt},
        {"2s", std::nullopt},
    };
    // A nullopt case is text that is not wholly a number, such as a trailing unit or an empty
    // string. Any other input yields a count, clamped to the int64 range at the extremes.
    for (const auto& [text, units] : cases) EXPECT_EQ(trim_test_time(text), units) << text;
}

TEST(TrimTestCommand, OutputReplacesTheExtensionAndProbeLineHasTwoDecimals) {
    EXPECT_EQ(trim_test_output(u"C:\\v\\rec.mp4"), u"C:\\v\\rec.trim.mp4");
    EXPECT_EQ(trim_test_output(u"C:\\v.d\\rec"), u"C:\\v.d\\rec.trim.mp4");
    EXPECT_EQ(trim_test_output(u"rec"), u"rec.trim.mp4");
    // 20,333,333 units are 2.0333333 s, printed with two decimals as "2.03s".
    EXPECT_EQ(trim_test_probe_line(20'333'333, 3), "probe: 2.03s, 3 thumbs");
}
