#pragma once
// The frame-wait loop: poll a frame pool every 4 ms, a fixed number of tries, and
// stop early at a steady-clock deadline so a wait of m milliseconds never lasts
// much longer than m even where sleeps overshoot. The clock and the sleeper are
// parameters so tests run the loop without waiting.
#include <chrono>
#include <functional>
#include <optional>

inline constexpr std::chrono::milliseconds frame_poll_interval{4};

struct WaitTiming {
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::nanoseconds)> sleep;
};

// A wait of m milliseconds makes m / 4 tries (3000 ms: 750, 80 ms: 20).
constexpr int frame_wait_tries(int milliseconds) { return milliseconds / int(frame_poll_interval.count()); }

// try_next_frame returns std::optional<Frame>: a frame, or nothing when none is
// ready or the call failed. Each empty try is followed by one poll interval of
// sleep; the first frame ends the wait at once.
template <class TryNextFrame>
auto poll_for_frame(TryNextFrame&& try_next_frame, int milliseconds, const WaitTiming& timing)
    -> decltype(try_next_frame()) {
    const auto deadline = timing.now() + std::chrono::milliseconds(milliseconds);
    const int tries = frame_wait_tries(milliseconds);
    for (int i = 0; i < tries; ++i) {
        if (auto frame = try_next_frame()) return frame;
        timing.sleep(frame_poll_interval);
        if (timing.now() >= deadline) break;
    }
    return std::nullopt;
}

inline constexpr int first_frame_wait_ms = 3000;
inline constexpr int fresher_frame_wait_ms = 80;

// The frame of a still capture: the first frame within 3 s, then a fresher one
// if it comes within 80 ms (the first is then released). wait(ms) is a frame wait
// such as poll_for_frame; nothing means no frame came at all.
template <class Wait>
auto wait_for_fresh_frame(Wait&& wait) -> decltype(wait(0)) {
    auto first = wait(first_frame_wait_ms);
    if (!first) return first;
    if (auto second = wait(fresher_frame_wait_ms)) return second;
    return first;
}
