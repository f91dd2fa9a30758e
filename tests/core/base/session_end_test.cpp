#include "core/base/session_end.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace std::chrono_literals;

// A clock that only the sleeps move, and work that finishes a set time after it is
// asked to stop.
struct Clock {
    std::chrono::nanoseconds now{1'000'000'000};
    int sleeps = 0;
    SessionEndTiming timing() {
        return {[this] { return now; },
                [this](std::chrono::milliseconds ms) {
                    ++sleeps;
                    now += ms;
                }};
    }
};

struct SlowWork {
    Clock& clock;
    std::chrono::nanoseconds takes;
    std::optional<std::chrono::nanoseconds> stopped_at;
    int stops = 0;
    SessionEnd::Work work() {
        return {[this] {
                    ++stops;
                    stopped_at = clock.now;
                },
                [this] { return stopped_at && clock.now - *stopped_at >= takes; }};
    }
};

}  // namespace

TEST(SessionEnd, TheFirstEndStopsTheWorkAndEveryWaitSharesOneDeadline) {
    Clock clock;
    SessionEnd end;
    SlowWork recording{clock, 300ms, std::nullopt};
    end.add(recording.work());
    EXPECT_FALSE(end.ending());
    EXPECT_TRUE(end.wait_until([] { return false; }, clock.timing()));  // not ending: no wait

    // The first window: the recording stops and is waited for.
    const std::chrono::nanoseconds start = clock.now;
    EXPECT_TRUE(end.end(clock.timing()));
    EXPECT_TRUE(end.ending());
    EXPECT_EQ(recording.stops, 1);
    EXPECT_EQ(clock.now - start, 300ms);

    // A second window while slow work is still writing: asked to stop at once, and
    // waited for only up to the deadline fixed by the first window, 4 s after it.
    SlowWork copy{clock, 10s, std::nullopt};
    const std::uint64_t id = end.add(copy.work());
    EXPECT_EQ(copy.stops, 1);
    EXPECT_FALSE(end.end(clock.timing()));
    EXPECT_EQ(clock.now - start, session_end_limit);
    EXPECT_EQ(recording.stops, 1);  // asked once only
    // Later windows find the deadline passed and return at once.
    const int sleeps = clock.sleeps;
    EXPECT_FALSE(end.end(clock.timing()));
    EXPECT_EQ(clock.sleeps, sleeps);
    // Work that has gone is no longer waited for.
    end.remove(id);
    EXPECT_TRUE(end.end(clock.timing()));
}

TEST(SessionEnd, WaitsLookEveryTenMillisecondsAndWithoutWorkReturnAtOnce) {
    Clock clock;
    SessionEnd end;
    EXPECT_TRUE(end.end(clock.timing()));
    EXPECT_EQ(clock.sleeps, 0);
    int looks = 0;
    EXPECT_TRUE(end.wait_until([&] { return ++looks == 4; }, clock.timing()));
    EXPECT_EQ(clock.sleeps, 3);
    EXPECT_EQ(clock.now, std::chrono::nanoseconds(1'000'000'000) + 3 * session_end_poll);
}
