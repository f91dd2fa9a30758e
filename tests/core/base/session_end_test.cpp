#include "core/base/session_end.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// A clock that only the sleeps move, with something to do at a given sleep (as a
// second window's handler would, or the system), and work that finishes a set
// time after it is asked to stop.
struct Clock {
    std::chrono::nanoseconds now{1'000'000'000};
    int sleeps = 0;
    std::map<int, std::function<void()>> at_sleep;
    SessionEndTiming timing() {
        return {[this] { return now; },
                [this](std::chrono::milliseconds ms) {
                    ++sleeps;
                    now += ms;
                    if (auto event = at_sleep.find(sleeps); event != at_sleep.end()) {
                        auto act = std::move(event->second);
                        at_sleep.erase(event);
                        act();
                    }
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

// Every way an end of the session can be over; after each, the program is back to
// normal: new work runs, nothing waits, and the next end has a deadline of its own.
TEST(SessionEnd, OnceTheEndIsOverNewWorkRunsAndTheNextEndHasItsOwnDeadline) {
    struct Row {
        const char* name;
        std::function<void(Clock&, SessionEnd&)> act;
    };
    const Row rows[] = {
        {"an end whose work finished",
         [](Clock& clock, SessionEnd& end) {
             SlowWork recording{clock, 300ms, std::nullopt};
             const std::uint64_t id = end.add(recording.work());
             const std::chrono::nanoseconds start = clock.now;
             EXPECT_TRUE(end.end(clock.timing()));
             EXPECT_EQ(recording.stops, 1);
             EXPECT_EQ(clock.now - start, 300ms);
             end.remove(id);
         }},
        {"an end that timed out",
         [](Clock& clock, SessionEnd& end) {
             SlowWork stuck{clock, 10s, std::nullopt};
             const std::uint64_t id = end.add(stuck.work());
             const std::chrono::nanoseconds start = clock.now;
             EXPECT_FALSE(end.end(clock.timing()));
             EXPECT_EQ(clock.now - start, session_end_limit);
             end.remove(id);
         }},
        {"two handlers at once",
         [](Clock& clock, SessionEnd& end) {
             SlowWork stuck{clock, 10s, std::nullopt};
             const std::uint64_t id = end.add(stuck.work());
             const std::chrono::nanoseconds start = clock.now;
             // A second window's handler while the first waits: the work is not
             // asked again, and its wait ends at the first one's deadline.
             bool second = true;
             clock.at_sleep[50] = [&] {
                 EXPECT_TRUE(end.ending());
                 second = end.end(clock.timing());
                 EXPECT_EQ(clock.now - start, session_end_limit);
                 EXPECT_TRUE(end.ending());  // the first still waits
             };
             EXPECT_FALSE(end.end(clock.timing()));
             EXPECT_FALSE(second);
             EXPECT_EQ(clock.now - start, session_end_limit);
             EXPECT_EQ(stuck.stops, 1);
             end.remove(id);
         }},
        {"TRUE, then FALSE",
         [](Clock& clock, SessionEnd& end) {
             EXPECT_TRUE(end.end(clock.timing()));
             end.call_off();
         }},
        {"FALSE while a handler waits",
         [](Clock& clock, SessionEnd& end) {
             SlowWork stuck{clock, 10s, std::nullopt};
             const std::uint64_t id = end.add(stuck.work());
             const std::chrono::nanoseconds start = clock.now;
             clock.at_sleep[20] = [&] { end.call_off(); };
             EXPECT_FALSE(end.end(clock.timing()));
             EXPECT_EQ(clock.now - start, 20 * session_end_poll);
             end.remove(id);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Clock clock;
        SessionEnd end;
        row.act(clock, end);
        EXPECT_FALSE(end.ending());

        // New work is not stopped, and a wait for it returns at once.
        SlowWork later{clock, 30s, std::nullopt};
        end.add(later.work());
        EXPECT_EQ(later.stops, 0);
        const int sleeps = clock.sleeps;
        EXPECT_TRUE(end.wait_until([] { return false; }, clock.timing()));
        EXPECT_EQ(clock.sleeps, sleeps);

        // The next end stops it and waits a full deadline from its own start.
        const std::chrono::nanoseconds start = clock.now;
        EXPECT_FALSE(end.end(clock.timing()));
        EXPECT_EQ(later.stops, 1);
        EXPECT_EQ(clock.now - start, session_end_limit);
        EXPECT_FALSE(end.ending());
    }
}

TEST(SessionEnd, WorkAddedWhileAHandlerWaitsIsStoppedAtOnceAndWaitedFor) {
    Clock clock;
    SessionEnd end;
    SlowWork copy{clock, 200ms, std::nullopt};
    clock.at_sleep[5] = [&] {
        end.add(copy.work());
        EXPECT_EQ(copy.stops, 1);
    };
    const std::chrono::nanoseconds start = clock.now;
    SlowWork recording{clock, 100ms, std::nullopt};
    end.add(recording.work());
    EXPECT_TRUE(end.end(clock.timing()));
    EXPECT_EQ(clock.now - start, 5 * session_end_poll + 200ms);
}

TEST(SessionEnd, WaitsLookEveryTenMillisecondsAndWithoutWorkReturnAtOnce) {
    Clock clock;
    SessionEnd end;
    EXPECT_TRUE(end.end(clock.timing()));
    EXPECT_EQ(clock.sleeps, 0);
    int looks = 0;
    end.add({{}, [&] { return ++looks == 4; }});
    EXPECT_TRUE(end.end(clock.timing()));
    EXPECT_EQ(clock.sleeps, 3);
    EXPECT_EQ(clock.now, std::chrono::nanoseconds(1'000'000'000) + 3 * session_end_poll);
}

// The recording session's path: its recorder is stopped by an end, the handler
// waits for the file and returns, and only then does the session run again (the
// handler ran on its thread, inside the toolbar's loop). It finds the end over and
// joins the recorder, which has finished.
TEST(SessionEnd, ARecordingStoppedByAnEndThatReturnedReachesItsJoin) {
    SessionEnd end;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::thread recorder([&] {
        while (!stop.load()) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(20ms);  // finalizing the file
        finished = true;
    });
    const std::uint64_t id = end.add({[&] { stop = true; }, [&] { return finished.load(); }});
    EXPECT_TRUE(end.end(steady_session_end_timing()));
    EXPECT_TRUE(finished.load());

    // After the toolbar has closed.
    EXPECT_FALSE(end.ending());
    EXPECT_TRUE(end.wait_until([&] { return finished.load(); }, steady_session_end_timing()));
    recorder.join();
    end.remove(id);
}
