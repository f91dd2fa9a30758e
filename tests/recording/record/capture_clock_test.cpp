#include "recording/record/capture_clock.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(CaptureClock, CounterTicksBecomeTimeSpansWithoutOverflow) {
    struct Case {
        std::int64_t counter;
        std::int64_t frequency;
        std::int64_t time;
    };
    const Case cases[] = {
        {123'456'789, 10'000'000, 123'456'789},  // the usual 10 MHz counter: the same number
        {3'579'545, 3'579'545, 10'000'000},      // one second of the ACPI timer
        {3'579'546, 3'579'545, 10'000'002},      // a tick past it: 2.79 units, rounded down
        {1, 3, 3'333'333},
        // 30 days of a 10 MHz counter, and a year of a 3 GHz one: counter x 10^7 alone
        // would pass 2^63.
        {25'920'000'000'000, 10'000'000, 25'920'000'000'000},
        {94'608'000'000'000'000, 3'000'000'000, 315'360'000'000'000},
        {0, 10'000'000, 0},
        {5, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(time_span_from_counter(c.counter, c.frequency), c.time) << c.counter;
}
