#include "core/capture/wait.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A pool whose tries answer from a script (0 = empty, n = frame n), then empty;
// a clock that only moves when the sleeper sleeps, by a chosen factor.
struct FakePool {
    std::vector<int> script;
    int tries = 0;
    std::optional<int> try_next_frame() {
        int answer = tries < int(script.size()) ? script[std::size_t(tries)] : 0;
        ++tries;
        if (answer == 0) return std::nullopt;
        return answer;
    }
};

struct FakeTime {
    Clock::time_point now{};
    int sleeps = 0;
    std::chrono::nanoseconds slept{};
    int overshoot = 1;  // each sleep lasts this many times what was asked
    WaitTiming timing() {
        return {.now = [this] { return now; },
                .sleep =
                    [this](std::chrono::nanoseconds d) {
                        ++sleeps;
                        slept += d;
                        now += d * overshoot;
                    }};
    }
};

}  // namespace

TEST(PollForFrame, EmptyPoolMakesMillisecondsOverFourTriesEachFollowedByASleep) {
    for (auto [ms, tries] : {std::pair{3000, 750}, {80, 20}, {4, 1}, {7, 1}}) {
        FakePool pool;
        FakeTime time;
        auto frame = poll_for_frame([&] { return pool.try_next_frame(); }, ms, time.timing());
        EXPECT_FALSE(frame.has_value());
        EXPECT_EQ(pool.tries, tries) << ms;
        EXPECT_EQ(time.sleeps, tries) << ms;
        EXPECT_EQ(time.slept, std::chrono::milliseconds(4) * tries) << ms;
    }
}

TEST(PollForFrame, ReadyFrameReturnsOnTheFirstTryWithoutSleeping) {
    FakePool pool{{5}};
    FakeTime time;
    EXPECT_EQ(poll_for_frame([&] { return pool.try_next_frame(); }, 3000, time.timing()), 5);
    EXPECT_EQ(pool.tries, 1);
    EXPECT_EQ(time.sleeps, 0);
}

TEST(PollForFrame, FrameAfterEmptyTriesEndsTheWait) {
    FakePool pool{{0, 0, 0, 9}};
    FakeTime time;
    EXPECT_EQ(poll_for_frame([&] { return pool.try_next_frame(); }, 80, time.timing()), 9);
    EXPECT_EQ(pool.tries, 4);
    EXPECT_EQ(time.sleeps, 3);
}

TEST(PollForFrame, OvershootingSleepsStopAtTheDeadline) {
    // Sleeps that last a scheduler tick (about four times the poll interval) would
    // stretch 750 tries to over 11 s; the deadline keeps the wait at 3 s.
    FakePool pool;
    FakeTime time;
    time.overshoot = 4;
    auto frame = poll_for_frame([&] { return pool.try_next_frame(); }, 3000, time.timing());
    EXPECT_FALSE(frame.has_value());
    EXPECT_EQ(pool.tries, 188);  // the first try whose sleep reaches 3000 ms
    EXPECT_GE(time.now - Clock::time_point{}, std::chrono::milliseconds(3000));
    EXPECT_LT(time.now - Clock::time_point{}, std::chrono::milliseconds(3016));
}

TEST(WaitForFreshFrame, TakesTheSecondFrameWhenItComesElseTheFirst) {
    struct Case {
        std::vector<int> script;
        std::optional<int> expected;
        int tries;
    };
    const Case cases[] = {
        {{1, 2}, 2, 2},           // a second frame at once replaces the first
        {{1, 0, 0, 2}, 2, 4},     // also when it comes within the 80 ms
        {{1}, 1, 1 + 20},         // no second frame: the first, after 20 more tries
        {{}, std::nullopt, 750},  // no frame at all: nothing, no second wait
    };
    for (const Case& c : cases) {
        FakePool pool{c.script};
        FakeTime time;
        auto frame = wait_for_fresh_frame(
            [&](int ms) { return poll_for_frame([&] { return pool.try_next_frame(); }, ms, time.timing()); });
        EXPECT_EQ(frame, c.expected);
        EXPECT_EQ(pool.tries, c.tries);
    }
}
