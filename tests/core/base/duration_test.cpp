/*
 * Checks format_duration's choice of unit. Seconds are used from one second up, then milliseconds,
 * microseconds with the micro sign, and nanoseconds below 1µs. Trailing zeros are dropped, while
 * the fraction keeps every nonzero digit down to the nanosecond, so 1'000'000'001 ns prints as
 * 1.000000001s.
 */
#include "core/base/duration.h"

#include <gtest/gtest.h>

TEST(Duration, PrintsByMagnitude) {
    using std::chrono::nanoseconds;
    struct Case {
        long long ns;
        const char* text;
    };
    const Case cases[] = {
        {41'287'700, "41.2877ms"},
        {1'050'000'000, "1.05s"},
        {250'000, "250\u00b5s"},
        {999, "999ns"},
        {2'000'000'000, "2s"},
        {3'000'000, "3ms"},
        {0, "0ns"},
        {812'000, "812\u00b5s"},
        {95, "95ns"},
        {1'000'000'001, "1.000000001s"},
        {1'500, "1.5\u00b5s"},
        {61'000'000'000, "61s"},
    };
    for (const Case& c : cases) EXPECT_EQ(format_duration(nanoseconds(c.ns)), c.text) << c.ns;
}
