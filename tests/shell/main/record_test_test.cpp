/*
 * Tests how the record-test command reads its seconds operand and how stop_recording_later splits
 * a long wait into sleeps before stopping.
 */
#include "shell/main/record_test.h"

#include <gtest/gtest.h>

TEST(RecordTestCommand, SecondsAreReadLikeThePickNumberElseFour) {
    // Text that --pick would reject, such as "-1", "1.5", an empty string or an overflowing
    // number, falls back to 4 seconds; "+2" gives 2, and "0" stays 0.
    const std::pair<std::vector<std::string>, std::uint64_t> cases[] = {
        {{}, 4},   {{""}, 4}, {{"7"}, 7}, {{"+2"}, 2}, {{"-1"}, 4}, {{"1.5"}, 4}, {{"99999999999999999999"}, 4},
        {{"0"}, 0}};
    for (const auto& [operands, seconds] : cases) EXPECT_EQ(record_test_seconds(operands), seconds);
}

TEST(RecordTestCommand, LongWaitsSleepInChunksThePlatformCanTake) {
    std::vector<std::int64_t> sleeps;
    int stops = 0;
    const auto sleep = [&](std::chrono::milliseconds ms) { sleeps.push_back(ms.count()); };
    stop_recording_later(3, sleep, [&] { ++stops; });
    EXPECT_EQ(sleeps, std::vector<std::int64_t>{3000});
    sleeps.clear();
    // 50 days: 4,320,000,000 ms would pass a 32-bit count.
    stop_recording_later(50ull * 86'400, sleep, [&] { ++stops; });
    // The 50-day wait comes as 50 sleeps of one day (86,400,000 ms) each, while 3 seconds fits one
    // sleep of 3000 ms.
    ASSERT_EQ(sleeps.size(), 50u);
    for (std::int64_t ms : sleeps) EXPECT_EQ(ms, 86'400'000);
    // The stop callback runs once per call, once for the short wait and once for the long one.
    EXPECT_EQ(stops, 2);
}
